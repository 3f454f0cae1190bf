// Boxes: variants and shields, the hits of a step from every side, the shake, and the break into
// its burst and debris, which the board clears within its time.
#include "tests/match3/swap_board.h"

#include "match3/items/CItemDebris.h"

#include <gtest/gtest.h>

using swap_test::MapBoard;

TEST(Box, Variants) {
    struct Case {
        int variant;
        int shield;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 0}, {-1, 0}, {99, 0}};
    for (const Case& k : cases) {
        MapBoard b({" "});
        b.board.HasBoxes = false;
        CM3BoxItem box(k.variant);
        EXPECT_EQ(box.Type, M3_ITEM_BOX);
        EXPECT_EQ(box.ShieldSide, k.shield) << k.variant;
        EXPECT_GE(box.Tilt, -0.1) << k.variant;
        EXPECT_LE(box.Tilt, 0.1) << k.variant;
        EXPECT_TRUE(b.board.HasBoxes) << k.variant;
        if (k.variant != 5) {
            EXPECT_EQ(box.Variant, 0) << k.variant;
        }
    }
    // Variant 5 draws one of the three pictures.
    MapBoard b({" "});
    b.pyx.ints = {2};
    CM3BoxItem random(M3_BOX_RANDOM_PICTURE);
    EXPECT_EQ(random.Variant, 2);
}

TEST(Box, ShieldQueriesOfTheCell) {
    for (int side = 0; side <= 5; ++side) {
        MapBoard b({"C"});
        b.Put(0, 0, new CM3BoxItem(side));
        const CM3Cell* cell = b.board.GetCell(0, 0);
        EXPECT_EQ(cell->HasBoxShieldRight(), side == 1) << side;
        EXPECT_EQ(cell->HasBoxShieldTop(), side == 2) << side;
        EXPECT_EQ(cell->HasBoxShieldLeft(), side == 3) << side;
        EXPECT_EQ(cell->HasBoxShieldBottom(), side == 4) << side;
    }
    MapBoard piece({"0"});
    EXPECT_FALSE(piece.board.GetCell(0, 0)->HasBoxShieldTop());
}

TEST(Box, HitsFromTheNeighbours) {
    struct Case {
        const char* name;
        int variant;
        std::vector<std::pair<int, int>> hits;  // cells set in the mask, the box at (1, 1)
        bool breaks;
        double shakeX, shakeY;
    };
    const Case cases[] = {
        {"plain, from below", 0, {{1, 2}}, true, 0, 0},
        {"plain, from the left", 0, {{0, 1}}, true, 0, 0},
        {"plain, diagonal only", 0, {{0, 0}, {2, 2}}, false, 0, 0},
        {"plain, its own cell", 0, {{1, 1}}, false, 0, 0},
        {"right shield, from the right", 1, {{2, 1}}, false, -2.0, 0},
        {"left shield, from the left", 3, {{0, 1}}, false, 2.0, 0},
        {"top shield, from above", 2, {{1, 0}}, false, 0, 2.0},
        {"bottom shield, from below", 4, {{1, 2}}, false, 0, -2.0},
        {"right shield, from above", 1, {{1, 0}}, true, 0, 0},
        {"top shield, from both sides in one step", 2, {{1, 0}, {1, 2}}, true, 0, 0},
        {"bottom shield, from both sides in one step", 4, {{1, 0}, {1, 2}}, true, 0, -2.0},
        {"left shield, from left and right", 3, {{0, 1}, {2, 1}}, true, 0, 0},
    };
    for (const Case& k : cases) {
        MapBoard b({"000", "0C0", "000"});
        CM3BoxItem* box = b.Put(1, 1, new CM3BoxItem(k.variant));
        M3HitMask mask;
        mask.Clear();
        for (const auto& h : k.hits) mask.Cells[M3CellIndex(h.first, h.second)] = 1;
        b.board.HitBoxes(mask);
        EXPECT_EQ(box->Removing != 0, k.breaks) << k.name;
        // Below is looked at first, then above, right, left; once broken the rest are ignored.
        EXPECT_EQ(box->ShieldShakeX, k.shakeX) << k.name;
        EXPECT_EQ(box->ShieldShakeY, k.shakeY) << k.name;
    }
}

