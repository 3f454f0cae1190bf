// The whole game on the offscreen driver: a player at the first find-the-difference entry of the
// level table presses Play, closes the intro hint, finds every difference (on the left and on the
// right half in turn), closes the completion dialog, and the menu goes on to the next entry at once
// with the level advanced. Screenshots are kept in the test's folder.
#include "minigames/ftd/CFtd.h"
#include "tests/e2e/hog_ftd_script.h"

#include <gtest/gtest.h>


namespace {

using namespace scene_run;

// The first find-the-difference entry of content/level/levels.xml.
const int kFtdEntry = 11;

int s_found = 0;
bool s_introSeen = false, s_dialogSeen = false, s_rightHalfMadeEqual = false;

int NextToFind(const CFtd& ftd) {
    for (int i = 0; i < ftd.differenceCount; ++i)
        if (!ftd.differences[i].coin && ftd.states[i].state == CFtd::STATE_TO_FIND) return i;
    return -1;
}

void Hook(int frame) {
    if (!Tick(frame)) return;
    Script& s = *g_script;
    CFtd* ftd = g_pFtd;
    switch (s.phase) {
        case 1:   // the intro hint is up over the scene
            if (ftd && FullyShown(ftd->screen) && ftd->hintPopup && FullyShown(ftd->hintPopup->set) &&
                ftd->hintPopup->set->age > 1.2) {
                s_introSeen = true;
                s.Shot("ftd_start");
                PushClick(512, 300);
                s.Next("intro clicked", 10);
            }
            break;
        case 2:
            if (ftd && !ftd->hintPopup) s.Next("intro closed", 5);
            else if (ftd && ftd->hintPopup && s.frame % 60 == 0) PushClick(512, 300);
            break;
        case 3: {
            if (!ftd) break;
            const int i = NextToFind(*ftd);
            if (i < 0) {
                s.Next("all found", 5);
                break;
            }
            const CFtd::Difference& d = ftd->differences[i];
            const bool right = s_found % 2 == 1;
            PushClick(d.xh + d.w / 2.0 + (right ? CFtd::HALF_WIDTH : 0), d.yh + d.h / 2.0);
            ++s_found;
            s.wait = 20;
            if (s_found == 3) {
                s.wait = 150;   // let the halves settle for the picture
            }
            if (s_found == 4) s.Shot("ftd_three_found");
            break;
        }
        case 4:
            if (ftd && ftd->completionDialog && FullyShown(ftd->completionDialog)) {
                s_dialogSeen = true;
                // The second difference was found on the right half: its right picture came in.
                s_rightHalfMadeEqual = ftd->screen->GetElementAlpha(CFtd::ELEMENT_RIGHT + 1) == 1.0 ||
                                       ftd->differences[1].coin;
                s.Shot("ftd_complete");
                PushClick(512, 470);   // Continue (button 1)
                s.Next("dialog closed", 20);
            }
            break;
        case 5:
            if (!ftd && g_pMainMenu && !g_pMainMenu->ftd) {
                s.sceneEnded = true;
                s.levelAfter = g_pProfiles ? g_pProfiles->GetCurrentLevel() : 0;
                s.Next("scene closed", 30);
            }
            break;
        case 6:   // not skipped: the menu goes straight on to the next entry
            s.Shot("after_scene");
            PostQuit(0);
            s.Next("quit", 1000);
            break;
        default:
            break;
    }
}

TEST(FtdPlay, FromTheMenuThroughTheFirstSceneToTheNextEntry) {
    Script script;
    std::string user;
    RunScene("ftd_play", kFtdEntry, Hook, &script, &user);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    EXPECT_GE(script.phase, 7) << "stopped after: " << Joined(script.reached);
    EXPECT_TRUE(s_introSeen);
    EXPECT_GE(s_found, 6);
    EXPECT_TRUE(s_dialogSeen);
    EXPECT_TRUE(s_rightHalfMadeEqual);
    EXPECT_TRUE(script.sceneEnded);
    // Not skipped: the menu went on to the next entry at once (entry 12: match-3 level 9).
    EXPECT_EQ(script.levelAfter, kFtdEntry + 1);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].kind, ACTIVITY_M3);
    EXPECT_EQ(g_started[0].number, 9);
    const std::string profiles = ReadFile(user + "Profiles.dat");
    EXPECT_NE(profiles.find("level=\"12\""), std::string::npos) << profiles;
}

}  // namespace
