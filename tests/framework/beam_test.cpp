/*
 * Checks the beam effect from its description to the quads it draws, and the loading of such
 * descriptions from text. The fixture fills a CBpsParam whose minimum and maximum values agree, so
 * a system set up with Init, started with Fire and moved on by Update has predictable beams.
 * Render then sends them to the fake engine, whose recorded quads are compared with hand-worked
 * corners and colours. The loading test instead feeds the fake's file table to a local
 * CResourceManager and sees which descriptions it accepts.
 */
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CBpsParam.h"

#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const float kHalfPi = 1.5707964f;

class BeamTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    CSprite sprite;
    CBpsParam d;

    // Each minimum equals its maximum, which leaves random draws only one result. A Lifetime of -1
    // keeps the system emitting until it is stopped, and one beam per second makes a one-second
    // update produce exactly one.
    void SetUp() override {
        sprite.texture = 9;
        sprite.tu1 = 1;
        sprite.tv1 = 0.5f;
        d.sprite = &sprite;
        d.Tx = 100;
        d.Ty = 100;
        d.Lifetime = -1;
        d.nEmission = 1;
        d.ParticleLifeMin = d.ParticleLifeMax = 10;
        d.SpawnRadiusMin = d.SpawnRadiusMax = 10;
        d.BeamLengthMin = d.BeamLengthMax = 50;
        d.BeamWidthMin = d.BeamWidthMax = 8;
        d.BeamEndWidenMin = d.BeamEndWidenMax = 2;
        d.BeamLScaleMin = d.BeamLScaleMax = 1;
        d.BeamWScaleMin = d.BeamWScaleMax = 1;
        d.ColorStartR = d.ColorStartG = d.ColorStartB = d.ColorStartA = 1;
        d.ColorEndR = d.ColorEndG = d.ColorEndB = d.ColorEndA = 1;
    }

    // One beam at age 0 in a stopped system centred on (Tx, Ty).
    const CBeamSystem::Beam* SpawnOne(CBeamSystem& bs) {
        bs.Init(&d);
        bs.Fire();
        bs.Update(1.0f);
        // Ends the emission but keeps the live beam, so later updates only age that one. The
        // pointer returned below refers to the system's own pool and is good only while both the
        // system and the beam live.
        bs.Stop(false);
        EXPECT_EQ(bs.GetLiveCount(), 1);
        return bs.GetPool().First();
    }
};

TEST_F(BeamTest, GeometryByDirection) {
    struct Row { float direction; float sx, sy, ex, ey; } rows[] = {
        {0, 110, 100, 160, 100},                 // to the right
        {kHalfPi, 100, 90, 100, 40},             // straight up
        {2 * kHalfPi, 90, 100, 40, 100},         // to the left
    };
    for (const Row& r : rows) {
        // The beam starts SpawnRadius from the centre and runs BeamLength further: 100 + 10 = 110,
        // then 160. Screen y grows downwards, so a quarter turn subtracts instead, giving 90 and
        // 40.
        d.Direction = r.direction;
        CBeamSystem bs;
        SpawnOne(bs);
        pyx->ResetDrawing();
        bs.Render(1.0);
        ASSERT_EQ(pyx->quads.size(), 1u);
        const pyxQuad& q = pyx->quads[0];
        // Start corners 0 and 3 straddle S by the start width, end corners 1 and 2 straddle E by twice it.
        EXPECT_NEAR((q.v[0].x + q.v[3].x) / 2, r.sx, 1e-3) << r.direction;
        EXPECT_NEAR((q.v[0].y + q.v[3].y) / 2, r.sy, 1e-3) << r.direction;
        EXPECT_NEAR((q.v[1].x + q.v[2].x) / 2, r.ex, 1e-3) << r.direction;
        EXPECT_NEAR((q.v[1].y + q.v[2].y) / 2, r.ey, 1e-3) << r.direction;
        EXPECT_NEAR(std::hypot(q.v[0].x - q.v[3].x, q.v[0].y - q.v[3].y), 8, 1e-3);
        EXPECT_NEAR(std::hypot(q.v[1].x - q.v[2].x, q.v[1].y - q.v[2].y), 16, 1e-3);
    }
    // Angle 0: the top edge (corners 0, 1) is above the axis, the texture runs along the beam.
    d.Direction = 0;
    d.BlendMode = 6;
    CBeamSystem bs;
    SpawnOne(bs);
    pyx->ResetDrawing();
    bs.Render(1.0);
    const pyxQuad& q = pyx->quads[0];
    // Half of the start width of 8 lies on either side of the axis at y = 100.
    EXPECT_FLOAT_EQ(q.v[0].y, 96);
    EXPECT_FLOAT_EQ(q.v[3].y, 104);
    EXPECT_EQ(q.v[1].tx, 1.0f);
    EXPECT_EQ(q.v[2].ty, 0.5f);
    EXPECT_EQ(q.tex, 9u);
    EXPECT_EQ(q.blend, 2);
}

