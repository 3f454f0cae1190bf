// The whole game in this process on the offscreen driver: a player whose next entry is the first
// solitaire deal presses Play, is taught by the tutorial deal (every click a scripted mouse click,
// chosen by following the hints and glows), wins it, confirms the completion dialog, and the menu
// goes on to the next entry of the level table. Screenshots of the deal are kept.
#include "app/CHint.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/minigames/solitaire_bot.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct DealRun {
    int phase = 0;
    int wait = 0;
    int shots = 0;
    int lastClickFrame = -1000;
    Uint32 lastClickTicks = 0;
    std::string folder;
    std::vector<std::string> reached;
    SolitaireHintFollower player;
    bool sawDeal = false, won = false, dialogSeen = false;
    int movesAtEnd = -1;
    int levelAfter = -1;
    bool shotAt[20] = {};
};
DealRun* s_run = nullptr;

bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

void Shot(const char* name) {
    char path[64];
    std::snprintf(path, sizeof path, "%02d_%s.bmp", s_run->shots++, name);
    g_pPyx->System_Snapshot((s_run->folder + path).c_str());
}

void Next(const char* what, int wait = 10) {
    s_run->reached.push_back(what);
    ++s_run->phase;
    s_run->wait = wait;
}

// Clicks stay apart in frames and in real time, so each lands after the last one has been taken.
bool ClickNow(int frame, double x, double y) {
    DealRun& r = *s_run;
    const Uint32 now = SDL_GetTicks();
    if (frame - r.lastClickFrame < 12 || now - r.lastClickTicks < 120) return false;
    r.lastClickFrame = frame;
    r.lastClickTicks = now;
    PushClick(x, y);
    return true;
}

void Hook(int frame) {
    DealRun& r = *s_run;
    if (frame > 40000) {
        PushQuit();
        return;
    }
    if (r.wait > 0) {
        --r.wait;
        return;
    }
    if (!g_pApp || g_pApp->GetState() != APP_STATE_GAME) {
        ClickNow(frame, 512, 384);   // through the logos and the loading screen
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    CSolitaire* game = g_pSolitaire;
    switch (r.phase) {
        case 0:
            if (menu && FullyShown(menu->logoMenu)) {
                Shot("menu");
                PushClick(512, 258);   // Play
                Next("play");
            }
            break;
        case 1:
            if (game && FullyShown(game->screen)) {
                r.sawDeal = true;
                Shot("deal");
                Next("deal shown", 5);
            }
            break;
        case 2: {
            if (!game) break;
            if (game->finished) {
                r.won = game->won;
                r.movesAtEnd = game->moves;
                Shot("won");
                Next("deal ended", 5);
                break;
            }
            if (game->moves < 20 && !r.shotAt[game->moves] && !game->hint && !game->AnyCardFlying()) {
                r.shotAt[game->moves] = true;
                if (game->moves == 1 || game->moves == 6 || game->moves == 8) Shot("deal_moves");
            }
            const SolitaireAction a = r.player.Next(*game);
            switch (a.kind) {
                case SolitaireAction::CLOSE_HINT:
                    if (game->hint->set && game->hint->set->age > 1.2 && FullyShown(game->hint->set)) {
                        if (game->moves == 0 && !r.shotAt[19]) {
                            r.shotAt[19] = true;
                            Shot("first_hint");
                        }
                        if (game->hint->kind == CHint::KIND_OPEN) ClickNow(frame, 885, 732);
                        else ClickNow(frame, 512, 120);
                    }
                    break;
                case SolitaireAction::PUT_ASIDE: ClickNow(frame, 140, 574); break;
                case SolitaireAction::CLICK: ClickNow(frame, a.x, a.y); break;
                default: break;
            }
            break;
        }
        case 3:
            if (game && FullyShown(game->completionDialog)) {
                r.dialogSeen = true;
                Shot("complete");
                PushClick(512, 470);   // Continue
                Next("continue", 30);
            }
            break;
        case 4:
            // The menu has deleted the deal and gone on to the next entry.
            if (!g_pSolitaire && g_pProfiles) {
                r.levelAfter = g_pProfiles->GetCurrentLevel();
                Next("next entry", 90);
            }
            break;
        case 5:
            Shot("after");
            PushQuit();
            Next("quit", 100000);
            break;
        default:
            break;
    }
}

std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + " / ";
    return out;
}

// A fresh per-user folder holding one player: returns the folder the game will use.
std::string PlayerAt(const char* test, const char* profileAttributes) {
    const std::string home = TestTempDir(test);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string user = home + "/Brightmoor/";
    if (system(("mkdir -p '" + user + "'").c_str()) != 0) return std::string();
    std::ofstream out(user + "Profiles.dat");
    out << "<?xml version=\"1.0\" ?>\r\n<meta active=\"0\" />\r\n<profile " << profileAttributes << " />\r\n";
    return home + "/";
}

