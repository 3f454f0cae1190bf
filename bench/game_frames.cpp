// The whole game, driven by scripted input as the end-to-end tests drive it, beside references
// measured in the same run. Every measurement runs in a child process of its own (a fork), so
// no run inherits the memory, the caches or the GL state of the one before, and the two sides
// of a ratio are taken one right after the other, repeated, and the median kept:
//   BM_Screen/<screen>  CPU per frame of one screen standing at rest at the rate the game asks
//                       for (PYX_FPS_VSYNC: vsync, or the 60-frame cap where the swap does not
//                       wait), against a program that draws one full-screen textured, blended
//                       quad at 60 frames a second in a full-screen window on the same display
//                       (the game runs full screen too, so both fill the same pixels). Screens:
//                       the main menu, the boards of level 1 and of a late level, a solitaire
//                       deal, a hidden-object scene and a find-the-difference scene.
//   BM_Loading          the loading screen over the game's own "reslist.xml", from its first
//                       frame to the frame that finds the list done, against decoding alone the
//                       files that this loading read (pictures to pixels, sounds to samples, the
//                       rest read whole, straight from data.bin): the list and what it pulls in.
//   BM_Memory           resident memory at the menu and on the board of level 1 above a bare
//                       SDL window with an OpenGL 3.3 context that has shown one frame, and the
//                       growth of the menu's figure over five trips between menu and board (BM_TRIPS).
// Counters: ratio (median), ours_cpu_ms_per_frame, ref_cpu_ms_per_frame, fps, draw calls and
// those drawn without blending per frame, rss_mb and the like.
// Run under xvfb-run (GLX), e.g. xvfb-run -a -s "-screen 0 1280x960x24" build/bench/bench_game_frames
#include "app/CEnterName.h"
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CLoadingGUI.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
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
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "match3/items/CM3StandartItem.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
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

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

const int kMeasureFrames = 300;
const int kRepeats = getenv("BM_REPEATS") ? std::atoi(getenv("BM_REPEATS")) : 3;
// Trips between menu and board for the growth figure (the first is not counted).
const int kTrips = getenv("BM_TRIPS") ? std::max(2, std::atoi(getenv("BM_TRIPS"))) : 5;

// What a child reports back through its pipe (plain data only).
struct Result {
    int ok = 0;
    double wall = 0, cpu = 0;
    int frames = 0;
    double draws = 0, unblended = 0;
    double rss = 0, rss2 = 0, heap = 0, textures = 0;
    double growth = 0;
    // Census (per frame): fragments blended, unblended, of them from alpha-0 texels and of alpha
    // 1, pixels copied from the kept draws; frames drawn over kept draws, and those that drew them.
    double blended = 0, unblended_px = 0, transparent = 0, opaque = 0, copied = 0, reused = 0, rebuilt = 0;
    char note[96] = {0};
};

// Runs `body` in a child process and returns what it wrote; ok stays 0 when the child died.
template <class F>
Result InChild(F body) {
    Result r;
    int fd[2];
    if (pipe(fd) != 0) return r;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        close(fd[0]);
        Result out = body();
        ssize_t wrote = write(fd[1], &out, sizeof out);
        (void)wrote;
        close(fd[1]);
        _exit(0);
    }
    close(fd[1]);
    size_t got = 0;
    char* p = reinterpret_cast<char*>(&r);
    while (got < sizeof r) {
        ssize_t n = read(fd[0], p + got, sizeof r - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof r) r = Result();
    return r;
}

// ---- the scripted runs ----------------------------------------------------------------------------

enum Screen { SCREEN_MENU, SCREEN_BOARD, SCREEN_LATE_BOARD, SCREEN_SOLITAIRE, SCREEN_HOG, SCREEN_FTD, SCREEN_COUNT };

struct ScreenInfo {
    const char* name;
    int entry;          // the player's entry of the level table
};
// Entries of "level\levels.xml": 1 level 1, 4 the first solitaire, 8 the first hidden-object
// scene, 11 the first difference scene, 75 level 54 (the last of the regular levels).
const ScreenInfo kScreens[SCREEN_COUNT] = {
    {"menu", 1}, {"board_level1", 1}, {"board_late", 75}, {"solitaire", 4}, {"hog", 8}, {"ftd", 11},
};

enum Goal { GOAL_SCREEN, GOAL_LOADING, GOAL_TRIPS, GOAL_CENSUS, GOAL_CENSUS_DIRECT };

