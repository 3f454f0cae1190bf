// The set-up of a level: walls and item precedence, the fly-in of the pieces, and the re-roll
// with its no-match guarantee and its bound.
#include "tests/support/BoardHarness.h"

#include "framework/effects/CFlightPath.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"
#include "tests/match3/swap_board.h"
#include "tests/support/Must.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace board_test;

// Every allocation of this program is counted, so a test can see how many a call makes. Kept out
// of line: inlined into a delete expression, the free() would look mismatched to the compiler.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

// ---- recorded re-rolls ----------------------------------------------------------------------

namespace {

// A board for the recorded re-rolls, drawn as text: every character of a row is one cell.
//   '.' hole   ' ' a cell without an item   '?' a piece of any colour   '0'..'9' a fixed piece
//   'S' stone  'C' box  'K' key  'D' drop  'G' coin  '<' '>' coin halves
//   'B' rocket  '*' star  'X' static bomb (bonuses)
// Extra attributes go to single cells.
struct Extra {
    int col, row;
    const char* attrs;
};
struct RecordedBoard {
    const char* name;
    bool stopsAtOnce;                // the set-up sees at once that no re-roll can mend it
    std::vector<std::string> kinds;  // picture names, with " chance" where it is not 1
    std::vector<std::string> rows;
    std::vector<Extra> extras;
};

std::string LevelText(const RecordedBoard& b) {
    std::string text = "<Level>";
    for (const std::string& k : b.kinds) {
        const size_t space = k.find(' ');
        text += "<Item fname=\"" + k.substr(0, space) + "\"";
        if (space != std::string::npos) text += " chance=\"" + k.substr(space + 1) + "\"";
        text += " />";
    }
    for (size_t r = 0; r < b.rows.size(); ++r) {
        text += "<Line num=\"" + std::to_string(r) + "\">";
        for (size_t c = 0; c < b.rows[r].size(); ++c) {
            const char ch = b.rows[r][c];
            if (ch == '.') continue;
            std::string attrs;
            if (ch == '?') attrs = "AnyItem=\"1\"";
            else if (ch >= '0' && ch <= '9') attrs = "Item=\"" + std::to_string(ch - '0' + 1) + "\"";
            else if (ch == 'S') attrs = "Stone=\"1\"";
            else if (ch == 'C') attrs = "Box=\"1\"";
            else if (ch == 'K') attrs = "Key=\"1\"";
            else if (ch == 'D') attrs = "Kaplja=\"1\"";
            else if (ch == 'G') attrs = "Coin=\"1\"";
            else if (ch == '<') attrs = "Coin=\"7\"";
            else if (ch == '>') attrs = "Coin=\"8\"";
            else if (ch == 'B') attrs = "Bonus=\"2\"";
            else if (ch == '*') attrs = "Bonus=\"3\"";
            else if (ch == 'X') attrs = "Bonus=\"6\"";
            for (const Extra& e : b.extras)
                if (e.col == static_cast<int>(c) && e.row == static_cast<int>(r)) attrs += std::string(" ") + e.attrs;
            text += "<Cell num=\"" + std::to_string(c) + "\" " + attrs + " />";
        }
        text += "</Line>";
    }
    return text + "</Level>";
}

const RecordedBoard kRecordedBoards[] = {
    // An open board of random pieces around a few fixed ones, kinds of unequal chance.
    {"open", false, {"gem_a", "gem_b 2.5", "gem_c", "gem_d 0.5"}, {"??????", "??01??", "??????", "???2??", "??????"}, {}},
    // Chained pieces, toggle spaces, cells that keep their piece from a reshuffle, walls, and a
    // cell asking for any colour over a fixed one: all of them re-rolled.
    {"features", false, {"gem_a", "gem_b", "gem_c"}, {"?????", "?????", "?????", "?????"},
     {{0, 0, "Chain=\"1\""}, {2, 1, "Chain=\"1\""}, {1, 2, "ToggleButtonSpace=\"1\""}, {3, 3, "DisableBonus=\"1\""},
      {4, 0, "DisableBonus=\"1\""}, {1, 0, "RightWall=\"1\""}, {2, 2, "BottomStones=\"1\""}, {3, 1, "Item=\"2\""}}},
    // Items that take part in swaps by their own rules, and some that shield or block cells.
    {"items", false, {"gem_a", "gem_b", "gem_c"}, {"?K???", "??D??", "<>???", "??S?C", "???G?"},
     {{4, 1, "Fog=\"1\""}, {0, 3, "Frozen=\"1\""}, {2, 4, "Zhuk=\"1\""}, {4, 4, "BlackFog=\"1\""}}},
    // Three move regions (and a number outside them, which counts as the first): a move in each.
    {"regions", false, {"gem_a", "gem_b", "gem_c"}, {"????????", "????????", "????????"},
     {{4, 0, "NeedMoves=\"1\""}, {5, 0, "NeedMoves=\"1\""}, {6, 0, "NeedMoves=\"1\""}, {7, 0, "NeedMoves=\"1\""},
      {4, 1, "NeedMoves=\"1\""}, {5, 1, "NeedMoves=\"1\""}, {6, 1, "NeedMoves=\"1\""}, {7, 1, "NeedMoves=\"1\""},
      {0, 2, "NeedMoves=\"2\""}, {1, 2, "NeedMoves=\"2\""}, {2, 2, "NeedMoves=\"2\""}, {3, 2, "NeedMoves=\"2\""},
      {7, 2, "NeedMoves=\"7\""}}},
    // The arrow kind never makes a vertical run: a single column needs the other kind for a move.
    {"arrows", false, {"fig_arrow", "gem_a"}, {"?", "?", "?", "?", "?", "?"}, {}},
    // No line of three anywhere, but a swappable bonus: it counts as moves, so the first layout
    // without a run stands.
    {"rocket", false, {"gem_a", "gem_b", "gem_c"}, {"??.??", "??.??", ".B...", "??.??"}, {}},
    // The same with a star, which counts only by that rule.
    {"star", false, {"gem_a", "gem_b", "gem_c"}, {"??.??", "??.??", ".*..."}, {}},
    // A chained rocket cannot be swapped, but counts as a move of its region.
    {"chained rocket", false, {"gem_a", "gem_b", "gem_c"}, {"??.??", "??.??", ".B..."}, {{1, 2, "Chain=\"1\""}}},
    // A rocket in a region of its own, where no swap can make a run: the other region needs one.
    {"rocket region", false, {"gem_a", "gem_b", "gem_c"}, {"????", "????", "????", ".B.?"},
     {{1, 3, "NeedMoves=\"1\""}, {3, 3, "NeedMoves=\"1\""}}},
    // Give-ups: no layout has no run and a move, so every attempt is made and the last one stays.
    // No line of three anywhere, and a static bomb that counts for nothing.
    {"pairs", false, {"gem_a", "gem_b", "gem_c"}, {"??.??", "??.??", ".X...", "??.??"}, {}},
    // Three in a row: every swap that brings them together is a run already there.
    {"three", false, {"gem_a", "gem_b", "gem_c"}, {"???"}, {}},
    // A second region of two cells never has a move, however the first is laid.
    {"region pair", false, {"gem_a", "gem_b", "gem_c"}, {"?????.??", "?????", "?????"},
     {{6, 0, "NeedMoves=\"1\""}, {7, 0, "NeedMoves=\"1\""}}},
    // Only arrow kinds: no vertical line counts, and there is no horizontal one.
    {"all arrows", false, {"fig_arrow", "fig_arrow"}, {"?", "?", "?", "?"}, {}},
    // The only moves need the fixed pieces' colour in the random cell between them.
    {"forced", false, {"gem_a", "gem_b", "gem_c"}, {"0?0", "1.1"}, {}},
    // A run of fixed pieces, and a single kind: the set-up stops after its first attempt.
    {"fixed run", true, {"gem_a", "gem_b", "gem_c"}, {"000??", "?????", "?????"}, {}},
    {"one kind", true, {"gem_a"}, {"????", "????"}, {}},
};

// The board's rows as text, as BoardHarness::Picture draws them, without the holes after the last
// cell of a row and the rows after the last cell.
std::vector<std::string> Rows(const BoardHarness& h) {
    std::vector<std::string> rows;
    const std::string picture = h.Picture();
    size_t at = 0;
    while (at < picture.size()) {
        const size_t end = picture.find('\n', at);
        std::string row = picture.substr(at, end - at);
        while (!row.empty() && row.back() == '.') row.pop_back();
        rows.push_back(row);
        at = end + 1;
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The re-roll again on the board as set up, from a fresh column memory and a reseeded stream.
int RerollAgain(BoardHarness& h, unsigned seed, int maxAttempts, bool stopWhenHopeless) {
    for (M3ColumnColour& c : h.board->ColumnColourHistory) c = M3ColumnColour();
    h.pyx.Random_Seed(static_cast<int>(seed) + 100);
    return h.board->RerollPieces(maxAttempts, stopWhenHopeless);
}

const RecordedBoard* FindBoard(const std::string& name) {
    for (const RecordedBoard& b : kRecordedBoards)
        if (name == b.name) return &b;
    return nullptr;
}

CM3& StartRecorded(BoardHarness& h, const RecordedBoard& k) {
    std::vector<std::string> pictures;
    for (const std::string& kind : k.kinds) pictures.push_back(kind.substr(0, kind.find(' ')));
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures(pictures);
    return Must(h.Start(LevelText(k)), "the board");
}

// The re-rolls recorded with the loop that made a new piece per random cell and attempt and judged
// every attempt by the run finder and the move count over the whole board: the set-up (attempts,
// move regions, draws from the engine's stream, layout), the re-roll again on that board without
// the early stop, and its first attempt.
struct RecordedReroll {
    const char* board;
    unsigned seed;
    int attempts, regions, floatDraws, intDraws;
    std::vector<std::string> rows;
    int fullAttempts;
    std::vector<std::string> fullRows, firstRows;
};

const RecordedReroll kRecordedRerolls[] = {
    {"open", 1, 11, 1, 497, 60, {"121211", "300131", "103203", "112212", "011010"},
     19, {"120011", "310122", "131212", "120201", "203312"}, {"132201", "220111", "110133", "331212", "001111"}},
    {"open", 2, 2, 1, 209, 60, {"131322", "010121", "232102", "210213", "102002"},
     3, {"001213", "010112", "123121", "321211", "300202"}, {"121011", "210101", "332120", "331221", "021111"}},
    {"open", 3, 2, 1, 212, 60, {"131212", "210101", "123212", "312211", "212101"},
     14, {"113120", "020100", "102311", "221232", "110020"}, {"311332", "130101", "111012", "020212", "013121"}},
    {"features", 1, 2, 1, 142, 40, {"21201", "11012", "12011", "01202"},
     4, {"20100", "21020", "01001", "00120"}, {"22211", "21102", "02211", "00111"}},
    {"features", 2, 1, 1, 122, 40, {"22112", "10200", "01211", "00110"},
     1, {"11110", "10201", "02212", "02112"}, {"11110", "10201", "02212", "02112"}},
    {"features", 3, 1, 1, 121, 40, {"00101", "01001", "22122", "20201"},
     1, {"12122", "21010", "10200", "01212"}, {"12122", "21010", "10200", "01212"}},
    {"items", 1, 1, 1, 113, 45, {"0*211", "02*22", "**012", "20S1*", "202*1"},
     2, {"1*012", "11*02", "**001", "22S2*", "211*1"}, {"1*222", "21*10", "**211", "10S2*", "001*1"}},
    {"items", 2, 1, 1, 115, 45, {"2*221", "12*00", "**211", "00S1*", "001*1"},
     1, {"2*021", "12*20", "**212", "20S2*", "021*1"}, {"2*021", "12*20", "**212", "20S2*", "021*1"}},
    {"items", 3, 2, 1, 135, 45, {"0*101", "20*10", "**110", "01S0*", "102*2"},
     5, {"2*001", "20*02", "**022", "11S2*", "012*1"}, {"1*122", "20*10", "**200", "21S0*", "012*1"}},
    {"regions", 1, 6, 3, 274, 48, {"02212020", "22012201", "00200112"},
     26, {"20010211", "00112102", "21220101"}, {"22222200", "11211012", "00111022"}},
    {"regions", 2, 15, 3, 513, 48, {"01210100", "22120011", "22121101"},
     130, {"21210101", "22011021", "02002200"}, {"21021202", "12122020", "02112022"}},
    {"regions", 3, 65, 3, 1886, 48, {"10011220", "00102122", "21220101"},
     34, {"22110120", "11212212", "00102100"}, {"21022212", "00210101", "01212102"}},
    {"arrows", 1, 1, 1, 40, 12, {"0", "1", "1", "0", "1", "1"},
     1, {"1", "0", "1", "1", "0", "0"}, {"1", "0", "1", "1", "0", "0"}},
    {"arrows", 2, 1, 1, 36, 12, {"0", "1", "1", "0", "1", "0"},
     1, {"0", "1", "0", "1", "1", "0"}, {"0", "1", "0", "1", "1", "0"}},
    {"arrows", 3, 1, 1, 36, 12, {"1", "1", "0", "1", "0", "0"},
     1, {"0", "1", "0", "1", "1", "0"}, {"0", "1", "0", "1", "1", "0"}},
    {"rocket", 1, 1, 1, 73, 25, {"00.21", "21.10", ".*", "00.22"},
     1, {"11.21", "10.22", ".*", "00.11"}, {"11.21", "10.22", ".*", "00.11"}},
    {"rocket", 2, 1, 1, 73, 25, {"01.21", "21.10", ".*", "02.21"},
     1, {"12.12", "20.22", ".*", "02.11"}, {"12.12", "20.22", ".*", "02.11"}},
    {"rocket", 3, 1, 1, 73, 25, {"11.01", "12.10", ".*", "01.01"},
     1, {"00.21", "21.02", ".*", "01.21"}, {"00.21", "21.02", ".*", "01.21"}},
    {"star", 1, 1, 1, 49, 17, {"20.02", "21.21", ".*"},
     1, {"10.22", "00.11", ".*"}, {"10.22", "00.11", ".*"}},
    {"star", 2, 1, 1, 49, 17, {"21.02", "22.11", ".*"},
     1, {"20.22", "02.11", ".*"}, {"20.22", "02.11", ".*"}},
    {"star", 3, 1, 1, 49, 17, {"20.11", "22.10", ".*"},
     1, {"21.02", "01.21", ".*"}, {"21.02", "01.21", ".*"}},
    {"chained rocket", 1, 1, 1, 49, 17, {"20.02", "21.21", ".*"},
     1, {"10.22", "00.11", ".*"}, {"10.22", "00.11", ".*"}},
    {"chained rocket", 2, 1, 1, 49, 17, {"21.02", "22.11", ".*"},
     1, {"20.22", "02.11", ".*"}, {"20.22", "02.11", ".*"}},
    {"chained rocket", 3, 1, 1, 49, 17, {"20.11", "22.10", ".*"},
     1, {"21.02", "01.21", ".*"}, {"21.02", "01.21", ".*"}},
    {"rocket region", 1, 1, 2, 79, 27, {"0110", "1012", "0021", ".*.0"},
     4, {"1021", "2121", "2100", ".*.0"}, {"1210", "0221", "0111", ".*.0"}},
    {"rocket region", 2, 1, 2, 79, 27, {"1011", "2020", "0121", ".*.0"},
     1, {"2122", "0221", "2112", ".*.0"}, {"2122", "0221", "2112", ".*.0"}},
    {"rocket region", 3, 1, 2, 81, 27, {"0202", "0121", "1101", ".*.0"},
     1, {"0210", "1020", "1212", ".*.0"}, {"0210", "1020", "1212", ".*.0"}},
    {"pairs", 1, 10000, 1, 135110, 25, {"10.22", "21.10", ".*", "02.22"},
     10000, {"21.01", "01.00", ".*", "20.21"}, {"11.21", "10.22", ".*", "00.11"}},
    {"pairs", 2, 10000, 1, 135311, 25, {"02.01", "12.20", ".*", "20.20"},
     10000, {"21.12", "20.11", ".*", "12.02"}, {"12.12", "20.22", ".*", "02.11"}},
    {"pairs", 3, 10000, 1, 134911, 25, {"10.10", "20.12", ".*", "12.22"},
     10000, {"12.00", "10.20", ".*", "22.22"}, {"00.21", "21.02", ".*", "01.21"}},
    {"three", 1, 10000, 1, 33792, 6, {"200"},
     10000, {"212"}, {"001"}},
    {"three", 2, 10000, 1, 33497, 6, {"111"},
     10000, {"001"}, {"021"}},
    {"three", 3, 10000, 1, 33730, 6, {"021"},
     10000, {"100"}, {"012"}},
    {"region pair", 1, 10000, 2, 191271, 34, {"01122.02", "02120", "21212"},
     10000, {"01100.22", "10012", "01010"}, {"21102.22", "02211", "00111"}},
    {"region pair", 2, 10000, 2, 191039, 34, {"02100.10", "01122", "21000"},
     10000, {"22212.01", "11211", "10101"}, {"10201.11", "02212", "02112"}},
    {"region pair", 3, 10000, 2, 191365, 34, {"00201.00", "11021", "02112"},
     10000, {"21010.12", "12111", "11021"}, {"21010.12", "10200", "01212"}},
    {"all arrows", 1, 10000, 1, 53314, 8, {"0", "1", "1", "0"},
     10000, {"0", "1", "1", "0"}, {"1", "1", "0", "0"}},
    {"all arrows", 2, 10000, 1, 53208, 8, {"1", "0", "1", "1"},
     10000, {"1", "0", "0", "1"}, {"0", "1", "1", "0"}},
    {"all arrows", 3, 10000, 1, 53568, 8, {"1", "1", "0", "0"},
     10000, {"1", "0", "0", "1"}, {"0", "1", "1", "0"}},
    {"forced", 1, 10000, 1, 11384, 10, {"000", "1.1"},
     10000, {"020", "1.1"}, {"000", "1.1"}},
    {"forced", 2, 10000, 1, 11253, 10, {"010", "1.1"},
     10000, {"010", "1.1"}, {"000", "1.1"}},
    {"forced", 3, 10000, 1, 11257, 10, {"010", "1.1"},
     10000, {"010", "1.1"}, {"000", "1.1"}},
    {"fixed run", 1, 1, 1, 87, 30, {"00011", "01120", "00121"},
     10000, {"00022", "21122", "12000"}, {"00020", "02211", "00111"}},
    {"fixed run", 2, 1, 1, 87, 30, {"00022", "00202", "10201"},
     10000, {"00020", "12222", "20001"}, {"00020", "02212", "02112"}},
    {"fixed run", 3, 1, 1, 87, 30, {"00001", "02010", "20210"},
     10000, {"00021", "11000", "21022"}, {"00021", "10200", "01212"}},
    {"one kind", 1, 1, 1, 48, 16, {"0000", "0000"},
     10000, {"0000", "0000"}, {"0000", "0000"}},
    {"one kind", 2, 1, 1, 48, 16, {"0000", "0000"},
     10000, {"0000", "0000"}, {"0000", "0000"}},
    {"one kind", 3, 1, 1, 48, 16, {"0000", "0000"},
     10000, {"0000", "0000"}, {"0000", "0000"}},
};

}  // namespace

// The same random streams lay the same boards after the same number of attempts as the loop that
// made new pieces, and draw the same values from the engine's stream, whether the re-roll finds a
// layout, gives up after every attempt, or stops at once.
TEST(BoardReroll, LaysTheRecordedBoards) {
    for (const RecordedReroll& want : kRecordedRerolls) {
        const RecordedBoard* k = FindBoard(want.board);
        ASSERT_NE(k, nullptr) << want.board;
        SCOPED_TRACE(std::string(want.board) + ", seed " + std::to_string(want.seed));
        BoardHarness h(want.seed);
        CM3& b = StartRecorded(h, *k);
        EXPECT_EQ(b.LevelInfo.NeedMovesRegions, want.regions);
        EXPECT_EQ(b.LastRerollAttempts, want.attempts);
        EXPECT_EQ(Rows(h), want.rows);
        EXPECT_EQ(h.pyx.floatDraws, want.floatDraws);
        EXPECT_EQ(h.pyx.intDraws, want.intDraws);
        EXPECT_TRUE(b.Ready);

        EXPECT_EQ(RerollAgain(h, want.seed, CM3::kMaxRerolls, false), want.fullAttempts);
        EXPECT_EQ(Rows(h), want.fullRows) << "without the early stop";
        EXPECT_EQ(RerollAgain(h, want.seed, 1, true), 1);
        EXPECT_EQ(Rows(h), want.firstRows) << "the first attempt";
        EXPECT_EQ(RerollAgain(h, want.seed, CM3::kMaxRerolls, true), k->stopsAtOnce ? 1 : want.fullAttempts);
        EXPECT_EQ(Rows(h), k->stopsAtOnce ? want.firstRows : want.fullRows) << "with the early stop";
        EXPECT_EQ(b.LevelInfo.NeedMovesRegions, want.regions);
    }
}

// The attempts are tried on the table of colours: a re-roll that gives up after all its attempts
// allocates no more than one that makes a single attempt.
TEST(BoardReroll, AnAttemptAllocatesNothing) {
    for (const char* name : {"pairs", "region pair", "open"}) {
        const RecordedBoard* k = FindBoard(name);
        ASSERT_NE(k, nullptr) << name;
        BoardHarness h(1);
        StartRecorded(h, *k);
        long counts[2] = {};
        int attempts[2] = {};
        const int limits[2] = {1, CM3::kMaxRerolls};
        for (int n = 0; n < 2; ++n) {
            const long before = g_allocations;
            attempts[n] = RerollAgain(h, 1, limits[n], false);
            counts[n] = g_allocations - before;
        }
        EXPECT_GT(attempts[1], 1) << name;
        EXPECT_GT(counts[0], 0) << name << ": the new pieces are laid";
        EXPECT_EQ(counts[1], counts[0]) << name << " after " << attempts[1] << " attempts";
    }
}

namespace {

// A random board of the features the re-roll's rules read, on the map board: pieces whose colour
// is left open (every kind of them: any colour asked, no kind named) or fixed, chained pieces and
// bonuses, bonuses of every kind, coin halves, keys, drops, stones and boxes, walls, item fog, ice,
// black fog, zhuks, toggle spaces, cells that keep their piece from a reshuffle, move regions in
// and outside 0..3, an arrow kind, dice about to come, and now and then a piece waiting to land.
// With `fresh` the open pieces are new ones, as every attempt makes them; else they carry flags
// that hold a piece out of runs, which the attempt's new piece does not have.
void RandomBoard(swap_test::MapBoard& b, std::mt19937& rng, int cols, int rows, int kinds, bool fresh) {
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    CM3& board = b.board;
    if (chance(25)) board.LevelInfo.Kinds[rng() % 2].Arrow = true;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (chance(8)) continue;
            CM3Cell* cell = b.AddCell(c, r);
            const int what = static_cast<int>(rng() % 100);
            if (what < 55) {
                CM3StandartItem* piece = b.Piece(c, r, static_cast<int>(rng() % kinds));
                if (chance(30)) cell->Attr[CM3Cell::A_Item] = piece->Colour + 1;  // fixed
                else if (chance(20)) cell->Attr[CM3Cell::A_Item] = kinds + 1;    // names no kind: open
                if (chance(15)) cell->Attr[CM3Cell::A_AnyItem] = 1;             // open over either
                if (chance(5)) piece->Chained = 1;
                if (!fresh && chance(3)) piece->Removing = 1;
                if (!fresh && chance(3)) piece->Countdown = 0.5;
            } else if (what < 62) {
                CM3BonusItem* bonus = b.Put(c, r, new CM3BonusItem());
                bonus->SetKind(1 + static_cast<int>(rng() % 6), true);
                if (chance(20)) bonus->Chained = 1;
            } else if (what < 66) {
                b.Put(c, r, new CM3CoinItem())->SetKind(chance(50) ? M3_COIN_LEFT : M3_COIN_RIGHT);
            } else if (what < 69) {
                b.Put(c, r, new CM3KeyItem());
            } else if (what < 72) {
                b.Set(c, r, 'D');
            } else if (what < 75) {
                b.Set(c, r, chance(50) ? 'S' : 'C');
            } else if (what < 78 && !fresh) {
                CM3StandartItem* piece = CM3StandartItem::Create(static_cast<int>(rng() % kinds), nullptr, false);
                piece->Col = piece->TargetCol = c;
                piece->Row = piece->TargetRow = r;
                cell->IncomingItem = piece;
            }
            if (chance(8)) cell->RightWallOn = true;
            if (chance(8)) cell->BottomWallOn = true;
            if (chance(3)) cell->FogBlocks = cell->HasFog = true;
            if (chance(3)) cell->HasIce = true;
            if (chance(3)) cell->IsToggleSpace = true;
            if (chance(2)) cell->ZhukState = 1;
            if (chance(4)) cell->Attr[CM3Cell::A_DisableBonus] = 1;
            if (chance(3)) cell->Attr[CM3Cell::A_BlackFog] = 1, cell->BlackFogStrength = chance(50) ? 0 : 5;
            if (chance(12)) cell->Attr[CM3Cell::A_NeedMoves] = static_cast<int>(rng() % 6) - 1;
            if (chance(1)) cell->PendingBonusKind = M3_BONUS_DICE;
        }
}

// What the set-up asks of the board as it lies: no run, and a move or a bonus that can be swapped.
bool GoodSetup(CM3& board) {
    M3Snapshot snapshot;
    board.SnapshotItems(&snapshot);
    if (board.FindMatches(snapshot, nullptr) > 0) return false;
    if (board.CountPossibleMoves() > 0) return true;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            if (CM3Cell::GetItemType(board.GetCell(c, r)) == M3_ITEM_BONUS && board.IsCellSwappable(c, r)) return true;
    return false;
}

// The cells of the pieces the re-roll draws, in their order.
std::vector<CM3Cell*> OpenCells(const CM3& board) {
    std::vector<CM3Cell*> cells;
    for (int r = M3_ROWS - 1; r >= 0; --r)
        for (int c = 0; c < M3_COLS; ++c) {
            CM3Cell* cell = board.GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_STANDART) continue;
            const int fixed = cell->Attr[CM3Cell::A_Item];
            if (cell->Attr[CM3Cell::A_AnyItem] || fixed < 1 || fixed > board.LevelInfo.KindCount) cells.push_back(cell);
        }
    return cells;
}

}  // namespace

