// The whole game in this process on the offscreen driver: a player whose next entry is the first
// solitaire deal presses Play, is taught by the tutorial deal (every click a scripted mouse click,
// chosen by following the hints and glows), wins it, confirms the completion dialog, and the menu
// goes on to the next entry of the level table. Screenshots of the deal are kept.
#include "app/CHint.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/minigames/solitaire_bot.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DealRun : ScriptSteps {
    // Clicks stay apart in frames and in real time, so each lands after the last one has been taken.
    ClickPacer clicks{12, 120};
    SolitaireHintFollower player;
    bool sawDeal = false, won = false, dialogSeen = false;
    int movesAtEnd = -1;
    int levelAfter = -1;
    bool shotAt[20] = {};
};
DealRun* s_run = nullptr;

void Hook(int frame) {
    DealRun& r = *s_run;
    if (!r.Tick(frame, 40000)) return;
    if (!g_pApp || g_pApp->GetState() != APP_STATE_GAME) {
        r.clicks.Click(frame, 512, 384);   // through the logos and the loading screen
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    CSolitaire* game = g_pSolitaire;
    switch (r.phase) {
        case 0:
            if (menu && FullyShown(menu->logoMenu)) {
                r.Shot("menu");
                ClickPlay();
                r.Next("play");
            }
            break;
        case 1:
            if (game && FullyShown(game->screen)) {
                r.sawDeal = true;
                r.Shot("deal");
                r.Next("deal shown", 5);
            }
            break;
        case 2: {
            if (!game) break;
            if (game->finished) {
                r.won = game->won;
                r.movesAtEnd = game->moves;
                r.Shot("won");
                r.Next("deal ended", 5);
                break;
            }
            if (game->moves < 20 && !r.shotAt[game->moves] && !game->hint && !game->AnyCardFlying()) {
                r.shotAt[game->moves] = true;
                if (game->moves == 1 || game->moves == 6 || game->moves == 8) r.Shot("deal_moves");
            }
            const SolitaireAction a = r.player.Next(*game);
            switch (a.kind) {
                case SolitaireAction::CLOSE_HINT:
                    if (game->hint->set && game->hint->set->age > 1.2 && FullyShown(game->hint->set)) {
                        if (game->moves == 0 && !r.shotAt[19]) {
                            r.shotAt[19] = true;
                            r.Shot("first_hint");
                        }
                        if (game->hint->kind == CHint::KIND_OPEN) r.clicks.Click(frame, 885, 732);
                        else r.clicks.Click(frame, 512, 120);
                    }
                    break;
                case SolitaireAction::PUT_ASIDE: r.clicks.Click(frame, 140, 574); break;
                case SolitaireAction::CLICK: r.clicks.Click(frame, a.x, a.y); break;
                default: break;
            }
            break;
        }
        case 3:
            if (game && FullyShown(game->completionDialog)) {
                r.dialogSeen = true;
                r.Shot("complete");
                PushClick(512, 470);   // Continue
                r.Next("continue", 30);
            }
            break;
        case 4:
            // The menu has deleted the deal and gone on to the next entry.
            if (!g_pSolitaire && g_pProfiles) {
                r.levelAfter = g_pProfiles->GetCurrentLevel();
                r.Next("next entry", 90);
            }
            break;
        case 5:
            r.Shot("after");
            PushQuit();
            r.Next("quit", 100000);
            break;
        default:
            break;
    }
}

TEST(SolitaireMenu, PlayAtTheFirstDealLearnsWinsAndGoesOn) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("solitaire_menu", &home));
    // Entry 4 of the level table is the first solitaire deal; hints on, no opening story.
    const std::string user =
        WriteKnownPlayer(home, "name=\"dealer\" level=\"4\" EnabledHints=\"1\" InitStatus=\"0\"");
    ASSERT_FALSE(user.empty());
    InstallGameCreators();

    DealRun run;
    run.folder = home + "/";
    EXPECT_EQ(RunScripted(run, s_run, Hook), 0);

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

struct Tour : ScriptSteps {
    std::vector<int> entries;   // the level-table entries of the solitaire deals
    size_t next = 0;
    int dealsSeen = 0, skipsAnswered = 0;
};
Tour* s_tour = nullptr;

void TourHook(int frame) {
    Tour& t = *s_tour;
    if (!t.Tick(frame, 40000)) return;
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
            ClickPlay();
            t.phase = 1;
            t.wait = 10;
            break;
        case 1:
            if (game && FullyShown(game->screen)) {
                t.Shot("deal_" + std::to_string(game->level));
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
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("solitaire_tour", &home));
    ASSERT_FALSE(WriteKnownPlayer(home, "name=\"tourist\" level=\"4\" EnabledHints=\"0\" InitStatus=\"0\"").empty());
    InstallGameCreators();
    Tour tour;
    tour.folder = home + "/";
    EXPECT_EQ(RunScripted(tour, s_tour, TourHook), 0);
    ASSERT_FALSE(tour.entries.empty());
    EXPECT_EQ(tour.dealsSeen, (int)tour.entries.size());
    EXPECT_GE(tour.skipsAnswered, 1) << "three skips in a row ask whether to leave the card games out";
}

}  // namespace