struct Run {
    Goal goal = GOAL_SCREEN;
    Screen screen = SCREEN_MENU;
    int phase = 0, wait = 0, lastClick = -1000, stillFrames = 0, trips = 0;
    double clickAt = 0;
    double t0 = 0, c0 = 0;
    int f0 = 0;
    uint64_t draws0 = 0, unblended0 = 0;
    double firstMenuRss = 0;
    Result result;
};
Run* s_run = nullptr;
std::set<std::string>* s_filesRead = nullptr;   // the loading run's reads, when recorded

CLoadingScreenWidget* LoadingWidget() {
    CWidgetMainWnd* w = g_pWidgetManager ? g_pWidgetManager->GetMainWindow() : nullptr;
    return w ? dynamic_cast<CLoadingScreenWidget*>(w->FindWidget(CLoadingScreenWidget::WIDGET_ID)) : nullptr;
}

bool Shown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

// Clicks stay well apart in frames and time (each click re-arms the loading screen's end timer).
void ClickAt(Run& r, int frame, double x, double y) {
    if (frame - r.lastClick < 20 || WallS() - r.clickAt < 0.25) return;
    r.lastClick = frame;
    r.clickAt = WallS();
    PushClick(x, y);
}

void ClickElementOf(CPicturesSet* set, int id) {
    const CPicturesSet::Element* e = set->GetElement(id);
    if (e) PushClick((e->hitX1 + e->hitX2) / 2.0 + set->posX, (e->hitY1 + e->hitY2) / 2.0 + set->posY);
}

bool BoardAtRest(const CM3* b) {
    if (!b || b->IntroRunning || b->ShuffleRunning || !b->DyingItems.empty()) return false;
    if (b->Hint || b->Help || b->MenuDialog || b->SkipDialog || !b->IsBoardInteractive()) return false;
    for (const CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        if (cell->IncomingItem || cell->SpawnCooldown > 0.0 || cell->HitEffect) return false;
        const CM3Item* item = cell->Item;
        if (!item) return false;
        if (item->Falling || item->Swapping || item->Removing || item->Wobble) return false;
        if (item->Type == M3_ITEM_STANDART && static_cast<const CM3StandartItem*>(item)->EntryFlight) return false;
    }
    return true;
}

// The activity of the screen is up and has stood still long enough to be at rest.
bool ActivityAtRest(Run& r) {
    switch (r.screen) {
        case SCREEN_BOARD:
        case SCREEN_LATE_BOARD:
            if (!BoardAtRest(g_pM3)) {
                r.stillFrames = 0;
                return false;
            }
            return ++r.stillFrames >= 60;
        case SCREEN_SOLITAIRE:
            return g_pSolitaire && ++r.stillFrames >= 420;
        case SCREEN_HOG:
            return g_pHog && ++r.stillFrames >= 420;
        case SCREEN_FTD:
            return g_pFtd && ++r.stillFrames >= 420;
        default:
            return true;
    }
}

void StartMeasure(Run& r, int frame) {
    r.t0 = WallS();
    r.c0 = ProcessCpuS();
    r.f0 = frame;
    r.draws0 = g_pPyxImpl->gfx->dev->drawCalls;
    r.unblended0 = g_pPyxImpl->gfx->dev->unblendedDraws;
}

const int kCensusFrames = 60;
plat::GLCensus* s_census = nullptr;

void StartCensus(Run& r, int frame) {
    s_census = new plat::GLCensus();
    g_pPyxImpl->gfx->dev->SetFrameReuse(r.goal == GOAL_CENSUS);
    g_pPyxImpl->gfx->dev->SetCensus(s_census);
    r.f0 = frame;
}

