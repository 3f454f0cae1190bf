// Which cells may swap and which swaps count, the swap's bookkeeping, the count of possible moves
// with move regions, and the player's clicks and drags.
#include "tests/match3/swap_board.h"

#include "match3/items/CM3BonusItem.h"

#include <gtest/gtest.h>

using swap_test::MapBoard;

// Every case gets a fresh board "012" and changes only the cell at column 1, so no state carries
// over. The first case changes nothing and must answer true, which shows that a false in a later
// case comes from that case's change.
TEST(SwapRules, CellsThatMaySwap) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything; all
        // they need comes in through the board argument.
        void (*spoil)(MapBoard&);
        bool swappable;
    };
    // Each spoiled case sets a single condition, so that condition alone has to decide the answer.
    // For the busy cell, one set entry of the Busy array, here index 3, is enough.
    const Case cases[] = {
        {"a resting piece", [](MapBoard&) {}, true},
        {"a hole", [](MapBoard& b) { b.RemoveCell(1, 0); }, false},
        {"an empty cell", [](MapBoard& b) { b.Set(1, 0, ' '); }, false},
        {"a drop", [](MapBoard& b) { b.Set(1, 0, 'D'); }, true},
        {"a box", [](MapBoard& b) { b.Set(1, 0, 'C'); }, false},
        {"a stone", [](MapBoard& b) { b.Set(1, 0, 'S'); }, false},
        {"a bonus", [](MapBoard& b) { b.Put(1, 0, new CM3BonusItem())->SetKind(M3_BONUS_ROCKET); }, true},
        {"the static bomb", [](MapBoard& b) { b.Put(1, 0, new CM3BonusItem())->SetKind(M3_BONUS_STATICBOMB); }, false},
        {"a chained piece", [](MapBoard& b) { b.ItemAt(1, 0)->Chained = 1; }, false},
        {"a swapping piece", [](MapBoard& b) { b.ItemAt(1, 0)->Swapping = 1; }, false},
        {"a piece being removed", [](MapBoard& b) { b.ItemAt(1, 0)->Removing = 1; }, false},
        {"a sparkling piece", [](MapBoard& b) { b.ItemAt(1, 0)->Sparkle = 1; }, false},
        {"ice", [](MapBoard& b) { b.board.GetCell(1, 0)->HasIce = true; }, false},
        {"item fog", [](MapBoard& b) { b.board.GetCell(1, 0)->FogBlocks = true; }, false},
        {"a toggle space", [](MapBoard& b) { b.board.GetCell(1, 0)->IsToggleSpace = true; }, false},
        {"a busy cell", [](MapBoard& b) { b.board.GetCell(1, 0)->Busy[3] = true; }, false},
        {"an incoming item", [](MapBoard& b) { b.board.GetCell(1, 0)->IncomingItem = CM3StandartItem::Create(0, nullptr, false); }, false},
        {"dark black fog", [](MapBoard& b) { b.board.GetCell(1, 0)->Attr[CM3Cell::A_BlackFog] = 1; }, false},
    };
    for (const Case& k : cases) {
        MapBoard b({"012"});
        k.spoil(b);
        EXPECT_EQ(b.board.IsCellSwappable(1, 0), k.swappable) << k.name;
    }
    // Coordinates off the grid must answer false instead of reaching a cell: column -1 lies before
    // the first column, and row M3_ROWS is one past the last row.
    MapBoard b({"0"});
    EXPECT_FALSE(b.board.IsCellSwappable(-1, 0));
    EXPECT_FALSE(b.board.IsCellSwappable(0, M3_ROWS));
}

