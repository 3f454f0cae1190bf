// What the hidden-object and find-the-difference end-to-end runs share: a known player whose level
// is the scene's entry of the level table, the way through the logos and the loading screen to
// Play in the menu, and stand-ins for the activities the menu starts next.
#pragma once

#include "app/Activities.h"
#include "app/CGame.h"
#include "app/CHint.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scene_run {

struct Script : ScriptSteps {
    int levelAfter = 0;        // the profile's level once the scene has ended
    bool sceneEnded = false;
};
inline Script* g_script = nullptr;

// The common start of every frame: gives up when the run is stuck, lets waits pass, and takes the
// steps before the scene (the menu comes up, then Play). True when the scene's own steps may run.
inline bool Tick(int frame) {
    Script& s = *g_script;
    if (!s.Tick(frame, 60000)) return false;
    if (s.phase == 0) {
        if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pMainMenu && FullyShown(g_pMainMenu->logoMenu)) {
            s.Shot("menu");
            ClickPlay();
            s.Next("play clicked", 30);
        } else if (!g_pApp || g_pApp->GetState() != APP_STATE_GAME) {
            ClickToGoOn(frame);
        }
        return false;
    }
    return true;
}

// What the menu starts after the scene. The activities of the other kinds are stand-ins that
// only note their start, so the run shows which entry the menu went on to.
struct Started {
    int kind, number;
};
inline std::vector<Started> g_started;

class RecordingActivity : public CActivity {
public:
    explicit RecordingActivity(int k) : kind(k) {}
    void Start(CMessage*, int number) override { g_started.push_back({kind, number}); }
    int kind;
};

inline void InstallCreators() {
    InstallGameCreators();
    g_started.clear();
    for (int kind : {ACTIVITY_M3, ACTIVITY_SOLITAIRE})
        SetActivityCreator(kind, [](int k) -> CActivity* { return new RecordingActivity(k); });
}

// Runs the whole game for a known player at `entry` with `hook` driving it; the per-user folder
// comes back in `user`. Fails the test when the game data is missing.
inline void RunScene(const char* name, int entry, void (*hook)(int), Script* script, std::string* user) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun(name, &home));
    // A known player (no opening story) standing at the scene's entry.
    *user = WriteKnownPlayer(home, "name=\"ada\" level=\"" + std::to_string(entry) + "\" InitStatus=\"0\"");
    ASSERT_FALSE(user->empty());

    InstallCreators();
    script->folder = home + "/";
    EXPECT_EQ(RunScripted(*script, g_script, hook), 0);
}

}  // namespace scene_run
