// The whole game in this process, driven by scripted input as the end-to-end tests drive it:
//   BM_LoadingScreen   the loading screen over the game's own "reslist.xml", from its first frame
//                      to the frame that finds the list done, beside
//   BM_BareDecode      decoding the same files alone (pictures to pixels, sounds to samples, the
//                      rest read whole), straight from data.bin, no screen;
//   BM_LoadDirect      the game's own loaders over the same list in one go, no screen between
//                      (what the pictures and descriptions name is loaded too, as on the screen);
//   BM_MenuIdle        the main menu standing idle at the rate the game asks for (PYX_FPS_VSYNC:
//                      vsync, or the 60-frame cap where the swap does not wait), beside
//   BM_SdlIdle         SDL's renderer showing one full-screen picture at 60 frames a second.
// Counters: wall_s / wall_ms_per_frame, process_cpu_ms_per_frame (every thread, the rasteriser's
// included), cores (process CPU / wall), rss_mb, heap_in_use_mb and texture_mb at the menu, and
// ratio_vs_decode for loading.
// Run with SDL_VIDEODRIVER=offscreen, or under xvfb-run for GLX.
#include "app/CEnterName.h"
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CLoadingGUI.h"
#include "app/CMainMenu.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "engine/CDataPack.h"
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Image.h"
#include "framework/Globals.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double WallS() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuS() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double RssMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// ---- the scripted run ---------------------------------------------------------------------------

const int kIdleFrames = 300;

struct Run {
    bool stopAfterLoading = false;
    bool loadDirect = false;
    double directWall = 0;
    int directAlreadyLoaded = -1;
    int phase = 0, wait = 0, lastClick = -1000;
    double clickAt = 0;
    // loading
    double loadWall0 = 0, loadCpu0 = 0, loadWall = 0, loadCpu = 0;
    int loadFrame0 = 0, loadFrames = 0;
    bool loaded = false;
    // menu
    double idleWall0 = 0, idleCpu0 = 0, idleWall = 0, idleCpu = 0, rss = 0, heap = 0, textures = 0;
    int idleFrame0 = 0;
    uint64_t draws0 = 0, draws = 0, unblended0 = 0, unblended = 0;
    bool idled = false;
};
Run* s_run = nullptr;

CLoadingScreenWidget* LoadingWidget() {
    CWidgetMainWnd* w = g_pWidgetManager ? g_pWidgetManager->GetMainWindow() : nullptr;
    return w ? dynamic_cast<CLoadingScreenWidget*>(w->FindWidget(CLoadingScreenWidget::WIDGET_ID)) : nullptr;
}

// Clicks stay well apart in frames and time (each click re-arms the loading screen's end timer).
void ClickToGoOn(Run& r, int frame) {
    if (frame - r.lastClick < 20 || WallS() - r.clickAt < 0.25) return;
    r.lastClick = frame;
    r.clickAt = WallS();
    PushClick(512, 384);
}

void Hook(int frame) {
    Run& r = *s_run;
    if (frame > 20000) {
        PostQuit(1);
        return;
    }
    if (r.wait > 0) {
        --r.wait;
        return;
    }
    const int state = g_pApp ? g_pApp->GetState() : -1;
    switch (r.phase) {
        case 0:   // the logos: click on until the loading screen starts
            if (state == APP_STATE_LOADING && r.loadDirect) {
                CLoadingScreenWidget* w = LoadingWidget();
                if (!w) break;
                r.directAlreadyLoaded = w->progress;
                const double t0 = WallS();
                for (const TiXmlElement* e = w->document->FirstChildElement(); e; e = e->NextSiblingElement())
                    CLoadingScreenWidget::LoadElement(e);
                r.directWall = WallS() - t0;
                PostQuit(0);
                return;
            }
            if (state == APP_STATE_LOADING) {
                r.loadWall0 = WallS();
                r.loadCpu0 = ProcessCpuS();
                r.loadFrame0 = frame;
                r.phase = 1;
            } else {
                ClickToGoOn(r, frame);
            }
            break;
        case 1: {  // loading: no input until the list is done
            CLoadingScreenWidget* w = LoadingWidget();
            if (w && w->done) {
                r.loadWall = WallS() - r.loadWall0;
                r.loadCpu = ProcessCpuS() - r.loadCpu0;
                r.loadFrames = frame - r.loadFrame0;
                r.loaded = true;
                if (r.stopAfterLoading) {
                    PostQuit(0);
                    return;
                }
                r.phase = 2;
            }
            break;
        }
        case 2:   // the prompt, then the first player's name
            if (state == APP_STATE_GAME && g_pGame && g_pGame->enterName && g_pGame->enterName->set &&
                g_pGame->enterName->set->alpha == 1.0) {
                for (const char* c : {"a", "d", "a"}) PushKey(SDLK_a + (c[0] - 'a'), c);
                PushKey(SDLK_RETURN, nullptr);
                r.phase = 3;
            } else if (state != APP_STATE_GAME) {
                ClickToGoOn(r, frame);
            }
            break;
        case 3:   // the menu: let it settle (fades, music start), then stand idle
            if (g_pMainMenu && g_pMainMenu->logoMenu && g_pMainMenu->logoMenu->alpha == 1.0 &&
                !g_pMainMenu->logoMenu->sliding) {
                r.wait = 120;
                r.phase = 4;
            }
            break;
        case 4:
            r.idleWall0 = WallS();
            r.idleCpu0 = ProcessCpuS();
            r.idleFrame0 = frame;
            r.draws0 = g_pPyxImpl->gfx->dev->drawCalls;
            r.unblended0 = g_pPyxImpl->gfx->dev->unblendedDraws;
            r.phase = 5;
            break;
        case 5:
            if (frame - r.idleFrame0 >= kIdleFrames) {
                r.idleWall = WallS() - r.idleWall0;
                r.idleCpu = ProcessCpuS() - r.idleCpu0;
                r.draws = g_pPyxImpl->gfx->dev->drawCalls - r.draws0;
                r.unblended = g_pPyxImpl->gfx->dev->unblendedDraws - r.unblended0;
                r.rss = RssMb();
                const struct mallinfo2 mi = mallinfo2();
                r.heap = (mi.uordblks + mi.hblkhd) / 1048576.0;
                for (const auto& t : g_pPyxImpl->gfx->textures) r.textures += 4.0 * t.second.texW * t.second.texH;
                r.textures /= 1048576.0;
                r.idled = true;
                PostQuit(0);
            }
            break;
    }
}

