// The stone: its two states and their drawing, the appear and exit fades, the kill with its debris,
// sound and burst; and the debris pieces themselves.
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3StoneItem.h"
#include "tests/match3/items_board.h"

#include "framework/effects/CPsParam.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace items_test;

namespace {

// A short burst: emits for 0.2 s, each particle lives at most 0.2 s.
const char* kBurst =
    "<ps Lifetime=\"0.2\" ParticleLifeMin=\"0.1\" ParticleLifeMax=\"0.2\" Direction=\"0\" Spread=\"6\""
    " SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"0.5\""
    " SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"1\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\""
    " ColorStartR=\"1\" ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
    " ColorEndB=\"1\" ColorEndA=\"0\" nEmission=\"40\" BlendMode=\"3\" ParticleWidth=\"8\" ParticleHeight=\"8\""
    " ParticleHotX=\"4\" ParticleHotY=\"4\" Tex=\"particles\\spark.png\"/>";

// The stone pictures: walls 120 x 100 (drawn at half size), the shadow 80 x 70.
struct StoneBoard : ItemsBoard {
    CSprite* shadow;
    StoneBoard() {
        for (int v = 0; v < 3; ++v) {
            board.Resources.StoneWall[v] = Picture(120, 100);
            board.Resources.StoneWallBomb[v] = Picture(120, 100);
        }
        shadow = board.Resources.StoneShadow = Picture(80, 70);
    }
    CM3StoneItem* Stone(int col, int row, int state) {
        CM3StoneItem* stone = new CM3StoneItem();
        stone->SetState(state);
        return Put(col, row, stone);
    }
    // Piece tables of the given number of pictures, each 10 x 10 at the offsets (8 i, 4 i).
    void Pieces(int table, int pictures, int count) {
        M3PieceTable& t = board.Resources.Pieces[table];
        for (int i = 0; i < pictures && i < M3PieceTable::kMaxPieces; ++i) {
            t.Pieces[i].Picture = Picture(10, 10);
            t.Pieces[i].OffsetX = 8 * i;
            t.Pieces[i].OffsetY = 4 * i;
        }
        t.Count = count;
    }
};

}  // namespace

TEST(Stone, StatesOutsideOneAndTwoAreRefused) {
    StoneBoard b;
    struct { int value; bool accepted; int state; } rows[] = {
        {1, true, 1}, {2, true, 2}, {0, false, 1}, {3, false, 1}, {-1, false, 1}, {255, false, 1},
    };
    for (auto& r : rows) {
        CM3StoneItem stone;
        EXPECT_EQ(stone.Type, M3_ITEM_STONE);
        EXPECT_EQ(stone.SetState(r.value), r.accepted) << r.value;
        EXPECT_EQ(stone.State, r.state) << r.value;
    }
    CM3StoneItem bomb;
    bomb.SetState(2);
    EXPECT_FALSE(bomb.SetState(7));
    EXPECT_EQ(bomb.State, 2) << "a refused value keeps the state it had";
}

TEST(Stone, VariantDrawnAtConstruction) {
    StoneBoard b;
    for (int v : {0, 1, 2}) {
        b.pyx.ints = {v};
        CM3StoneItem stone;
        EXPECT_EQ(stone.Variant, v);
        EXPECT_TRUE(stone.Appearing);
    }
}

// Which layer shows what: a plain stone has a shadow, a bomb stone none; the stone itself is
// drawn at half size, both centred on the cell.
TEST(Stone, DrawingByLayerAndState) {
    for (int state : {1, 2}) {
        StoneBoard b;
        b.pyx.ints = {1};
        CM3StoneItem* stone = b.Stone(3, 2, state);
        stone->Appearing = 0;
        const CSprite* picture = state == 1 ? b.board.Resources.StoneWall[1] : b.board.Resources.StoneWallBomb[1];
        for (int layer = 0; layer < M3_LAYER_COUNT; ++layer) {
            b.pyx.quads.clear();
            stone->Render(layer);
            const bool shadow = layer == 18 && state == 1;
            const bool body = layer == 19 || layer == 25;
            ASSERT_EQ(b.pyx.quads.size(), shadow || body ? 1u : 0u) << "state " << state << " layer " << layer;
            if (b.pyx.quads.empty()) continue;
            const pyxQuad& q = b.pyx.quads[0];
            const QuadBox box = Bounds(q);
            EXPECT_EQ(q.tex, shadow ? b.shadow->texture : picture->texture);
            EXPECT_NEAR(box.Width(), shadow ? 80 : 60, 1e-3);
            EXPECT_NEAR(box.Height(), shadow ? 70 : 50, 1e-3);
            EXPECT_NEAR((box.left + box.right) / 2, b.CellX(3) + 32, 1e-3);
            EXPECT_NEAR((box.top + box.bottom) / 2, b.CellY(2) + 32, 1e-3);
            EXPECT_NEAR(QuadAlpha(q), 1.0, 0.01);
        }
    }
}

