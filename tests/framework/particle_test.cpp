/*
 * Exercises the particle code from its record pool up to the loading of XML descriptions, against
 * a fake engine that keeps the quads and file requests for inspection. A test fills a description,
 * hands its address to Init, fires the system and steps it with Update, which spawns, moves and
 * kills particles; Render then turns the live ones into quads. The system keeps reading the
 * description it was given, so a later change to a field acts on a running system. The loading
 * tests go through a resource manager that is put in the global pointer for the length of one
 * test.
 */
#include "framework/effects/CLinkedPool.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CPsParam.h"

#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the pool ------------------------------------------------------------------------------

TEST(LinkedPool, AllocationOrderReuseAndCapacity) {
    // Four slots: three are filled first, so the later part of the test can tell a reused slot
    // from the one never handed out.
    CLinkedPool<int> pool(4);
    int* a = pool.Alloc();
    int* b = pool.Alloc();
    int* c = pool.Alloc();
    ASSERT_TRUE(a && b && c);
    *a = 1; *b = 2; *c = 3;
    EXPECT_EQ(pool.IndexOf(a), 0);
    EXPECT_EQ(pool.IndexOf(b), 1);
    EXPECT_EQ(pool.IndexOf(c), 2);

    // Freeing from the middle has to join the neighbours: the walk must go from 1 straight to 3.
    pool.Free(b);
    EXPECT_EQ(pool.Count(), 2);
    std::vector<int> order;
    for (int* p = pool.First(); p; p = pool.Next(p)) order.push_back(*p);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));

    // The most recently freed record comes back first and joins the end of the live list.
    int* d = pool.Alloc();
    EXPECT_EQ(d, b);
    *d = 4;
    // Freed in the order a, c, so they return as c, a. Only when the freed slots run out does the
    // untouched slot 3 come into use. The live list is then d, c, a, e, which is 1, 2, 0, 3 by
    // index.
    pool.Free(a);
    pool.Free(c);
    EXPECT_EQ(pool.Alloc(), c);
    EXPECT_EQ(pool.Alloc(), a);
    int* e = pool.Alloc();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pool.IndexOf(e), 3);
    EXPECT_EQ(pool.Alloc(), nullptr);   // full
    EXPECT_EQ(pool.Count(), 4);
    order.clear();
    for (int* p = pool.First(); p; p = pool.Next(p)) order.push_back(pool.IndexOf(p));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));

    // Init on a full pool drops the live records and the order of reuse, so the next allocation is
    // slot 0 again.
    pool.Init(4);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.First(), nullptr);
    EXPECT_EQ(pool.IndexOf(pool.Alloc()), 0);
}

// The successor must be read before Free, because freeing relinks the record. Of 0 to 99, 34
// values divide by 3, which leaves 66 live and exactly 34 slots to allocate again.
TEST(LinkedPool, FreeingWhileWalkingVisitsEveryRecordOnce) {
    CLinkedPool<int> pool(100);
    for (int i = 0; i < 100; ++i) *pool.Alloc() = i;
    int visited = 0;
    for (int* p = pool.First(); p;) {
        int* next = pool.Next(p);
        if (*p % 3 == 0) pool.Free(p);
        ++visited;
        p = next;
    }
    EXPECT_EQ(visited, 100);
    EXPECT_EQ(pool.Count(), 66);
    for (int i = 0; i < 34; ++i) EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

// ---- particle systems ----------------------------------------------------------------------

class ParticleTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    CSprite sprite;
    // Systems hold a pointer to this description, so it has to outlive them. Each test declares
    // its systems as locals, which are gone before the fixture is.
    CPsParam d;

    // The baseline is an endless emitter with white, motionless particles of constant size that
    // live 10 seconds, so a test changes only the fields it is about.
    void SetUp() override {
        sprite.texture = 77;
        sprite.tu0 = 0.0f; sprite.tv0 = 0.0f; sprite.tu1 = 0.5f; sprite.tv1 = 0.25f;
        d.sprite = &sprite;
        d.Lifetime = -1;
        d.ParticleLifeMin = d.ParticleLifeMax = 10;
        // With no speed here and no origin amplitude below, a particle is born exactly at the
        // emitter, which lets tests compare positions directly.
        d.SpeedMin = d.SpeedMax = 0;
        d.SizeStart = d.SizeEnd = 1;
        d.ColorStartR = d.ColorStartG = d.ColorStartB = d.ColorStartA = 1;
        d.ColorEndR = d.ColorEndG = d.ColorEndB = d.ColorEndA = 1;
        d.OriginXAmplitude = d.OriginYAmplitude = 0;
        d.ParticleWidth = d.ParticleHeight = 16;
        d.nEmission = 10;
    }

    // Counts after each of n updates of dt.
    std::vector<int> Counts(CParticleSystem& ps, int n, float dt) {
        // Each count is taken after the update has both removed the dead and added the newborn.
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            ps.Update(dt);
            out.push_back(ps.GetLiveCount());
        }
        return out;
    }

    // One fresh particle at age 0 (the system stopped afterwards).
    CParticleSystem::Particle* SpawnOne(CParticleSystem& ps) {
        // Overwrites the fixture's lifetime and rate, so a test that wants other values must set
        // them after this call. One particle per second over one second gives exactly one.
        d.Lifetime = -1;
        d.nEmission = 1;
        ps.Init(&d);
        ps.FireAt(100, 100);
        ps.Update(1.0f);
        // Passing false keeps the particle alive, while later updates can age it without adding
        // others.
        ps.Stop(false);
        EXPECT_EQ(ps.GetLiveCount(), 1);
        // The pointer leads into the system's own pool: use it only while `ps` exists and the
        // particle is alive.
        return ps.GetPool().First();
    }
};

