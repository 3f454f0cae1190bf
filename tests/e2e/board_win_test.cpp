// The whole game with scripted input: a new player opens level 1 and plays it to a win with
// swaps chosen from the board (each made by two clicks, as a player does), sees the coins count
// up, collects them into the purse, watches the city rebuild its element behind the menu when the
// level completes one, and finds the next entry of the level table started and Profiles.dat
// advanced.
#include "app/Activities.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "tests/match3/flow_board.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Script : ScriptSteps {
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

void Hook(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 60000)) return;
    if (s.phase < kBoardMadePhase) {
        // This player has switched the in-level hints off: its bot plays only a resting board, and
        // an open hint holds the board still.
        if (NewPlayerToBoard(s, frame, "bob", true) && g_pProfiles) s.coinsBefore = g_pProfiles->GetCoins();
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    CM3* b = g_pM3;
    switch (s.phase) {
        case 5:
            // Playing: a swap whenever the board is at rest, until the level is over.
            if (!b) break;
            s.coinsNeeded = b->LevelInfo.CoinsNeeded;
            if (b->LevelCompleteDialog || b->LevelFailedDialog) {
                s.won = b->LevelWon;
                s.coinsCollectedOnBoard = b->CoinsCollected;
                s.Next(b->LevelWon ? "level won" : "level lost", 1);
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
                s.Quit();
                break;
            }
            if (FullyShown(b->LevelCompleteDialog) && b->TransferCounter == b->LevelInfo.CoinsNeeded) {
                s.countedUpTo = b->TransferCounter;
                s.wonIndex = b->LevelIndex;
                ClickElement(b->LevelCompleteDialog, 1);
                s.Next("collect clicked", 1);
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
            s.Next("board closed", 1);
            break;
        case 8:
            // A completed element is rebuilt behind the menu, which then stays; Play goes on.
            if (g_pHouse && g_pHouse->IsMorphing()) {
                s.morphSeen = true;
                break;
            }
            if (b) {
                s.nextIndex = b->LevelIndex;
                s.Next("next level started", 5);
            } else if (menu && FullyShown(menu->logoMenu) && !menu->board) {
                ClickPlay();
                s.wait = 120;
            }
            break;
        case 9:
            s.Quit();
            break;
        default:
            break;
    }
}

}  // namespace

TEST(BoardWin, LevelOneIsWonCollectedAndTheNextEntryStarts) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("board_win", &home));
    InstallGameCreators();

    Script script;
    script.echo = "board_win";
    RunScripted(script, s_script, Hook);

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
