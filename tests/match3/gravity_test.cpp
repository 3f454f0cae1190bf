// Spawn cells, the falling tests, the three gravity passes (straight before slide), the incoming
// item pipeline with its cooldown, and the cell's removal step with pending bonuses and the
// destroy delay.
#include "tests/match3/swap_board.h"

#include "match3/items/CM3BonusItem.h"
#include "tests/support/Must.h"

#include <gtest/gtest.h>

#include <string>

using swap_test::MapBoard;

namespace {

std::string At(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }

// The cell and the item a test works on; a missing one fails the test instead of crashing it.
CM3Cell& Cell(CM3& board, int col, int row) { return Must(board.GetCell(col, row), "the cell " + At(col, row)); }
CM3Cell& Cell(MapBoard& b, int col, int row) { return Cell(b.board, col, row); }
CM3Item& Item(MapBoard& b, int col, int row) { return Must(b.ItemAt(col, row), "the item in " + At(col, row)); }

}  // namespace

TEST(GravitySpawn, CellsNothingCanFallInto) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int col, row;
        void (*walls)(CM3&);
        bool spawn;
    };
    auto none = [](CM3&) {};
    const Case cases[] = {
        {"top row", {"0"}, 0, 0, none, true},
        {"under a cell", {"0", "0"}, 0, 1, none, false},
        {"under a bottom wall", {"0", "0"}, 0, 1, [](CM3& b) { Cell(b, 0, 0).BottomWallOn = true; }, true},
        {"under a hole in column 0, nothing upper right", {".", "0"}, 0, 1, none, true},
        {"under a hole, fed from the upper right", {".0", "00"}, 0, 1, none, false},
        {"upper right has a bottom wall", {".0", "00"}, 0, 1, [](CM3& b) { Cell(b, 1, 0).BottomWallOn = true; }, true},
        {"own right wall stops the upper right", {".0", "00"}, 0, 1, [](CM3& b) { Cell(b, 0, 1).RightWallOn = true; }, true},
        {"under a hole, fed from the upper left", {"0.", "00"}, 1, 1, none, false},
        {"upper left missing", {"..", "00"}, 1, 1, none, true},
        {"upper left has a bottom wall", {"0.", "00"}, 1, 1, [](CM3& b) { Cell(b, 0, 0).BottomWallOn = true; }, true},
        {"left neighbour missing", {".0.", "..0"}, 2, 1, none, false},
        {"left neighbour has a right wall", {"0.", "00"}, 1, 1, [](CM3& b) { Cell(b, 0, 1).RightWallOn = true; }, true},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        k.walls(b.board);
        EXPECT_EQ(b.board.IsSpawnCell(k.col, k.row), k.spawn) << k.name;
    }
}

TEST(GravityFall, WhatMayLeaveItsCell) {
    struct Case {
        const char* name;
        void (*make)(MapBoard&);
        bool straight, diagonal;
    };
    auto bonus = [](MapBoard& b) { b.Put(0, 0, new CM3BonusItem())->SetKind(M3_BONUS_ROCKET); };
    const Case cases[] = {
        {"a piece", [](MapBoard&) {}, true, true},
        {"a chained piece", [](MapBoard& b) { Item(b, 0, 0).Chained = 1; }, false, false},
        {"a swapping piece", [](MapBoard& b) { Item(b, 0, 0).Swapping = 1; }, false, false},
        {"a piece being removed", [](MapBoard& b) { Item(b, 0, 0).Removing = 1; }, false, false},
        {"a sparkling piece", [](MapBoard& b) { Item(b, 0, 0).Sparkle = 1; }, false, false},
        {"a box", [](MapBoard& b) { b.Set(0, 0, 'C'); }, true, false},
        {"a drop", [](MapBoard& b) { b.Set(0, 0, 'D'); }, true, false},
        {"a plain stone", [](MapBoard& b) { b.Set(0, 0, 'S'); }, false, false},
        {"a bomb stone", [](MapBoard& b) { b.Set(0, 0, 'S'); static_cast<CM3StoneItem&>(Item(b, 0, 0)).SetState(CM3StoneItem::kBomb); }, true, true},
        {"a bonus", bonus, false, false},
        {"a coin", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_COIN)); }, false, false},
        {"a key", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_KEY)); }, false, false},
        {"a leaf", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_LEAF)); }, false, false},
        {"a bottle", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_BOTTLE)); }, false, false},
        {"a trunk", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_TRUNK)); }, false, false},
        {"a cannon", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_CANNON)); }, false, false},
        {"a bomb", [](MapBoard& b) { b.Put(0, 0, new items_test::PlainItem(M3_ITEM_BOMB)); }, false, false},
        {"on a toggle space", [](MapBoard& b) { Cell(b, 0, 0).IsToggleSpace = true; }, false, false},
        {"over a bottom wall", [](MapBoard& b) { Cell(b, 0, 0).BottomWallOn = true; }, false, false},
        {"in a cell with a pending bonus", [](MapBoard& b) { Cell(b, 0, 0).PendingBonusKind = 2; }, false, false},
        {"an empty cell", [](MapBoard& b) { b.Set(0, 0, ' '); }, false, false},
    };
    for (const Case& k : cases) {
        MapBoard b({"0"});
        k.make(b);
        EXPECT_EQ(b.board.CanFall(0, 0, false), k.straight) << k.name;
        EXPECT_EQ(b.board.CanFall(0, 0, true), k.diagonal) << k.name;
    }
    MapBoard b({"0"});
    EXPECT_FALSE(b.board.CanFall(-1, 0, false));
    EXPECT_FALSE(b.board.CanFall(0, 5, false));
}

