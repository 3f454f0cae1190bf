// The blast areas of both blasts (holes, walls and box shields cut them; the two-steps-out rule of
// the bonus blast), the hit of one cell (its dedupe, the bomb rule, the ripple of delays) and the
// walls that hits and matches break.
#include "tests/match3/hit_board.h"

#include <gtest/gtest.h>

using hit_test::HitBoard;

namespace {

// Each row is the one above shifted left by one, so no two neighbours in a row or column share a
// kind and the board holds no ready run that could mix with a blast.
const std::vector<std::string> kFull = {"01234", "12340", "23401", "34012", "40123"};

// The newline after each row keeps the picture's shape, so a failed comparison prints two small
// maps that can be read against each other.
std::string Join(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

}  // namespace

// Each case gets a fresh board, changes it through prepare and compares the blast area as a
// picture. The test only asks for the area and hits nothing, so a case fails on the shape alone.
TEST(HitBlast, AreaByMaskWallsHolesAndShields) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        // Board position of the blast's centre. In the expected picture the centre sits in the
        // middle, at column 2 of row 2, wherever it lies on the board.
        int col, row;
        const unsigned char* mask;
        // Switches on the rule for cells two steps out in a straight line: fog at (3, 2) then
        // takes (4, 2) out of a blast at (2, 2), while (3, 2) itself stays in. With false the same
        // board gives the full diamond.
        bool bonusRule;
        // Runs after the map is built, for walls, fogs and a bottom shield placed by hand. It is a
        // plain function pointer, so the lambdas in the table cannot capture anything.
        void (*prepare)(HitBoard&);
        std::vector<std::string> area;
    };
    auto none = [](HitBoard&) {};
    // Two strengths of obstacle show here. A hole, a wall of the centre or a shield facing it
    // removes the whole side, diagonals included: '>' at (1, 2) turns its shield to the centre and
    // leaves "..###" in the middle row. A stone, or a box whose shield faces away, stays in the
    // area and removes just the cell behind it: '>' at (3, 2) gives "####.". A wall on a
    // diagonal's path removes that diagonal alone. In the corner case, the two left columns and
    // two top rows of the picture lie off the board.
    const Case cases[] = {
        {"diamond", kFull, 2, 2, g_M3BonusBlastMasks[2], true, none,
         {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {"plus", kFull, 2, 2, g_M3BonusBlastMasks[1], true, none,
         {".....", "..#..", ".###.", "..#..", "....."}},
        {"bomb colour 1", kFull, 2, 2, g_M3BombBlastMasks[1], false, none,
         {".....", "..#..", ".###.", "..#..", "....."}},
        {"bomb colour 2", kFull, 2, 2, g_M3BombBlastMasks[2], false, none,
         {".....", "..#..", ".###.", "..#..", "....."}},
        {"hole left of the centre cuts the whole left side", {"01234", "12340", "2.401", "34012", "40123"}, 2, 2,
         g_M3BonusBlastMasks[2], true, none, {"..#..", "..##.", "..###", "..##.", "..#.."}},
        {"a stone beside the centre shields the cell beyond it", {"01234", "12340", "2S401", "34012", "40123"}, 2, 2,
         g_M3BonusBlastMasks[2], true, none, {"..#..", ".###.", ".####", ".###.", "..#.."}},
        {"box shielded towards the centre on the left", {"01234", "12340", "2>401", "34012", "40123"}, 2, 2,
         g_M3BonusBlastMasks[2], true, none, {"..#..", "..##.", "..###", "..##.", "..#.."}},
        {"the same box right of the centre faces away", {"01234", "12340", "234>1", "34012", "40123"}, 2, 2,
         g_M3BonusBlastMasks[2], true, none, {"..#..", ".###.", "####.", ".###.", "..#.."}},
        {"box shielded towards the centre on the right", {"01234", "12340", "234<1", "34012", "40123"}, 2, 2,
         g_M3BonusBlastMasks[2], true, none, {"..#..", ".##..", "###..", ".##..", "..#.."}},
        {"box above shielded at its bottom", {"01234", "12340", "23401", "34012", "40123"}, 2, 2,
         g_M3BonusBlastMasks[2], true, [](HitBoard& b) { b.Put(2, 1, new CM3BoxItem(M3_BOX_SHIELD_BOTTOM)); },
         {".....", ".....", "#####", ".###.", "..#.."}},
        {"right wall of the centre", kFull, 2, 2, g_M3BonusBlastMasks[2], true,
         [](HitBoard& b) { b.At(2, 2)->RightWallOn = true, b.At(2, 2)->RightWallKind = 2; },
         {"..#..", ".##..", "###..", ".##..", "..#.."}},
        {"a diagonal cell with its own right wall", kFull, 2, 2, g_M3BonusBlastMasks[2], true,
         [](HitBoard& b) { b.At(1, 1)->RightWallOn = true, b.At(1, 1)->RightWallKind = 1; },
         {"..#..", "..##.", "#####", ".###.", "..#.."}},
        {"a diagonal cell below a bottom wall", kFull, 2, 2, g_M3BonusBlastMasks[2], true,
         [](HitBoard& b) { b.At(3, 2)->BottomWallOn = true, b.At(3, 2)->BottomWallKind = 3; },
         {"..#..", ".###.", "#####", ".##..", "..#.."}},
        {"dark black fog in between shields the far cell", kFull, 2, 2, g_M3BonusBlastMasks[2], true,
         [](HitBoard& b) { b.At(2, 1)->Attr[CM3Cell::A_BlackFog] = 1, b.At(2, 1)->BlackFogStrength = 0; },
         {".....", ".###.", "#####", ".###.", "..#.."}},
        {"cleared black fog in between does not", kFull, 2, 2, g_M3BonusBlastMasks[2], true,
         [](HitBoard& b) { b.At(2, 1)->Attr[CM3Cell::A_BlackFog] = 1, b.At(2, 1)->BlackFogStrength = 4; },
         {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {"item fog in between shields the far cell", kFull, 2, 2, g_M3BonusBlastMasks[2], true,
         [](HitBoard& b) { b.At(3, 2)->FogBlocks = true; }, {"..#..", ".###.", "####.", ".###.", "..#.."}},
        {"the bomb's blast ignores the far-cell rule", kFull, 2, 2, g_M3BonusBlastMasks[2], false,
         [](HitBoard& b) { b.At(3, 2)->FogBlocks = true; }, {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {"the corner of the board", kFull, 0, 0, g_M3BonusBlastMasks[2], true, none,
         {".....", ".....", "..###", "..##.", "..#.."}},
    };
    for (const Case& k : cases) {
        HitBoard b(k.map);
        k.prepare(b);
        EXPECT_EQ(Join(b.Area(k.col, k.row, k.mask, k.bonusRule)), Join(k.area)) << k.name;
    }
}

// With a hole as its centre the blast has no cells at all, not even the neighbours that exist. The
// picture stays 5x5 although the board is 3x3.
TEST(HitBlast, NoAreaAroundAHole) {
    HitBoard b({"012", "1.3", "234"});
    EXPECT_EQ(Join(b.Area(1, 1, g_M3BonusBlastMasks[2], true)), Join({".....", ".....", ".....", ".....", "....."}));
}

TEST(HitCell, ASecondHitWithinFiftyMillisecondsIsLost) {
    HitBoard b({"012", "120"});
    CM3Item* piece = b.ItemAt(1, 0);
    // One chain makes the piece need two counted hits, the first to free it and the second to
    // remove it, so a lost hit shows as a piece that is free but still there.
    piece->Chained = 1;
    b.At(1, 0)->SinceHit = 1.0;
    b.At(1, 0)->Hit(1, 1, 0.0);
    EXPECT_EQ(piece->Chained, 0) << "the first hit takes the chain";
    EXPECT_FALSE(piece->Removing);
    // No frame runs between the two calls, so the cell's time since its last hit has not moved on.
    b.At(1, 0)->Hit(1, 1, 0.0);
    EXPECT_FALSE(piece->Removing) << "the second hit came too soon";
    // Just past the 0.05 s limit. The time is set by hand because the test steps no frames.
    b.At(1, 0)->SinceHit = 0.051;
    b.At(1, 0)->Hit(1, 1, 0.0);
    EXPECT_TRUE(piece->Removing);
}

// The first two arguments of Hit name the source cell. The bomb at (1, 0) ignores both (-1, -1)
// and (0, 0) and goes only when the source is its own cell.
TEST(HitCell, ABombGoesOnlyByItsOwnExplosion) {
    HitBoard b({"012", "120"});
    CM3Item* bomb = b.Put(1, 0, new items_test::PlainItem(M3_ITEM_BOMB));
    b.At(1, 0)->SinceHit = 1.0;
    b.At(1, 0)->Hit(-1, -1, 0.0);
    EXPECT_FALSE(bomb->Removing) << "a hit without a source";
    b.At(1, 0)->Hit(0, 0, 0.0);
    EXPECT_FALSE(bomb->Removing) << "a hit from a piece";
    EXPECT_FALSE(b.At(1, 0)->HitEffect);
    // SinceHit is not set again before this call, so the bomb's own explosion must pass without
    // waiting out the time limit.
    b.At(1, 0)->Hit(1, 0, 0.0);
    EXPECT_TRUE(bomb->Removing) << "its own explosion, also right after another hit";
}

// Items from left to right are piece, stone, drop and key above, then piece, plain coin, locked
// coin and mould below. Only the piece, the stone and the plain coin are checked as removed.
TEST(HitCell, WhatAHitDoesByItem) {
    HitBoard b({"0Sdk", "1cXM"});
    // Ages every cell past the dedupe limit, so that the first hit on it counts. Entries can be
    // null, hence the check.
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    // The source (0, 2) lies below this two-row board, so it is no cell's own position.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r) b.At(c, r)->Hit(0, 2, 0.0);
    EXPECT_TRUE(b.Marked(0, 0)) << "piece";
    EXPECT_TRUE(b.Marked(1, 0)) << "stone";
    EXPECT_FALSE(b.Marked(2, 0)) << "drop";
    EXPECT_FALSE(b.Marked(3, 0)) << "key";
    EXPECT_FALSE(b.At(2, 0)->HitEffect) << "a drop drops the hit";
    EXPECT_TRUE(b.Marked(1, 1)) << "plain coin";
    EXPECT_FALSE(b.Marked(2, 1)) << "locked coin";
    EXPECT_FALSE(b.Marked(3, 1)) << "mould";
}

// Three cells take the same hit: one under fog, one under ice and one bare. The bare one shows
// that the hit itself works, so the other two pieces survive because of their cover.
TEST(HitCell, FogAndIceTakeTheHitInsteadOfTheItem) {
    HitBoard b({"012"});
    b.At(0, 0)->FogBlocks = true;
    b.At(1, 0)->HasIce = true;
    for (int c = 0; c < 3; ++c) {
        b.At(c, 0)->SinceHit = 1.0;
        b.At(c, 0)->Hit(-1, -1, 0.0);
    }
    EXPECT_TRUE(b.At(0, 0)->FogClearRequest);
    EXPECT_FALSE(b.Marked(0, 0));
    EXPECT_TRUE(b.At(1, 0)->IceHit);
    EXPECT_FALSE(b.Marked(1, 0));
    EXPECT_TRUE(b.Marked(2, 0));
    EXPECT_EQ(b.At(2, 0)->DestroyDelay, 0.0) << "no source, no ripple";
}

TEST(HitBlast, ItemsVanishInARippleFromTheCentre) {
    HitBoard b(kFull);
    CM3BonusItem* bonus = b.Put(2, 2, new CM3BonusItem());
    bonus->SetKind(M3_BONUS_ROCKET);
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    bonus->Blast(2, false);
    EXPECT_TRUE(bonus->Removing);
    EXPECT_NEAR(b.At(2, 2)->DestroyDelay, 0.00001, 1e-9);
    EXPECT_NEAR(b.At(3, 2)->DestroyDelay, 0.1, 1e-9);
    EXPECT_NEAR(b.At(1, 1)->DestroyDelay, 0.1 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(b.At(2, 0)->DestroyDelay, 0.2, 1e-9);
    EXPECT_EQ(b.At(0, 0)->DestroyDelay, 0.0) << "outside the diamond";
    EXPECT_FALSE(b.Marked(0, 0));
    // The glow of every hit cell is the blast's delay: 1.1 s plus 0.1 s per cell of the farthest.
    EXPECT_NEAR(b.At(3, 2)->HitGlow, 1.3, 1e-9);
    // The full diamond has 1 + 3 + 5 + 3 + 1 = 13 cells. The mask is a global that this test does
    // not clear, so the count holds only if no marks are left from another blast.
    int inMask = 0;
    for (unsigned char m : g_M3HitMask.Cells) inMask += m != 0;
    EXPECT_EQ(inMask, 13);
}

// Both plus-shaped areas include (2, 1), between the two bombs. Its single chain absorbs the first
// blast, and without the dedupe the second one would remove the piece in the same instant.
TEST(HitBlast, TwoBlastsReachingOneCellHitItOnce) {
    HitBoard b({"01234", "12340", "23401"});
    CM3Item* middle = b.ItemAt(2, 1);
    middle->Chained = 1;
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    b.board.ExplodeBomb(1, 1, 1);
    b.board.ExplodeBomb(3, 1, 1);
    EXPECT_EQ(middle->Chained, 0);
    EXPECT_FALSE(middle->Removing) << "the second blast came within 0.05 s";
    // Only the second blast reaches (4, 1), which rules out that the middle piece survived because
    // that blast never happened.
    EXPECT_TRUE(b.Marked(4, 1)) << "the second blast went off";
}

// The dynamite to the right and the star below are both one step from the centre, within reach of
// the small blast. Neither is removed by it, but the dynamite is set going.
TEST(HitBlast, ADynamiteIsArmedOtherBonusesStay) {
    HitBoard b(kFull);
    CM3BonusItem* centre = b.Put(2, 2, new CM3BonusItem());
    centre->SetKind(M3_BONUS_ROCKET);
    CM3BonusItem* dynamite = b.Put(3, 2, new CM3BonusItem());
    dynamite->SetKind(M3_BONUS_DYNAMITE);
    CM3BonusItem* star = b.Put(2, 3, new CM3BonusItem());
    star->SetKind(M3_BONUS_STAR);
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    centre->Blast(1, false);
    EXPECT_TRUE(dynamite->Activated);
    EXPECT_FALSE(dynamite->Removing);
    EXPECT_FALSE(star->Activated);
    EXPECT_FALSE(star->Removing);
}

TEST(HitWalls, HitsBreakStonesAndBoardsButNeverAPlainWall) {
    struct Case {
        const char* name;
        int kind;
        bool breaks;
    };
    const Case cases[] = {{"wall", 1, false}, {"stones", 2, true}, {"boards", 3, true}};
    for (const Case& k : cases) {
        HitBoard b({"012", "120"});
        // The wall to the left of (1, 0) is kept as the right wall of (0, 0), so a hit on one cell
        // has to change its neighbour too.
        b.At(0, 0)->RightWallOn = true;
        b.At(0, 0)->RightWallKind = k.kind;
        b.At(1, 0)->BottomWallOn = true;
        b.At(1, 0)->BottomWallKind = k.kind;
        b.At(1, 0)->SinceHit = 1.0;
        // Counted before the hit so that only new debris is compared: one piece for each broken
        // wall, two in all.
        const size_t debris = b.board.DebrisList.size();
        b.At(1, 0)->Hit(-1, -1, 0.0);  // the piece beside both walls goes
        EXPECT_EQ(b.At(0, 0)->RightWallBreak > 0.0, k.breaks) << k.name << ": the wall on its left";
        EXPECT_EQ(b.At(1, 0)->BottomWallBreak > 0.0, k.breaks) << k.name << ": the wall below it";
        EXPECT_EQ(b.board.DebrisList.size() - debris, k.breaks ? 2u : 0u) << k.name;
        // Expected for all three kinds, so the cell counts as blasted even when its walls hold.
        EXPECT_TRUE(b.At(1, 0)->Blasted);
        // A broken wall stays on until its break time has run down in Update; three frames, 0.05
        // s, are enough. Only (0, 0) is stepped, so only its right wall is checked afterwards.
        for (int i = 0; i < 3; ++i) b.At(0, 0)->Update(1.0 / 60.0);
        EXPECT_EQ(b.At(0, 0)->RightWallOn, !k.breaks) << k.name << ": a broken wall falls away";
    }
}

// The stones on the centre's right side break, yet they still stop the blast that breaks them: (3,
// 2) and the diagonal (3, 1) stay, while (1, 2) on the open side goes.
TEST(HitWalls, TheWallsAroundTheBlastCentreBreakAndStopIt) {
    HitBoard b(kFull);
    b.At(2, 2)->RightWallOn = true;
    b.At(2, 2)->RightWallKind = 2;
    CM3BonusItem* bonus = b.Put(2, 2, new CM3BonusItem());
    bonus->SetKind(M3_BONUS_ROCKET);
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    bonus->Blast(2, false);
    EXPECT_FALSE(b.Marked(3, 2));
    EXPECT_FALSE(b.Marked(3, 1));
    EXPECT_TRUE(b.Marked(1, 2));
    EXPECT_GT(b.At(2, 2)->RightWallBreak, 0.0);
}

// Stones break under a hit but hold against a match; boards give way to both. The mask is filled
// by hand with the run's cells, so no match has to be played.
TEST(HitWalls, MatchesBreakOnlyBoards) {
    struct Case {
        const char* name;
        int kind;
        bool breaks;
    };
    const Case cases[] = {{"wall", 1, false}, {"stones", 2, false}, {"boards", 3, true}};
    for (const Case& k : cases) {
        HitBoard b({"000", "121"});
        b.At(1, 0)->BottomWallOn = true;
        b.At(1, 0)->BottomWallKind = k.kind;
        M3HitMask mask;
        mask.Clear();
        for (int c = 0; c < 3; ++c) mask.Cells[M3CellIndex(c, 0)] = 1;
        b.board.BreakBoardWalls(mask);
        EXPECT_EQ(b.At(1, 0)->BottomWallBreak > 0.0, k.breaks) << k.name;
    }
    // A cell under fog or ice breaks nothing.
    HitBoard b({"000", "121"});
    b.At(1, 0)->BottomWallOn = true;
    b.At(1, 0)->BottomWallKind = 3;
    // The loop above shows boards breaking under a marked cell, so with kind 3 again it is the ice
    // that keeps this wall whole.
    b.At(1, 0)->HasIce = true;
    M3HitMask mask;
    mask.Clear();
    mask.Cells[M3CellIndex(1, 0)] = 1;
    b.board.BreakBoardWalls(mask);
    EXPECT_EQ(b.At(1, 0)->BottomWallBreak, 0.0);
}
