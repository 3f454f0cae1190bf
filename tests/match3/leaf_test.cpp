// Leaves: broken by a cleared cell beside them (not through walls, not under fog, ice or a toggle
// space), by a hit on their own cell, and into debris when they go.
#include "tests/match3/hit_board.h"

#include <gtest/gtest.h>

using hit_test::HitBoard;

TEST(Leaf, ACellClearedBesideItBreaksIt) {
    struct Case {
        const char* name;
        // The cleared cell; the leaf itself is always at (1, 1). A wall belongs to the cell on its
        // left or above it, so the wall towards (2, 1) is set on the leaf's cell and the one
        // towards (1, 0) on that upper cell.
        int col, row;
        void (*prepare)(HitBoard&);
        bool breaks;
    };
    auto none = [](HitBoard&) {};
    const Case cases[] = {
        {"below", 1, 2, none, true},
        {"above", 1, 0, none, true},
        {"right", 2, 1, none, true},
        {"left", 0, 1, none, true},
        {"diagonal", 2, 2, none, false},
        {"wall between", 2, 1, [](HitBoard& b) { b.At(1, 1)->RightWallOn = true; }, false},
        {"wall of the cell above", 1, 0, [](HitBoard& b) { b.At(1, 0)->BottomWallOn = true; }, false},
        {"under item fog", 1, 2, [](HitBoard& b) { b.At(1, 1)->FogBlocks = true; }, false},
        {"under ice", 1, 2, [](HitBoard& b) { b.At(1, 1)->HasIce = true; }, false},
        {"on a toggle space", 1, 2, [](HitBoard& b) { b.At(1, 1)->IsToggleSpace = true; }, false},
        {"under a zhuk", 1, 2, [](HitBoard& b) { b.At(1, 1)->ZhukBlocks = true; }, false},
    };
    for (const Case& k : cases) {
        HitBoard b({"012", "1l0", "201"});
        k.prepare(b);
        // The mask holds just this one cell, so a marked leaf can only come from that neighbour.
        b.board.HitLeaves(HitBoard::MaskOf({{k.col, k.row}}));
        EXPECT_EQ(b.Marked(1, 1), k.breaks) << k.name;
    }
}

TEST(Leaf, AHitOnItsCellBreaksIt) {
    HitBoard b({"0l1"});
    b.At(1, 0)->SinceHit = 1.0;
    // The hit goes to the leaf's own cell without HitLeaves, the other way a leaf is broken.
    b.At(1, 0)->Hit(0, 0, 0.0);
    EXPECT_TRUE(b.Marked(1, 0));
}

TEST(Leaf, ItBreaksIntoDebrisAndFinishes) {
    HitBoard b({"0l1"});
    CM3LeafItem* leaf = static_cast<CM3LeafItem*>(b.ItemAt(1, 0));
    EXPECT_GE(leaf->Variant, 0);
    EXPECT_LE(leaf->Variant, 2);
    EXPECT_GE(leaf->Tilt, -0.2);
    EXPECT_LE(leaf->Tilt, 0.2);
    // Starts the removal directly, without a hit, so only the way out is tested.
    leaf->Removing = 1;
    const size_t debris = b.board.DebrisList.size();
    b.CellFrames(12);
    EXPECT_EQ(b.ItemAt(1, 0), nullptr);
    ASSERT_EQ(b.board.DebrisList.size(), debris + 1);
    // The debris must point at the leaf's own picture table, which shows that the new entry came
    // from the leaf.
    EXPECT_EQ(b.board.DebrisList.back()->table, &b.board.Resources.Pieces[M3_PIECES_LEAF]);
    EXPECT_TRUE(leaf->Dying);
    // The leaf is no longer in its cell, so the test steps it by hand; one update after Dying is
    // enough to finish it.
    leaf->Update(1.0 / 60.0);
    EXPECT_TRUE(leaf->Finished);
}

TEST(Leaf, ItNeverFalls) {
    // The cell under the leaf is empty, so a piece that could fall would have room to do so during
    // the 60 frames.
    HitBoard b({"0l1", "1 0"});
    b.CellFrames(60);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(1, 0)), M3_ITEM_LEAF);
    EXPECT_EQ(b.ItemAt(1, 1), nullptr);
}