bool RunScripted(Run* r, std::string* why) {
    if (access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK) != 0 || !LinkGameData()) {
        *why = "build the game_data target first";
        return false;
    }
    char home[] = "/tmp/bm_bench_XXXXXX";
    if (!mkdtemp(home)) {
        *why = "no temporary folder";
        return false;
    }
    setenv("XDG_DATA_HOME", home, 1);   // a new player every run
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    s_run = r;
    SpineOptions options;
    options.frameHook = Hook;
    int status = RunGame(options);
    s_run = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (status != 0) *why = "the scripted run did not finish";
    return status == 0;
}

// One scripted run for a benchmark; false (the benchmark skipped) unless it got where it must.
bool RunFor(benchmark::State& state, Run* r, bool (*reached)(const Run&), const char* missing) {
    std::string why;
    if (RunScripted(r, &why) && reached(*r)) return true;
    state.SkipWithError(why.empty() ? missing : why.c_str());
    return false;
}

double g_loadWall = 0;
double g_decodeWall = 0;

void BM_LoadingScreen(benchmark::State& state) {
    for (auto _ : state) {
        Run r;
        r.stopAfterLoading = true;
        if (!RunFor(state, &r, [](const Run& x) { return x.loaded; }, "loading did not finish")) return;
        state.SetIterationTime(r.loadWall);
        g_loadWall = r.loadWall;
        state.counters["wall_s"] = r.loadWall;
        state.counters["frames"] = r.loadFrames;
        state.counters["process_cpu_s"] = r.loadCpu;
        if (g_decodeWall > 0) state.counters["ratio_vs_decode"] = r.loadWall / g_decodeWall;
    }
}

double g_directWall = 0;

void BM_LoadDirect(benchmark::State& state) {
    for (auto _ : state) {
        Run r;
        r.loadDirect = true;
        if (!RunFor(state, &r, [](const Run& x) { return x.directAlreadyLoaded >= 0; },
                    "the loading screen was not reached"))
            return;
        g_directWall = r.directWall;
        state.SetIterationTime(r.directWall);
        state.counters["wall_s"] = r.directWall;
        // Units the screen had loaded before the direct run began (0: the whole list was timed).
        state.counters["units_before"] = r.directAlreadyLoaded;
        if (g_loadWall > 0) state.counters["screen_ratio"] = g_loadWall / r.directWall;
    }
}

// ---- decoding the same files alone ----------------------------------------------------------------

struct OggMem {
    const uint8_t* p;
    size_t size, at;
};
size_t OggRead(void* dst, size_t size, size_t n, void* src) {
    OggMem* m = static_cast<OggMem*>(src);
    size_t want = size * n, left = m->size - m->at;
    if (want > left) want = left;
    std::memcpy(dst, m->p + m->at, want);
    m->at += want;
    return size ? want / size : 0;
}

