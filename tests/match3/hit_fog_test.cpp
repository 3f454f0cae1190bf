// Item fog (cleared by a hit beside it, free after 0.3 s, rising alike at any frame rate, and once
// cleared no longer keeping the coins, boxes, trunks and keys' locks beneath it from play) and black
// fog (cleared by play beside it, darkening again one step per move within the first 180 s).
#include "tests/match3/hit_board.h"

#include "match3/items/CM3TrunkItem.h"

#include <gtest/gtest.h>

using board_test::BoardHarness;
using hit_test::HitBoard;

namespace {

const std::vector<std::string> kThree = {"012", "120", "201"};

}  // namespace

TEST(ItemFog, AHitBesideItClearsItUnlessAWallStandsBetween) {
    struct Case {
        const char* name;
        int col, row;            // the cell set in the mask
        void (*prepare)(HitBoard&);
        bool clears;
    };
    auto none = [](HitBoard&) {};
    const Case cases[] = {
        {"below", 1, 2, none, true},
        {"above", 1, 0, none, true},
        {"right", 2, 1, none, true},
        {"left", 0, 1, none, true},
        {"diagonal", 0, 0, none, false},
        {"its own cell", 1, 1, none, false},
        {"bottom wall between", 1, 2, [](HitBoard& b) { b.At(1, 1)->BottomWallOn = true; }, false},
        {"wall of the cell above", 1, 0, [](HitBoard& b) { b.At(1, 0)->BottomWallOn = true; }, false},
        {"right wall between", 2, 1, [](HitBoard& b) { b.At(1, 1)->RightWallOn = true; }, false},
        {"wall of the cell to the left", 0, 1, [](HitBoard& b) { b.At(0, 1)->RightWallOn = true; }, false},
        {"a toggle space keeps its fog", 1, 2, [](HitBoard& b) { b.At(1, 1)->IsToggleSpace = true; }, false},
        {"a zhuk keeps its fog", 1, 2, [](HitBoard& b) { b.At(1, 1)->ZhukBlocks = true; }, false},
    };
    for (const Case& k : cases) {
        HitBoard b(kThree);
        b.board.CreateItemFog(1, 1);
        k.prepare(b);
        ASSERT_TRUE(b.At(1, 1)->FogBlocks) << k.name;
        b.board.ClearItemFogNearHits(HitBoard::MaskOf({{k.col, k.row}}));
        EXPECT_EQ(b.At(1, 1)->FogClearRequest, k.clears) << k.name;
    }
}

TEST(ItemFog, TheCellIsFreeThreeTenthsOfASecondAfterTheRequest) {
    HitBoard b(kThree);
    b.UseClouds();
    b.board.CreateItemFog(1, 1);
    CM3Cell* cell = b.At(1, 1);
    ASSERT_NE(cell->FogSystem, nullptr);
    EXPECT_TRUE(b.board.IsPlainItemAt(1, 0));
    EXPECT_FALSE(b.board.IsPlainItemAt(1, 1)) << "the fog shields its piece";
    cell->FogClearRequest = true;
    b.CellFrames(17);  // just under 0.3 s
    EXPECT_TRUE(cell->FogBlocks);
    b.CellFrames(1);
    EXPECT_FALSE(cell->FogBlocks);
    EXPECT_TRUE(b.board.IsPlainItemAt(1, 1));
    // Cleared fog does not come back: a later request starts nothing.
    const double since = cell->FogClearTime;
    b.board.ClearItemFogNearHits(HitBoard::MaskOf({{1, 2}}));
    b.CellFrames(1);
    EXPECT_GT(cell->FogClearTime, since);
}

namespace {

// A level of the fixtures with an item under fog and two swaps: the first lines up three beside
// the fog (which starts to clear), the second lines up three where they reach the item.
struct FogGoal {
    const char* fixture;
    int fogCol, fogRow;
    int clear[4];
    int reach[4];
    // What the second run did to the item, looked at in the frame the run is resolved.
    bool (*reached)(const BoardHarness&);
};

bool Marked(const BoardHarness& h, int col, int row) {
    const CM3Item* item = h.Item(col, row);
    return item && item->Removing;
}

// The fixture level on the harness, its pieces flown in and settled.
bool StartSettled(BoardHarness& h, const char* fixture) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c", "gem_d", "gem_e", "gem_f"});
    return h.Start(BoardHarness::Fixture(fixture)) && h.Settle();
}

// Plays the swap and steps until its run has been resolved (bounded); false when none was.
bool PlayRun(BoardHarness& h, const int swap[4]) {
    CM3* b = h.board;
    if (!b->CanSwap(swap[0], swap[1], swap[2], swap[3])) return false;
    const int runs = b->MatchCount;
    b->Swap(swap[0], swap[1], swap[2], swap[3]);
    for (int i = 0; i < 60 && b->MatchCount == runs; ++i) h.Step();
    return b->MatchCount > runs;
}

}  // namespace