// The census of the frames measured, per frame; with BM_CENSUS_DRAWS set, the draws of the last
// frame on stderr, the largest first.
void EndCensus(Run& r) {
    plat::GLCensus& c = *s_census;
    g_pPyxImpl->gfx->dev->SetCensus(nullptr);
    Result& o = r.result;
    const double n = double(c.frames ? c.frames : 1);
    o.frames = int(c.frames);
    o.blended = c.blended / n;
    o.unblended_px = c.unblended / n;
    o.transparent = c.transparent / n;
    o.opaque = c.opaque / n;
    o.copied = c.copied / n;
    o.reused = c.reused / n;
    o.rebuilt = c.rebuilt / n;
    o.ok = 1;
    if (getenv("BM_CENSUS_DRAWS")) {
        std::vector<plat::GLCensus::Draw> d = c.last;
        int dw = 0, dh = 0;
        g_pPyxImpl->gfx->dev->DrawableSize(&dw, &dh);
        fprintf(stderr, "%s, %s: %zu draws in the last frame; window %d x %d, back buffer %d x %d\n", kScreens[r.screen].name,
                r.goal == GOAL_CENSUS ? "kept draws reused" : "every draw drawn", d.size(), dw, dh,
                g_pPyxImpl->gfx->dev->BackBuffer().width, g_pPyxImpl->gfx->dev->BackBuffer().height);
        for (size_t i = 0; i < d.size(); ++i) {
            const auto& x = d[i];
            const PyxTextureEntry* t = nullptr;
            for (const auto& e : g_pPyxImpl->gfx->textures)
                if (e.second.glName == x.tex) t = &e.second;
            fprintf(stderr, "  %3zu tex %4u %4dx%-4d prims %4d %s%s frags %8llu transparent %8llu opaque %8llu\n", i, x.tex,
                    t ? t->imgW : 0, t ? t->imgH : 0, x.primitives, x.blended ? "blended  " : "unblended", x.kept ? " kept" : "     ",
                    (unsigned long long)x.fragments, (unsigned long long)x.transparent, (unsigned long long)x.opaque);
        }
    }
    delete s_census;
    s_census = nullptr;
}

void EndMeasure(Run& r, int frame) {
    Result& o = r.result;
    o.wall = WallS() - r.t0;
    o.cpu = ProcessCpuS() - r.c0;
    o.frames = frame - r.f0;
    o.draws = double(g_pPyxImpl->gfx->dev->drawCalls - r.draws0) / o.frames;
    o.unblended = double(g_pPyxImpl->gfx->dev->unblendedDraws - r.unblended0) / o.frames;
    o.rss = RssMb();
    const struct mallinfo2 mi = mallinfo2();
    o.heap = (mi.uordblks + mi.hblkhd) / 1048576.0;
    // What the device holds: pictures at their own size, other textures at theirs.
    for (const auto& t : g_pPyxImpl->gfx->textures)
        o.textures += 4.0 * t.second.devW * t.second.devH;
    o.textures /= 1048576.0;
    o.ok = 1;
}

void Hook(int frame) {
    Run& r = *s_run;
    if (frame > 40000) {
        PostQuit(1);
        return;
    }
    if (r.wait > 0) {
        --r.wait;
        return;
    }
    const int state = g_pApp ? g_pApp->GetState() : -1;
    CMainMenu* menu = g_pMainMenu;
    switch (r.phase) {
        case 0:   // logos and loading
            if (state == APP_STATE_LOADING && r.goal == GOAL_LOADING) {
                if (s_filesRead) s_filesRead->clear();   // what the logos read is not the list's
                r.t0 = WallS();
                r.c0 = ProcessCpuS();
                r.f0 = frame;
                r.phase = 10;
            } else if (state == APP_STATE_GAME && menu && Shown(menu->logoMenu)) {
                r.phase = 1;
                r.wait = 120;   // fades and the music's start settle
            } else if (state != APP_STATE_GAME) {
                ClickAt(r, frame, 512, 384);
            }
            break;
        case 1:   // the menu
            if (r.goal == GOAL_TRIPS) {
                // From the first return on: what the first board fetches is kept by design.
                if (r.trips == 1) r.firstMenuRss = RssMb();
                if (r.trips == kTrips) {
                    r.result.rss = r.firstMenuRss;
                    r.result.rss2 = RssMb();
                    r.result.growth = r.result.rss2 - r.firstMenuRss;
                    r.result.ok = 1;
                    PostQuit(0);
                    return;
                }
            }
            if (r.screen == SCREEN_MENU) {
                if (r.goal == GOAL_CENSUS || r.goal == GOAL_CENSUS_DIRECT) {
                    StartCensus(r, frame);
                    r.phase = 6;
                    break;
                }
                StartMeasure(r, frame);
                r.phase = 4;
            } else {
                PushClick(512, 258);   // Play
                r.stillFrames = 0;
                r.phase = 2;
                r.wait = 30;
            }
            break;
        case 2:   // the activity comes up and comes to rest
            if (ActivityAtRest(r)) {
                r.wait = 60;
                r.phase = 3;
            }
            break;
        case 3:
            if (r.goal == GOAL_TRIPS) {
                r.phase = 5;
                break;
            }
            if (r.goal == GOAL_CENSUS || r.goal == GOAL_CENSUS_DIRECT) {
                StartCensus(r, frame);
                r.phase = 6;
                break;
            }
            StartMeasure(r, frame);
            r.phase = 4;
            break;
        case 4: {
            if (frame - r.f0 >= kMeasureFrames) {
                EndMeasure(r, frame);
                PostQuit(0);
            }
            break;
        }
        case 6:   // the census
            if (frame - r.f0 >= kCensusFrames) {
                EndCensus(r);
                PostQuit(0);
            }
            break;
        case 5:   // trips: leave the board through the menu button of its panel and the dialog's exit
            if (g_pM3 && g_pM3->MenuDialog) {
                if (Shown(g_pM3->MenuDialog)) {
                    ClickElementOf(g_pM3->MenuDialog, 4);
                    r.wait = 60;
                }
            } else if (g_pM3 && Shown(g_pM3->Hud)) {
                ClickElementOf(g_pM3->Hud, 1);
                r.wait = 60;
            } else if (!g_pM3 && menu && Shown(menu->logoMenu)) {
                ++r.trips;
                r.phase = 1;
                r.wait = 120;
            }
            break;
        case 10: {  // loading: no input until the list is done
            CLoadingScreenWidget* w = LoadingWidget();
            if (w && w->done) {
                r.result.wall = WallS() - r.t0;
                r.result.cpu = ProcessCpuS() - r.c0;
                r.result.frames = frame - r.f0;
                r.result.ok = 1;
                PostQuit(0);
            }
            break;
        }
    }
}