TEST(Box, WhatKeepsHitsOff) {
    struct Case {
        const char* name;
        void (*spoil)(MapBoard&);
    };
    const Case cases[] = {
        {"item fog", [](MapBoard& b) { b.board.GetCell(1, 1)->HasFog = b.board.GetCell(1, 1)->FogBlocks = true; }},
        {"ice", [](MapBoard& b) { b.board.GetCell(1, 1)->HasIce = true; }},
        {"a zhuk", [](MapBoard& b) { b.board.GetCell(1, 1)->ZhukState = 1; }},
        {"a toggle space", [](MapBoard& b) { b.board.GetCell(1, 1)->IsToggleSpace = true; }},
        {"a wall between", [](MapBoard& b) { b.board.GetCell(1, 1)->BottomWallOn = true; }},
    };
    for (const Case& k : cases) {
        MapBoard b({"000", "0C0", "000"});
        k.spoil(b);
        M3HitMask mask;
        mask.Clear();
        mask.Cells[M3CellIndex(1, 2)] = 1;
        b.board.HitBoxes(mask);
        EXPECT_EQ(b.ItemAt(1, 1)->Removing, 0) << k.name;
    }
    // Walls on the other sides: the right wall of the box, and the right wall of its left
    // neighbour, and the bottom wall of the cell above.
    MapBoard b({"000", "0C0", "000"});
    b.board.GetCell(1, 1)->RightWallOn = true;
    b.board.GetCell(0, 1)->RightWallOn = true;
    b.board.GetCell(1, 0)->BottomWallOn = true;
    M3HitMask mask;
    mask.Clear();
    mask.Cells[M3CellIndex(2, 1)] = mask.Cells[M3CellIndex(0, 1)] = mask.Cells[M3CellIndex(1, 0)] = 1;
    b.board.HitBoxes(mask);
    EXPECT_EQ(b.ItemAt(1, 1)->Removing, 0);
}

TEST(Box, ARunNextToItBreaksIt) {
    MapBoard b({"000", "1C2"});
    b.board.ResolveMatches();
    EXPECT_NE(b.ItemAt(1, 1)->Removing, 0);
}

TEST(Box, TheShakeDiesDown) {
    MapBoard b({"C"});
    CM3BoxItem* box = b.Put(0, 0, new CM3BoxItem(M3_BOX_SHIELD_RIGHT));
    box->ShieldShakeX = -2.0;
    box->ShieldShakeY = 0.5;
    box->Update(0.25);
    EXPECT_DOUBLE_EQ(box->ShieldShakeX, -1.75);
    EXPECT_DOUBLE_EQ(box->ShieldShakeY, 0.25);
    box->Update(2.0);  // stops at 0, does not swing past it
    EXPECT_EQ(box->ShieldShakeX, 0.0);
    EXPECT_EQ(box->ShieldShakeY, 0.0);
}

// Broken, the box leaves its cell, bursts and throws its nine pieces; the board has let go of
// every piece and of the box within 0.6 s (a box without its burst description ends at once).
TEST(Box, BreaksIntoDebrisThatIsGoneInTime) {
    MapBoard b({"C", "0"});
    for (int i = 0; i < 9; ++i) {
        b.board.Resources.Pieces[M3_PIECES_BOX].Pieces[i].Picture = b.Picture(20, 20);
        b.board.Resources.Pieces[M3_PIECES_BOX].Pieces[i].OffsetX = 7 * i;
        b.board.Resources.Pieces[M3_PIECES_BOX].Pieces[i].OffsetY = 40 - 5 * i;
    }
    b.board.Resources.Pieces[M3_PIECES_BOX].Count = 9;
    CM3Item* box = b.ItemAt(0, 0);
    box->Removing = 1;
    b.Frames(12, 0.01);
    ASSERT_NE(b.ItemAt(0, 0), box);
    ASSERT_EQ(b.board.DebrisList.size(), 1u);
    EXPECT_EQ(b.board.DebrisList[0]->count, 9);
    double t = 0.0;
    while (!b.board.DebrisList.empty() && t < 2.0) {
        b.Frames(1, 0.01);
        t += 0.01;
    }
    EXPECT_TRUE(b.board.DebrisList.empty());
    EXPECT_LE(t, 0.61);
    EXPECT_GE(t, 0.37);
    EXPECT_TRUE(b.board.DyingItems.empty());
}

TEST(Box, FallsStraightIntoAnEmptiedCell) {
    MapBoard b({"C0", " 1", "21"});
    CM3Item* box = b.ItemAt(0, 0);
    ASSERT_TRUE(b.UntilQuiet());
    EXPECT_EQ(b.ItemAt(0, 1), box);
    // A box never slides: under a stone, the cell beside stays for a piece from its own column.
    MapBoard s({"CS", "2 "});
    CM3Item* box2 = s.ItemAt(0, 0);
    s.board.UpdateGravity(0.0);
    EXPECT_EQ(s.ItemAt(0, 0), box2);
    EXPECT_EQ(s.board.GetCell(1, 1)->IncomingItem, nullptr);
}
