// The whole game with scripted input: a new player opens level 1, then makes two swaps with the
// mouse, each a click on a piece and a click on its neighbour. The runs vanish, the pieces fall and
// refill, cascades resolve, and the board comes to rest with no ready-made run. Screenshots of the
// board after each swap are kept in the test's folder.
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

struct SwapRecord : CellPair {
    int movesAfter = 0, matchesAfter = 0, runsAfter = -1;
    bool restingAfter = false;
};

struct Script : ScriptSteps {
    int quietFrames = 0;
    int swapsDone = 0;
    SwapRecord swaps[2];
    bool noSwapFound = false;
    std::string waitingFor;  // why the script last waited
};
Script* s_script = nullptr;

void Hook(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 12000)) return;
    if (s.phase < kBoardMadePhase) {
        // This player has switched the in-level hints off: nothing pops up over the board.
        NewPlayerToBoard(s, frame, "swap", true);
        return;
    }
    CM3* board = g_pM3;
    switch (s.phase) {
        case 5:  // wait for a resting board that takes input, then click the two pieces of a swap
        case 7: {
            if (!board) break;
            if (!RestingAndInteractive(board, &s.waitingFor)) {
                s.quietFrames = 0;
                break;
            }
            if (++s.quietFrames < 20) break;
            s.quietFrames = 0;
            SwapRecord& rec = s.swaps[s.swapsDone];
            if (!FindSwap(board, &rec)) {
                s.noSwapFound = true;
                s.Next("no swap found", 1);
                s.phase = 100;
                PushQuit();
                break;
            }
            ClickCell(board, rec.c1, rec.r1);
            s.wait = 15;
            ++s.phase;
            s.reached.push_back("first piece clicked");
            break;
        }
        case 6:
        case 8: {
            if (!board) break;
            SwapRecord& rec = s.swaps[s.swapsDone];
            ClickCell(board, rec.c2, rec.r2);
            s.wait = 10;
            s.reached.push_back("second piece clicked");
            // The swap, its runs, the falls and every cascade come to rest.
            s.phase = s.swapsDone == 0 ? 9 : 10;
            break;
        }
        case 9:
        case 10: {
            if (!board) break;
            if (!Resting(board, &s.waitingFor)) {
                s.quietFrames = 0;
                break;
            }
            if (++s.quietFrames < 30) break;
            s.quietFrames = 0;
            SwapRecord& rec = s.swaps[s.swapsDone];
            rec.movesAfter = board->MovesMade;
            rec.matchesAfter = board->MatchCount;
            rec.runsAfter = Runs(board);
            rec.restingAfter = true;
            s.Snapshot(s.swapsDone == 0 ? "board_swap1.bmp" : "board_swap2.bmp");
            ++s.swapsDone;
            if (s.swapsDone == 1) {
                s.phase = 7;
                s.reached.push_back("first swap settled");
            } else {
                s.phase = 11;
                s.reached.push_back("second swap settled");
            }
            s.wait = 5;
            break;
        }
        case 11:
            s.Quit();
            break;
        default:
            break;
    }
}

}  // namespace

TEST(BoardSwap, TwoMouseSwapsResolveAndTheBoardComesToRest) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("board_swap", &home));
    InstallGameCreators();

    Script script;
    script.folder = home + "/";
    RunScripted(script, s_script, Hook);

    ASSERT_FALSE(script.noSwapFound) << "level 1 offered no swap: " << Joined(script.reached);
    ASSERT_EQ(script.swapsDone, 2) << "stopped after: " << Joined(script.reached) << " waiting for "
                                   << script.waitingFor;
    for (int i = 0; i < 2; ++i) {
        const SwapRecord& rec = script.swaps[i];
        EXPECT_EQ(rec.movesAfter, i + 1) << "swap " << i << " at " << rec.c1 << "," << rec.r1;
        EXPECT_TRUE(rec.restingAfter) << i;
        EXPECT_EQ(rec.runsAfter, 0) << "a run was left on the board after swap " << i;
    }
    EXPECT_GE(script.swaps[0].matchesAfter, 1);
    EXPECT_GT(script.swaps[1].matchesAfter, script.swaps[0].matchesAfter);
    EXPECT_EQ(access((home + "/board_swap1.bmp").c_str(), F_OK), 0);
    EXPECT_EQ(access((home + "/board_swap2.bmp").c_str(), F_OK), 0);
}
