// Particles updated and drawn per millisecond: 10 systems of 1500 live particles each, beside the
// bare cost of the same number of Gfx_RenderQuad calls. Both run against a null engine (the test
// fake with its quad recording replaced by a checksum), so the numbers are the framework's own CPU
// cost without any GPU work.
#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CPsParam.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class NullPyx : public FakePyx {
public:
    uint32_t sink = 0;
    void Gfx_RenderQuad(const pyxQuad* q) override { sink += q->v[0].col ^ (uint32_t)q->v[2].x; }
};

const int kSystems = 10;
const int kPerSystem = CParticleSystem::kMaxParticles;

struct Scene {
    NullPyx pyx;
    PYX* previous;
    CSprite sprite;
    CPsParam d;
    std::vector<std::unique_ptr<CParticleSystem>> systems;

    Scene() : previous(g_pPyx) {
        g_pPyx = &pyx;
        sprite.texture = 1;
        sprite.tu1 = sprite.tv1 = 1;
        d.sprite = &sprite;
        d.Lifetime = -1;
        d.nEmission = 100000;   // refill at once: every system stays at its cap
        d.ParticleLifeMin = 0.5f;
        d.ParticleLifeMax = 2.0f;
        d.Spread = 6.28f;
        d.SpeedMin = 20;
        d.SpeedMax = 80;
        d.GravityMin = d.GravityMax = 40;
        d.RadialAccelMin = -10;
        d.RadialAccelMax = 10;
        d.TangentialAccelMin = -20;
        d.TangentialAccelMax = 20;
        d.SizeStart = 1;
        d.SizeEnd = 0.2f;
        d.SpinEnd = 2;
        d.bRandomAngle = 1;
        d.ColorStartR = d.ColorStartG = d.ColorStartB = d.ColorStartA = 1;
        d.ColorEndR = 1;
        d.ColorEndA = 0;
        d.FadeOut = 0.3f;
        d.ParticleWidth = d.ParticleHeight = 16;
        d.ParticleHotX = d.ParticleHotY = 8;
        for (int i = 0; i < kSystems; ++i) {
            systems.emplace_back(new CParticleSystem);
            systems.back()->Init(&d);
            systems.back()->FireAt(100.0f + 80 * i, 300);
            systems.back()->Update(0.0f);
            systems.back()->Update(1.0f / 60);
        }
    }
    ~Scene() { g_pPyx = previous; }
};

void BM_ParticlesUpdateAndRender(benchmark::State& state) {
    Scene scene;
    int64_t particles = 0;
    for (auto _ : state) {
        for (auto& ps : scene.systems) {
            ps->Update(1.0f / 60);
            ps->Render(1.0);
            particles += ps->GetLiveCount();
        }
    }
    benchmark::DoNotOptimize(scene.pyx.sink);
    state.SetItemsProcessed(particles);
    state.counters["particles/ms"] =
        benchmark::Counter((double)particles / 1000.0, benchmark::Counter::kIsRate);
    state.counters["live"] = (double)particles / (double)state.iterations();
}
BENCHMARK(BM_ParticlesUpdateAndRender)->Unit(benchmark::kMicrosecond);

// The reference: only the quad submissions, as many as the systems above draw.
void BM_RawRenderQuad(benchmark::State& state) {
    NullPyx pyx;
    PYX* previous = g_pPyx;
    g_pPyx = &pyx;
    pyxQuad q{};
    for (int i = 0; i < 4; ++i) q.v[i].col = 0xFFFFFFFF;
    int64_t quads = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSystems * kPerSystem; ++i) {
            q.v[2].x = (float)i;
            g_pPyx->Gfx_RenderQuad(&q);
        }
        quads += kSystems * kPerSystem;
    }
    benchmark::DoNotOptimize(pyx.sink);
    state.SetItemsProcessed(quads);
    state.counters["quads/ms"] = benchmark::Counter((double)quads / 1000.0, benchmark::Counter::kIsRate);
    g_pPyx = previous;
}
BENCHMARK(BM_RawRenderQuad)->Unit(benchmark::kMicrosecond);

}  // namespace
