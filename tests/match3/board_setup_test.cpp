// The set-up of a level: walls and item precedence, the fly-in of the pieces, and the re-roll
// with its no-match guarantee and its bound.
#include "tests/support/BoardHarness.h"

#include "framework/effects/CFlightPath.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"
#include "tests/support/Must.h"

#include <gtest/gtest.h>

#include <string>

using namespace board_test;

namespace {

const char* kKinds = "<Item fname=\"gem_a\" /><Item fname=\"gem_b\" /><Item fname=\"gem_c\" />";

std::string OneCell(const std::string& attrs) {
    return std::string("<Level>") + kKinds + "<Line num=\"5\"><Cell num=\"9\" " + attrs + " /></Line></Level>";
}

CM3& StartLevel(BoardHarness& h, const std::string& text) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c", "gem_d"});
    return Must(h.Start(text), "the board");
}

std::string At(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }

// The cell, item and piece a test works on; a missing one fails the test instead of crashing it.
CM3Cell& Cell(const BoardHarness& h, int c, int r) { return Must(h.Cell(c, r), "the cell " + At(c, r)); }
const CM3Item& Item(const BoardHarness& h, int c, int r) { return Must(h.Item(c, r), "the item in " + At(c, r)); }
const CM3StandartItem* PieceAt(const BoardHarness& h, int c, int r) {
    const CM3Item* item = h.Item(c, r);
    return CM3Item::GetType(item) == M3_ITEM_STANDART ? static_cast<const CM3StandartItem*>(item) : nullptr;
}
const CM3StandartItem& Piece(const BoardHarness& h, int c, int r) { return Must(PieceAt(h, c, r), "the piece in " + At(c, r)); }

}  // namespace

// The first item attribute in the set-up's order decides the item; the others are ignored.
TEST(BoardSetup, ItemPrecedence) {
    const int order[] = {CM3Cell::A_Item, CM3Cell::A_AnyItem, CM3Cell::A_Coin, CM3Cell::A_Box,
                         CM3Cell::A_ToggleButton, CM3Cell::A_Cannon, CM3Cell::A_Key, CM3Cell::A_Stone,
                         CM3Cell::A_BombButtonItem, CM3Cell::A_Bonus, CM3Cell::A_Bricks, CM3Cell::A_Kaplja,
                         CM3Cell::A_BombBombButton, CM3Cell::A_FireSource, CM3Cell::A_Trunk, CM3Cell::A_Bottle};
    const int n = sizeof(order) / sizeof(order[0]);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            CM3Cell cell;
            cell.Attr[order[j]] = 1;
            cell.Attr[order[i]] = 2;
            EXPECT_EQ(CM3::ItemAttributeOf(cell), order[i]) << CM3Cell::AttributeName(order[i]) << " over "
                                                            << CM3Cell::AttributeName(order[j]);
        }
    }
    CM3Cell plain;
    plain.Attr[CM3Cell::A_Frozen] = plain.Attr[CM3Cell::A_Chain] = plain.Attr[CM3Cell::A_Fog] = 1;
    EXPECT_EQ(CM3::ItemAttributeOf(plain), -1);
}

