// The game's own screens read back: the main menu, the board of level 1, a solitaire deal and a
// hidden-object scene, each once it has come to rest, drawn twice in the same frame from the same
// state: as the engine draws now (pictures that cover what lies beneath unblended, wholly
// transparent batches left out) and plainly (every batch blended and drawn). Both pictures are
// the same to the bit, and each screen really shows something (no screen of one colour), with
// some of its batches drawn unblended.
#include "app/CMainMenu.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "framework/Globals.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "minigames/hog/CHog.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

enum Screen { MENU, BOARD, SOLITAIRE, HOG };

struct Script : ScriptSteps {
    Screen screen = MENU;
    int still = 0;
    bool compared = false;
    int width = 0, height = 0;
    long long differing = 0;
    int colours = 0;
    uint64_t unblended = 0;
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
    const uint64_t before = g->dev->unblendedDraws;
    RenderFunc();
    s.unblended = g->dev->unblendedDraws - before;
    const std::vector<uint32_t> now = Window(&s.width, &s.height);
    g->plainBatches = true;
    RenderFunc();
    g->plainBatches = false;
    int w = 0, h = 0;
    const std::vector<uint32_t> plain = Window(&w, &h);
    ASSERT_EQ(now.size(), plain.size());
    for (size_t i = 0; i < now.size(); ++i) s.differing += now[i] != plain[i];
    std::set<uint32_t> seen;
    for (size_t i = 0; i < now.size() && seen.size() < 64; i += 97) seen.insert(now[i] | 0xFF000000u);
    s.colours = int(seen.size());
    s.compared = true;
}

// The screen's activity is up and has stood still for a while.
bool AtRest(Script& s) {
    switch (s.screen) {
        case BOARD: {
            std::string why;
            if (!g_pM3 || !RestingAndInteractive(g_pM3, &why)) {
                s.still = 0;
                return false;
            }
            return ++s.still >= 30;
        }
        case SOLITAIRE:
            return g_pSolitaire && ++s.still >= 240;
        case HOG:
            return g_pHog && ++s.still >= 240;
        default:
            return true;
    }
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
            if (s.screen == MENU) {
                s.Next("menu at rest", 0);
            } else {
                ClickPlay();
                s.Next("play clicked", 30);
            }
            break;
        case 2:
            if (s.screen == MENU || AtRest(s)) {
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

struct Case {
    const char* name;
    Screen screen;
    int entry;   // the player's entry of the level table
};

}  // namespace

TEST(ScreensReadBack, UnblendedOpaquePicturesLeaveEveryPixelAsBlendingDid) {
    const Case cases[] = {{"menu", MENU, 1}, {"board", BOARD, 1}, {"solitaire", SOLITAIRE, 4}, {"hog", HOG, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string home;
        ASSERT_NO_FATAL_FAILURE(PrepareGameRun((std::string("readback_") + c.name).c_str(), &home));
        ASSERT_FALSE(WriteKnownPlayer(home, "name=\"ada\" level=\"" + std::to_string(c.entry) +
                                                "\" EnabledHints=\"0\" InitStatus=\"0\"")
                         .empty());
        InstallGameCreators();
        Script script;
        script.screen = c.screen;
        script.folder = home + "/";
        EXPECT_EQ(RunScripted(script, s_script, Hook), 0);
        ASSERT_TRUE(script.compared) << "stopped after: " << Joined(script.reached);
        EXPECT_GT(script.width, 0);
        EXPECT_EQ(script.differing, 0) << "of " << script.width << " x " << script.height;
        EXPECT_GT(script.colours, 8);
        EXPECT_GT(script.unblended, 0u);
    }
}
