// Drops: sinking into a mould or a bottle right below (also without a move), the vertical swap
// that brings one there, and drops at the edge of the board.
#include "tests/match3/hit_board.h"

#include <gtest/gtest.h>

using hit_test::HitBoard;

// Builds small boards from rows of characters and checks when a drop leaves its cell for the goal
// below it. In the maps d is a drop, M a mould, b over B a bottle, c a plain coin, a digit a
// piece, a dot a hole and a space an empty cell. The cells' frames start the sinking. After that
// the drop is dying and outside its cell, so the tests step it themselves through the pointer they
// took beforehand.
TEST(Drop, ADropAboveAMouldSinksIntoItWithoutAMove) {
    HitBoard b({"0d1", "1M0"});
    CM3KapljaItem* drop = static_cast<CM3KapljaItem*>(b.ItemAt(1, 0));
    CM3CoinItem* mould = static_cast<CM3CoinItem*>(b.ItemAt(1, 1));
    b.CellFrames(1);
    EXPECT_EQ(b.ItemAt(1, 0), nullptr) << "the drop left its cell";
    EXPECT_TRUE(drop->Dying);
    EXPECT_TRUE(drop->FallingIn);
    EXPECT_TRUE(mould->FillRunning);
    for (int i = 0; i < 13 && !drop->Finished; ++i) drop->Update(1.0 / 60.0);  // 0.2 s to sink
    EXPECT_TRUE(drop->Finished);
    EXPECT_GT(drop->Y, b.At(1, 0)->Y) << "it sank towards the mould";
}

// The drop must have been counted by the time it finishes. The extra update afterwards guards
// against counting it again while it is still being stepped.
TEST(Drop, ADropAboveABottleCountsInIt) {
    HitBoard b({"0d1", "1b0", "2B1"});
    CM3KapljaItem* drop = static_cast<CM3KapljaItem*>(b.ItemAt(1, 0));
    CM3BottleItem* bottle = static_cast<CM3BottleItem*>(b.ItemAt(1, 1));
    b.CellFrames(1);
    EXPECT_EQ(drop->DropMode, CM3KapljaItem::kIntoBottle);
    EXPECT_TRUE(drop->Dying);
    for (int i = 0; i < 20 && !drop->Finished; ++i) drop->Update(1.0 / 60.0);
    EXPECT_EQ(bottle->Drops, 1);
    drop->Update(1.0 / 60.0);
    EXPECT_EQ(bottle->Drops, 1) << "a finished drop counts once";
}

TEST(Drop, DropsWithNothingToSinkIntoStay) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int col, row;
    };
    const Case cases[] = {
        {"the bottom row of the grid", {"0", "1", "2", "3", "4", "0", "1", "2", "3", "4", "0", "1", "2", "3", "4", "d"}, 0, 15},
        {"above a hole", {"0d1", "1.0"}, 1, 0},
        {"above a plain coin", {"0d1", "1c0"}, 1, 0},
        {"above a piece", {"0d1", "120"}, 1, 0},
    };
    for (const Case& k : cases) {
        HitBoard b(k.map);
        // Half a second of frames, where a single one is enough to start a drop that has a goal.
        b.CellFrames(30);
        EXPECT_EQ(CM3Item::GetType(b.ItemAt(k.col, k.row)), M3_ITEM_DROP) << k.name;
    }
}

TEST(Drop, AVerticalSwapThatBringsADropToItsGoalIsValid) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int c1, r1, c2, r2;
        bool valid;
    };
    const Case cases[] = {
        {"over a mould", {"d", "0", "M"}, 0, 0, 0, 1, true},
        {"over a bottle", {"d", "0", "b", "B"}, 0, 0, 0, 1, true},
        {"over a plain coin", {"d", "0", "c"}, 0, 0, 0, 1, false},
        {"sideways", {"d0", "MM"}, 0, 0, 1, 0, false},
        {"no drop in the swap", {"1", "0", "M"}, 0, 0, 0, 1, false},
        {"nothing below", {"d", "0"}, 0, 0, 0, 1, false},
        {"an empty cell in the swap", {"d", " ", "M"}, 0, 0, 0, 1, false},
    };
    for (const Case& k : cases) {
        HitBoard b(k.map);
        M3Snapshot swapped;
        b.board.SnapshotItems(&swapped);
        // Exchanges the two items in the snapshot only; the board keeps its order. In the first
        // case the drop moves from row 0 to row 1, right above the mould in row 2.
        std::swap(swapped.Items[M3CellIndex(k.c1, k.r1)], swapped.Items[M3CellIndex(k.c2, k.r2)]);
        EXPECT_EQ(b.board.IsDropSwapValid(swapped, k.c1, k.r1, k.c2, k.r2), k.valid) << k.name;
    }
}

// Hits the cell directly, without a match, and expects no mark on it.
TEST(Drop, AHitLeavesADropAlone) {
    HitBoard b({"0d1"});
    b.At(1, 0)->SinceHit = 1.0;
    b.At(1, 0)->Hit(0, 0, 0.0);
    EXPECT_FALSE(b.Marked(1, 0));
}