TEST(BoardSetup, ItemsMadeFromTheCell) {
    struct Case { const char* attrs; int type; int colour; int coinsNeeded; };
    const Case cases[] = {
        {"Item=\"2\" Coin=\"1\"", M3_ITEM_STANDART, 1, 0},  // the piece wins; the coin does not count
        {"Item=\"3\"", M3_ITEM_STANDART, 2, 0},
        {"AnyItem=\"1\"", M3_ITEM_STANDART, -2, 0},       // -2: any colour of the level
        {"Item=\"9\"", M3_ITEM_STANDART, -2, 0},          // names no kind: drawn like AnyItem
        {"Stone=\"1\" Bonus=\"2\"", M3_ITEM_STONE, -1, 0},
        {"Stone=\"2\"", M3_ITEM_STONE, -1, 0},
        {"Stone=\"7\"", M3_ITEM_STONE, -1, 0},            // outside 1..2: a plain stone
        {"Bonus=\"2\"", M3_ITEM_BONUS, -1, 0},
        {"Frozen=\"1\"", -1, -1, 0},
    };
    for (const Case& k : cases) {
        BoardHarness h;
        CM3& b = StartLevel(h, OneCell(k.attrs));
        EXPECT_EQ(h.ItemType(9, 5), k.type) << k.attrs;
        if (k.colour >= -1) EXPECT_EQ(h.Colour(9, 5), k.colour) << k.attrs;
        else EXPECT_TRUE(h.Colour(9, 5) >= 0 && h.Colour(9, 5) < 3) << k.attrs;
        EXPECT_EQ(b.LevelInfo.CoinsNeeded, k.coinsNeeded) << k.attrs;
        const CM3Item* item = h.Item(9, 5);
        if (item) {
            EXPECT_EQ(item->Col, 9);
            EXPECT_EQ(item->Row, 5);
        }
        if (k.type == M3_ITEM_STONE) {
            ASSERT_EQ(h.ItemType(9, 5), M3_ITEM_STONE) << k.attrs;
            const int state = static_cast<const CM3StoneItem&>(Item(h, 9, 5)).State;
            EXPECT_EQ(state, std::string(k.attrs) == "Stone=\"2\"" ? 2 : 1) << k.attrs;
        }
    }
}

TEST(BoardSetup, ChainsHoldPiecesAndBonuses) {
    BoardHarness h;
    StartLevel(h, std::string("<Level>") + kKinds +
                      "<Line num=\"0\"><Cell num=\"0\" Item=\"1\" Chain=\"1\" /><Cell num=\"1\" Bonus=\"1\" Chain=\"1\" />"
                      "<Cell num=\"2\" Item=\"2\" /><Cell num=\"3\" AnyItem=\"1\" Chain=\"1\" /></Line></Level>");
    EXPECT_TRUE(Item(h, 0, 0).Chained);
    EXPECT_TRUE(Item(h, 1, 0).Chained);
    EXPECT_FALSE(Item(h, 2, 0).Chained);
    EXPECT_TRUE(Item(h, 3, 0).Chained);  // the chain survives the re-roll's new piece
}

