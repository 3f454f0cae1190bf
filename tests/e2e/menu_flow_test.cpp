// The whole game in this process on the offscreen driver, driven by scripted SDL input from the
// frame hook: logos -> loading -> first name -> main menu -> options -> help -> exit. A second run
// finds the player again. A screenshot of every screen is kept in the test's folder.
#include "app/CGame.h"
#include "app/CEnterName.h"
#include "app/CHelp.h"
#include "app/CMainMenu.h"
#include "app/COptions.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- the script ------------------------------------------------------------------------------

struct Script {
    int phase = 0;
    int wait = 0;            // frames to let pass before the next step
    int frame = 0;
    int shots = 0;
    std::string folder;
    std::vector<std::string> reached;   // the phases passed, for the failure message
    bool expectKnownPlayer = false;
    bool sawMenuForPlayer = false;
    bool optionsOpened = false, helpOpened = false, exitAsked = false;
    int lastState = -1;
};
Script* s_script = nullptr;

// Clicks through the logos and the loading screen. Every click re-arms the loading screen's 0.1 s
// end timer, so clicks stay well apart in both game time and frames: at least 20 frames and
// 250 ms (a slow frame counts as 0.01 s of game time).
void ClickToGoOn(int frame) {
    static int lastFrame = -1000;
    static Uint32 lastTicks = 0;
    Uint32 now = SDL_GetTicks();
    if (frame < lastFrame) lastFrame = -1000;   // a new run counts its frames from 0 again
    if (frame - lastFrame < 20 || now - lastTicks < 250) return;
    lastFrame = frame;
    lastTicks = now;
    PushClick(512, 384);
}

bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

void Shot(const char* name) {
    char path[64];
    std::snprintf(path, sizeof path, "%02d_%s.bmp", s_script->shots++, name);
    g_pPyx->System_Snapshot((s_script->folder + path).c_str());
}

void Next(const char* what, int wait = 10) {
    s_script->reached.push_back(what);
    ++s_script->phase;
    s_script->wait = wait;
}

// The first run: one step per phase, each once the screen it needs is fully shown.
void FirstRun(int frame) {
    Script& s = *s_script;
    s.frame = frame;
    if (frame > 30000) {   // the script is stuck: leave so the test can report where
        PostQuit(1);
        return;
    }
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    switch (s.phase) {
        case 0:   // logos, then loading: click until the game screen is up
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pGame) {
                Next("game screen");
                break;
            }
            if (g_pApp && g_pApp->GetState() != s.lastState && frame % 20 == 5) {
                s.lastState = g_pApp->GetState();
                Shot(s.lastState == APP_STATE_LOGO ? "logo" : "loading");
            }
            ClickToGoOn(frame);
            break;
        case 1:
            if (g_pGame->enterName && FullyShown(g_pGame->enterName->set)) {
                Shot("first_name");
                for (const char* c : {"a", "d", "a"}) PushKey(SDLK_a + (c[0] - 'a'), c);
                Next("name typed");
            }
            break;
        case 2:
            Shot("name_typed");
            PushKey(SDLK_RETURN, nullptr);
            Next("name accepted");
            break;
        case 3:
            if (menu && FullyShown(menu->logoMenu)) {
                Shot("main_menu");
                PushClick(512, 334);   // Options
                Next("options clicked");
            }
            break;
        case 4:
            if (menu && menu->options && FullyShown(menu->options->set)) {
                s.optionsOpened = true;
                Shot("options");
                // The music slider: its track starts at 452 + 12 and is 296 long; put it at 25 %.
                PushClick(452 + 12 + 296 * 0.25, 292);
                Next("slider moved");
            }
            break;
        case 5:
            Shot("options_moved");
            PushClick(432, 566);   // OK
            Next("options ok", 5);
            break;
        case 6:
            if (menu && !menu->options) {
                PushMove(600, 600);   // any mouse input brings the menu back
                Next("options closed", 5);
            }
            break;
        case 7:
            if (menu && FullyShown(menu->logoMenu)) {
                PushClick(512, 410);   // Help
                Next("help clicked");
            }
            break;
        case 8:
            if (menu && menu->help && FullyShown(menu->help->iface)) {
                s.helpOpened = true;
                Shot("help");
                Next("help shown", 2);
            }
            break;
        case 9: {
            // Next page, then close, through the help's own buttons.
            CPicturesSet* iface = menu && menu->help ? menu->help->iface : nullptr;
            double x = 0, y = 0;
            if (FullyShown(iface) && iface->GetElementPosition(CHelp::ELEMENT_NEXT, &x, &y)) {
                const CPicturesSet::Element* e = iface->GetElement(CHelp::ELEMENT_NEXT);
                PushClick((e->hitX1 + e->hitX2) / 2.0 + iface->posX, (e->hitY1 + e->hitY2) / 2.0 + iface->posY);
                Next("help next page", 20);
            }
            break;
        }
        case 10: {
            CPicturesSet* iface = menu && menu->help ? menu->help->iface : nullptr;
            if (FullyShown(iface)) {
                Shot("help_page2");
                const CPicturesSet::Element* e = iface->GetElement(CHelp::ELEMENT_CLOSE);
                if (e) PushClick((e->hitX1 + e->hitX2) / 2.0 + iface->posX, (e->hitY1 + e->hitY2) / 2.0 + iface->posY);
                Next("help closed", 60);
            }
            break;
        }
        case 11:
            if (menu && menu->help && !menu->help->closing) {
                --s.phase;   // the click came while the page was still fading in: close again
                break;
            }
            if (menu && menu->help) break;   // closing: wait until it is gone
            if (menu && !menu->help) {
                PushMove(610, 610);
                Next("back in menu", 5);
            }
            break;
        case 12:
            if (menu && FullyShown(menu->logoMenu)) {
                PushClick(512, 486);   // Exit
                Next("exit clicked");
            }
            break;
        case 13:
            if (menu && FullyShown(menu->exitDialog)) {
                s.exitAsked = true;
                Shot("exit_confirm");
                PushClick(392, 470);   // Exit (button 1)
                Next("exit confirmed", 1000);
            }
            break;
        default:
            break;
    }
}