TEST(GravityFall, SomethingFallingDownTheColumn) {
    MapBoard b({"0", ".", " ", " "});
    EXPECT_FALSE(b.board.HasFallingAbove(0, 3, false));
    Cell(b, 0, 2).IncomingItem = CM3StandartItem::Create(1, nullptr, false);
    EXPECT_TRUE(b.board.HasFallingAbove(0, 3, false));
    EXPECT_TRUE(b.board.HasFallingAbove(0, 2, false));
    Cell(b, 0, 2).BottomWallOn = true;  // the wall ends the walk
    EXPECT_FALSE(b.board.HasFallingAbove(0, 3, false));
    Cell(b, 0, 2).BottomWallOn = false;
    b.Set(0, 3, '1');
    Item(b, 0, 3).Chained = 1;  // a chained piece holds everything above it
    EXPECT_FALSE(b.board.HasFallingAbove(0, 3, false));
    // Row 0 is never looked at: a piece entering the board there does not count.
    MapBoard top({" ", " "});
    Cell(top, 0, 0).IncomingItem = CM3StandartItem::Create(1, nullptr, false);
    EXPECT_FALSE(top.board.HasFallingAbove(0, 1, false));
}

// One gravity step with nothing moving yet: which cells receive which item.
TEST(GravityStep, StraightFallsWinOverSlides) {
    // (1, 1) empties: the piece above it falls straight; its diagonal neighbours stay.
    MapBoard b({"012", "3 4", "123"});
    CM3Item* above = &Item(b, 1, 0);
    b.board.UpdateGravity(0.0);
    EXPECT_EQ(Cell(b, 1, 1).IncomingItem, above);
    EXPECT_EQ(Item(b, 0, 0).Falling, 0);
    EXPECT_EQ(Item(b, 2, 0).Falling, 0);
    EXPECT_EQ(above->TargetRow, 1);
    EXPECT_EQ(above->Falling, 1);
    EXPECT_EQ(above->Landed, 0);
    EXPECT_EQ(above->Row, 0) << "the item keeps its own cell until it lands";
    // The top cell it left is a spawn cell and gets a new piece from above the board.
    CM3Item* fresh = Cell(b, 1, 0).IncomingItem;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Row, -1);
    EXPECT_EQ(fresh->TargetRow, 0);
}