// At 10 per second a step of 0.025 s is worth a quarter of a particle, so the fraction has to be
// carried over: the first birth comes in the fourth update, the next in the eighth. An endless
// emitter keeps its age at -1 while it runs.
TEST_F(ParticleTest, EndlessEmitterCarriesFractions) {
    CParticleSystem ps;
    ps.Init(&d);
    EXPECT_TRUE(ps.IsFinished());
    ps.FireAt(50, 50);
    EXPECT_EQ(ps.GetAge(), -1.0f);
    EXPECT_EQ(Counts(ps, 12, 0.025f), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
    EXPECT_EQ(ps.GetAge(), -1.0f);
}

// Each step of 0.3 s yields 30 particles. After three steps 0.1 s remains, so the fourth may add
// only about 10, not 30; the tolerance of 1 allows for rounding in the summed age. An age of -2
// marks the stopped state.
TEST_F(ParticleTest, TimedEmitterEmitsForItsLifetimeOnly) {
    d.Lifetime = 1;
    d.nEmission = 100;
    CParticleSystem ps;
    ps.Init(&d);
    ps.Fire();
    EXPECT_EQ(ps.GetAge(), 0.0f);
    std::vector<int> counts = Counts(ps, 3, 0.3f);
    EXPECT_EQ(counts, (std::vector<int>{30, 60, 90}));
    EXPECT_GE(ps.GetAge(), 0.0f);
    ps.Update(0.3f);   // only 0.1 s of emission left
    EXPECT_NEAR(ps.GetLiveCount(), 100, 1);
    EXPECT_EQ(ps.GetAge(), -2.0f);
    int after = ps.GetLiveCount();
    ps.Update(0.3f);
    EXPECT_EQ(ps.GetLiveCount(), after);
    EXPECT_FALSE(ps.IsFinished());   // stopped, but particles live on
}

// Of the 2000 particles due, 1500 fit and 500 are dropped. The particles live 0.05 s, less than
// one step, yet they are all counted after the first update, because a newborn is not aged in the
// update that creates it.
TEST_F(ParticleTest, CapOf1500AndLostParticlesStayLost) {
    d.nEmission = 20000;
    d.ParticleLifeMin = d.ParticleLifeMax = 0.05f;
    CParticleSystem ps;
    ps.Init(&d);
    ps.Fire();
    ps.Update(0.1f);   // 2000 wanted
    EXPECT_EQ(ps.GetLiveCount(), 1500);
    EXPECT_EQ(ps.GetPool().Count(), 1500);
    // Takes effect at once, since the running system reads the rate through its pointer. With no
    // new births, a count above 0 would reveal dropped particles being carried over.
    d.nEmission = 0;
    ps.Update(0.1f);   // all die; the 500 that found no room are not made up
    EXPECT_EQ(ps.GetLiveCount(), 0);
    d.nEmission = 20000;
    ps.Update(0.1f);
    EXPECT_EQ(ps.GetLiveCount(), 1500);
}

// Five particles are born at the end of the first update with a life of 0.5 s. They survive the
// first quarter second and die when their age reaches the life in the second. A system is finished
// only when it is stopped and has no live particles.
TEST_F(ParticleTest, StopAndIsFinished) {
    d.ParticleLifeMin = d.ParticleLifeMax = 0.5f;
    CParticleSystem ps;
    ps.Init(&d);
    ps.Fire();
    ps.Update(0.5f);
    ASSERT_EQ(ps.GetLiveCount(), 5);
    ps.Stop(false);
    EXPECT_FALSE(ps.IsFinished());
    ps.Update(0.25f);
    EXPECT_EQ(ps.GetLiveCount(), 5);   // no new ones, old ones still alive
    EXPECT_FALSE(ps.IsFinished());
    ps.Update(0.25f);
    EXPECT_TRUE(ps.IsFinished());

    ps.Fire();   // a stopped system can be fired again
    ps.Update(0.5f);
    EXPECT_GT(ps.GetLiveCount(), 0);
    // Passing true empties the pool immediately, so no further update is needed before the system
    // counts as finished.
    ps.Stop(true);
    EXPECT_TRUE(ps.IsFinished());
    EXPECT_EQ(ps.GetPool().Count(), 0);
}

// Ten steps at -10 per second would add up to a debt of 10 particles. If that were carried, the
// single particle due after the rate turns positive would be swallowed.
TEST_F(ParticleTest, NegativeEmissionRateEmitsNothingAndDoesNotOweParticles) {
    d.nEmission = -10;
    CParticleSystem ps;
    ps.Init(&d);
    ps.Fire();
    for (int i = 0; i < 10; ++i) ps.Update(0.1f);
    EXPECT_EQ(ps.GetLiveCount(), 0);
    d.nEmission = 10;
    ps.Update(0.1f);
    EXPECT_EQ(ps.GetLiveCount(), 1);
}

TEST_F(ParticleTest, AlphaFadeTable) {
    struct Row {
        const char* name;
        // With a life of 1 in every row, ages and fade lengths read directly as shares of the
        // life.
        float fadeIn, fadeOut, startA, endA, life, mult;
        std::vector<std::pair<float, float>> ageToAlpha;   // after one update by the age
    };
    // Fading in climbs from 0 to the start alpha: age 0.1 of 0.2 gives 0.5, and a multiplier of
    // 0.5 makes that 0.25. Fading out falls to 0 at death: at age 0.9 with a fade of 0.5, 0.1 /
    // 0.5 = 0.2 is left. Between the fades, alpha runs from start to end over the remaining
    // stretch, so age 0.5 is the middle of 0.2 to 0.8.
    const Row rows[] = {
        {"fade in", 0.2f, 0, 1, 1, 1, 1, {{0.0f, 0.0f}, {0.1f, 0.5f}, {0.15f, 0.75f}}},
        {"fade in with multiplier", 0.2f, 0, 1, 1, 1, 0.5f, {{0.1f, 0.25f}}},
        {"fade out", 0, 0.5f, 1, 1, 1, 1, {{0.75f, 0.5f}, {0.9f, 0.2f}}},
        {"between the fades", 0.2f, 0.2f, 1, 0, 1, 1, {{0.5f, 0.5f}}},
        {"no fades: linear", 0, 0, 1, 0, 1, 1, {{0.0f, 1.0f}, {0.25f, 0.75f}}},
        {"no fades with multiplier", 0, 0, 1, 0, 1, 0.5f, {{0.0f, 0.5f}, {0.5f, 0.25f}}},
        // The fades fill the whole life: the stretch between them has no length.
        {"fades meet", 0.5f, 0.5f, 0.8f, 0.2f, 1, 1, {{0.5f, 0.8f}}},
    };
    for (const Row& r : rows) {
        for (const auto& at : r.ageToAlpha) {
            d.FadeIn = r.fadeIn;
            d.FadeOut = r.fadeOut;
            d.ColorStartA = r.startA;
            d.ColorEndA = r.endA;
            d.ParticleLifeMin = d.ParticleLifeMax = r.life;
            CParticleSystem ps;
            // Set before the particle is spawned, because the alpha it is born with already
            // includes the multiplier.
            ps.alphaMultiplier = r.mult;
            CParticleSystem::Particle* p = SpawnOne(ps);
            ASSERT_NE(p, nullptr);
            // Age 0 skips the update, so that row checks the alpha given at birth.
            if (at.first > 0) ps.Update(at.first);
            EXPECT_NEAR(p->a, at.second, 1e-4f) << r.name << " at age " << at.first;
        }
    }
}

// The rates of change are (end - start) / life, so a life of 0 would divide by zero: the size rate
// would be 2 / 0. The particle must still be drawn once at full alpha and then die in its first
// update.
TEST_F(ParticleTest, ZeroLifetimeParticleStaysFiniteAndDies) {
    d.ParticleLifeMin = d.ParticleLifeMax = 0;
    d.SizeStart = 1;
    d.SizeEnd = 3;
    d.ColorEndA = 0;
    CParticleSystem ps;
    CParticleSystem::Particle* p = SpawnOne(ps);
    ASSERT_NE(p, nullptr);
    for (float v : {p->sizeDelta, p->spinDelta, p->rDelta, p->aDelta, p->a, p->size}) EXPECT_TRUE(std::isfinite(v));
    ps.Render(1.0);
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_EQ(pyx->quads[0].v[0].col >> 24, 255u);
    ps.Update(0.01f);
    EXPECT_TRUE(ps.IsFinished());
}

TEST_F(ParticleTest, RenderColourBytesAreClamped) {
    // The colour bytes are alpha, red, green, blue from the highest down. Fractions are cut off,
    // not rounded: 0.5 x 255 = 127.5 gives 7F and 0.25 x 255 = 63.75 gives 3F. NaN becomes 0. The
    // `alpha` column is the argument of Render, which scales the particle's own alpha.
    struct { float r, g, b, a; double alpha; uint32_t col; } rows[] = {
        {1, 0.5f, 0, 1, 1.0, 0xFFFF7F00},
        {2.0f, -0.5f, 1, 1, 2.0, 0xFFFF00FF},    // out of range: clamped, not wrapped
        {0.5f, NAN, 0.25f, 0.5f, 1.0, 0x7F7F003F},
        {0.5f, 0.5f, 0.5f, NAN, 1.0, 0x007F7F7F},
    };
    for (const auto& r : rows) {
        d.ColorStartR = d.ColorEndR = r.r;
        d.ColorStartG = d.ColorEndG = r.g;
        d.ColorStartB = d.ColorEndB = r.b;
        d.ColorStartA = d.ColorEndA = r.a;
        CParticleSystem ps;
        SpawnOne(ps);
        // Drops the quads of the previous row, so that quad 0 belongs to this row.
        pyx->ResetDrawing();
        ps.Render(r.alpha);
        ASSERT_EQ(pyx->quads.size(), 1u);
        for (const auto& v : pyx->quads[0].v) EXPECT_EQ(v.col, r.col) << std::hex << r.col;
    }
    // A negative start red draws untinted; an alpha of 0 draws nothing.
    d.ColorStartR = -1;
    // Green and blue start at 0, so a white result can only come from tinting being switched off;
    // clamping alone would give black.
    d.ColorStartG = d.ColorStartB = 0;
    d.ColorStartA = d.ColorEndA = 1;
    CParticleSystem ps;
    SpawnOne(ps);
    pyx->ResetDrawing();
    ps.Render(0.0);
    EXPECT_TRUE(pyx->quads.empty());
    ps.Render(0.5);
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_EQ(pyx->quads[0].v[0].col, 0x7FFFFFFFu);
}

// The hot spot is scaled with the picture: left is 100 - 4 x 2 = 92 and right 92 + 16 x 2 = 124;
// top is 100 - 8 x 2 = 84 and bottom 84 + 32 x 2 = 148. Corners run clockwise from the top left.
TEST_F(ParticleTest, QuadGeometryTextureAndBlend) {
    d.ParticleHotX = 4;
    d.ParticleHotY = 8;
    d.ParticleWidth = 16;
    d.ParticleHeight = 32;
    d.SizeStart = d.SizeEnd = 2;
    // The value is 11, but only the lowest two bits are expected in the quad, as 3.
    d.BlendMode = 1 | 2 | 8;
    CParticleSystem ps;
    SpawnOne(ps);
    ps.Render(1.0);
    ASSERT_EQ(pyx->quads.size(), 1u);
    const pyxQuad& q = pyx->quads[0];
    const float xs[4] = {92, 124, 124, 92}, ys[4] = {84, 84, 148, 148};
    const float us[4] = {0, 0.5f, 0.5f, 0}, vs[4] = {0, 0, 0.25f, 0.25f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(q.v[i].y, ys[i]) << i;
        EXPECT_EQ(q.v[i].tx, us[i]);
        EXPECT_EQ(q.v[i].ty, vs[i]);
    }
    EXPECT_EQ(q.tex, 77u);
    EXPECT_EQ(q.blend, 3);

    // A quarter turn clockwise about the particle's position.
    d.SpinStart = d.SpinEnd = 1.5707963f;
    // With the hot spot at 0 the particle's position is the top left corner, so corner 1 lies at
    // offset (16, 0) before the turn.
    d.ParticleHotX = d.ParticleHotY = 0;
    d.SizeStart = d.SizeEnd = 1;
    CParticleSystem spun;
    SpawnOne(spun);
    pyx->ResetDrawing();
    spun.Render(1.0);
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_NEAR(pyx->quads[0].v[1].x, 100, 1e-4);   // (16, 0) -> (0, 16)
    EXPECT_NEAR(pyx->quads[0].v[1].y, 116, 1e-4);

    // The live particle remains; Render looks up the picture in the description on each call.
    d.sprite = nullptr;   // no picture: nothing drawn
    pyx->ResetDrawing();
    spun.Render(1.0);
    EXPECT_TRUE(pyx->quads.empty());
}

// Direction 0 points up the screen, where y grows downwards, and positive angles turn clockwise.
// With bRelative the angle is measured from the reverse of the emitter's travel instead.
TEST_F(ParticleTest, DirectionAndRelativeEmission) {
    d.SpeedMin = d.SpeedMax = 100;
    {
        CParticleSystem ps;
        CParticleSystem::Particle* p = SpawnOne(ps);
        EXPECT_NEAR(p->vx, 0, 1e-3);
        EXPECT_NEAR(p->vy, -100, 1e-3);   // straight up
    }
    {
        d.Direction = 1.5707964f;   // a quarter turn clockwise: to the right
        CParticleSystem ps;
        CParticleSystem::Particle* p = SpawnOne(ps);
        EXPECT_NEAR(p->vx, 100, 1e-3);
        EXPECT_NEAR(p->vy, 0, 1e-3);
        d.Direction = 0;
    }
    {
        // Moving right with bRelative: particles leave behind the emitter, to the left.
        d.bRelative = 1;
        // SpawnOne left the rate at 1; at 10 per second the 0.1 s update below yields one
        // particle.
        d.nEmission = 10;
        CParticleSystem ps;
        ps.Init(&d);
        ps.FireAt(0, 0);
        // The move has to come before the update, which uses the stretch travelled both for the
        // place of birth and for the direction.
        ps.MoveTo(100, 0, false);
        ps.Update(0.1f);
        CParticleSystem::Particle* p = ps.GetPool().First();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->vx, -100, 1e-2);
        EXPECT_NEAR(p->vy, 0, 1e-2);
        EXPECT_GE(p->x, 0.0f);   // spawned on the path just travelled
        EXPECT_LE(p->x, 100.0f);
    }
}