// Runs the game for one goal in this (child) process.
Result PlayGame(Goal goal, Screen screen, PyxFactory factory = pyxCreate) {
    Result fail;
    if (access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK) != 0 || !LinkGameData()) {
        std::snprintf(fail.note, sizeof fail.note, "build the game_data target first");
        return fail;
    }
    char home[] = "/tmp/bm_bench_XXXXXX";
    if (!mkdtemp(home)) return fail;
    setenv("XDG_DATA_HOME", home, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A known player standing at the screen's entry of the level table, hints off.
    const std::string user = std::string(home) + "/Brightmoor/";
    std::filesystem::create_directories(user);
    {
        std::ofstream out(user + "Profiles.dat", std::ios::binary);
        out << "<?xml version=\"1.0\" ?>\r\n<meta active=\"0\" />\r\n<profile name=\"ada\" level=\""
            << kScreens[screen].entry << "\" EnabledHints=\"0\" InitStatus=\"0\" />\r\n";
    }
    InstallGameCreators();
    Run r;
    r.goal = goal;
    r.screen = screen;
    s_run = &r;
    SpineOptions options;
    options.frameHook = Hook;
    options.factory = factory;
    const int status = RunGame(options);
    s_run = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (status != 0) {
        r.result.ok = 0;
        std::snprintf(r.result.note, sizeof r.result.note, "the scripted run did not finish");
    }
    return r.result;
}

// ---- the references -------------------------------------------------------------------------------

// One full-screen textured, blended quad per frame through SDL's renderer, 60 frames a second
// (vsync where the driver gives it, else a sleep to the next 60th), in a full-screen window.
Result QuadReference() {
    Result r;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return r;
    SDL_Window* win = SDL_CreateWindow("reference", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!ren) return r;
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(ren, &ww, &wh);
    SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1024, 768);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    std::vector<uint32_t> px(1024 * 768);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    SDL_UpdateTexture(tex, nullptr, px.data(), 1024 * 4);
    auto frame = [&]() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, tex, nullptr, nullptr);
        SDL_RenderPresent(ren);
    };
    for (int f = 0; f < 60; ++f) frame();   // as the game, measured once it has settled
    const double w0 = WallS(), c0 = ProcessCpuS();
    double next = w0;
    for (int f = 0; f < kMeasureFrames; ++f) {
        frame();
        next += 1.0 / 60.0;
        double left = next - WallS();
        if (left > 0) usleep(useconds_t(left * 1e6));
    }
    r.wall = WallS() - w0;
    r.cpu = ProcessCpuS() - c0;
    r.frames = kMeasureFrames;
    r.rss = RssMb();
    std::snprintf(r.note, sizeof r.note, "%dx%d", ww, wh);
    r.ok = 1;
    return r;
}