// Each attempt is judged as the run finder and the move count, with the set-up's bonus rule, judge
// the board it lays: after a single attempt on random boards of every feature, the board has no
// run and a move exactly when the re-roll says it found one. The move regions it leaves are those
// the move count finds, and the pieces it keeps are the ones it found.
TEST(BoardReroll, AnAttemptIsJudgedAsTheBoardItLays) {
    std::mt19937 rng(33);
    int found = 0, failed = 0;
    for (int round = 0; round < 400; ++round) {
        const int cols = 3 + static_cast<int>(rng() % 6), rows = 3 + static_cast<int>(rng() % 5);
        const int kinds = 2 + static_cast<int>(rng() % 4);
        swap_test::MapBoard b({}, kinds);
        RandomBoard(b, rng, cols, rows, kinds, false);
        CM3& board = b.board;
        board.GoalsDone = rng() % 100 < 3;
        std::vector<CM3Item*> kept;
        for (const CM3Cell* cell : board.Cells) kept.push_back(cell ? cell->Item : nullptr);
        const std::vector<CM3Cell*> open = OpenCells(board);
        b.pyx.Random_Seed(round + 1);
        CM3ReshuffleSearch search;
        search.StartReroll(board, 1, false);
        search.Run(board, -1);
        const bool good = GoodSetup(board);
        EXPECT_EQ(search.Found(), good) << "round " << round;
        board.CountPossibleMoves();
        EXPECT_EQ(search.Regions(), board.LevelInfo.NeedMovesRegions) << "round " << round;
        for (int i = 0; i < M3_CELLS; ++i) {
            const CM3Cell* cell = board.Cells[i];
            const bool reRolled = std::find(open.begin(), open.end(), cell) != open.end();
            if (!cell) continue;
            if (reRolled) {
                EXPECT_NE(cell->Item, kept[i]) << "round " << round << ", cell " << i;
            } else {
                EXPECT_EQ(cell->Item, kept[i]) << "round " << round << ", cell " << i;
            }
        }
        ++(good ? found : failed);
    }
    // Both answers were put to the test.
    EXPECT_GT(found, 60);
    EXPECT_GT(failed, 60);
}