TEST_F(ParticleTest, MoveToRigidOrAlongThePath) {
    // 40 per second gives four particles in each step of 0.1 s.
    d.nEmission = 40;
    CParticleSystem ps;
    ps.Init(&d);
    ps.FireAt(10, 10);
    ps.Update(0.1f);
    ASSERT_EQ(ps.GetLiveCount(), 4);
    ps.MoveTo(60, 30, true);   // everything travels together
    for (const auto* p = ps.GetPool().First(); p; p = ps.GetPool().Next(p)) {
        EXPECT_FLOAT_EQ(p->x, 60);
        EXPECT_FLOAT_EQ(p->y, 30);
    }
    ps.Update(0.1f);   // nothing spawned along the way
    // Eight particles now, four of them born in this update. Had the rigid move left the old
    // position behind as the start of a segment, those four would lie between 10 and 60.
    for (const auto* p = ps.GetPool().First(); p; p = ps.GetPool().Next(p)) {
        EXPECT_FLOAT_EQ(p->x, 60);
        EXPECT_FLOAT_EQ(p->y, 30);
    }

    // Without moving the particles a running system spawns along the segment.
    CParticleSystem trail;
    trail.Init(&d);
    trail.FireAt(0, 0);
    trail.MoveTo(1000, 0, false);
    // Raised after Init and still effective: the update makes 40 particles. The bounds below ask
    // only that both ends of the segment receive births, not for an exact spacing.
    d.nEmission = 400;
    trail.Update(0.1f);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto* p = trail.GetPool().First(); p; p = trail.GetPool().Next(p)) {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
    }
    EXPECT_LT(minX, 200);
    EXPECT_GT(maxX, 800);

    // A stopped system just jumps.
    CParticleSystem stopped;
    stopped.Init(&d);
    // Moved before Fire, so there is no path to spawn along; otherwise births would be spread
    // between the old position and 300.
    stopped.MoveTo(300, 300, false);
    stopped.Fire();
    stopped.Update(0.1f);
    for (const auto* p = stopped.GetPool().First(); p; p = stopped.GetPool().Next(p)) EXPECT_FLOAT_EQ(p->x, 300);
}