// A bare window: SDL's video, an OpenGL 3.3 core context as the game makes it, one frame shown.
Result BareWindow() {
    Result r;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return r;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* win = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!ctx) return r;
    for (int f = 0; f < 30; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(win);
        usleep(16000);
    }
    r.rss = RssMb();
    r.ok = 1;
    return r;
}

void Skip(benchmark::State& state, const Result& r, const char* what) {
    std::string why = std::string(what) + (r.note[0] ? std::string(": ") + r.note : std::string());
    state.SkipWithError(why.c_str());
}

// ---- CPU per frame of each screen against the quad --------------------------------------------------

void BM_Screen(benchmark::State& state) {
    const Screen screen = Screen(state.range(0));
    state.SetLabel(kScreens[screen].name);
    for (auto _ : state) {
        std::vector<double> ratios, ours, refs, fps, draws, unblended;
        std::string refSize;
        for (int i = 0; i < kRepeats; ++i) {
            const Result ref = InChild(QuadReference);
            const Result game = InChild([screen]() { return PlayGame(GOAL_SCREEN, screen); });
            if (!ref.ok) return Skip(state, ref, "the reference did not run");
            if (!game.ok) return Skip(state, game, "the screen was not reached");
            refSize = ref.note;
            const double o = 1000.0 * game.cpu / game.frames, f = 1000.0 * ref.cpu / ref.frames;
            ours.push_back(o);
            refs.push_back(f);
            ratios.push_back(o / f);
            fps.push_back(game.frames / game.wall);
            draws.push_back(game.draws);
            unblended.push_back(game.unblended);
        }
        state.SetIterationTime(1.0);
        state.counters["ratio"] = Median(ratios);
        state.counters["ours_cpu_ms_per_frame"] = Median(ours);
        state.counters["ref_cpu_ms_per_frame"] = Median(refs);
        state.counters["fps"] = Median(fps);
        state.counters["draw_calls_per_frame"] = Median(draws);
        state.counters["unblended_per_frame"] = Median(unblended);
        state.SetLabel(std::string(kScreens[screen].name) + " (reference " + refSize + ")");
    }
}

// ---- what each screen shades -------------------------------------------------------------------
// Fragments per frame, counted by the device draw by draw (machine load changes nothing here):
// with the kept draws reused as the game runs, and with every draw drawn every frame. The window
// has window_px pixels.

void BM_Census(benchmark::State& state) {
    const Screen screen = Screen(state.range(0));
    for (auto _ : state) {
        const Result kept = InChild([screen]() { return PlayGame(GOAL_CENSUS, screen); });
        const Result all = InChild([screen]() { return PlayGame(GOAL_CENSUS_DIRECT, screen); });
        if (!kept.ok || !all.ok) return Skip(state, kept.ok ? all : kept, "the screen was not reached");
        state.SetIterationTime(1.0);
        auto mpx = [](double v) { return v / 1e6; };
        state.counters["reused_blended_mpx"] = mpx(kept.blended);
        state.counters["reused_unblended_mpx"] = mpx(kept.unblended_px);
        state.counters["reused_transparent_mpx"] = mpx(kept.transparent);
        state.counters["reused_opaque_mpx"] = mpx(kept.opaque);
        state.counters["reused_copied_mpx"] = mpx(kept.copied);
        state.counters["reused_frames"] = kept.reused;
        state.counters["rebuilt_frames"] = kept.rebuilt;
        state.counters["all_blended_mpx"] = mpx(all.blended);
        state.counters["all_unblended_mpx"] = mpx(all.unblended_px);
        state.counters["all_transparent_mpx"] = mpx(all.transparent);
        state.counters["all_opaque_mpx"] = mpx(all.opaque);
        state.SetLabel(kScreens[screen].name);
    }
}

// ---- loading against decoding the same files alone ------------------------------------------------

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

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// The engine with every file it is asked to load noted (the pack's and plain files alike).
class RecordingPyx : public PYX_Impl {
public:
    void* Resource_Load(const char* filename, uint32_t* size) override {
        if (s_filesRead && filename) s_filesRead->insert(filename);
        return PYX_Impl::Resource_Load(filename, size);
    }
};
PYX* CreateRecordingPyx(int version) {
    if (version != PYX_VERSION) return nullptr;
    g_pPyxImpl = new RecordingPyx();
    return g_pPyxImpl;
}