// CanSwap judges position, walls and the two items, not the result: "01" is allowed although
// exchanging the two pieces makes no run.
TEST(SwapRules, PairsThatMaySwap) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        // Column comes before row for both cells, while the strings in rows run from top to
        // bottom; {"0", "D"} with 0, 0, 0, 1 is therefore a vertical pair.
        int c1, r1, c2, r2;
        bool allowed;
    };
    const Case cases[] = {
        {"right neighbour", {"01"}, 0, 0, 1, 0, true},
        {"lower neighbour", {"0", "1"}, 0, 0, 0, 1, true},
        {"either order", {"01"}, 1, 0, 0, 0, true},
        {"itself", {"01"}, 0, 0, 0, 0, false},
        {"two apart", {"012"}, 0, 0, 2, 0, false},
        {"diagonal", {"01", "23"}, 0, 0, 1, 1, false},
        {"a drop sideways", {"0D"}, 0, 0, 1, 0, false},
        {"a drop up and down", {"0", "D"}, 0, 0, 0, 1, true},
        {"with a box", {"0C"}, 0, 0, 1, 0, false},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        EXPECT_EQ(b.board.CanSwap(k.c1, k.r1, k.c2, k.r2), k.allowed) << k.name;
    }
    // Walls between the two cells refuse, in either order of the cells.
    MapBoard walled({"01", "23"});
    // A wall is stored on one side only: on the left cell as RightWallOn or on the upper cell as
    // BottomWallOn. The check has to find that cell whichever one is passed first. Here the pairs
    // (0,0)-(1,0) and (1,0)-(1,1) are closed, while the other two pairs of the square stay open.
    walled.board.GetCell(0, 0)->RightWallOn = true;
    walled.board.GetCell(1, 0)->BottomWallOn = true;
    EXPECT_FALSE(walled.board.CanSwap(1, 0, 0, 0));
    EXPECT_FALSE(walled.board.CanSwap(0, 0, 1, 0));
    EXPECT_FALSE(walled.board.CanSwap(1, 1, 1, 0));
    EXPECT_TRUE(walled.board.CanSwap(0, 0, 0, 1));
    EXPECT_TRUE(walled.board.CanSwap(0, 1, 1, 1));
}

// CanSwap is not a pure query: it clears ThroughWallHintArmed even when no wall stands between the
// cells and no swap follows. Code that calls it twice finds the flag only on the first call.
TEST(SwapRules, TheArmedWallHintIsTakenByEveryCheck) {
    MapBoard b({"01"});
    b.board.ThroughWallHintArmed = true;
    EXPECT_TRUE(b.board.CanSwap(0, 0, 1, 0));
    EXPECT_FALSE(b.board.ThroughWallHintArmed);
}

TEST(SwapRules, SwapsThatCount) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int c1, r1, c2, r2;
        bool valid;
    };
    // Traced by hand: "0010" becomes "0001", with three 0s in columns 0 to 2. In the third case
    // "1011" becomes "0111": the 1 from the second cell joins the two on the right, so both moved
    // pieces must be tested. "0101" becomes "1001", which has no run.
    const Case cases[] = {
        {"makes a row", {"0010"}, 2, 0, 3, 0, true},
        {"makes a column", {"0", "0", "10"}, 0, 2, 1, 2, true},
        {"the piece moved in the other way makes it", {"1011", "0"}, 1, 0, 0, 0, true},
        {"makes nothing", {"0101"}, 0, 0, 1, 0, false},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        EXPECT_EQ(b.board.SwapWouldMatch(k.c1, k.r1, k.c2, k.r2), k.valid) << k.name;
    }
    // A swap with a bonus counts even without a run.
    MapBoard b({"0101"});
    // Neither 0 nor 1 can form three in a row here, so only the bonus can make the answer true.
    // Row() shows a bonus as '*'.
    b.Put(1, 0, new CM3BonusItem())->SetKind(M3_BONUS_ROCKET);
    EXPECT_TRUE(b.board.SwapWouldMatch(0, 0, 1, 0));
    // The test leaves the board as it was.
    EXPECT_EQ(b.Row(0), "0*01");
}