TEST(GravityStep, SlidesAroundObstacles) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int fromCol;  // the piece that slides into (1, 1); -1: none does
    };
    const Case cases[] = {
        {"under a stone: from the upper left first", {"0S1", "2 3"}, 0},
        {"upper left is a box: from the upper right", {"CS1", "2 3"}, 2},
        {"boxes never slide", {"CSC", "2 3"}, -1},
        {"under a hole: from the upper left", {"0.1", "2 3"}, 0},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        CM3Item* left = &Item(b, 0, 0);
        CM3Item* right = &Item(b, 2, 0);
        b.board.UpdateGravity(0.0);
        CM3Item* got = Cell(b, 1, 1).IncomingItem;
        if (k.fromCol < 0) {
            EXPECT_TRUE(got == nullptr || (got != left && got != right)) << k.name;
        } else {
            ASSERT_EQ(got, k.fromCol == 0 ? left : right) << k.name;
            EXPECT_EQ(got->TargetCol, 1) << k.name;
        }
    }
}

TEST(GravityStep, NoSlideWhileSomethingFallsStraightDown) {
    // A piece is already falling into (1, 1)...
    MapBoard b({"0 1", "2 3", "4 5"});
    CM3Item* falling = CM3StandartItem::Create(1, nullptr, false);
    falling->Falling = 1;
    Cell(b, 1, 1).IncomingItem = falling;
    b.board.UpdateGravity(0.0);
    // ...so (1, 2) waits for it instead of taking a neighbour diagonally.
    EXPECT_EQ(Cell(b, 1, 2).IncomingItem, nullptr);
    EXPECT_EQ(Item(b, 0, 1).Falling, 0);
    EXPECT_EQ(Item(b, 2, 1).Falling, 0);
}

TEST(GravityStep, CellsThatTakeNothing) {
    struct Case {
        const char* name;
        void (*spoil)(CM3Cell*);
    };
    const Case cases[] = {
        {"spawn cooldown", [](CM3Cell* c) { c->SpawnCooldown = 0.05; }},
        {"hit effect", [](CM3Cell* c) { c->HitEffect = true; }},
        {"busy", [](CM3Cell* c) { c->Busy[1] = true; }},
    };
    for (const Case& k : cases) {
        MapBoard b({"0", " "});
        k.spoil(&Cell(b, 0, 1));
        b.board.UpdateGravity(0.0);
        EXPECT_EQ(Cell(b, 0, 1).IncomingItem, nullptr) << k.name;
        EXPECT_NE(b.ItemAt(0, 0), nullptr) << k.name;
    }
}

// A piece in row 0 removed by a run: removal at 10 per second, the 0.1 s cooldown, a new piece
// that falls in from one row above the board, lands, and is settled with its wobble.
TEST(GravityPipeline, RemovalCooldownSpawnFallAndLanding) {
    MapBoard b({"0", "1"});
    CM3Cell* cell = &Cell(b, 0, 0);
    Item(b, 0, 0).Removing = 1;
    const double dt = 1.0 / 100.0;
    int frames = 0;
    while (cell->Item && frames < 100) {
        b.Frames(1, dt);
        ++frames;
    }
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 12);
    EXPECT_GT(cell->SpawnCooldown, 0.0);
    int waited = 0;
    while (!cell->IncomingItem && waited < 100) {
        b.Frames(1, dt);
        ++waited;
    }
    EXPECT_GE(waited, 8);
    EXPECT_LE(waited, 12);
    CM3Item* fresh = cell->IncomingItem;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Row, -1);
    EXPECT_LT(fresh->Y, cell->Y);
    int falling = 0;
    while (!cell->Item && falling < 200) {
        b.Frames(1, dt);
        ++falling;
    }
    ASSERT_EQ(cell->Item, fresh);
    EXPECT_EQ(cell->IncomingItem, nullptr);
    EXPECT_EQ(fresh->Row, 0);
    EXPECT_EQ(fresh->Falling, 0);
    EXPECT_EQ(fresh->Wobble, 1);
    // A straight fall of one cell starting at 6 cells per second takes well under half a second.
    EXPECT_GT(falling, 5);
    EXPECT_LT(falling, 50);
    // The piece below was never disturbed.
    EXPECT_EQ(Item(b, 0, 1).Falling, 0);
}