TEST_F(ParticleTest, SeededRunsRepeat) {
    // The fixture's fixed values would give the same positions for any seed, so the ranges are
    // opened here to let the random numbers show.
    d.SpeedMin = 10;
    d.SpeedMax = 200;
    d.Spread = 6.28f;
    d.OriginXAmplitude = d.OriginYAmplitude = 5;
    d.GravityMin = 0;
    d.GravityMax = 50;
    auto run = [&](uint32_t seed) {
        // The seed goes in before the system is built, so whichever call uses it first finds the
        // right one.
        pyx->seed = seed;
        CParticleSystem ps;
        ps.Init(&d);
        ps.FireAt(0, 0);
        // Twenty steps make one second, well under the 10 s life, so no particle dies and the
        // lists compare births and motion alone.
        for (int i = 0; i < 20; ++i) ps.Update(0.05f);
        std::vector<float> xs;
        for (const auto* p = ps.GetPool().First(); p; p = ps.GetPool().Next(p)) xs.push_back(p->x);
        return xs;
    };
    std::vector<float> a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// ---- loading descriptions ------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> g_boxes;
// A plain function has no state of its own, hence the list at namespace scope. Each entry holds
// the text first and the caption second.
void RecordBox(const char* text, const char* caption) { g_boxes.push_back({text, caption}); }

// Leaves out optional fields such as FadeIn, bRandomAngle and the origin amplitudes, so loading it
// also checks their defaults.
const char* kGoodPs =
    "<ps Lifetime=\"-1\" ParticleLifeMin=\"0.5\" ParticleLifeMax=\"1\" Direction=\"0\" Spread=\"1\""
    " SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"0.5\""
    " SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"1\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\""
    " ColorStartR=\"1\" ColorStartG=\"0.5\" ColorStartB=\"0\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"0\""
    " ColorEndB=\"0\" ColorEndA=\"0\" nEmission=\"25\" BlendMode=\"3\" ParticleWidth=\"16\" ParticleHeight=\"16\""
    " ParticleHotX=\"8\" ParticleHotY=\"8\" Tex=\"particles\\spark.png\"/>";

// Removes one attribute with its leading space and quoted value. The space in the search stops a
// match inside a longer name, and the nested find skips the opening quote to reach the closing
// one. An attribute that is not there leaves the text unchanged.
std::string Without(const std::string& xml, const std::string& attr) {
    size_t at = xml.find(" " + attr + "=\"");
    if (at == std::string::npos) return xml;
    size_t end = xml.find('"', xml.find('"', at) + 1);
    return xml.substr(0, at) + xml.substr(end + 1);
}

// Gives each test an empty resource manager through the global pointer that loading uses, and puts
// the previous one back afterwards.
class PsLoadTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    CResourceManager cache;
    CResourceManager* previous = nullptr;
    void SetUp() override {
        previous = g_pResourceManager;
        g_pResourceManager = &cache;
        g_boxes.clear();
        plat::SetMessageBoxHook(RecordBox);
        // Failed names are remembered outside the manager. Since missing.psi and bad_tex.psi occur
        // in two tests, a leftover entry would suppress the message box the second one expects.
        CPsParam::ForgetFailures();
        // The fixture registers this picture only; gone.png, used below, is left out so that its
        // lookup fails.
        pyx->textureSizes["particles\\spark.png"] = {16, 16};
    }
    // Runs before the members are destroyed, so the global never points at a dead manager.
    void TearDown() override {
        plat::SetMessageBoxHook(nullptr);
        g_pResourceManager = previous;
    }
};