// Fog keeps the rules off its cell only while it stands: once cleared, a run beside a coin takes
// it, one beside a box breaks it, one beside a trunk opens it, and a key walks along cleared cells
// into its locked coin. Fog that stood for ever left such a level impossible to win.
TEST(ItemFog, ItemsBeneathAreInPlayOnceItHasCleared) {
    const FogGoal goals[] = {
        {"fog_coin.xml", 4, 3, {3, 1, 4, 1}, {3, 2, 3, 3}, [](const BoardHarness& h) { return Marked(h, 4, 3); }},
        {"fog_box.xml", 4, 3, {3, 1, 4, 1}, {3, 2, 3, 3}, [](const BoardHarness& h) { return Marked(h, 4, 3); }},
        {"fog_trunk.xml", 3, 2, {2, 1, 3, 1}, {0, 2, 0, 3},
         [](const BoardHarness& h) { return static_cast<const CM3TrunkItem*>(h.Item(3, 2))->State == 2; }},
        {"fog_key.xml", 4, 3, {3, 1, 4, 1}, {3, 2, 3, 3},
         [](const BoardHarness& h) {
             const CM3KeyItem* key = static_cast<const CM3KeyItem*>(h.Item(0, 3));
             return key->Moving && key->TargetCol == 4 && key->IntoCoin;
         }},
    };
    for (const FogGoal& g : goals) {
        for (const bool cleared : {false, true}) {
            SCOPED_TRACE(std::string(g.fixture) + (cleared ? ", fog cleared" : ", fog standing"));
            BoardHarness h(1);
            ASSERT_TRUE(StartSettled(h, g.fixture));
            CM3Cell* fog = h.Cell(g.fogCol, g.fogRow);
            ASSERT_TRUE(fog->HasFog && fog->FogBlocks) << h.Picture();
            if (cleared) {
                ASSERT_TRUE(PlayRun(h, g.clear)) << h.Picture();
                EXPECT_FALSE(g.reached(h)) << "beside standing fog";
                h.Step(30);
                ASSERT_FALSE(fog->FogBlocks);
            }
            ASSERT_TRUE(PlayRun(h, g.reach)) << h.Picture();
            EXPECT_EQ(g.reached(h), cleared) << h.Picture();
        }
    }
}

TEST(ItemFog, TheCloudRisesAlikeAtAnyFrameRate) {
    double offset[2] = {};
    const int fps[2] = {30, 120};
    for (int i = 0; i < 2; ++i) {
        HitBoard b(kThree);
        b.UseClouds();
        b.pyx.ints.push_back(1);  // the middle variant
        b.board.CreateItemFog(1, 1);
        CM3Cell* cell = b.At(1, 1);
        EXPECT_DOUBLE_EQ(cell->FogRiseAccel, 3.5);
        b.CellFrames(fps[i] / 2, 1.0 / fps[i]);
        EXPECT_EQ(cell->FogRiseOffset, 0.0) << "standing fog does not rise";
        cell->FogClearRequest = true;
        b.CellFrames(fps[i] / 4, 1.0 / fps[i]);
        ASSERT_NE(cell->FogSystem, nullptr) << "the particles outlive a quarter second";
        offset[i] = cell->FogRiseOffset;
    }
    EXPECT_GT(offset[0], 0.0);
    EXPECT_NEAR(offset[0], offset[1], 0.15 * offset[1]) << "30 against 120 frames a second";
}

TEST(BlackFog, PlayBesideItClearsItAndMovesDarkenItAgain) {
    HitBoard b(kThree);
    b.board.CreateBlackFog(1, 1);
    b.At(1, 1)->Attr[CM3Cell::A_BlackFog] = 1;
    CM3Cell* cell = b.At(1, 1);
    EXPECT_EQ(cell->BlackFogStrength, 0);
    EXPECT_FALSE(b.board.IsPlainItemAt(1, 1));

    b.board.UpdateBlackFog(HitBoard::MaskOf({{1, 2}}), 1);
    EXPECT_EQ(cell->BlackFogStrength, 10);
    EXPECT_FLOAT_EQ(cell->BlackFogTarget, 0.0f);
    EXPECT_TRUE(b.board.IsPlainItemAt(1, 1));

    const M3HitMask none = HitBoard::MaskOf({});
    b.board.UpdateBlackFog(none, 1);
    EXPECT_EQ(cell->BlackFogStrength, 10) << "a second step of the same move counts nothing";
    // The target follows the strength before each count-down.
    const float targets[10] = {0.0f, 0.15f, 0.2f, 0.3f, 0.4f, 0.45f, 0.55f, 0.6f, 0.65f, 0.75f};
    for (int move = 2; move <= 11; ++move) {
        b.board.UpdateBlackFog(none, move);
        EXPECT_EQ(cell->BlackFogStrength, 11 - move) << "move " << move;
        EXPECT_FLOAT_EQ(cell->BlackFogTarget, targets[move - 2]) << "move " << move;
    }
    EXPECT_EQ(cell->BlackFogStrength, 0);
    b.board.UpdateBlackFog(none, 12);
    EXPECT_EQ(cell->BlackFogStrength, 0);
    EXPECT_FLOAT_EQ(cell->BlackFogTarget, 1.0f);
}

