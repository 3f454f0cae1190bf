// The bonus rules of the board: bonuses from long runs, clicks, the dynamite's slide, the static
// bomb set off by play next to it, the fuse, the kinds a level may name, and the free rocket.
#include "match3/items/CM3CoinItem.h"
#include "tests/match3/bonus_board.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bonus_test;

namespace {

struct RunSpec {
    int colour;
    int length;
    int swappedAt;  // index of the member that stood in the player's swap, -1 for a cascade
};

// Lays the runs out one per row from row 1, column 1 on, and returns their mask.
M3HitMask LayRuns(BonusBoard& b, const std::vector<RunSpec>& runs) {
    M3HitMask mask;
    mask.Clear();
    for (size_t i = 0; i < runs.size(); ++i) {
        const int row = 1 + (int)i;
        for (int k = 0; k < runs[i].length; ++k) {
            CM3StandartItem* piece = b.Piece(1 + k, row, runs[i].colour);
            piece->Removing = 'M';
            if (k == runs[i].swappedAt) piece->SwapMatched = 1;
            mask.Cells[M3CellIndex(1 + k, row)] = 1;
        }
    }
    return mask;
}

}  // namespace

TEST(BonusCreation, KindByRunLengthAndSwap) {
    struct Case {
        const char* name;
        int length;
        int swappedAt;
        int draw;      // the member drawn for a cascade
        int bonusCol;  // where the pending bonus lands (-1: nowhere)
        int kind;
    } cases[] = {
        {"3 by swap", 3, 1, 0, -1, 0},
        {"4 by swap", 4, 2, 0, 3, M3_BONUS_DYNAMITE},
        {"5 by swap", 5, 0, 0, 1, M3_BONUS_ROCKET},
        {"6 by swap", 6, 5, 0, 6, M3_BONUS_STAR},
        {"7 by swap", 7, 3, 0, 4, M3_BONUS_DYNABOX},
        {"9 by swap counts as 7", 9, 8, 0, 9, M3_BONUS_DYNABOX},
        {"4 by cascade", 4, -1, 0, -1, 0},
        {"6 by cascade", 6, -1, 0, -1, 0},
        {"7 by cascade at the drawn member", 7, -1, 2, 3, M3_BONUS_DYNABOX},
        // The eighth and ninth members overwrite the seventh slot: slot 6 is the ninth cell.
        {"9 by cascade, last slot", 9, -1, 6, 9, M3_BONUS_DYNABOX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusBoard b;
        const M3HitMask mask = LayRuns(b, {{2, c.length, c.swappedAt}});
        b.pyx.ints.push_back(c.draw);
        b.board.CreateBonusesFromMatches(mask);
        for (int col = 1; col <= c.length; ++col) {
            const CM3Cell* cell = b.board.GetCell(col, 1);
            const bool here = col == c.bonusCol;
            EXPECT_EQ(here ? c.kind : 0, cell->PendingBonusKind) << "column " << col;
            EXPECT_EQ(here, cell->PendingStandard) << "column " << col;
            // A cascade's bonus cell is held while the bonus forms.
            EXPECT_EQ(here && c.swappedAt < 0, cell->Busy[1]) << "column " << col;
        }
    }
}

TEST(BonusCreation, EveryColourOfATenColourLevelCanMakeABonus) {
    // Nine short runs of colours 0..8 come first in board order; the long cascade of colour 9 is
    // the tenth group and still counts. Colour 0 makes its box like any other.
    for (int colour : {0, 9}) {
        SCOPED_TRACE(colour);
        BonusBoard b;
        std::vector<RunSpec> runs;
        for (int k = 0; k < 10; ++k)
            if (k != colour) runs.push_back({k, 3, -1});
        runs.insert(runs.begin() + (colour == 0 ? 0 : 9), RunSpec{colour, 7, -1});
        M3HitMask mask = LayRuns(b, runs);
        b.pyx.ints.push_back(0);
        b.board.CreateBonusesFromMatches(mask);
        const int row = colour == 0 ? 1 : 10;
        EXPECT_EQ(M3_BONUS_DYNABOX, b.board.GetCell(1, row)->PendingBonusKind);
        int made = 0;
        for (const CM3Cell* cell : b.board.Cells) made += cell && cell->PendingBonusKind != 0;
        EXPECT_EQ(1, made);
    }
}

TEST(BonusCreation, TwoRunsOfOneColourCountAsOneGroup) {
    // A swap that makes a run of 3 across and one of 3 down in the same colour (an L of 5).
    BonusBoard b;
    M3HitMask mask = LayRuns(b, {{4, 3, 0}});
    for (int r = 2; r <= 3; ++r) {
        b.Piece(1, r, 4)->Removing = 'M';
        mask.Cells[M3CellIndex(1, r)] = 1;
    }
    b.board.CreateBonusesFromMatches(mask);
    EXPECT_EQ(M3_BONUS_ROCKET, b.board.GetCell(1, 1)->PendingBonusKind);
}

TEST(BonusCreation, APendingBonusFiresAfterTheMatchesOfItsSwap) {
    BonusBoard b;
    CM3BonusItem* dice = b.Bonus(5, 5, M3_BONUS_DICE);
    b.board.GetCell(5, 5)->PendingBonusKind = 3;
    dice->Activate(true, false);
    EXPECT_FALSE(dice->Activated);
    dice->Countdown = 0.5;  // still counting down: not yet
    M3HitMask none;
    none.Clear();
    b.board.CreateBonusesFromMatches(none);
    EXPECT_TRUE(dice->Pending);
    dice->Countdown = 0.0;
    b.board.CreateBonusesFromMatches(none);
    EXPECT_FALSE(dice->Pending);
    EXPECT_TRUE(dice->Activated);
    EXPECT_EQ(0, b.board.GetCell(5, 5)->PendingBonusKind);
    EXPECT_TRUE(b.board.ShuffleRequested);
    EXPECT_EQ(1, b.board.BonusesUsed);
}

TEST(BonusClicks, TwoClicksFireOnlyTheKindsThatTakeClicks) {
    struct Case {
        int kind;
        bool fires;
    } cases[] = {{M3_BONUS_DYNAMITE, true}, {M3_BONUS_DICE, true}, {M3_BONUS_STATICBOMB, false},
                 {M3_BONUS_STAR, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BonusBoard b;
        CM3BonusItem* bonus = b.Bonus(4, 4, c.kind);
        bonus->PartnerColour = 1;  // a star would have a colour: it still takes no clicks
        b.board.OnBonusClick(4, 4);
        EXPECT_FALSE(bonus->Activated);
        b.board.OnBonusClick(4, 4);
        EXPECT_EQ(c.fires, bonus->Activated != 0);
        EXPECT_EQ(c.fires ? 1 : 0, b.board.BonusesUsed);
    }
}

TEST(BonusClicks, AClickElsewhereOrAYoungBonusResetsOrIgnores) {
    BonusBoard b;
    CM3BonusItem* dynamite = b.Bonus(4, 4, M3_BONUS_DYNAMITE);
    b.Piece(7, 7, 0);
    b.board.OnBonusClick(4, 4);
    EXPECT_TRUE(dynamite->ClickedOnce);
    b.board.OnBonusClick(7, 7);
    EXPECT_FALSE(dynamite->ClickedOnce);
    b.board.OnBonusClick(4, 4);
    EXPECT_FALSE(dynamite->Activated);

    CM3BonusItem* young = b.Bonus(9, 9, M3_BONUS_DYNAMITE);
    young->Appearing = 1;
    young->AppearTime = 0.3;
    b.board.OnBonusClick(9, 9);
    b.board.OnBonusClick(9, 9);
    EXPECT_FALSE(young->ClickedOnce || young->Activated);
}

TEST(BonusFuse, DynamiteGoesOffATenthOfASecondAfterItFires) {
    BonusBoard b;
    CM3BonusItem* dynamite = b.Bonus(6, 6, M3_BONUS_DYNAMITE);
    ASSERT_TRUE(dynamite->Activate(false, false));
    EXPECT_FALSE(dynamite->Activate(false, false));  // once only
    EXPECT_TRUE(dynamite->FuseArmed);
    double t = 0.0;
    while (dynamite->FuseArmed && t < 1.0) {
        dynamite->Update(0.01);
        t += 0.01;
    }
    EXPECT_NEAR(0.1, t, 0.015);
    EXPECT_TRUE(dynamite->Removing);  // its own blast marks it
    EXPECT_EQ(1, b.board.BonusesUsed);
}

TEST(BonusKinds, KindsOutsideTheSixAreNothing) {
    BonusBoard b;
    for (int kind : {0, 7, -1, 1000}) {
        SCOPED_TRACE(kind);
        CM3BonusItem* bonus = b.Bonus(3, 3, kind);
        EXPECT_EQ(0, bonus->Kind);
        EXPECT_TRUE(bonus->Activate(false, false));
        EXPECT_FALSE(bonus->FuseArmed || bonus->Removing || bonus->StrikesStarted);
        EXPECT_TRUE(b.board.Flights.empty());
        const size_t before = b.pyx.quads.size();
        bonus->Render(16);
        EXPECT_EQ(before, b.pyx.quads.size());
    }
}

// ---- the dynamite's slide -------------------------------------------------------------------

TEST(DynamiteSlide, DirectionByTheLongestClearedLine) {
    struct Case {
        const char* name;
        int up, down, left, right;
        int col, row;  // expected target
    } cases[] = {
        {"down beats up", 1, 3, 0, 0, 8, 11},
        {"up and down equal: up", 2, 2, 0, 0, 8, 6},
        {"vertical 2 and horizontal 2: vertical", 0, 2, 2, 0, 8, 10},
        {"right beats left", 0, 0, 1, 2, 10, 8},
        {"left and right equal: left", 0, 0, 3, 3, 5, 8},
        {"horizontal beats shorter vertical", 1, 0, 3, 0, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusBoard b;
        CM3BonusItem* dynamite = b.Bonus(8, 8, M3_BONUS_DYNAMITE);
        M3HitMask mask;
        mask.Clear();
        auto line = [&](int n, int dc, int dr) {
            for (int i = 1; i <= n; ++i) {
                b.Piece(8 + dc * i, 8 + dr * i, 1)->Removing = 'M';
                mask.Cells[M3CellIndex(8 + dc * i, 8 + dr * i)] = 1;
            }
        };
        line(c.up, 0, -1);
        line(c.down, 0, 1);
        line(c.left, -1, 0);
        line(c.right, 1, 0);
        b.board.HitBonuses(mask, true);
        ASSERT_TRUE(dynamite->Sliding);
        EXPECT_EQ(c.col, dynamite->TargetCol);
        EXPECT_EQ(c.row, dynamite->TargetRow);
        const int n = std::abs(c.col - 8) + std::abs(c.row - 8);
        EXPECT_DOUBLE_EQ(0.3 * n, dynamite->SlideDuration);
        for (int i = 0; i <= n; ++i) {
            const int dc = (c.col > 8) - (c.col < 8), dr = (c.row > 8) - (c.row < 8);
            EXPECT_TRUE(b.board.GetCell(8 + dc * i, 8 + dr * i)->Busy[3]) << i;
        }
    }
}

TEST(DynamiteSlide, StopsAtWallsAndBusyCellsAndNeedsASwapRun) {
    BonusBoard b;
    CM3BonusItem* dynamite = b.Bonus(8, 8, M3_BONUS_DYNAMITE);
    M3HitMask mask = BonusBoard::Mask({{8, 9}, {8, 10}, {8, 11}, {9, 8}, {10, 8}});
    for (int r = 9; r <= 11; ++r) b.Piece(8, r, 1)->Removing = 'M';
    for (int c = 9; c <= 10; ++c) b.Piece(c, 8, 1)->Removing = 'M';
    // A cascade run (no swapped piece) does not move the dynamite.
    b.board.HitBonuses(mask, false);
    EXPECT_FALSE(dynamite->Sliding);
    // A wall below the second cell down cuts the downward line to 2.
    b.board.GetCell(8, 10)->BottomWallOn = true;
    b.board.GetCell(8, 10)->BottomWallKind = 1;
    // A busy cell at the end of the right line cuts it to 1: down (2) wins.
    b.board.GetCell(10, 8)->Busy[0] = true;
    b.board.GetCell(8, 9)->Item->SwapMatched = 1;
    b.board.HitBonuses(mask, false);
    ASSERT_TRUE(dynamite->Sliding);
    EXPECT_EQ(8, dynamite->TargetCol);
    EXPECT_EQ(10, dynamite->TargetRow);
}

TEST(DynamiteSlide, MovesIntoItsTargetAndFreesThePath) {
    BonusBoard b;
    CM3BonusItem* dynamite = b.Bonus(8, 8, M3_BONUS_DYNAMITE);
    bool targetDeleted = false;
    b.Put(8, 10, new items_test::PlainItem(M3_ITEM_STANDART, &targetDeleted));
    b.Piece(8, 9, 1)->Removing = 'M';
    b.board.GetCell(8, 10)->Item->Removing = 'M';
    b.board.HitBonuses(BonusBoard::Mask({{8, 9}, {8, 10}}), true);
    ASSERT_TRUE(dynamite->Sliding);
    double midY = 0.0;
    for (int i = 0; i < 120 && dynamite->Sliding; ++i) {
        dynamite->Update(0.01);
        if (i == 29) midY = dynamite->Y;
    }
    EXPECT_FALSE(dynamite->Sliding);
    EXPECT_NEAR(b.CellY(9), midY, 2.0);  // half way, half the time (the ease is symmetric)
    EXPECT_TRUE(targetDeleted);
    EXPECT_EQ(dynamite, b.ItemAt(8, 10));
    EXPECT_EQ(nullptr, b.ItemAt(8, 8));
    EXPECT_EQ(10, dynamite->Row);
    EXPECT_DOUBLE_EQ(b.CellY(10), dynamite->Y);
    for (int r = 8; r <= 10; ++r) EXPECT_FALSE(b.board.GetCell(8, r)->Busy[3]) << r;
    EXPECT_FALSE(dynamite->Activated);  // sliding does not fire it
}

// ---- the static bomb --------------------------------------------------------------------------

TEST(StaticBomb, SetOffByAClearedNeighbourWithoutWallOrHardItem) {
    struct Case {
        const char* name;
        int dc, dr;
        int neighbourType;  // 0: empty cell
        bool wall;
        bool fires;
    } cases[] = {
        {"piece below", 0, 1, M3_ITEM_STANDART, false, true},
        {"piece above", 0, -1, M3_ITEM_STANDART, false, true},
        {"empty cell right", 1, 0, 0, false, true},
        {"piece left", -1, 0, M3_ITEM_STANDART, false, true},
        {"stone below", 0, 1, M3_ITEM_STONE, false, false},
        {"coin right", 1, 0, M3_ITEM_COIN, false, false},
        {"box above", 0, -1, M3_ITEM_BOX, false, false},
        {"piece beyond a wall right", 1, 0, M3_ITEM_STANDART, true, false},
        {"piece beyond a wall above", 0, -1, M3_ITEM_STANDART, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusBoard b;
        CM3BonusItem* bomb = b.Bonus(6, 6, M3_BONUS_STATICBOMB);
        const int nc = 6 + c.dc, nr = 6 + c.dr;
        if (c.neighbourType) b.Put(nc, nr, new items_test::PlainItem(c.neighbourType));
        // Something in the mask holds an item, so the rule looks at the bomb even without force.
        b.Piece(0, 0, 1);
        if (c.wall) {
            CM3Cell* owner = b.board.GetCell(c.dc > 0 ? 6 : nc, c.dr < 0 ? nr : 6);
            if (c.dc != 0) owner->RightWallOn = true, owner->RightWallKind = 1;
            else owner->BottomWallOn = true, owner->BottomWallKind = 1;
        }
        b.board.HitBonuses(BonusBoard::Mask({{nc, nr}, {0, 0}}), false);
        EXPECT_EQ(c.fires, bomb->Activated != 0);
        EXPECT_EQ(c.fires, bomb->FuseArmed != 0);
    }
}

TEST(StaticBomb, IgnoredWhileIcedChainedOrMarked) {
    for (int blocker = 0; blocker < 3; ++blocker) {
        SCOPED_TRACE(blocker);
        BonusBoard b;
        CM3BonusItem* bomb = b.Bonus(6, 6, M3_BONUS_STATICBOMB);
        if (blocker == 0) b.board.GetCell(6, 6)->HasIce = true;
        if (blocker == 1) bomb->Chained = 1;
        if (blocker == 2) bomb->Removing = 1;
        b.board.HitBonuses(BonusBoard::Mask({{6, 7}}), true);
        EXPECT_FALSE(bomb->Activated);
    }
}

TEST(StaticBomb, FuseBlastsAfterAThirdOfASecond) {
    BonusBoard b;
    CM3BonusItem* bomb = b.Bonus(6, 6, M3_BONUS_STATICBOMB);
    b.board.HitBonuses(BonusBoard::Mask({{6, 7}}), true);
    ASSERT_TRUE(bomb->FuseArmed);
    double t = 0.0;
    while (bomb->FuseArmed && t < 1.0) {
        bomb->Update(0.01);
        t += 0.01;
    }
    EXPECT_NEAR(0.3, t, 0.015);
    EXPECT_TRUE(bomb->Removing);
}

// ---- the free rocket --------------------------------------------------------------------------

TEST(FreeRocket, ComesEveryMinuteOnlyWhileCoinsOrZhuksRemain) {
    BonusBoard b;
    b.Piece(2, 2, 0);
    b.Piece(3, 2, 1);
    b.board.GetCell(3, 2)->Attr[CM3Cell::A_DisableBonus] = 1;
    // Without a goal the period still restarts.
    b.board.FreeRocketTimer = 0.01;
    b.board.UpdateFreeRocketTimer(0.02);
    EXPECT_DOUBLE_EQ(60.0, b.board.FreeRocketTimer);
    EXPECT_EQ(0, b.board.GetCell(2, 2)->PendingBonusKind);

    CM3CoinItem* coin = new CM3CoinItem();
    coin->SetKind(1);
    b.Put(10, 10, coin);
    b.board.UpdateFreeRocketTimer(59.0);
    EXPECT_EQ(0, b.board.GetCell(2, 2)->PendingBonusKind);
    b.pyx.ints.push_back(0);
    b.board.UpdateFreeRocketTimer(1.5);
    // The only candidate: the piece with DisableBonus is never one.
    EXPECT_EQ(M3_BONUS_ROCKET, b.board.GetCell(2, 2)->PendingBonusKind);
    EXPECT_TRUE(b.ItemAt(2, 2)->Removing);
    EXPECT_EQ(0, b.board.GetCell(3, 2)->PendingBonusKind);
}

TEST(FreeRocket, NoCandidateMakesNoRocket) {
    BonusBoard b;
    b.board.GetCell(5, 5)->ZhukState = 1;
    b.Bonus(1, 1, M3_BONUS_DYNAMITE);  // not a standard piece
    b.board.FreeRocketTimer = 0.0;
    const int draws = b.pyx.intDraws;
    b.board.UpdateFreeRocketTimer(0.1);
    EXPECT_EQ(draws, b.pyx.intDraws);
    for (const CM3Cell* cell : b.board.Cells) EXPECT_EQ(0, cell ? cell->PendingBonusKind : 0);
    EXPECT_DOUBLE_EQ(60.0, b.board.FreeRocketTimer);
}

// A bonus the player can set off is a move; a static bomb, which only play beside it sets off, is
// not: a board of static bombs with no run to make must count no move, or it is never reshuffled
// and stands still for good.
TEST(BonusMoves, OnlyABonusThePlayerCanSetOffCountsAsAMove) {
    struct Case {
        int kind;
        int moves;
    } cases[] = {
        {M3_BONUS_STATICBOMB, 0}, {M3_BONUS_STAR, 0},   {M3_BONUS_DYNAMITE, 2},
        {M3_BONUS_ROCKET, 2},     {M3_BONUS_DYNABOX, 2}, {M3_BONUS_DICE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BonusBoard b;
        // A 2 x 2 board holds no run of three whatever is swapped.
        for (int col = 0; col < M3_COLS; ++col)
            for (int row = 0; row < M3_ROWS; ++row)
                if (col > 1 || row > 1) b.RemoveCell(col, row);
        b.ClearItems();
        b.Piece(0, 0, 0);
        b.Piece(1, 1, 1);
        b.Bonus(1, 0, c.kind);
        b.Bonus(0, 1, c.kind);
        EXPECT_EQ(b.board.CountPossibleMoves(), c.moves);
    }
}