TEST_F(PsLoadTest, ReadsEveryField) {
    // The declaration and the unrelated element in front check that loading searches for the ps
    // element rather than taking the first one.
    pyx->files["particles\\good.psi"] = std::string("<?xml version=\"1.0\"?><other/>") + kGoodPs;
    CPsParam p;
    ASSERT_TRUE(p.Load("particles\\good.psi"));
    EXPECT_EQ(p.Lifetime, -1.0f);
    EXPECT_EQ(p.ParticleLifeMax, 1.0f);
    EXPECT_EQ(p.SizeEnd, 0.5f);
    EXPECT_EQ(p.ColorStartG, 0.5f);
    EXPECT_EQ(p.nEmission, 25);
    EXPECT_EQ(p.BlendMode, 3);
    EXPECT_EQ(p.ParticleHotX, 8);
    EXPECT_EQ(p.OriginXAmplitude, 2.0f);   // defaults of the optional fields
    EXPECT_EQ(p.FadeIn, 0.0f);
    EXPECT_EQ(p.bRandomAngle, 0);
    EXPECT_EQ(p.texName, "particles\\spark.png");
    ASSERT_NE(p.sprite, nullptr);
    // The same pointer is expected, not an equal sprite: the description shares the manager's
    // cached one.
    EXPECT_EQ(p.sprite, cache.GetSprite("particles\\spark.png"));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PsLoadTest, MalformedDescriptionTable) {
    // A file or picture that cannot be found raises one message box; text that is malformed or
    // lacks a required field fails silently. Both kinds give null.
    struct Row {
        const char* name;
        std::string text;   // empty: no file
        bool ok;
        const char* caption;   // message box expected, or null
    };
    const std::string good = kGoodPs;
    const Row rows[] = {
        {"particles\\ok.psi", good, true, nullptr},
        {"particles\\no_fadein_ok.psi", Without(Without(good, "FadeIn"), "InitialDistMin"), true, nullptr},
        {"particles\\missing.psi", "", false, "Cannot find particle"},
        {"particles\\no_spinvar.psi", Without(good, "SpinVar"), false, nullptr},
        {"particles\\no_lifetime.psi", Without(good, "Lifetime"), false, nullptr},
        {"particles\\no_tex.psi", Without(good, "Tex"), false, nullptr},
        {"particles\\not_a_number.psi", [&] {
             std::string s = good;
             // 13 is the length of SpeedMin="10", so the whole attribute is swapped for one whose
             // value is not a number.
             s.replace(s.find("SpeedMin=\"10\""), 13, "SpeedMin=\"x\"");
             return s;
         }(), false, nullptr},
        {"particles\\broken.psi", "<ps Lifetime=\"1\"", false, nullptr},
        {"particles\\no_ps.psi", "<bs Lifetime=\"1\"/>", false, nullptr},
        {"particles\\bad_tex.psi", [&] {
             std::string s = good;
             // 19 is the length of the picture's path; the description stays well formed and fails
             // only at the texture.
             s.replace(s.find("particles\\spark.png"), 19, "particles\\gone.png");
             return s;
         }(), false, "Cannot find texture for particle"},
    };
    // Files are registered up front; the row with empty text is skipped and so stays missing.
    for (const Row& r : rows)
        if (!r.text.empty()) pyx->files[r.name] = r.text;
    for (const Row& r : rows) {
        g_boxes.clear();
        EXPECT_EQ(cache.GetPsParam(r.name) != nullptr, r.ok) << r.name;
        if (r.caption) {
            ASSERT_EQ(g_boxes.size(), 1u) << r.name;
            EXPECT_EQ(g_boxes[0].second, r.caption);
            // The box names what could not be found: the description itself, or the picture it
            // refers to.
            EXPECT_EQ(g_boxes[0].first, std::string(std::strcmp(r.caption, "Cannot find particle") == 0
                                                        ? r.name
                                                        : "particles\\gone.png"));
        } else {
            EXPECT_TRUE(g_boxes.empty()) << r.name;
        }
    }
}

