// Textured quads per frame through the engine's batch (Gfx_RenderQuad) beside the same quads
// through SDL's own renderer (SDL_RenderGeometry), into windows of the same size. Two textures
// alternate every 100 quads. Both sides filter linearly (the game's setting, anisotropic, draws
// at 1:1 as linear does; SDL's "linear" scale quality), swap without vsync, and finish every
// frame (glFinish after the present), so a frame's time is its whole cost, and both blend (the
// sprites have see-through texels). Counters:
//   wall_us_per_frame          wall time of a finished frame
//   cpu_ns_per_quad            the drawing thread's CPU time per quad (the rasteriser's own
//                              threads are the GPU's work, not ours)
//   process_cpu_us_per_frame   every thread of the process (the rasteriser's included)
//   ratio_vs_sdl, wall_ratio_vs_sdl: ours / SDL for the two above.
// Run with SDL_VIDEODRIVER=offscreen, or under xvfb-run for GLX.
#include "engine/PYX_Impl.h"
#include "engine/pyx.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>

#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace {

double ThreadCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double ProcessCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double WallNs() {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

struct Result {
    double nsPerQuad = 0, wallUs = 0;
};
std::map<int, Result> g_ours;

void Report(benchmark::State& state, int n, double cpu, double wall, double proc, bool ours) {
    const double frames = double(state.iterations());
    Result r;
    r.nsPerQuad = cpu / (frames * n);
    r.wallUs = wall / frames / 1000.0;
    state.counters["cpu_ns_per_quad"] = r.nsPerQuad;
    state.counters["wall_us_per_frame"] = r.wallUs;
    state.counters["process_cpu_us_per_frame"] = proc / frames / 1000.0;
    if (ours) {
        g_ours[n] = r;
        return;
    }
    auto it = g_ours.find(n);
    if (it == g_ours.end()) return;
    if (r.nsPerQuad > 0) state.counters["ratio_vs_sdl"] = it->second.nsPerQuad / r.nsPerQuad;
    if (r.wallUs > 0) state.counters["wall_ratio_vs_sdl"] = it->second.wallUs / r.wallUs;
}

PYX* Engine() {
    static PYX* p = nullptr;
    if (p) return p;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    p = pyxCreate(PYX_VERSION);
    p->System_SetStateInt(PYX_SCREENWIDTH, 1024);
    p->System_SetStateInt(PYX_SCREENHEIGHT, 768);
    p->System_SetStateBool(PYX_WINDOWED, true);
    p->System_SetStateBool(PYX_SHOWSPLASH, false);
    p->System_SetStateBool(PYX_USESOUND, false);
    p->System_SetStateInt(PYX_FPS, 0);
    p->System_SetStateBool(PYX_TEXTUREFILTER, false);
    if (!p->System_Initiate()) {
        fprintf(stderr, "engine: %s\n", p->System_GetErrorMessage());
        exit(1);
    }
    return p;
}

// Sprites with see-through texels, so that both sides blend every pixel.
const uint32_t kHalfWhite = 0x80FFFFFF;

pyxTexture MakeTexture(PYX* p, uint32_t argb) {
    pyxTexture t = p->Texture_Create(64, 64);
    uint32_t* px = p->Texture_Lock(t, false);
    for (int i = 0; i < 64 * 64; ++i) px[i] = (i & 8) ? argb : kHalfWhite;
    p->Texture_Unlock(t);
    return t;
}

void QuadAt(int i, float* x, float* y) {
    *x = float((i * 37) % 960);
    *y = float((i * 53) % 700);
}

void BM_PyxRenderQuad(benchmark::State& state) {
    PYX* p = Engine();
    static pyxTexture tex[2] = {MakeTexture(p, 0xFFC04020), MakeTexture(p, 0xFF2040C0)};
    const int n = int(state.range(0));
    auto frame = [&] {
        p->Gfx_BeginScene();
        p->Gfx_Clear(0xFF000000);
        pyxQuad q;
        q.blend = PYX_BLEND_DEFAULT;
        for (int i = 0; i < n; ++i) {
            float x, y;
            QuadAt(i, &x, &y);
            q.tex = tex[(i / 100) & 1];
            q.v[0] = {x, y, 0.5f, 0xFFFFFFFF, 0, 0};
            q.v[1] = {x + 64, y, 0.5f, 0xFFFFFFFF, 1, 0};
            q.v[2] = {x + 64, y + 64, 0.5f, 0xFFFFFFFF, 1, 1};
            q.v[3] = {x, y + 64, 0.5f, 0xFFFFFFFF, 0, 1};
            p->Gfx_RenderQuad(&q);
        }
        p->Gfx_EndScene();
        glFinish();
    };
    // The rasteriser compiles its code for each new state on first use: not part of a frame.
    for (int i = 0; i < 5; ++i) frame();
    double cpu = 0, wall = 0, proc = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuNs(), w0 = WallNs(), p0 = ProcessCpuNs();
        frame();
        cpu += ThreadCpuNs() - t0;
        wall += WallNs() - w0;
        proc += ProcessCpuNs() - p0;
    }
    Report(state, n, cpu, wall, proc, true);
}

void BM_SdlRenderGeometry(benchmark::State& state) {
    Engine();  // SDL video is up
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    static SDL_Window* win = SDL_CreateWindow("sdl", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    static SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!ren) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    static SDL_Texture* tex[2] = {nullptr, nullptr};
    if (!tex[0]) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(ren, &info) == 0) state.SetLabel(info.name);
        std::vector<uint32_t> px(64 * 64);
        const uint32_t cols[2] = {0xFFC04020, 0xFF2040C0};
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 64 * 64; ++i) px[i] = (i & 8) ? cols[k] : kHalfWhite;
            tex[k] = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
            SDL_UpdateTexture(tex[k], nullptr, px.data(), 64 * 4);
            SDL_SetTextureBlendMode(tex[k], SDL_BLENDMODE_BLEND);
        }
    }
    const int n = int(state.range(0));
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    auto frame = [&] {
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        SDL_Vertex v[4];
        for (int i = 0; i < n; ++i) {
            float x, y;
            QuadAt(i, &x, &y);
            const float xs[4] = {x, x + 64, x + 64, x}, ys[4] = {y, y, y + 64, y + 64};
            const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) {
                v[k].position = {xs[k], ys[k]};
                v[k].color = {255, 255, 255, 255};
                v[k].tex_coord = {us[k], vs[k]};
            }
            SDL_RenderGeometry(ren, tex[(i / 100) & 1], v, 4, idx, 6);
        }
        SDL_RenderPresent(ren);
        glFinish();   // SDL's renderer leaves its own context current
    };
    for (int i = 0; i < 5; ++i) frame();
    double cpu = 0, wall = 0, proc = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuNs(), w0 = WallNs(), p0 = ProcessCpuNs();
        frame();
        cpu += ThreadCpuNs() - t0;
        wall += WallNs() - w0;
        proc += ProcessCpuNs() - p0;
    }
    static SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren, &info) == 0) state.SetLabel(info.name);
    Report(state, n, cpu, wall, proc, false);
}

}  // namespace

// The two sides interleaved at every size (ours, then SDL's, then the next size), so that drift
// on a shared machine falls on both sides of a ratio alike.
BENCHMARK(BM_PyxRenderQuad)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderGeometry)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PyxRenderQuad)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderGeometry)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PyxRenderQuad)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderGeometry)->Arg(50000)->Unit(benchmark::kMicrosecond);