TEST(Stone, Fades) {
    struct {
        const char* what;
        double appearTime;
        bool exit;
        double exitTime;
        int hudState;
        double hudFade;
        bool toggle;
        double alpha;
    } rows[] = {
        {"just made", 0.0, false, 0, 0, 1, false, 0.0},
        {"appear at 0.3 s starts", 0.3, false, 0, 0, 1, false, 0.0},
        {"appear half way", 0.65, false, 0, 0, 1, false, 0.5},
        {"exit replaces the appear fade", 0.65, true, 0.2, 0, 1, false, 0.5 / 0.7},
        {"exit nearly over", 0.65, true, 0.8, 0, 1, false, 0.0},
        {"HUD fade", 2.0, false, 0, 3, 0.5, false, 0.5},
        {"toggle space", 2.0, false, 0, 0, 1, true, 0.7},
    };
    for (auto& r : rows) {
        StoneBoard b;
        CM3StoneItem* stone = b.Stone(1, 1, 1);
        b.AddCell(1, 1)->IsToggleSpace = r.toggle;
        b.board.ExitRunning = r.exit;
        b.board.ExitTime = r.exitTime;
        b.board.HudState = r.hudState;
        b.board.HudFade = r.hudFade;
        stone->Update(r.appearTime);
        b.pyx.quads.clear();
        stone->Render(19);
        const double alpha = b.pyx.quads.empty() ? 0.0 : QuadAlpha(b.pyx.quads[0]);
        EXPECT_NEAR(alpha, r.alpha, 0.01) << r.what;
    }
    StoneBoard b;
    CM3StoneItem* stone = b.Stone(1, 1, 1);
    stone->Update(1.0);
    EXPECT_TRUE(stone->Appearing) << "1.0 is not past the second";
    stone->Update(0.01);
    EXPECT_FALSE(stone->Appearing);
}

// A plain stone breaks into the ground pieces with its sound; a bomb stone into the falling pieces
// in silence. Either is finished once its burst is over.
TEST(Stone, KillThrowsDebrisAndBursts) {
    for (int state : {1, 2}) {
        StoneBoard b;
        ItemsSound sound;
        ASSERT_TRUE(sound.ready);
        ASSERT_NE(sound.Add(b, M3_SND_GROUND_CLEAR, "GroundClear.ogg"), nullptr);
        b.pyx.files["particles\\stone_explosion.psi"] = kBurst;
        b.pyx.textureSizes["particles\\spark.png"] = {16, 16};
        CPsParam::ForgetFailures();
        b.board.Resources.StoneExplosion = g_pResourceManager->GetPsParam("particles\\stone_explosion.psi");
        ASSERT_NE(b.board.Resources.StoneExplosion, nullptr);
        b.Pieces(M3_PIECES_STONE_GROUND, 5, 5);
        b.Pieces(M3_PIECES_STONE_DROPPING, 4, 4);

        CM3StoneItem* stone = b.Stone(2, 2, state);
        b.AddCell(2, 2)->Item = nullptr;
        stone->Kill();
        ASSERT_EQ(b.board.DyingItems.size(), 1u);
        EXPECT_TRUE(stone->Dying);
        ASSERT_EQ(b.board.DebrisList.size(), 1u);
        const CItemDebris* debris = b.board.DebrisList[0];
        const int table = state == 1 ? M3_PIECES_STONE_GROUND : M3_PIECES_STONE_DROPPING;
        EXPECT_EQ(debris->table, &b.board.Resources.Pieces[table]) << state;
        EXPECT_EQ(debris->count, state == 1 ? 5 : 4);
        EXPECT_DOUBLE_EQ(debris->pieces[1].x, stone->X + 8);
        EXPECT_DOUBLE_EQ(debris->pieces[1].y, stone->Y + 4);
        EXPECT_EQ(b.board.Sounds[M3_SND_GROUND_CLEAR]->IsPlaying(), state == 1) << state;
        ASSERT_NE(stone->ExplosionFx, nullptr);

        // While it bursts, layers 19 and 25 show only the particles; the stone is gone.
        stone->Update(0.05);
        b.pyx.quads.clear();
        stone->Render(18);
        EXPECT_TRUE(b.pyx.quads.empty());
        stone->Render(25);
        for (const pyxQuad& q : b.pyx.quads)
            EXPECT_NE(q.tex, b.board.Resources.StoneWall[stone->Variant]->texture);

        // Finished in the update after the one in which the burst ended.
        int updates = 0, burstEndedAt = -1;
        while (!stone->Finished && updates < 100) {
            stone->Update(0.02);
            ++updates;
            if (!stone->ExplosionFx && burstEndedAt < 0) burstEndedAt = updates;
        }
        EXPECT_TRUE(stone->Finished);
        ASSERT_GT(burstEndedAt, 1);
        EXPECT_EQ(updates, burstEndedAt + 1);
    }
}