// Callers may ask for a description every frame, so a failure has to be remembered: five rounds
// over two bad names must cost two boxes and two reads in total.
TEST_F(PsLoadTest, FailedLoadIsNotRetried) {
    pyx->files["particles\\bad_tex.psi"] = [] {
        std::string s = kGoodPs;
        s.replace(s.find("particles\\spark.png"), 19, "particles\\gone.png");
        return s;
    }();
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(cache.GetPsParam("particles\\bad_tex.psi"), nullptr);
        EXPECT_EQ(cache.GetPsParam("particles\\missing.psi"), nullptr);
    }
    EXPECT_EQ(g_boxes.size(), 2u);
    size_t reads = 0;
    for (const auto& f : pyx->loadedFiles)
        if (f == "particles\\bad_tex.psi" || f == "particles\\missing.psi") ++reads;
    EXPECT_EQ(reads, 2u);
}

// This kind of description has scale and alpha multiplier ranges in place of size and colour, and
// names no picture. Dropping bAlwaysMoveParticles shows that the field is required, and that its
// absence raises no box.
TEST_F(PsLoadTest, CpsDescription) {
    const std::string cps =
        "<ps nEmission=\"5\" Lifetime=\"2\" ParticleLifeMin=\"1\" ParticleLifeMax=\"2\" Direction=\"0\""
        " Spread=\"1\" bRelative=\"0\" bAlwaysMoveParticles=\"1\" SpeedMin=\"1\" SpeedMax=\"2\" GravityMin=\"0\""
        " GravityMax=\"0\" RadialAccelMin=\"0\" RadialAccelMax=\"0\" TangentialAccelMin=\"0\""
        " TangentialAccelMax=\"0\" ScaleStart=\"1\" ScaleEnd=\"2\" ScaleVar=\"0\" SpinStart=\"0\" SpinEnd=\"0\""
        " SpinVar=\"0\" AlphaMultiplierStart=\"1\" AlphaMultiplierEnd=\"0\" AlphaVar=\"0\"/>";
    pyx->files["particles\\a.cps"] = cps;
    pyx->files["particles\\b.cps"] = Without(cps, "bAlwaysMoveParticles");
    CCpsParam* a = cache.GetCpsParam("particles\\a.cps");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bAlwaysMoveParticles, 1);
    EXPECT_EQ(a->ScaleEnd, 2.0f);
    EXPECT_EQ(a->OriginYAmplitude, 2.0f);
    EXPECT_EQ(cache.GetCpsParam("particles\\b.cps"), nullptr);
    EXPECT_TRUE(g_boxes.empty());
}

}  // namespace