TEST(BoardSetup, WallKindsAndTheirPrecedence) {
    struct Case { const char* attrs; int bottom; int right; };
    const Case cases[] = {
        {"BottomWall=\"1\" BottomBoards=\"1\"", 1, 0},
        {"BottomStones=\"1\" BottomBoards=\"1\"", 2, 0},
        {"BottomBoards=\"1\"", 3, 0},
        {"BottomWall=\"1\" BottomStones=\"1\" BottomBoards=\"1\"", 1, 0},
        {"RightWall=\"1\" RightStones=\"1\"", 0, 1},
        {"RightStones=\"1\" RightBoards=\"1\"", 0, 2},
        {"RightBoards=\"1\" BottomStones=\"1\"", 2, 3},
        {"", 0, 0},
    };
    for (const Case& k : cases) {
        BoardHarness h;
        StartLevel(h, OneCell(k.attrs));
        const CM3Cell* cell = &Cell(h, 9, 5);
        EXPECT_EQ(cell->GetBottomWallKind(), k.bottom) << k.attrs;
        EXPECT_EQ(cell->GetRightWallKind(), k.right) << k.attrs;
        EXPECT_EQ(CM3Cell::HasBottomWall(cell), k.bottom != 0);
        EXPECT_EQ(CM3Cell::HasRightWall(cell), k.right != 0);
        EXPECT_DOUBLE_EQ(cell->GetBottomWallAlpha(), k.bottom ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(cell->GetRightWallAlpha(), k.right ? 1.0 : 0.0);
    }
}

TEST(BoardSetup, NeighbourWallQueriesAcrossEdgesAndHoles) {
    BoardHarness h;
    StartLevel(h, std::string("<Level>") + kKinds +
                      "<Line num=\"0\"><Cell num=\"0\" RightStones=\"1\" BottomWall=\"1\" /><Cell num=\"1\" /></Line>"
                      "<Line num=\"1\"><Cell num=\"0\" /><Cell num=\"2\" /></Line></Level>");
    EXPECT_TRUE(CM3Cell::HasLeftWall(h.Cell(1, 0)));
    EXPECT_TRUE(CM3Cell::HasTopWall(h.Cell(0, 1)));
    EXPECT_FALSE(CM3Cell::HasLeftWall(h.Cell(0, 0)));   // column 0
    EXPECT_FALSE(CM3Cell::HasTopWall(h.Cell(1, 0)));    // row 0
    EXPECT_FALSE(CM3Cell::HasLeftWall(h.Cell(2, 1)));   // a hole to the left
    EXPECT_FALSE(CM3Cell::HasTopWall(h.Cell(2, 1)));    // a hole above
    EXPECT_FALSE(CM3Cell::HasRightWall(nullptr));
    EXPECT_FALSE(CM3Cell::HasBottomWall(nullptr));
    EXPECT_FALSE(CM3Cell::HasLeftWall(nullptr));
    EXPECT_FALSE(CM3Cell::HasTopWall(nullptr));
    EXPECT_TRUE(CM3Cell::IsBusy(nullptr));
    EXPECT_EQ(CM3Cell::GetItemType(nullptr), -1);
    EXPECT_EQ(CM3Cell::GetItemSerial(nullptr), -1);
    EXPECT_EQ(CM3Cell::GetItemSerial(h.Cell(0, 0)), -1);  // no item
}

TEST(BoardSetup, FloorFeaturesFromTheCell) {
    BoardHarness h;
    StartLevel(h, std::string("<Level>") + kKinds +
                      "<Line num=\"0\"><Cell num=\"0\" Frozen=\"1\" /><Cell num=\"1\" ToggleButtonSpace=\"2\" />"
                      "<Cell num=\"2\" BombButton=\"1\" /><Cell num=\"3\" BombButton=\"3\" /></Line></Level>");
    EXPECT_TRUE(Cell(h, 0, 0).IcePending);
    EXPECT_TRUE(Cell(h, 1, 0).IsToggleSpace);
    EXPECT_EQ(Cell(h, 1, 0).ToggleGroup, 2);
    EXPECT_DOUBLE_EQ(Cell(h, 1, 0).ToggleSpaceAlpha, 1.0);
    EXPECT_TRUE(Cell(h, 2, 0).HasButton);
    EXPECT_EQ(Cell(h, 2, 0).ButtonColour, 1);
    EXPECT_EQ(Cell(h, 3, 0).ButtonColour, 3);
}

// Each piece starts off the board on the side of its cell and arcs in; the cell at (512, 380)
// starts right of it and above it.
TEST(BoardSetup, PiecesFlyInFromOutside) {
    BoardHarness h;
    CM3& b = StartLevel(h, BoardHarness::Fixture("rect_any.xml"));
    int pieces = 0;
    for (const CM3Cell* cell : b.Cells) {
        if (!cell) continue;
        const CM3StandartItem* p = PieceAt(h, cell->Col, cell->Row);
        ASSERT_NE(p, nullptr);
        ++pieces;
        EXPECT_TRUE(p->EntryFlight);
        ASSERT_NE(p->EntryPath, nullptr);
        EXPECT_TRUE(std::abs(p->EntrySpin) >= 3.0 && std::abs(p->EntrySpin) <= 3.5);
        if (cell->X >= 512) EXPECT_TRUE(p->X >= cell->X + 50 && p->X <= 1030) << cell->Col << "," << cell->Row;
        else EXPECT_TRUE(p->X >= -50 && p->X <= cell->X - 50) << cell->Col << "," << cell->Row;
        if (cell->Y <= 380) EXPECT_TRUE(p->Y >= -50 && p->Y <= cell->Y - 50);
        else EXPECT_TRUE(p->Y >= cell->Y + 50 && p->Y <= 780);
    }
    EXPECT_EQ(pieces, 30);
    EXPECT_TRUE(h.Settle());
    for (const CM3Cell* cell : b.Cells) {
        if (!cell) continue;
        const CM3StandartItem& p = Piece(h, cell->Col, cell->Row);
        EXPECT_DOUBLE_EQ(p.X, cell->X);
        EXPECT_DOUBLE_EQ(p.Y, cell->Y);
        EXPECT_FALSE(p.EntryFlight);
    }
}

TEST(BoardSetup, FlyInStartAtTheCentreCell) {
    BoardHarness h;
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a"});
    // One cell: centred, its top-left is (480, 377); place a second so that (8, 6) lands at (512, 380)
    // is not possible with 64-px cells, so check the rule at the cell's own position instead.
    ASSERT_NE(h.Start("<Level><Item fname=\"gem_a\" /><Line num=\"0\"><Cell num=\"0\" AnyItem=\"1\" /></Line></Level>"),
              nullptr);
    const CM3Cell* cell = &Cell(h, 0, 0);
    ASSERT_DOUBLE_EQ(cell->X, 480);
    ASSERT_DOUBLE_EQ(cell->Y, 377);
    const CM3Item& p = Item(h, 0, 0);
    EXPECT_TRUE(p.X >= -50 && p.X <= 430);   // x < 512: from the left
    EXPECT_TRUE(p.Y >= -50 && p.Y <= 327);   // y <= 380: from above
}

// ---- the re-roll --------------------------------------------------------------------------

TEST(BoardReroll, NoReadyRunAndAMoveForManySeeds) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
        BoardHarness h(seed);
        CM3& b = StartLevel(h, BoardHarness::Fixture("rect_any.xml"));
        M3Snapshot snap;
        b.SnapshotItems(&snap);
        EXPECT_EQ(b.FindMatches(snap, nullptr), 0) << "seed " << seed << "\n" << h.Picture();
        EXPECT_GT(b.CountPossibleMoves(), 0) << "seed " << seed;
        EXPECT_LT(b.LastRerollAttempts, CM3::kMaxRerolls);
        // Fixed colours stay; drawn colours are the level's.
        EXPECT_EQ(h.Colour(5, 4), 1);
        EXPECT_EQ(h.Colour(6, 4), 1);
        for (const CM3Cell* cell : b.Cells)
            if (cell) {
                EXPECT_TRUE(h.Colour(cell->Col, cell->Row) >= 0 && h.Colour(cell->Col, cell->Row) < 4);
            }
    }
}