TEST_F(BeamTest, AlphaOverTheLife) {
    // The interval is a share of the life, not seconds: 0.5 of 2 s makes the alpha rise for 1 s to
    // 0.8. It then falls to 0 over the remaining second, so at 1.5 s it is 0.4 again.
    d.AppearingInterval = 0.5f;
    d.ParticleLifeMin = d.ParticleLifeMax = 2;
    d.ColorStartA = 0.8f;
    d.ColorEndA = 0;
    struct { float age, alpha; } rows[] = {{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 0.8f}, {1.5f, 0.4f}, {1.75f, 0.2f}};
    for (const auto& r : rows) {
        CBeamSystem bs;
        const CBeamSystem::Beam* b = SpawnOne(bs);
        ASSERT_NE(b, nullptr);
        bs.Update(r.age);
        EXPECT_NEAR(b->a, r.alpha, 1e-5) << r.age;
    }
}

TEST_F(BeamTest, NoAppearingPhaseStartsAtFullAlpha) {
    d.AppearingInterval = 0;
    d.ColorStartA = 0.6f;
    d.ColorEndA = 0.6f;
    CBeamSystem bs;
    const CBeamSystem::Beam* b = SpawnOne(bs);
    // A zero-length update leaves the beam at age 0, where a beam with a rise would still have
    // alpha 0.
    bs.Update(0.0f);
    EXPECT_FLOAT_EQ(b->a, 0.6f);
    pyx->ResetDrawing();
    bs.Render(1.0);
    // The alpha sits in the colour's top byte: 0.6 * 255 = 153.
    EXPECT_EQ(pyx->quads[0].v[0].col >> 24, 153u);
}

TEST_F(BeamTest, LengthAndWidthScaleOverTheLife) {
    d.BeamLScaleMin = d.BeamLScaleMax = 2;
    d.BeamWScaleMin = d.BeamWScaleMax = 0.5f;
    d.ParticleLifeMin = d.ParticleLifeMax = 2;
    CBeamSystem bs;
    const CBeamSystem::Beam* b = SpawnOne(bs);
    // Each step is a hair under 0.25 so that eight of them stay short of the 2 s life and b still
    // points to a live beam. The scales have then all but reached their ends: 50 * 2 = 100 long, 8
    // * 0.5 = 4 wide at the start and twice that at the end.
    for (int i = 0; i < 8; ++i) bs.Update(0.25f - 1e-6f);
    EXPECT_NEAR(b->length, 100, 1e-2);
    EXPECT_NEAR(b->startWidth, 4, 1e-3);
    EXPECT_NEAR(b->endWidth, 8, 1e-3);
}

TEST_F(BeamTest, RotationAndColourDrift) {
    d.StartRotVelMin = d.StartRotVelMax = 1;
    d.RotAccelMin = d.RotAccelMax = 2;
    d.ColorStartR = 1;
    d.ColorEndR = 0;
    d.ParticleLifeMin = d.ParticleLifeMax = 4;
    CBeamSystem bs;
    const CBeamSystem::Beam* b = SpawnOne(bs);
    bs.Update(0.5f);
    EXPECT_FLOAT_EQ(b->rotSpeed, 2);
    // The speed is advanced before the angle: 1 + 2 * 0.5 = 2, then 2 * 0.5 = 1. The other order
    // would give 0.5.
    EXPECT_FLOAT_EQ(b->angle, 1);
    // The colour moves evenly over the whole life: 1 - 0.5 / 4 = 0.875.
    EXPECT_FLOAT_EQ(b->r, 0.875f);
}

TEST_F(BeamTest, FireFireAtAndLifecycle) {
    d.Lifetime = 1;
    d.nEmission = 10;
    d.ParticleLifeMin = d.ParticleLifeMax = 0.5f;
    CBeamSystem bs;
    bs.Init(&d);
    EXPECT_EQ(bs.x, 100);
    // Init places the system but does not start it, so it counts as finished until it is fired.
    EXPECT_TRUE(bs.IsFinished());
    bs.FireAt(300, 200);
    EXPECT_EQ(bs.x, 300);
    EXPECT_EQ(bs.y, 200);
    // Firing again restarts the age and returns to the description's own position, dropping the
    // one given to FireAt.
    bs.Fire();
    EXPECT_EQ(bs.x, 100);
    EXPECT_EQ(bs.GetAge(), 0.0f);
    for (int i = 0; i < 4; ++i) bs.Update(0.25f);
    // Once Lifetime is used up the age becomes -2: nothing more is emitted, but the system is not
    // finished until its last beam has died.
    EXPECT_EQ(bs.GetAge(), -2.0f);
    EXPECT_FALSE(bs.IsFinished());
    EXPECT_GT(bs.GetLiveCount(), 0);
    bs.Update(0.5f);
    EXPECT_TRUE(bs.IsFinished());

    // The system keeps the pointer given to Init, so this change takes effect at the next Fire
    // without another Init. It also means that d must outlive the system.
    d.Lifetime = -1;
    bs.Fire();
    EXPECT_EQ(bs.GetAge(), -1.0f);
    bs.Update(0.5f);
    EXPECT_EQ(bs.GetLiveCount(), 5);
    // With true the live beams go as well, so the system is finished at once instead of waiting
    // for them.
    bs.Stop(true);
    EXPECT_TRUE(bs.IsFinished());

    // 100000 per second for 0.1 s asks for 10000 beams; the live count stops at 1500.
    d.nEmission = 100000;
    bs.Fire();
    bs.Update(0.1f);
    EXPECT_EQ(bs.GetLiveCount(), 1500);
}

