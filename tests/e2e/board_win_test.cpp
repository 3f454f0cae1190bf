// The whole game with scripted input: a new player opens level 1 and plays it to a win with
// swaps chosen from the board (each made by two clicks, as a player does), sees the coins count
// up, collects them into the purse, watches the city rebuild its element behind the menu when the
// level completes one, and finds the next entry of the level table started and Profiles.dat
// advanced.
#include "app/CGame.h"
#include "app/CMainMenu.h"
#include "app/CEnterName.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "match3/items/CM3Item.h"
#include "tests/match3/flow_board.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Script {
    int phase = 0;
    int wait = 0;
    std::vector<std::string> reached;
    int swaps = 0;
    int coinsNeeded = -1;
    int countedUpTo = -1;         // the transfer counter when collect was pressed
    int coinsCollectedOnBoard = -1;
    int coinsBefore = -1, coinsAfter = -1;
    bool won = false;
    bool morphSeen = false;
    int elementExpected = 0;
    int nextIndex = 0;
    int levelAfter = 0;
    int wonIndex = 0;             // the table entry of the level that was won
    std::string profilesPath;
};
Script* s_script = nullptr;

bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

void Next(const char* what, int wait = 10) {
    s_script->reached.push_back(what);
    std::fprintf(stderr, "board_win: %s\n", what);
    ++s_script->phase;
    s_script->wait = wait;
}

void ClickToGoOn(int frame) {
    static int lastFrame = -1000;
    static Uint32 lastTicks = 0;
    const Uint32 now = SDL_GetTicks();
    if (frame - lastFrame < 20 || now - lastTicks < 250) return;
    lastFrame = frame;
    lastTicks = now;
    PushClick(512, 384);
}

void ClickElement(const CPicturesSet* set, int id) {
    const CPicturesSet::Element* e = const_cast<CPicturesSet*>(set)->GetElement(id);
    if (e) PushClick((e->hitX1 + e->hitX2) / 2.0 + set->posX, (e->hitY1 + e->hitY2) / 2.0 + set->posY);
}

void ClickCell(const CM3* b, int col, int row) {
    double x = 0, y = 0;
    b->CellToScreen(col, row, &x, &y);
    PushClick(x + b->CellW / 2.0, y + b->CellH / 2.0);
}

