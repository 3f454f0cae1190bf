// What the hidden-object and find-the-difference end-to-end runs share: a player whose level is
// the scene's entry of the level table, clicking through the logos and the loading screen,
// Play from the menu, screenshots, and stand-ins for the activities the menu starts next.
#pragma once

#include "app/CGameGUI.h"
#include "app/CHint.h"
#include "app/Activities.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace scene_run {

struct Script {
    int phase = 0;
    int wait = 0;
    int frame = 0;
    int shots = 0;
    std::string folder;
    std::vector<std::string> reached;
    int levelAfter = 0;        // the profile's level once the scene has ended
    bool sceneEnded = false;
};
inline Script* g_script = nullptr;

inline bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

inline void Shot(const char* name) {
    char path[96];
    std::snprintf(path, sizeof path, "%02d_%s.bmp", g_script->shots++, name);
    g_pPyx->System_Snapshot((g_script->folder + path).c_str());
}

inline void Next(const char* what, int wait = 10) {
    g_script->reached.push_back(what);
    ++g_script->phase;
    g_script->wait = wait;
}

inline std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + " / ";
    return out;
}

// Clicks through the logos and the loading screen, well apart in frames and in time.
inline void ClickToGoOn(int frame) {
    static int lastFrame = -1000;
    static Uint32 lastTicks = 0;
    const Uint32 now = SDL_GetTicks();
    if (frame < lastFrame) lastFrame = -1000;
    if (frame - lastFrame < 20 || now - lastTicks < 250) return;
    lastFrame = frame;
    lastTicks = now;
    PushClick(512, 384);
}

// A known player (no opening story) standing at `level` of the level table.
inline void WriteProfiles(const std::string& userFolder, int level) {
    std::ofstream f(userFolder + "Profiles.dat", std::ios::binary);
    f << "<?xml version=\"1.0\" ?>\n<meta active=\"0\" />\n<profile name=\"ada\" level=\"" << level
      << "\" InitStatus=\"0\" />\n";
}

// The common start of every frame: gives up when the run is stuck, lets waits pass, and takes the
// steps before the scene (the menu comes up, then Play). True when the scene's own steps may run.
inline bool Tick(int frame) {
    Script& s = *g_script;
    s.frame = frame;
    if (frame > 60000) {   // the script is stuck: leave so the test can report where
        PostQuit(1);
        return false;
    }
    if (s.wait > 0) {
        --s.wait;
        return false;
    }
    if (s.phase == 0) {
        if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pMainMenu && FullyShown(g_pMainMenu->logoMenu)) {
            Shot("menu");
            PushClick(512, 258);   // Play
            Next("play clicked", 30);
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
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string home = TestTempDir(name);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    *user = home + "/Brightmoor/";
    ASSERT_EQ(system(("mkdir -p '" + *user + "'").c_str()), 0);
    WriteProfiles(*user, entry);

    InstallCreators();
    script->folder = home + "/";
    g_script = script;
    SpineOptions options;
    options.frameHook = hook;
    EXPECT_EQ(RunGame(options), 0);
    g_script = nullptr;
}

}  // namespace scene_run
