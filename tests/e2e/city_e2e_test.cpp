// The whole game with its own creators on the offscreen driver: a new player's menu stands in
// front of the ruined town; the city then builds its first element the way the menu has it do
// after a won level (trails, then the element standing and its story open), with screenshots of
// each step in the test's folder.
#include "app/CMainMenu.h"
#include "framework/effects/CFlyer.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "minigames/city/CHouse.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Script : ScriptSteps {
    bool sawRuins = false, sawTrails = false, built = false, storyOpened = false;
    int morphFrames = 0;
};
Script* s_script = nullptr;

void Hook(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 20000)) return;
    if (s.phase <= kMenuShownPhase && !NewPlayerToMenu(s, frame, "bo")) return;
    CHouse* house = dynamic_cast<CHouse*>(g_pHouse);
    switch (s.phase) {
        case kMenuShownPhase:
            if (house && FullyShown(house->set)) {
                s.sawRuins = house->stage == 0 && house->set->GetElementAlpha(110) == 1.0 &&
                             house->set->GetElementAlpha(160) == 0.0;
                s.Snapshot("city_menu.bmp");
                // What the menu does after a won level that completes element 1.
                house->StartMorph(1);
                s.Next("morph started", 0);
            }
            break;
        case kMenuShownPhase + 1:
            if (!house) break;
            ++s.morphFrames;
            if (!house->morphEffects.empty() && !s.sawTrails && house->morphEffects[0]->flight->progress > 0.6) {
                s.sawTrails = true;
                s.Snapshot("city_morph.bmp");
            }
            if (!house->IsMorphing()) {
                s.built = house->stage == 1;
                s.Next("morph over", 60);
            }
            break;
        case kMenuShownPhase + 2:
            s.storyOpened = g_pMainMenu && g_pMainMenu->story;
            s.Snapshot("city_built.bmp");
            PushQuit();
            s.Next("quit", 0);
            break;
        default:
            break;
    }
}

TEST(CityE2E, NewPlayerSeesTheRuinsAndTheFirstElementRebuilt) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("city_e2e", &home));
    InstallGameCreators();

    Script script;
    script.folder = home + "/";
    EXPECT_EQ(RunScripted(script, s_script, Hook), 0);
    ResetActivityCreators();

    EXPECT_GE(script.phase, kMenuShownPhase + 3) << "stopped in phase " << script.phase << " after: " << Joined(script.reached);
    EXPECT_TRUE(script.sawRuins) << "a new player's town is all ruins";
    EXPECT_TRUE(script.sawTrails) << "the morph flies its trails";
    EXPECT_TRUE(script.built) << "the morph builds element 1";
    EXPECT_GT(script.morphFrames, 30);
    EXPECT_TRUE(script.storyOpened) << "element 1 has a story";
}

}  // namespace