// Draws scripted to lay a run on the first attempt: the re-roll goes again until it is gone.
TEST(BoardReroll, ARolledRunIsRolledAgain) {
    BoardHarness h(3);
    // Row 0 holds three random cells over a row of fixed pieces that give the board a move.
    const std::string text = std::string("<Level>") + kKinds +
        "<Line num=\"0\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" /><Cell num=\"2\" AnyItem=\"1\" />"
        "<Cell num=\"3\" Item=\"2\" /></Line>"
        "<Line num=\"1\"><Cell num=\"0\" Item=\"2\" /><Cell num=\"1\" Item=\"3\" /><Cell num=\"2\" Item=\"2\" /><Cell num=\"3\" Item=\"2\" /></Line>"
        "</Level>";
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
    // Every scripted float is clamped to the low end of its range: the fly-in draws take some, and
    // every colour drawn from the rest is the first kind, a run along row 0.
    for (int i = 0; i < 200; ++i) h.pyx.floats.push_back(-1.0f);
    CM3& b = Must(h.Start(text), "the board");
    EXPECT_TRUE(h.pyx.floats.empty());
    EXPECT_GE(b.LastRerollAttempts, 2);
    M3Snapshot snap;
    b.SnapshotItems(&snap);
    EXPECT_EQ(b.FindMatches(snap, nullptr), 0) << h.Picture();
    EXPECT_GT(b.CountPossibleMoves(), 0);
}