TEST(SwapStart, AValidSwapIsAMove) {
    MapBoard b({"0010"});
    CM3Item* a = b.ItemAt(2, 0);
    CM3Item* c = b.ItemAt(3, 0);
    // Values other than zero are planted first, so the zeros expected after Swap prove that it
    // resets both fields.
    b.board.PossibleMoves = 5;
    b.board.IdleTime = 3.0;
    // Swap only starts the exchange: both items are flagged and given each other's column as
    // target, and progress starts at 0. The move is already counted here, before any frame has
    // run.
    b.board.Swap(2, 0, 3, 0);
    EXPECT_EQ(a->Swapping, 1);
    EXPECT_EQ(c->Swapping, 1);
    EXPECT_EQ(a->SwapValid, 1);
    EXPECT_EQ(a->TargetCol, 3);
    EXPECT_EQ(c->TargetCol, 2);
    EXPECT_EQ(a->SwapProgress, 0.0);
    EXPECT_EQ(b.board.MovesMade, 1);
    EXPECT_EQ(b.board.PossibleMoves, 0);
    EXPECT_EQ(b.board.IdleTime, 0.0);
    EXPECT_TRUE(b.board.LastSwap[0].Set && b.board.LastSwap[1].Set);
    EXPECT_EQ(b.board.LastSwap[0].Col, 2);
    EXPECT_EQ(b.board.LastSwap[1].Col, 3);
    // The swap runs, commits, and the run it made is resolved.
    b.Frames(12);
    // The run is the three 0s in columns 0 to 2, including c. Item a, the 1, ends in column 3
    // outside the run, so it survives and its pointer can still be compared.
    EXPECT_EQ(b.board.MatchCount, 1);
    EXPECT_EQ(b.ItemAt(3, 0), a);
}

// The swap starts even though it makes nothing: Swapping is set while SwapValid stays 0. Code that
// reads Swapping alone can't tell whether a move was made; MovesMade and LastSwap are left
// untouched.
TEST(SwapStart, AnInvalidSwapRunsBackAndIsNoMove) {
    MapBoard b({"0101"});
    CM3Item* a = b.ItemAt(0, 0);
    b.board.Swap(0, 0, 1, 0);
    EXPECT_EQ(a->Swapping, 1);
    EXPECT_EQ(a->SwapValid, 0);
    EXPECT_EQ(b.board.MovesMade, 0);
    EXPECT_FALSE(b.board.LastSwap[0].Set);
    // More frames than the valid swap gets, since the pieces have to go out and come back before
    // Swapping clears.
    b.Frames(40);
    EXPECT_EQ(b.ItemAt(0, 0), a);
    EXPECT_EQ(a->Swapping, 0);
    EXPECT_EQ(b.Row(0), "0101");
}

TEST(SwapMoves, CountsEveryPairThatMakesARun) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int moves;
    };
    // The count is of swaps, not runs: exchanging the middle column of "010" over "101" gives
    // "000" over "111" and counts once. In the last case the three are columns 2 and 3 of the
    // upper row, the same columns of the lower row, and column 2 exchanged vertically, which gives
    // "0020" over "1111".
    const Case cases[] = {
        {"none", {"0120", "1201"}, 0},
        {"one sideways", {"0010"}, 1},
        {"empty cells do not swap", {"00 ", "  0"}, 0},
        {"one swap, two runs", {"010", "101"}, 1},
        {"three", {"0010", "1121"}, 3},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        EXPECT_EQ(b.board.CountPossibleMoves(), k.moves) << k.name;
    }
    // The same board with a wall in the way has none.
    MapBoard walled({"0010"});
    // This wall closes the pair (2,0)-(3,0), the only swap on "0010" that makes a run.
    walled.board.GetCell(2, 0)->RightWallOn = true;
    EXPECT_EQ(walled.board.CountPossibleMoves(), 0);
    // A bonus is a move by itself, also in the last column; a star is not.
    MapBoard bonus({"0120", "1201", "..................0"});
    // The two upper rows are the board of the "none" case above, so the single move found can only
    // come from the bonus. Column 18 has no right neighbour to pair with, yet the bonus must still
    // be counted.
    bonus.Put(18, 2, new CM3BonusItem())->SetKind(M3_BONUS_DYNAMITE);
    EXPECT_EQ(bonus.board.CountPossibleMoves(), 1);
    static_cast<CM3BonusItem*>(bonus.ItemAt(18, 2))->SetKind(M3_BONUS_STAR);
    EXPECT_EQ(bonus.board.CountPossibleMoves(), 0);
}