size_t DecodeOgg(const void* data, uint32_t size) {
    OggMem m{static_cast<const uint8_t*>(data), size, 0};
    ov_callbacks cb{OggRead, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return 0;
    std::vector<char> pcm;
    char block[32768];
    int section = 0;
    long got;
    while ((got = ov_read(&vf, block, sizeof block, 0, 2, 1, &section)) > 0) pcm.insert(pcm.end(), block, block + got);
    ov_clear(&vf);
    return pcm.size();
}

void BM_BareDecode(benchmark::State& state) {
    CDataPack pack;
    if (!pack.OpenFile(std::string(BM_GAME_DIR) + "/data.bin")) {
        state.SkipWithError("build the game_data target first");
        return;
    }
    uint32_t listSize = 0;
    char* list = static_cast<char*>(pack.Load("reslist.xml", &listSize));
    TiXmlDocument doc;
    if (list) doc.Parse(list, nullptr, TIXML_ENCODING_LEGACY);
    free(list);
    for (auto _ : state) {
        const double t0 = WallS();
        size_t bytes = 0;
        for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* file = e->Attribute(std::strcmp(e->Value(), "texpack") == 0 ? "subdef" : "file");
            if (!file) continue;
            std::string name = std::strcmp(e->Value(), "sound") == 0 ? std::string("sound\\") + file : file;
            uint32_t size = 0;
            void* data = pack.Load(name.c_str(), &size);
            if (!data) continue;
            if (std::strcmp(e->Value(), "texture") == 0) {
                int w = 0, h = 0;
                std::vector<uint32_t> px;
                std::string why;
                if (plat::DecodeImage(data, size, &w, &h, &px, &why)) bytes += px.size() * 4;
            } else if (std::strcmp(e->Value(), "sound") == 0) {
                bytes += DecodeOgg(data, size);
            } else {
                bytes += size;
            }
            free(data);
        }
        g_decodeWall = WallS() - t0;
        state.SetIterationTime(g_decodeWall);
        state.counters["wall_s"] = g_decodeWall;
        state.counters["decoded_mb"] = bytes / 1048576.0;
        if (g_loadWall > 0) state.counters["loading_ratio"] = g_loadWall / g_decodeWall;
    }
}

// ---- the idle menu --------------------------------------------------------------------------------

void BM_MenuIdle(benchmark::State& state) {
    for (auto _ : state) {
        Run r;
        if (!RunFor(state, &r, [](const Run& x) { return x.idled; }, "the menu was not reached")) return;
        state.SetIterationTime(r.idleWall);
        state.counters["fps"] = kIdleFrames / r.idleWall;
        state.counters["wall_ms_per_frame"] = 1000.0 * r.idleWall / kIdleFrames;
        state.counters["process_cpu_ms_per_frame"] = 1000.0 * r.idleCpu / kIdleFrames;
        state.counters["cores"] = r.idleCpu / r.idleWall;
        state.counters["rss_mb"] = r.rss;
        state.counters["draw_calls_per_frame"] = double(r.draws) / kIdleFrames;
        state.counters["unblended_per_frame"] = double(r.unblended) / kIdleFrames;
        state.counters["heap_in_use_mb"] = r.heap;      // malloc'ed and not freed, Mesa's included
        state.counters["texture_mb"] = r.textures;      // the textures' own pixels on the device
    }
}

// One full-screen picture per frame through SDL's renderer, 60 frames a second (vsync where the
// driver gives it, else a sleep to the next 60th).
void BM_SdlIdle(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* win = SDL_CreateWindow("sdl", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!ren) {
        state.SkipWithError(SDL_GetError());
        if (win) SDL_DestroyWindow(win);
        return;
    }
    SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1024, 768);
    std::vector<uint32_t> px(1024 * 768);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    SDL_UpdateTexture(tex, nullptr, px.data(), 1024 * 4);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren, &info) == 0) state.SetLabel(info.name);
    for (auto _ : state) {
        const double w0 = WallS(), c0 = ProcessCpuS();
        double next = w0;
        for (int f = 0; f < kIdleFrames; ++f) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_RenderClear(ren);
            SDL_RenderCopy(ren, tex, nullptr, nullptr);
            SDL_RenderPresent(ren);
            next += 1.0 / 60.0;
            double left = next - WallS();
            if (left > 0) usleep(useconds_t(left * 1e6));
        }
        const double wall = WallS() - w0, cpu = ProcessCpuS() - c0;
        state.SetIterationTime(wall);
        state.counters["fps"] = kIdleFrames / wall;
        state.counters["wall_ms_per_frame"] = 1000.0 * wall / kIdleFrames;
        state.counters["process_cpu_ms_per_frame"] = 1000.0 * cpu / kIdleFrames;
        state.counters["cores"] = cpu / wall;
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
}

}  // namespace

BENCHMARK(BM_BareDecode)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