void Hook(int frame) {
    Script& s = *s_script;
    if (frame > 60000) {
        PostQuit(1);
        return;
    }
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    CM3* b = g_pM3;
    switch (s.phase) {
        case 0:
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pGame) Next("game screen");
            else ClickToGoOn(frame);
            break;
        case 1:
            if (g_pGame->enterName && FullyShown(g_pGame->enterName->set)) {
                for (const char* c : {"b", "o", "b"}) PushKey(SDLK_a + (c[0] - 'a'), c);
                Next("name typed");
            }
            break;
        case 2:
            PushKey(SDLK_RETURN, nullptr);
            Next("name accepted");
            break;
        case 3:
            if (menu && FullyShown(menu->logoMenu)) {
                PushClick(512, 258);  // Play
                Next("play clicked");
            }
            break;
        case 4:
            if (menu && menu->story) {
                if (FullyShown(menu->story->set)) {
                    ClickElement(menu->story->set, CPersonage::ELEMENT_NEXT);
                    s.wait = 30;
                }
            } else if (b) {
                // This player has switched the in-level hints off: nothing pops up over the board.
                if (g_pProfiles) g_pProfiles->SetEnabledHints(false);
                if (g_pProfiles) s.coinsBefore = g_pProfiles->GetCoins();
                Next("board made", 1);
            }
            break;
        case 5:
            // Playing: a swap whenever the board is at rest, until the level is over.
            if (!b) break;
            s.coinsNeeded = b->LevelInfo.CoinsNeeded;
            if (b->LevelCompleteDialog || b->LevelFailedDialog) {
                s.won = b->LevelWon;
                s.coinsCollectedOnBoard = b->CoinsCollected;
                Next(b->LevelWon ? "level won" : "level lost", 1);
                break;
            }
            if (!b->IntroRunning && b->IsBoardInteractive() && b->IdleTime > 0.5 && FullyShown(b->Hud)) {
                int c1, r1, c2, r2;
                if (flow_test::PickBotSwap(b, nullptr, &c1, &r1, &c2, &r2)) {
                    ClickCell(b, c1, r1);
                    ClickCell(b, c2, r2);
                    ++s.swaps;
                    s.wait = 20;
                }
            }
            break;
        case 6:
            // The coins count up once the dialog is shown; then collect.
            if (!s.won) {
                PushQuit();
                Next("quit", 1000);
                break;
            }
            if (FullyShown(b->LevelCompleteDialog) && b->TransferCounter == b->LevelInfo.CoinsNeeded) {
                s.countedUpTo = b->TransferCounter;
                s.wonIndex = b->LevelIndex;
                ClickElement(b->LevelCompleteDialog, 1);
                Next("collect clicked", 1);
            }
            break;
        case 7:
            // The count-down, the exit fly-out and the hidden HUD; the menu deletes the board (and
            // may start the next entry's board in the same frame).
            if (b && b->LevelIndex == s.wonIndex) {
                if (!b->CoinTransferStarted() && FullyShown(b->LevelCompleteDialog) && frame % 60 == 0)
                    ClickElement(b->LevelCompleteDialog, 1);
                break;
            }
            if (g_pProfiles) {
                s.coinsAfter = g_pProfiles->GetCoins();
                s.levelAfter = g_pProfiles->GetCurrentLevel();
                s.profilesPath = g_pProfiles->GetFilePath();
            }
            if (g_pHouse && g_pHouse->IsMorphing()) s.morphSeen = true;
            Next("board closed", 1);
            break;
        case 8:
            // A completed element is rebuilt behind the menu, which then stays; Play goes on.
            if (g_pHouse && g_pHouse->IsMorphing()) {
                s.morphSeen = true;
                break;
            }
            if (b) {
                s.nextIndex = b->LevelIndex;
                Next("next level started", 5);
            } else if (menu && FullyShown(menu->logoMenu) && !menu->board) {
                PushClick(512, 258);  // Play
                s.wait = 120;
            }
            break;
        case 9:
            PushQuit();
            Next("quit", 1000);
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

}  // namespace

TEST(BoardWin, LevelOneIsWonCollectedAndTheNextEntryStarts) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string home = TestTempDir("board_win");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    InstallGameCreators();

    Script script;
    s_script = &script;
    SpineOptions options;
    options.frameHook = Hook;
    RunGame(options);
    s_script = nullptr;

    ASSERT_GE(script.phase, 9) << "stopped after: " << Joined(script.reached) << " swaps " << script.swaps;
    EXPECT_TRUE(script.won);
    EXPECT_EQ(script.coinsCollectedOnBoard, script.coinsNeeded);
    EXPECT_TRUE(script.coinsNeeded == 0 || script.swaps > 0);
    EXPECT_EQ(script.countedUpTo, script.coinsNeeded);
    EXPECT_EQ(script.levelAfter, 2);
    // The purse holds the level's coins, unless they went into a building that was rebuilt.
    const int purse = script.morphSeen ? 0 : script.coinsBefore + script.coinsNeeded;
    EXPECT_EQ(script.coinsAfter, purse);
    EXPECT_EQ(script.nextIndex, 2);  // the next match-3 entry
    // The saved file says the same.
    CProfiles saved;
    const std::string path = script.profilesPath;
    ASSERT_FALSE(path.empty());
    saved.SetFolder(path.substr(0, path.find_last_of('/') + 1));
    const std::string text = ReadFile(path);
    ASSERT_TRUE(saved.ReadProfiles(text.data(), text.size()));
    ASSERT_GE(saved.GetProfileCount(), 1);
    saved.SelectProfile(0);
    EXPECT_EQ(saved.GetCurrentLevel(), 2);
}