TEST_F(BeamTest, RenderAtAlphaZeroStillDrawsTransparent) {
    CBeamSystem bs;
    SpawnOne(bs);
    pyx->ResetDrawing();
    bs.Render(0.0);
    ASSERT_EQ(pyx->quads.size(), 1u);
    // Render's argument scales only the alpha, so the colour channels stay full and the quad is
    // still sent.
    EXPECT_EQ(pyx->quads[0].v[0].col, 0x00FFFFFFu);
    d.ColorStartR = 3;   // clamped, not wrapped
    d.ColorEndR = 3;
    CBeamSystem hot;
    SpawnOne(hot);
    pyx->ResetDrawing();
    hot.Render(1.0);
    EXPECT_EQ(pyx->quads[0].v[0].col, 0xFFFFFFFFu);
}

// ---- loading descriptions ------------------------------------------------------------------

const char* kGoodPsb =
    "<ps Tx=\"12\" Lifetime=\"-1\" ParticleLifeMin=\"1\" ParticleLifeMax=\"2\" Direction=\"0\" Spread=\"6.28\""
    " BeamWidthMin=\"4\" BeamWidthMax=\"8\" BeamLengthMin=\"40\" BeamLengthMax=\"60\" SpawnRadiusMin=\"0\""
    " SpawnRadiusMax=\"5\" BeamEndWidenMin=\"1\" BeamEndWidenMax=\"2\" BeamLScaleMin=\"1\" BeamLScaleMax=\"1.5\""
    " BeamWScaleMin=\"1\" BeamWScaleMax=\"1\" AppearingInterval=\"0.3\" StartRotVelMin=\"0\" StartRotVelMax=\"0.5\""
    " RotAccelMin=\"0\" RotAccelMax=\"0\" ColorVar=\"0\" AlphaVar=\"0\" ColorStartR=\"1\" ColorStartG=\"1\""
    " ColorStartB=\"0.5\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"0.5\" ColorEndB=\"0\" ColorEndA=\"0\""
    " BlendMode=\"1\" nEmission=\"12\" Tex=\"particles\\ray.png\"/>";

// Cuts one attribute out of the text, from the space before its name to its closing quote.
// Searching with that space and the =" keeps a name from matching inside a longer one. The
// attribute must be present.
std::string Without(const std::string& xml, const std::string& attr) {
    size_t at = xml.find(" " + attr + "=\"");
    size_t end = xml.find('"', xml.find('"', at) + 1);
    return xml.substr(0, at) + xml.substr(end + 1);
}

TEST(BeamLoad, DescriptionTable) {
    ScopedFakePyx pyx;
    CResourceManager cache;
    CResourceManager* previous = g_pResourceManager;
    // The global points at a local object for the length of the test and is put back at the end,
    // before the cache goes away.
    g_pResourceManager = &cache;
    CBpsParam::ForgetFailures();
    pyx->textureSizes["particles\\ray.png"] = {64, 16};
    const std::string good = kGoodPsb;
    std::string badTex = good;
    // The 17 is the length of the old path, in which the escaped backslash counts as one
    // character. The fake has no size for the new name, so the texture cannot load.
    badTex.replace(badTex.find("particles\\ray.png"), 17, "particles\\nope.png");
    struct { const char* name; std::string text; bool ok; } rows[] = {
        {"particles\\ok.psb", good, true},
        {"particles\\no_ty_ok.psb", Without(good, "Tx"), true},
        {"particles\\no_blend.psb", Without(good, "BlendMode"), false},
        {"particles\\no_emission.psb", Without(good, "nEmission"), false},
        {"particles\\no_appear.psb", Without(good, "AppearingInterval"), false},
        {"particles\\no_tex.psb", Without(good, "Tex"), false},
        {"particles\\bad_tex.psb", badTex, false},
        {"particles\\broken.psb", "<ps", false},
        {"particles\\missing.psb", "", false},
    };
    // A row without text is never registered, so it stands for an absent file rather than an empty
    // one.
    for (auto& r : rows)
        if (!r.text.empty()) pyx->files[r.name] = r.text;
    for (auto& r : rows) EXPECT_EQ(cache.GetBpsParam(r.name) != nullptr, r.ok) << r.name;

    CBpsParam* p = cache.GetBpsParam("particles\\ok.psb");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Tx, 12.0f);
    // The good description has no Ty at all: a missing position reads as 0 and is no reason to
    // reject it, unlike the attributes taken out in the failing rows.
    EXPECT_EQ(p->Ty, 0.0f);
    EXPECT_EQ(p->nEmission, 12);
    EXPECT_EQ(p->BeamLScaleMax, 1.5f);
    EXPECT_EQ(p->ColorEndG, 0.5f);
    EXPECT_EQ(p->sprite, cache.GetSprite("particles\\ray.png"));
    g_pResourceManager = previous;
}

}  // namespace