// A ready-made run of fixed pieces cannot be rolled away: the set-up stops at once and keeps it,
// where a loop without the early stop makes all 10000 attempts to the same end.
TEST(BoardReroll, AFixedRunStopsTheRerollAtOnce) {
    BoardHarness h;
    CM3& b = StartLevel(h, BoardHarness::Fixture("fixed_run.xml"));
    EXPECT_EQ(b.LastRerollAttempts, 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(h.Colour(c, 0), 0);
    M3Snapshot snap;
    b.SnapshotItems(&snap);
    EXPECT_GT(b.FindMatches(snap, nullptr), 0);
    EXPECT_TRUE(b.Ready);

    // Without the early stop the loop makes every attempt, and the fixed run is still there.
    EXPECT_EQ(b.RerollPieces(CM3::kMaxRerolls, false), CM3::kMaxRerolls);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(h.Colour(c, 0), 0);
}

TEST(BoardReroll, ABoardWithNothingToRerollIsLookedAtOnce) {
    struct Case { const char* what; const char* kinds; const char* cells; };
    const Case cases[] = {
        {"fixed pieces without a move", kKinds, "<Cell num=\"0\" Item=\"1\" /><Cell num=\"1\" Item=\"2\" /><Cell num=\"2\" Item=\"3\" />"},
        {"stones only", kKinds, "<Cell num=\"0\" Stone=\"1\" /><Cell num=\"1\" Stone=\"2\" />"},
        {"empty cells", kKinds, "<Cell num=\"0\" /><Cell num=\"1\" />"},
        // One kind: every layout is the same run.
        {"one kind", "<Item fname=\"gem_a\" />",
         "<Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" /><Cell num=\"2\" AnyItem=\"1\" /><Cell num=\"3\" AnyItem=\"1\" />"},
        {"no kinds", "", "<Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" /><Cell num=\"2\" AnyItem=\"1\" />"},
    };
    for (const Case& k : cases) {
        BoardHarness h;
        CM3& b = StartLevel(h, std::string("<Level>") + k.kinds + "<Line num=\"0\">" + k.cells + "</Line></Level>");
        EXPECT_EQ(b.LastRerollAttempts, 1) << k.what;
        EXPECT_TRUE(b.Ready) << k.what;
    }
}

// A full board of one kind: a run on every layout. The set-up looks once; without the early stop
// the loop makes every attempt.
TEST(BoardReroll, AFullBoardOfOneKind) {
    std::string lines;
    for (int r = 0; r < M3_ROWS; ++r) {
        lines += "<Line num=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < M3_COLS; ++c) lines += "<Cell num=\"" + std::to_string(c) + "\" AnyItem=\"1\" />";
        lines += "</Line>";
    }
    BoardHarness h;
    CM3& b = StartLevel(h, "<Level><Item fname=\"gem_a\" />" + lines + "</Level>");
    EXPECT_EQ(b.LastRerollAttempts, 1);
    EXPECT_EQ(b.RerollPieces(CM3::kMaxRerolls, false), CM3::kMaxRerolls);
    EXPECT_EQ(h.Colour(18, 15), 0);
}

// With no move on any layout the attempts run out; the bound holds and the board is still played.
TEST(BoardReroll, TheAttemptsAreBounded) {
    BoardHarness h;
    CM3& b = StartLevel(h, std::string("<Level>") + kKinds +
                               "<Line num=\"0\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" /></Line></Level>");
    EXPECT_EQ(b.LastRerollAttempts, CM3::kMaxRerolls);
    EXPECT_TRUE(b.Ready);
    EXPECT_GE(h.Colour(0, 0), 0);
}

// A swappable bonus counts as five moves when no swap makes a run: the board is accepted.
TEST(BoardReroll, ASwappableBonusCountsAsMoves) {
    BoardHarness h;
    CM3& b = StartLevel(h, std::string("<Level>") + kKinds +
                               "<Line num=\"0\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" Bonus=\"1\" /></Line></Level>");
    EXPECT_EQ(b.LastRerollAttempts, 1);
}