// The result is 0 as soon as one region has no move, otherwise the highest count of a single
// region. The number of regions can be read from LevelInfo after the count.
TEST(SwapMoves, EveryRegionNeedsAMove) {
    // The left half is region 0 with three moves, the right half region 1 without a move.
    MapBoard b({"0010.1234", "1101.2341"});
    for (int c = 5; c < 9; ++c)
        for (int r = 0; r < 2; ++r) b.board.GetCell(c, r)->Attr[CM3Cell::A_NeedMoves] = 1;
    EXPECT_EQ(b.board.CountPossibleMoves(), 0) << "region 1 has no move";
    EXPECT_EQ(b.board.LevelInfo.NeedMovesRegions, 2);
    // The right half's upper row is now "1233", and exchanging (6,0) with the 3 below it gives
    // "1333". The regions have three moves and one, and the result is 3, not the sum 4.
    b.Set(8, 0, '3');  // region 1 gets one move; the count is the best region's
    EXPECT_EQ(b.board.CountPossibleMoves(), 3);
    // A swap across the border of two regions does not count for either.
    MapBoard across({"001", "..0"});
    // Exchanging (2,0) with (2,1) would turn the upper row into "000", but that run takes two
    // cells from region 0 and one from region 1.
    across.board.GetCell(2, 0)->Attr[CM3Cell::A_NeedMoves] = 1;
    across.board.GetCell(2, 1)->Attr[CM3Cell::A_NeedMoves] = 1;
    EXPECT_EQ(across.board.CountPossibleMoves(), 0);
    // Values outside 0..3 count as region 0.
    MapBoard odd({"0010"});
    // The run needs columns 0 to 2, whose raw values differ. It counts only because 9 and -2 are
    // both read as region 0, which also keeps the number of regions at 1.
    odd.board.GetCell(0, 0)->Attr[CM3Cell::A_NeedMoves] = 9;
    odd.board.GetCell(1, 0)->Attr[CM3Cell::A_NeedMoves] = -2;
    EXPECT_EQ(odd.board.CountPossibleMoves(), 1);
    EXPECT_EQ(odd.board.LevelInfo.NeedMovesRegions, 1);
}

// ---- the mouse ---------------------------------------------------------------------------------

namespace {

// Drives the board's mouse handlers directly, aiming 32 px in from a cell's corner. It holds the
// board by reference, so the board must outlive it. No frames run in between, so tests see the
// state right after the input.
struct Mouse {
    MapBoard& b;
    double X(int col) const { return b.CellX(col) + 32; }
    double Y(int row) const { return b.CellY(row) + 32; }
    void Click(int col, int row) {
        b.board.OnLButtonDown(X(col), Y(row));
        b.board.OnLButtonUp(X(col), Y(row));
    }
    void Drag(int col, int row, double dx, double dy) {
        b.board.OnLButtonDown(X(col), Y(row));
        b.board.OnMouseMove(X(col) + dx, Y(row) + dy);
        b.board.OnLButtonUp(X(col) + dx, Y(row) + dy);
    }
};

// The item is checked for null first, so a cell without an item reads as not swapping.
bool Swapping(MapBoard& b, int col, int row) { return b.ItemAt(col, row) && b.ItemAt(col, row)->Swapping; }

}  // namespace

TEST(SwapInput, ClickThenClickANeighbour) {
    MapBoard b({"0010", "1201"});
    Mouse m{b};
    // The first click only selects. The second, on a neighbour, uses up the selection and starts
    // the swap, which makes a run and so counts as a move.
    m.Click(2, 0);
    EXPECT_TRUE(b.board.HasSelection);
    EXPECT_EQ(b.board.SelectedCol, 2);
    EXPECT_FALSE(Swapping(b, 2, 0));
    m.Click(3, 0);
    EXPECT_FALSE(b.board.HasSelection);
    EXPECT_TRUE(Swapping(b, 2, 0) && Swapping(b, 3, 0));
    EXPECT_EQ(b.board.MovesMade, 1);
}

TEST(SwapInput, ClicksThatDoNotSwap) {
    MapBoard b({"0010", "1201"});
    Mouse m{b};
    m.Click(2, 0);
    m.Click(2, 0);  // the selected cell again
    EXPECT_FALSE(b.board.HasSelection);
    m.Click(0, 0);
    m.Click(3, 1);  // not a neighbour: the selection moves there
    EXPECT_TRUE(b.board.HasSelection);
    EXPECT_EQ(b.board.SelectedCol, 3);
    EXPECT_EQ(b.board.SelectedRow, 1);
    // The press alone drops the selection; no release is sent.
    b.board.OnLButtonDown(b.board.OriginX - 5, b.board.OriginY + 10);  // outside the grid
    EXPECT_FALSE(b.board.HasSelection);
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(Swapping(b, c, 0) || Swapping(b, c, 1)) << c;
    EXPECT_EQ(b.board.MovesMade, 0);
}