// The files a loading run read: every name the engine was asked to load from the loading
// screen's start to the end of its list, recorded in a child that runs it.
std::vector<std::string> FilesOfTheList() {
    std::vector<std::string> files;
    int fd[2];
    if (pipe(fd) != 0) return files;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        std::set<std::string> read;
        s_filesRead = &read;
        Result r = PlayGame(GOAL_LOADING, SCREEN_MENU, CreateRecordingPyx);
        s_filesRead = nullptr;
        (void)r;
        std::string all;
        for (const auto& n : read) all += n + "\n";
        ssize_t wrote = write(fd[1], all.data(), all.size());
        (void)wrote;
        close(fd[1]);
        _exit(0);
    }
    close(fd[1]);
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    close(fd[0]);
    waitpid(pid, nullptr, 0);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        if (end > at) files.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return files;
}

Result BareDecode(const std::vector<std::string>& files) {
    Result r;
    CDataPack pack;
    if (!pack.OpenFile(std::string(BM_GAME_DIR) + "/data.bin")) return r;
    const double t0 = WallS(), c0 = ProcessCpuS();
    size_t bytes = 0;
    for (const std::string& name : files) {
        uint32_t size = 0;
        void* data = pack.Load(name.c_str(), &size);
        if (!data) continue;
        if (EndsWith(name, ".png") || EndsWith(name, ".jpg")) {
            int w = 0, h = 0;
            std::vector<uint32_t> px;
            if (plat::DecodeImage(data, size, &w, &h, &px)) bytes += px.size() * 4;
        } else if (EndsWith(name, ".ogg")) {
            bytes += DecodeOgg(data, size);
        } else {
            bytes += size;
        }
        free(data);
    }
    r.wall = WallS() - t0;
    r.cpu = ProcessCpuS() - c0;
    r.textures = bytes / 1048576.0;
    r.ok = 1;
    return r;
}

void BM_Loading(benchmark::State& state) {
    const std::vector<std::string> files = FilesOfTheList();
    if (files.empty()) {
        state.SkipWithError("the loading screen read nothing (build the game_data target first)");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ratios, loads, decodes, frames;
        double mb = 0;
        for (int i = 0; i < kRepeats; ++i) {
            const Result decode = InChild([&files]() { return BareDecode(files); });
            const Result load = InChild([]() { return PlayGame(GOAL_LOADING, SCREEN_MENU); });
            if (!decode.ok || !load.ok) return Skip(state, load, "loading did not finish");
            ratios.push_back(load.wall / decode.wall);
            loads.push_back(load.wall);
            decodes.push_back(decode.wall);
            frames.push_back(load.frames);
            mb = decode.textures;
        }
        state.SetIterationTime(1.0);
        state.counters["ratio"] = Median(ratios);
        state.counters["loading_s"] = Median(loads);
        state.counters["bare_decode_s"] = Median(decodes);
        state.counters["frames"] = Median(frames);
        state.counters["files"] = double(files.size());
        state.counters["decoded_mb"] = mb;
    }
}

// ---- memory ----------------------------------------------------------------------------------------

void BM_Memory(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> bare, menu, board, growth, textures, heap;
        for (int i = 0; i < kRepeats; ++i) {
            const Result b = InChild(BareWindow);
            const Result m = InChild([]() { return PlayGame(GOAL_SCREEN, SCREEN_MENU); });
            const Result d = InChild([]() { return PlayGame(GOAL_SCREEN, SCREEN_BOARD); });
            const Result t = InChild([]() { return PlayGame(GOAL_TRIPS, SCREEN_BOARD); });
            if (!b.ok) return Skip(state, b, "the bare window did not open");
            if (!m.ok || !d.ok) return Skip(state, m.ok ? d : m, "a screen was not reached");
            if (!t.ok) return Skip(state, t, "the trips did not finish");
            bare.push_back(b.rss);
            menu.push_back(m.rss - b.rss);
            board.push_back(d.rss - b.rss);
            growth.push_back(t.growth);
            textures.push_back(m.textures);
            heap.push_back(m.heap);
        }
        state.SetIterationTime(1.0);
        state.counters["bare_window_mb"] = Median(bare);
        state.counters["menu_above_bare_mb"] = Median(menu);
        state.counters["board_above_bare_mb"] = Median(board);
        state.counters["growth_trips_1_to_5_mb"] = Median(growth);
        state.counters["menu_texture_mb"] = Median(textures);
        state.counters["menu_heap_mb"] = Median(heap);
    }
}

}  // namespace

BENCHMARK(BM_Screen)
    ->DenseRange(0, SCREEN_COUNT - 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Census)
    ->DenseRange(0, SCREEN_COUNT - 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loading)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
