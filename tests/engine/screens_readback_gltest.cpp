// The game's own screens read back: the main menu, the boards of level 1 and of a late level, a
// solitaire deal, a hidden-object scene and a find-the-difference scene, each once it has come
// to rest, drawn from the same state as the engine draws them (pictures at their own size,
// opaque pictures unblended, unchanged draws kept from frame to frame, the window's own pixels
// reused where the swap kept them, or the kept picture copied whole) and as the engine drew
// before any of that (every batch blended and drawn as it comes, from pictures padded to powers
// of two). The pictures are the same to the bit, each screen really shows something, and the
// window's alpha is 1 everywhere (a compositing desktop shows nothing through it).
//
// The game runs on a clock of its own that lets no real time pass between frames (60 frames a
// second of game time, as fast as the machine draws them).
#include "app/CMainMenu.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

enum Screen { MENU, BOARD, SOLITAIRE, HOG, FTD };

// Game time without waiting for it: every sleep passes at once, every reading a millisecond on.
struct QuickClock : PyxClock {
    uint32_t now = 1000;
    uint32_t Milliseconds() override { return ++now; }
    void Sleep(uint32_t ms) override { now += ms; }
};
QuickClock s_clock;

PYX* QuickEngine(int version) {
    PYX* p = pyxCreate(version);
    if (p) {
        g_pPyxImpl->clock = &s_clock;
        g_pPyxImpl->gfx->keepPaddedTwins = true;
    }
    return p;
}

struct Way {
    const char* name;
    long long differing = 0;
    int worst = 0;
};

struct Script : ScriptSteps {
    Screen screen = MENU;
    int still = 0, reusedRun = 0;
    uint64_t lastOverKept = 0;
    bool compared = false;
    int width = 0, height = 0;
    int colours = 0, twins = 0;
    long long translucent = 0;   // window pixels of alpha below 1, in any of the three read-backs
    bool overWindow = false, overKept = false;
    Way ways[2] = {{"over the window's own pixels"}, {"over the kept picture copied whole"}};
};
Script* s_script = nullptr;

// The whole window as it was presented.
std::vector<uint32_t> Window(int* w, int* h) {
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    d->BindSurface(d->BackBuffer());
    d->DrawableSize(w, h);
    std::vector<uint32_t> px(size_t(*w) * *h);
    d->ReadPixels(0, 0, *w, *h, px.data());
    return px;
}

void Compare(Script& s) {
    PyxGfx* g = g_pPyxImpl->gfx;
    plat::GLDevice* d = g->dev;
    std::vector<uint32_t> now[2];
    for (int k = 0; k < 2; ++k) {
        d->trustWindow = k == 0;
        const uint64_t kept = d->framesOverKept, window = d->framesOverWindow;
        RenderFunc();
        if (k == 0) s.overWindow = d->framesOverWindow > window;
        else s.overKept = d->framesOverKept > kept && d->framesOverWindow == window;
        now[k] = Window(&s.width, &s.height);
    }
    d->trustWindow = true;
    d->SetFrameReuse(false);
    g->plainBatches = true;
    RenderFunc();
    g->plainBatches = false;
    d->SetFrameReuse(true);
    int w = 0, h = 0;
    const std::vector<uint32_t> plain = Window(&w, &h);
    for (const std::vector<uint32_t>* px : {&now[0], &now[1]})
        for (uint32_t p : *px) s.translucent += (p >> 24) != 0xFF;
    for (uint32_t p : plain) s.translucent += (p >> 24) != 0xFF;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(now[k].size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            if (now[k][i] == plain[i]) continue;
            ++s.ways[k].differing;
            for (int shift : {16, 8, 0})
                s.ways[k].worst = std::max(s.ways[k].worst, std::abs(int((now[k][i] >> shift) & 0xFF) - int((plain[i] >> shift) & 0xFF)));
        }
    }
    std::set<uint32_t> seen;
    for (size_t i = 0; i < plain.size() && seen.size() < 64; i += 97) seen.insert(plain[i] | 0xFF000000u);
    s.colours = int(seen.size());
    for (const auto& t : g->textures) s.twins += t.second.paddedTwin != 0;
    s.compared = true;
}