namespace {

// One update of a particle placed by hand beside the emitter at (100, 100): gravity adds to vy,
// radial acceleration pushes along the line from the emitter, tangential turns clockwise on the
// screen (y down), and the position moves by the new velocity. Values worked out by hand; the
// tolerance only absorbs the engine's fast inverse square root.
TEST_F(ParticleTest, MotionUnderGravityRadialAndTangentialAcceleration) {
    // The row with all terms: the offset (3, 4) has length 5, so the outward direction is (0.6,
    // 0.8). Radial 10 gives (6, 8), tangential 5 gives (-4, 3), and gravity adds 3 to y: (2, 14)
    // in all. Over 0.2 s the velocity goes from (1, 2) to (1.4, 4.8), and the position moves by
    // (0.28, 0.96). On the emitter the offset has no length, so only the existing velocity counts.
    struct Case {
        const char* what;
        float x, y, vx, vy;
        float gravity, radial, tangential, dt;
        float wantVx, wantVy, wantX, wantY;
    } cases[] = {
        {"gravity pulls down", 110, 100, 0, 0, 50, 0, 0, 0.1f, 0, 5, 110, 100.5f},
        {"negative gravity lifts", 110, 100, 0, 0, -50, 0, 0, 0.1f, 0, -5, 110, 99.5f},
        {"radial pushes away (right)", 110, 100, 0, 0, 0, 20, 0, 0.5f, 10, 0, 115, 100},
        {"radial pushes away (above)", 100, 90, 0, 0, 0, 20, 0, 0.5f, 0, -10, 100, 85},
        {"negative radial pulls in", 110, 100, 0, 0, 0, -20, 0, 0.5f, -10, 0, 105, 100},
        {"tangential turns clockwise (right: down)", 110, 100, 0, 0, 0, 0, 20, 0.5f, 0, 10, 110, 105},
        {"tangential turns clockwise (above: right)", 100, 90, 0, 0, 0, 0, 20, 0.5f, 10, 0, 105, 90},
        {"all terms on a moving particle", 103, 104, 1, 2, 3, 10, 5, 0.2f, 1.4f, 4.8f, 103.28f, 104.96f},
        {"on the emitter no direction", 100, 100, 2, 0, 0, 100, 100, 1.0f, 2, 0, 102, 100},
    };
    for (const Case& c : cases) {
        CParticleSystem ps;
        CParticleSystem::Particle* p = SpawnOne(ps);
        ASSERT_NE(p, nullptr);
        // State is written straight into the live record, replacing what spawning chose. The
        // emitter itself stays at (100, 100), where SpawnOne fired it.
        p->x = c.x;
        p->y = c.y;
        p->vx = c.vx;
        p->vy = c.vy;
        p->gravity = c.gravity;
        p->radialAccel = c.radial;
        p->tangentialAccel = c.tangential;
        ps.Update(c.dt);
        ASSERT_EQ(ps.GetLiveCount(), 1) << c.what;
        EXPECT_NEAR(p->vx, c.wantVx, 0.05f) << c.what;
        EXPECT_NEAR(p->vy, c.wantVy, 0.05f) << c.what;
        EXPECT_NEAR(p->x, c.wantX, 0.05f) << c.what;
        EXPECT_NEAR(p->y, c.wantY, 0.05f) << c.what;
    }
}

// The per-second changes a particle is born with take it from its start value to the end value
// over its life, and each update adds change x dt: half-way through the life every value is half
// way. Every start differs from its end, so a missing or mis-signed rate shows.
TEST_F(ParticleTest, SizeSpinAndColourRatesReachTheEndValuesOverTheLife) {
    using P = CParticleSystem::Particle;
    // Pointers to members tie each pair of description fields to the particle's value and rate, so
    // one loop can set and check them all.
    struct Rate {
        const char* what;
        float CPsParam::*startField;
        float CPsParam::*endField;
        float P::*value;
        float P::*delta;
        float start, end;
    } rates[] = {
        {"size", &CPsParam::SizeStart, &CPsParam::SizeEnd, &P::size, &P::sizeDelta, 1, 3},
        {"spin", &CPsParam::SpinStart, &CPsParam::SpinEnd, &P::spin, &P::spinDelta, 2, -6},
        {"red", &CPsParam::ColorStartR, &CPsParam::ColorEndR, &P::r, &P::rDelta, 1, 0},
        {"green", &CPsParam::ColorStartG, &CPsParam::ColorEndG, &P::g, &P::gDelta, 0, 1},
        {"blue", &CPsParam::ColorStartB, &CPsParam::ColorEndB, &P::b, &P::bDelta, 0.5f, 0.25f},
        {"alpha", &CPsParam::ColorStartA, &CPsParam::ColorEndA, &P::a, &P::aDelta, 1, 0},
    };
    // With four seconds of life the spin rate is (-6 - 2) / 4 = -2 per second; after two seconds
    // the spin is 2 - 4 = -2, midway between 2 and -6.
    d.ParticleLifeMin = d.ParticleLifeMax = 4;
    for (const Rate& r : rates) {
        // All fields are set before the spawn, because a particle's start values and rates are
        // fixed at birth.
        d.*r.startField = r.start;
        d.*r.endField = r.end;
    }
    CParticleSystem ps;
    CParticleSystem::Particle* p = SpawnOne(ps);
    ASSERT_NE(p, nullptr);
    for (const Rate& r : rates) {
        EXPECT_FLOAT_EQ(p->*r.value, r.start) << r.what;
        EXPECT_FLOAT_EQ(p->*r.delta, (r.end - r.start) / 4) << r.what;
    }
    for (int i = 0; i < 4; ++i) ps.Update(0.5f);   // two of the four seconds
    ASSERT_EQ(ps.GetLiveCount(), 1);
    for (const Rate& r : rates) EXPECT_NEAR(p->*r.value, (r.start + r.end) / 2, 1e-5f) << r.what;
}

}  // namespace