// The second run: the menu comes up for the known player; then leave through the exit dialog.
void SecondRun(int frame) {
    Script& s = *s_script;
    if (frame > 30000) {
        PostQuit(1);
        return;
    }
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    if (g_pApp && g_pApp->GetState() != APP_STATE_GAME) {
        ClickToGoOn(frame);
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    if (s.phase == 0 && menu && FullyShown(menu->logoMenu)) {
        s.sawMenuForPlayer = g_pGame && !g_pGame->enterName;
        Shot("second_start_menu");
        PushClick(512, 486);
        Next("exit clicked");
    } else if (s.phase == 1 && menu && FullyShown(menu->exitDialog)) {
        PushClick(392, 470);
        Next("exit confirmed", 1000);
    }
}

void FirstHook(int frame) { FirstRun(frame); }
void SecondHook(int frame) { SecondRun(frame); }

std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + " / ";
    return out;
}

TEST(MenuFlow, NewPlayerThroughOptionsHelpAndExitThenKnownPlayer) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string home = TestTempDir("menu_flow");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string user = home + "/Brightmoor/";

    Script first;
    first.folder = home + "/";
    s_script = &first;
    SpineOptions options;
    options.frameHook = FirstHook;
    EXPECT_EQ(RunGame(options), 0);
    s_script = nullptr;
    EXPECT_GE(first.phase, 14) << "stopped after: " << Joined(first.reached);
    EXPECT_TRUE(first.optionsOpened);
    EXPECT_TRUE(first.helpOpened);
    EXPECT_TRUE(first.exitAsked);

    const std::string profiles = ReadFile(user + "Profiles.dat");
    EXPECT_NE(profiles.find("name=\"ada\""), std::string::npos) << profiles;
    const std::string settings = ReadFile(user + "Settings.dat");
    // The music slider went to 25 %.
    EXPECT_NE(settings.find("MusicVol=25"), std::string::npos) << settings;

    Script second;
    second.folder = home + "/";
    second.shots = first.shots;
    s_script = &second;
    options.frameHook = SecondHook;
    EXPECT_EQ(RunGame(options), 0);
    s_script = nullptr;
    EXPECT_TRUE(second.sawMenuForPlayer) << "stopped after: " << Joined(second.reached);
    EXPECT_GE(second.phase, 2);
}

}  // namespace