// The screen's activity is up, and its frames have been drawn over kept draws for a while.
bool AtRest(Script& s) {
    bool up = true;
    switch (s.screen) {
        case BOARD: {
            std::string why;
            up = g_pM3 && RestingAndInteractive(g_pM3, &why);
            break;
        }
        case SOLITAIRE: up = g_pSolitaire != nullptr; break;
        case HOG: up = g_pHog != nullptr; break;
        case FTD: up = g_pFtd != nullptr; break;
        default: break;
    }
    const uint64_t overKept = g_pPyxImpl->gfx->dev->framesOverKept;
    s.reusedRun = overKept > s.lastOverKept ? s.reusedRun + 1 : 0;
    s.lastOverKept = overKept;
    s.still = up ? s.still + 1 : 0;
    return s.still >= 60 && s.reusedRun >= 20;
}

void Hook(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 30000)) return;
    switch (s.phase) {
        case 0:
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pMainMenu && FullyShown(g_pMainMenu->logoMenu)) {
                s.Next("menu shown", 30);
            } else if (!g_pApp || g_pApp->GetState() != APP_STATE_GAME) {
                ClickToGoOn(frame);
            }
            break;
        case 1:
            if (s.screen != MENU) ClickPlay();
            s.Next(s.screen == MENU ? "menu at rest" : "play clicked", 30);
            break;
        case 2:
            if (AtRest(s)) {
                Compare(s);
                s.Next("compared", 1);
            }
            break;
        case 3:
            s.Quit();
            break;
        default:
            break;
    }
}

int RunQuickly(Script& script) {
    s_script = &script;
    SpineOptions options;
    options.frameHook = Hook;
    options.factory = QuickEngine;
    const int status = RunGame(options);
    s_script = nullptr;
    return status;
}

struct Case {
    const char* name;
    Screen screen;
    int entry;   // the player's entry of the level table
};

}  // namespace

TEST(ScreensReadBack, EveryScreenDrawsTheSamePixelsAsEveryBatchBlendedFromPaddedPictures) {
    // Entries of "level\levels.xml": 1 level 1, 4 the first solitaire, 8 the first hidden-object
    // scene, 11 the first difference scene, 75 level 54 (the last of the regular levels).
    const Case cases[] = {{"menu", MENU, 1},     {"board", BOARD, 1}, {"late board", BOARD, 75},
                          {"solitaire", SOLITAIRE, 4}, {"hog", HOG, 8},     {"ftd", FTD, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string home;
        ASSERT_NO_FATAL_FAILURE(PrepareGameRun((std::string("readback_") + c.name).c_str(), &home));
        ASSERT_FALSE(WriteKnownPlayer(home, "name=\"ada\" level=\"" + std::to_string(c.entry) +
                                                "\" EnabledHints=\"0\" InitStatus=\"0\"")
                         .empty());
        InstallGameCreators();
        plat::SetWindowAlphaBits(8);   // a window whose alpha a compositor would use
        Script script;
        script.screen = c.screen;
        script.folder = home + "/";
        EXPECT_EQ(RunQuickly(script), 0);
        plat::SetWindowAlphaBits(0);
        ASSERT_TRUE(script.compared) << "stopped after: " << Joined(script.reached);
        EXPECT_GT(script.width, 0);
        EXPECT_GT(script.colours, 8);
        EXPECT_GT(script.twins, 20);
        EXPECT_TRUE(script.overWindow);
        EXPECT_TRUE(script.overKept);
        EXPECT_EQ(script.translucent, 0) << "the window's alpha must stay 1";
        for (const Way& w : script.ways)
            EXPECT_EQ(w.differing, 0) << w.name << ": of " << script.width << " x " << script.height
                                      << ", by up to " << w.worst;
    }
}
