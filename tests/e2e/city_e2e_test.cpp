// The whole game with its own creators on the offscreen driver: a new player's menu stands in
// front of the ruined town; the city then builds its first element the way the menu has it do
// after a won level (trails, then the element standing and its story open), with screenshots of
// each step in the test's folder.
#include "app/CEnterName.h"
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/effects/CFlyer.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "minigames/city/CHouse.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

struct Script {
    int phase = 0;
    int wait = 0;
    int lastClick = -1000;
    std::string folder;
    bool sawRuins = false, sawTrails = false, built = false, storyOpened = false;
    int morphFrames = 0;
};
Script* s_script = nullptr;

bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

void Shot(const char* name) { g_pPyx->System_Snapshot((s_script->folder + name).c_str()); }

void Hook(int frame) {
    Script& s = *s_script;
    if (frame > 20000) {   // stuck: leave so the test can report where
        PostQuit(1);
        return;
    }
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    CHouse* house = dynamic_cast<CHouse*>(g_pHouse);
    switch (s.phase) {
        case 0:   // logos and loading: click on until the game screen is up
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pGame) {
                ++s.phase;
            } else if (frame - s.lastClick >= 20) {
                s.lastClick = frame;
                PushClick(512, 384);
            }
            break;
        case 1:
            if (g_pGame->enterName && FullyShown(g_pGame->enterName->set)) {
                PushKey(SDLK_b, "b");
                PushKey(SDLK_o, "o");
                PushKey(SDLK_RETURN, nullptr);
                ++s.phase;
            }
            break;
        case 2:
            if (g_pMainMenu && FullyShown(g_pMainMenu->logoMenu) && house && FullyShown(house->set)) {
                s.sawRuins = house->stage == 0 && house->set->GetElementAlpha(110) == 1.0 &&
                             house->set->GetElementAlpha(160) == 0.0;
                Shot("city_menu.bmp");
                // What the menu does after a won level that completes element 1.
                house->StartMorph(1);
                ++s.phase;
            }
            break;
        case 3:
            if (!house) break;
            ++s.morphFrames;
            if (!house->morphEffects.empty() && !s.sawTrails && house->morphEffects[0]->flight->progress > 0.6) {
                s.sawTrails = true;
                Shot("city_morph.bmp");
            }
            if (!house->IsMorphing()) {
                s.built = house->stage == 1;
                s.wait = 60;
                ++s.phase;
            }
            break;
        case 4:
            s.storyOpened = g_pMainMenu && g_pMainMenu->story;
            Shot("city_built.bmp");
            PushQuit();
            ++s.phase;
            break;
        default:
            break;
    }
}

TEST(CityE2E, NewPlayerSeesTheRuinsAndTheFirstElementRebuilt) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string home = TestTempDir("city_e2e");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    InstallGameCreators();

    Script script;
    script.folder = home + "/";
    s_script = &script;
    SpineOptions options;
    options.frameHook = Hook;
    EXPECT_EQ(RunGame(options), 0);
    s_script = nullptr;
    ResetActivityCreators();

    EXPECT_GE(script.phase, 5) << "stopped in phase " << script.phase;
    EXPECT_TRUE(script.sawRuins) << "a new player's town is all ruins";
    EXPECT_TRUE(script.sawTrails) << "the morph flies its trails";
    EXPECT_TRUE(script.built) << "the morph builds element 1";
    EXPECT_GT(script.morphFrames, 30);
    EXPECT_TRUE(script.storyOpened) << "element 1 has a story";
}

}  // namespace