TEST(GravityPipeline, AColumnRefillsAfterARun) {
    MapBoard b({"12", "01", "02", "01", "21"}, 3);
    Item(b, 0, 1).Removing = Item(b, 0, 2).Removing = Item(b, 0, 3).Removing = 1;
    CM3Item* top = b.ItemAt(0, 0);
    CM3Item* bottom = b.ItemAt(0, 4);
    ASSERT_TRUE(b.UntilQuiet());
    EXPECT_EQ(b.ItemAt(0, 3), top) << "the piece above fell three rows";
    EXPECT_EQ(b.ItemAt(0, 4), bottom);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(CM3Item::GetType(b.ItemAt(0, r)), M3_ITEM_STANDART) << r;
    EXPECT_EQ(b.RunsNow(), 0);
}

TEST(CellRemoval, APendingBonusTakesTheCellAtOnce) {
    MapBoard b({"0", "1"});
    CM3Cell* cell = &Cell(b, 0, 0);
    cell->PendingBonusKind = M3_BONUS_ROCKET;
    cell->PendingStandard = true;
    cell->Busy[1] = true;
    Item(b, 0, 0).Removing = 1;
    b.Frames(12, 0.01);
    ASSERT_EQ(CM3Item::GetType(cell->Item), M3_ITEM_BONUS);
    const CM3BonusItem* bonus = static_cast<const CM3BonusItem*>(cell->Item);
    EXPECT_EQ(bonus->Kind, M3_BONUS_ROCKET);
    EXPECT_EQ(bonus->Col, 0);
    EXPECT_EQ(bonus->Row, 0);
    EXPECT_EQ(cell->PendingBonusKind, 0);
    EXPECT_FALSE(cell->PendingStandard);
    EXPECT_FALSE(cell->Busy[1]);
    EXPECT_EQ(cell->SpawnCooldown, 0.0);
    EXPECT_EQ(cell->IncomingItem, nullptr);
}

TEST(CellRemoval, TheDestroyDelayHoldsTheItemAndAlwaysRunsOut) {
    struct Case {
        const char* name;
        bool effect;
    };
    const Case cases[] = {{"with the hit effect", true}, {"the effect ended first", false}};
    for (const Case& k : cases) {
        MapBoard b({"0", "1"});
        CM3Cell* cell = &Cell(b, 0, 0);
        CM3Item* item = &Item(b, 0, 0);
        item->Removing = 1;
        cell->DestroyDelay = 0.3;
        cell->HitEffect = k.effect;
        cell->HitGlow = 0.0;  // without particle systems the effect ends in its first frame
        b.Frames(20, 0.01);
        EXPECT_EQ(cell->Item, item) << k.name << ": held while the delay runs";
        EXPECT_EQ(item->RemoveProgress, 0.0) << k.name;
        b.Frames(30, 0.01);
        EXPECT_EQ(cell->DestroyDelay, 0.0) << k.name;
        EXPECT_NE(cell->Item, item) << k.name << ": removed once it ran out";
    }
}

TEST(CellRemoval, ASwappingItemIsNotRemoved) {
    MapBoard b({"01"});
    CM3Item* item = &Item(b, 0, 0);
    item->Removing = 1;
    item->Swapping = 1;
    item->TargetCol = 1;
    Item(b, 1, 0).Swapping = 1;
    Item(b, 1, 0).TargetCol = 0;
    b.Frames(5, 0.01);
    EXPECT_EQ(item->RemoveProgress, 0.0);
}

// Ice ordered by the level forms a second after the start and holds the board until it has; a
// level without the ice effect still gets its ice, so the board does not wait for ever.
TEST(CellIce, FormsAfterASecondEvenWithoutItsEffect) {
    MapBoard b({"0", "1"});
    ASSERT_EQ(b.board.Resources.FreezeSpawn, nullptr);
    CM3Cell* cell = &Cell(b, 0, 0);
    cell->IcePending = true;
    b.Frames(90, 0.01);
    EXPECT_FALSE(cell->HasIce);
    EXPECT_TRUE(b.board.ItemsAppearing) << "the board waits for the ice before the first move";
    EXPECT_FALSE(b.board.IsBoardInteractive());
    b.Frames(20, 0.01);
    EXPECT_TRUE(cell->HasIce);
    EXPECT_FALSE(cell->IcePending);
    b.Frames(1, 0.01);
    EXPECT_FALSE(b.board.ItemsAppearing);
    EXPECT_FALSE(b.board.IsCellSwappable(0, 0));
}