TEST(BlackFog, AfterThreeMinutesItKeepsItsStrength) {
    HitBoard b(kThree);
    b.board.CreateBlackFog(1, 1);
    b.At(1, 1)->Attr[CM3Cell::A_BlackFog] = 1;
    b.board.UpdateBlackFog(HitBoard::MaskOf({{0, 1}}), 1);
    b.board.UpdateBlackFog(HitBoard::MaskOf({}), 2);
    EXPECT_EQ(b.At(1, 1)->BlackFogStrength, 9);
    b.board.ElapsedTime = 181.0;
    for (int move = 3; move < 20; ++move) b.board.UpdateBlackFog(HitBoard::MaskOf({}), move);
    EXPECT_EQ(b.At(1, 1)->BlackFogStrength, 9);
}

TEST(BlackFog, WallsTogglesAndFarCellsLeaveItDark) {
    struct Case {
        const char* name;
        int col, row;
        void (*prepare)(HitBoard&);
    };
    const Case cases[] = {
        {"diagonal", 2, 2, [](HitBoard&) {}},
        {"right wall between", 2, 1, [](HitBoard& b) { b.At(1, 1)->RightWallOn = true; }},
        {"bottom wall between", 1, 2, [](HitBoard& b) { b.At(1, 1)->BottomWallOn = true; }},
        {"toggle space", 1, 2, [](HitBoard& b) { b.At(1, 1)->IsToggleSpace = true; }},
    };
    for (const Case& k : cases) {
        HitBoard b(kThree);
        b.board.CreateBlackFog(1, 1);
        b.At(1, 1)->Attr[CM3Cell::A_BlackFog] = 1;
        k.prepare(b);
        b.board.UpdateBlackFog(HitBoard::MaskOf({{k.col, k.row}}), 1);
        EXPECT_EQ(b.At(1, 1)->BlackFogStrength, 0) << k.name;
    }
}

TEST(BlackFog, TheBonusBlastClearsItAtOnce) {
    HitBoard b({"01234", "12340", "23401"});
    b.board.CreateBlackFog(3, 1);
    b.At(3, 1)->Attr[CM3Cell::A_BlackFog] = 1;
    CM3BonusItem* bonus = b.Put(2, 1, new CM3BonusItem());
    bonus->SetKind(M3_BONUS_ROCKET);
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    bonus->Blast(1, false);
    EXPECT_EQ(b.At(3, 1)->BlackFogStrength, 10);
    EXPECT_FLOAT_EQ(b.At(3, 1)->BlackFogTarget, 0.0f);
}

TEST(BlackFog, TheDarknessFollowsItsTargetFastDownAndSlowlyUp) {
    HitBoard b(kThree);
    b.UseClouds();
    b.board.CreateBlackFog(1, 1);
    CM3Cell* cell = b.At(1, 1);
    ASSERT_NE(cell->BlackFogSystem, nullptr);
    cell->BlackFogTarget = 0.0f;
    b.CellFrames(6, 0.025);  // 0.15 s at 4 per second
    EXPECT_NEAR(cell->BlackFogAlpha, 0.4f, 1e-4);
    b.CellFrames(10, 0.025);
    EXPECT_FLOAT_EQ(cell->BlackFogAlpha, 0.0f);
    cell->BlackFogTarget = 0.75f;
    b.CellFrames(20, 0.025);  // 0.5 s at 1 per second
    EXPECT_NEAR(cell->BlackFogAlpha, 0.5f, 1e-4);
    b.CellFrames(20, 0.025);
    EXPECT_FLOAT_EQ(cell->BlackFogAlpha, 0.75f);
}

// Fog goes with the board: once the player hides it, neither the item fog's cloud nor the dark fog
// stays drawn over the town (nor the chain of a chained piece).
TEST(ItemFog, AHiddenBoardDrawsNoFog) {
    HitBoard b(kThree);
    b.UseClouds();
    b.pyx.textureSizes["graph\\m3\\Chain.png"] = {120, 120};
    b.board.Resources.Chain = g_pResourceManager->GetSprite("graph\\m3\\Chain.png");
    b.board.CreateItemFog(1, 1);
    b.board.CreateBlackFog(0, 0);
    b.ItemAt(2, 2)->Chained = true;
    b.ItemAt(2, 2)->ChainAppear = 1.0;
    b.board.IntroRunning = false;
    b.CellFrames(60);
    auto drawn = [&](double hudFade) {
        b.board.HudState = hudFade < 1.0 ? 2 : 0;
        b.board.HudFade = hudFade;
        b.pyx.ResetDrawing();
        b.board.Render();
        int shown = 0;
        for (const pyxQuad& q : b.pyx.quads)
            if (q.tex != 0 && items_test::QuadAlpha(q) > 0.0) ++shown;
        return shown;
    };
    EXPECT_GT(drawn(1.0), 0) << "the fogs and the chain are drawn on a shown board";
    EXPECT_EQ(drawn(0.0), 0) << "something of the board stays on the screen";
}