// The longer axis gives the direction, and a drag has to go further than 10 px. The distance isn't
// taken per axis: 9 px right and 9 px down swaps although neither part exceeds 10. A drag off the
// grid swaps nothing and leaves the pressed cell selected.
TEST(SwapInput, Drags) {
    struct Case {
        const char* name;
        int col, row;
        double dx, dy;
        int partnerCol, partnerRow;  // -1: no swap
    };
    const Case cases[] = {
        {"11 px right", 0, 1, 11, 0, 1, 1},
        {"11 px left from column 0", 0, 1, -11, 0, -1, -1},
        {"10 px is a click", 0, 1, 10, 0, -1, -1},
        {"mostly down", 1, 0, 3, 12, 1, 1},
        {"up from row 0", 1, 0, 0, -20, -1, -1},
        {"left", 2, 1, -15, 8, 1, 1},
        {"diagonal ties go sideways", 1, 1, 9, 9, 2, 1},
    };
    for (const Case& k : cases) {
        // Every swap here is accepted (rows and columns are all plain pieces), valid or not.
        MapBoard b({"0120", "1201"});
        Mouse m{b};
        m.Drag(k.col, k.row, k.dx, k.dy);
        if (k.partnerCol < 0) {
            EXPECT_FALSE(Swapping(b, k.col, k.row)) << k.name;
            EXPECT_TRUE(b.board.HasSelection) << k.name;
        } else {
            // No swap on this board makes a run, so these checks rely on Swapping and the target
            // cell, which are set for invalid swaps too; MovesMade would show nothing.
            EXPECT_TRUE(Swapping(b, k.col, k.row)) << k.name;
            EXPECT_TRUE(Swapping(b, k.partnerCol, k.partnerRow)) << k.name;
            EXPECT_EQ(b.ItemAt(k.col, k.row)->TargetCol, k.partnerCol) << k.name;
            EXPECT_EQ(b.ItemAt(k.col, k.row)->TargetRow, k.partnerRow) << k.name;
        }
    }
    // After the button is up, moving the mouse drags nothing.
    MapBoard b({"0120", "1201"});
    Mouse m{b};
    m.Click(0, 0);
    // 30 px is well past the drag distance and points at a valid neighbour, so only the released
    // button keeps this from swapping.
    b.board.OnMouseMove(m.X(0) + 30, m.Y(0));
    EXPECT_FALSE(Swapping(b, 0, 0));
}

TEST(SwapInput, IgnoredWhileTheBoardIsBusy) {
    struct Case {
        const char* name;
        void (*set)(CM3&);
    };
    const Case cases[] = {
        {"intro", [](CM3& b) { b.IntroRunning = true; }},
        {"reshuffle", [](CM3& b) { b.ShuffleRunning = true; }},
        {"reshuffle asked for", [](CM3& b) { b.ShuffleRequested = true; }},
        {"pieces appearing", [](CM3& b) { b.ItemsAppearing = true; }},
        {"level end", [](CM3& b) { b.EndReached = true; }},
    };
    for (const Case& k : cases) {
        MapBoard b({"0010"});
        Mouse m{b};
        // One flag is set per fresh board, so each must block input by itself. The clicked cell
        // holds a plain piece that would otherwise be selected.
        k.set(b.board);
        m.Click(2, 0);
        EXPECT_FALSE(b.board.HasSelection) << k.name;
    }
    // A click while the HUD is hidden brings it back and does nothing else.
    MapBoard b({"0010"});
    Mouse m{b};
    // The click moves HudState from 2 to 3 and is used up by that: neither its press nor its
    // release selects the piece under it.
    b.board.HudState = 2;
    m.Click(2, 0);
    EXPECT_EQ(b.board.HudState, 3);
    EXPECT_FALSE(b.board.HasSelection);
}
