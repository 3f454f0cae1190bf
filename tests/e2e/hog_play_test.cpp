// The whole game on the offscreen driver: a player at the first hidden-object entry of the level
// table presses Play, finds picture 14 under the intro hint, then every other listed picture by
// clicking one of its opaque pixels, watches the win and comes back to the menu with the level
// advanced: the menu stays after a hidden-object scene, and the next Play starts the next entry.
// Screenshots are kept in the test's folder.
#include "framework/Globals.h"
#include "framework/scene/CSprite.h"
#include "minigames/hog/CHog.h"
#include "tests/e2e/hog_ftd_script.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace scene_run;

// The first hidden-object entry of content/level/levels.xml.
const int kHogEntry = 8;

// An opaque pixel of picture i (the one nearest its box centre whose neighbours are opaque too),
// in screen pixels; false when none can be read.
bool OpaquePoint(const CHog& hog, int i, double* x, double* y) {
    const CHog::Picture& p = hog.pictures[i];
    const CSprite* s = p.hidden;
    if (!s || !g_pPyx) return false;
    uint32_t* px = g_pPyx->Texture_Lock(s->texture, true, 0, 0, 0, 0);
    if (!px) return false;
    const int texW = g_pPyx->Texture_GetWidth(s->texture, false);
    const int ox = s->subRect && s->srcX > 0 ? (int)s->srcX : 0, oy = s->subRect && s->srcY > 0 ? (int)s->srcY : 0;
    const int w = (int)s->width, h = (int)s->height;
    auto opaque = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= w || cy >= h) return false;
        return (px[(size_t)(cy + oy) * texW + cx + ox] >> 24) > 200;
    };
    double best = 1e9;
    for (int cy = 1; cy < h - 1; ++cy)
        for (int cx = 1; cx < w - 1; ++cx) {
            if (!opaque(cx, cy) || !opaque(cx - 1, cy) || !opaque(cx + 1, cy) || !opaque(cx, cy - 1) || !opaque(cx, cy + 1))
                continue;
            const double d = std::hypot(cx - w / 2.0, cy - h / 2.0);
            if (d < best) {
                best = d;
                *x = p.xh + cx + 0.5;
                *y = p.yh + cy + 0.5;
            }
        }
    g_pPyx->Texture_Unlock(s->texture);
    return best < 1e9;
}

int FindNextHidden(const CHog& hog) {
    for (int i = 0; i < hog.pictureCount; ++i)
        if (hog.pictures[i].hasHint && hog.states[i].state == CHog::STATE_HIDDEN) return i;
    return -1;
}

int s_clicks = 0, s_shotsInScene = 0;
int s_startedBeforePlay = -1;
bool s_introSeen = false, s_winSeen = false, s_fourteenFirst = false;

void Hook(int frame) {
    if (!Tick(frame)) return;
    Script& s = *g_script;
    CHog* hog = g_pHog;
    switch (s.phase) {
        case 1:   // the scene has slid in under the intro hint
            if (hog && FullyShown(hog->screen) && hog->screen->slideTime >= hog->screen->slideDuration &&
                hog->hintPopup && FullyShown(hog->hintPopup->set)) {
                s_introSeen = hog->hintPopup->kind == CHog::HINT_INTRO_KIND;
                s.Shot("hog_start");
                double x = 0, y = 0;
                if (hog->pictureCount > CHog::INTRO_PICTURE && OpaquePoint(*hog, CHog::INTRO_PICTURE, &x, &y)) {
                    PushClick(x, y);
                    s.Next("picture 14 clicked", 20);
                }
            }
            break;
        case 2:
            if (!hog) break;
            if (hog->states[CHog::INTRO_PICTURE].state == CHog::STATE_HIDDEN) {
                --s.phase;   // not taken yet: try again
                break;
            }
            s_fourteenFirst = FindNextHidden(*hog) >= 0;
            if (!hog->hintPopup) s.Next("intro closed", 5);
            break;
        case 3: {
            if (!hog) break;
            const int i = FindNextHidden(*hog);
            if (i < 0) {
                s.Next("all found", 5);
                break;
            }
            double x = 0, y = 0;
            if (OpaquePoint(*hog, i, &x, &y)) PushClick(x, y);
            if (++s_clicks == 6 && s_shotsInScene++ == 0) {
                s.wait = 40;
                s.Shot("hog_some_found");
            } else {
                s.wait = 15;
            }
            break;
        }
        case 4:
            if (hog && hog->winTimer > 1.0) {
                s_winSeen = true;
                s.Shot("hog_win");
                s.Next("win shown", 5);
            }
            break;
        case 5:
            if (!hog && g_pMainMenu && !g_pMainMenu->hog) {
                s.sceneEnded = true;
                s.Next("scene closed", 30);
            }
            break;
        case 6:   // the menu stays after a hidden-object scene; Play goes on to the next entry
            if (g_pMainMenu && FullyShown(g_pMainMenu->logoMenu)) {
                s.levelAfter = g_pProfiles ? g_pProfiles->GetCurrentLevel() : 0;
                s_startedBeforePlay = (int)g_started.size();
                s.Shot("back_in_menu");
                ClickPlay();
                s.Next("play clicked again", 30);
            } else {
                PushMove(600 + frame % 7, 600);   // any mouse input brings the menu back
                s.wait = 10;
            }
            break;
        case 7:
            if (!g_started.empty()) {
                PostQuit(0);
                s.Next("next entry started", 1000);
            }
            break;
        default:
            break;
    }
}

TEST(HogPlay, FromTheMenuThroughTheFirstSceneAndBack) {
    Script script;
    std::string user;
    RunScene("hog_play", kHogEntry, Hook, &script, &user);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    EXPECT_GE(script.phase, 8) << "stopped after: " << Joined(script.reached);
    EXPECT_TRUE(s_introSeen);
    EXPECT_TRUE(s_fourteenFirst) << "picture 14 was found while others were still hidden";
    EXPECT_TRUE(s_winSeen);
    EXPECT_TRUE(script.sceneEnded);
    EXPECT_EQ(script.levelAfter, kHogEntry + 1);
    EXPECT_EQ(s_startedBeforePlay, 0) << "the menu started something by itself after the scene";
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].kind, ACTIVITY_M3);   // entry 9: match-3 level 7
    EXPECT_EQ(g_started[0].number, 7);
    const std::string profiles = ReadFile(user + "Profiles.dat");
    EXPECT_NE(profiles.find("level=\"9\""), std::string::npos) << profiles;
    EXPECT_NE(profiles.find("HogCompleted=\"1\""), std::string::npos) << profiles;
}

}  // namespace