TEST(SolitaireMenu, PlayAtTheFirstDealLearnsWinsAndGoesOn) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    // Entry 4 of the level table is the first solitaire deal; hints on, no opening story.
    const std::string folder =
        PlayerAt("solitaire_menu", "name=\"dealer\" level=\"4\" EnabledHints=\"1\" InitStatus=\"0\"");
    ASSERT_FALSE(folder.empty());
    const std::string user = folder + "Brightmoor/";
    InstallGameCreators();

    DealRun run;
    run.folder = folder;
    s_run = &run;
    SpineOptions options;
    options.frameHook = Hook;
    EXPECT_EQ(RunGame(options), 0);
    s_run = nullptr;

    EXPECT_TRUE(run.sawDeal) << Joined(run.reached);
    EXPECT_TRUE(run.won) << Joined(run.reached);
    EXPECT_EQ(run.movesAtEnd, 14);
    EXPECT_TRUE(run.dialogSeen) << Joined(run.reached);
    EXPECT_EQ(run.levelAfter, 5) << "the menu went on to the next entry";
    EXPECT_GE(run.phase, 6) << "stopped after: " << Joined(run.reached);
    const std::string profiles = ReadFile(user + "Profiles.dat");
    EXPECT_NE(profiles.find("level=\"5\""), std::string::npos) << profiles;
    EXPECT_NE(profiles.find("SolitaireCompleted=\"1\""), std::string::npos) << profiles;
}

// ---- a tour of every deal: Play at each solitaire entry, a screenshot, Skip -------------------

struct Tour {
    int phase = 0;
    int wait = 0;
    int shots = 0;
    std::vector<int> entries;   // the level-table entries of the solitaire deals
    size_t next = 0;
    int dealsSeen = 0, skipsAnswered = 0;
    std::string folder;
};
Tour* s_tour = nullptr;

void TourHook(int frame) {
    Tour& t = *s_tour;
    if (frame > 40000) {
        PushQuit();
        return;
    }
    if (t.wait > 0) {
        --t.wait;
        return;
    }
    if (!g_pApp || g_pApp->GetState() != APP_STATE_GAME) {
        if (frame % 25 == 0) PushClick(512, 384);
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    CSolitaire* game = g_pSolitaire;
    if (!menu || !g_pProfiles) return;
    if (t.entries.empty())
        for (int n = 1; n <= g_pProfiles->GetLevelCount(); ++n)
            if (g_pProfiles->GetLevelEntry(n).kind == LEVEL_SOLITAIRE) t.entries.push_back(n);
    switch (t.phase) {
        case 0:   // in the menu: the next deal, or the end of the tour
            if (menu->skipSolitaires && FullyShown(menu->skipSolitaires)) {
                ++t.skipsAnswered;
                PushClick(632, 470);   // keep the card games
                t.wait = 40;
                break;
            }
            if (!FullyShown(menu->logoMenu) || game) break;
            if (t.next >= t.entries.size()) {
                PushQuit();
                t.phase = 9;
                break;
            }
            g_pProfiles->GetCurrentProfile()->level = t.entries[t.next++];
            PushClick(512, 258);   // Play
            t.phase = 1;
            t.wait = 10;
            break;
        case 1:
            if (game && FullyShown(game->screen)) {
                char name[64];
                std::snprintf(name, sizeof name, "%02d_deal_%d.bmp", t.shots++, game->level);
                g_pPyx->System_Snapshot((t.folder + name).c_str());
                ++t.dealsSeen;
                PushClick(908, 642);   // Skip deal
                t.phase = 2;
                t.wait = 10;
            }
            break;
        case 2:
            if (!g_pSolitaire) {
                t.phase = 0;
                t.wait = 20;
            }
            break;
        default:
            break;
    }
}

TEST(SolitaireMenu, EveryDealOfTheTableDealsAndSkips) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string folder =
        PlayerAt("solitaire_tour", "name=\"tourist\" level=\"4\" EnabledHints=\"0\" InitStatus=\"0\"");
    ASSERT_FALSE(folder.empty());
    InstallGameCreators();
    Tour tour;
    tour.folder = folder;
    s_tour = &tour;
    SpineOptions options;
    options.frameHook = TourHook;
    EXPECT_EQ(RunGame(options), 0);
    s_tour = nullptr;
    ASSERT_FALSE(tour.entries.empty());
    EXPECT_EQ(tour.dealsSeen, (int)tour.entries.size());
    EXPECT_GE(tour.skipsAnswered, 1) << "three skips in a row ask whether to leave the card games out";
}

}  // namespace