TEST(Stone, WithoutABurstFinishesAtOnce) {
    StoneBoard b;
    CM3StoneItem* stone = b.Stone(0, 0, 2);
    b.AddCell(0, 0)->Item = nullptr;
    stone->Kill();
    EXPECT_FALSE(stone->Finished);
    stone->Update(0.01);
    EXPECT_TRUE(stone->Finished);
}

// A table gives at most its stored count of pieces, stops at the first missing picture, and never
// reads past its ten entries.
TEST(Debris, PiecesFromTheTable) {
    struct { const char* what; int pictures, count, pieces; } rows[] = {
        {"full table", 5, 5, 5},
        {"count below the pictures", 5, 3, 3},
        {"a missing picture ends it", 2, 5, 2},
        {"empty", 0, 0, 0},
        {"a count past the end", 10, 25, 10},
        {"a negative count", 4, -3, 0},
    };
    for (auto& r : rows) {
        StoneBoard b;
        b.Pieces(M3_PIECES_BOX, r.pictures, r.count);
        CItemDebris debris(200.0, 300.0, &b.board.Resources.Pieces[M3_PIECES_BOX]);
        EXPECT_EQ(debris.count, r.pieces) << r.what;
        EXPECT_EQ(debris.Done(), r.pieces == 0) << r.what << ": nothing to throw is over at once";
        b.pyx.quads.clear();
        debris.Render();
        EXPECT_EQ(static_cast<int>(b.pyx.quads.size()), r.pieces) << r.what;
    }
    CItemDebris none(0.0, 0.0, nullptr);
    EXPECT_TRUE(none.Done());
}

// Pieces fly away from the cell centre, fall, fade after 0.2 to 0.4 s and are gone by 0.6 s.
TEST(Debris, FlyOutFallAndFade) {
    StoneBoard b;
    b.Pieces(M3_PIECES_BOX, 9, 9);
    M3PieceTable& table = b.board.Resources.Pieces[M3_PIECES_BOX];
    // Pieces around the cell: left of, right of, above and below its centre (pictures 10 x 10).
    const int offsets[4][2] = {{-20, 27}, {50, 27}, {27, -20}, {27, 50}};
    for (int i = 0; i < 4; ++i) {
        table.Pieces[i].OffsetX = offsets[i][0];
        table.Pieces[i].OffsetY = offsets[i][1];
    }
    CItemDebris debris(100.0, 100.0, &table);
    ASSERT_EQ(debris.count, 9);
    for (int i = 0; i < debris.count; ++i) {
        const CItemDebris::Piece& p = debris.pieces[i];
        EXPECT_GE(std::fabs(p.spin), 5.0 - 1e-4);
        EXPECT_LE(std::fabs(p.spin), 7.0 + 1e-4);
        EXPECT_GE(p.fadeStart, 0.2 - 1e-6);
        EXPECT_LE(p.fadeStart, 0.4 + 1e-6);
        EXPECT_NEAR(p.fadeEnd - p.fadeStart, 0.2, 1e-6);
    }
    EXPECT_LT(debris.pieces[0].vx, 0.0);
    EXPECT_GT(debris.pieces[1].vx, 0.0);
    EXPECT_LT(debris.pieces[2].vy, 0.0);
    EXPECT_GT(debris.pieces[3].vy, 0.0);
    double t = 0.0;
    while (!debris.Done() && t < 2.0) {
        debris.Update(0.01);
        t += 0.01;
    }
    EXPECT_LE(t, 0.6 + 0.011);
    EXPECT_GT(debris.pieces[2].vy, 0.0) << "even the piece thrown upwards is falling by then";
    b.pyx.quads.clear();
    debris.Render();
    EXPECT_TRUE(b.pyx.quads.empty()) << "all faded";
}
