// The whole game with scripted input: a new player presses Play, reads through the story, and the
// board of level 1 comes up framed, with its pieces flown in and settled in their cells. A
// screenshot of the settled board is kept in the test's folder.
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>

namespace {

struct Script : ScriptSteps {
    int settledFrames = 0;
    // What the board looked like once settled.
    int cells = 0, pieces = 0, coins = 0, misplaced = 0, flying = 0;
    int levelIndex = 0, fileNumber = 0;
    bool ready = false, introOver = false;
};
Script* s_script = nullptr;

// Every cell's item (a piece or one of the level's coins) has arrived and stands exactly in its cell.
bool Settled(const CM3* board, Script* record) {
    int cells = 0, pieces = 0, coins = 0, misplaced = 0, flying = 0;
    for (const CM3Cell* cell : board->Cells) {
        if (!cell) continue;
        ++cells;
        const CM3Item* item = cell->Item;
        if (!item) continue;
        if (item->Type == M3_ITEM_STANDART) {
            ++pieces;
            if (static_cast<const CM3StandartItem*>(item)->EntryFlight) ++flying;
        }
        if (item->Type == M3_ITEM_COIN) ++coins;
        if (item->Falling || item->Wobble || std::fabs(item->X - cell->X) > 1e-9 || std::fabs(item->Y - cell->Y) > 1e-9)
            ++misplaced;
    }
    if (record) {
        record->cells = cells;
        record->pieces = pieces;
        record->coins = coins;
        record->misplaced = misplaced;
        record->flying = flying;
    }
    return cells > 0 && flying == 0 && misplaced == 0 && !board->IntroRunning;
}

void Hook(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 30000)) return;
    if (s.phase < kBoardMadePhase) {
        NewPlayerToBoard(s, frame, "bob");
        return;
    }
    switch (s.phase) {
        case 5:
            if (!g_pM3) break;
            if (Settled(g_pM3, nullptr)) {
                if (++s.settledFrames == 30) {
                    s.ready = g_pM3->Ready;
                    s.introOver = !g_pM3->IntroRunning;
                    s.levelIndex = g_pM3->LevelIndex;
                    s.fileNumber = g_pM3->LevelInfo.FileNumber;
                    Settled(g_pM3, &s);
                    s.Snapshot("board_level1.bmp");
                    s.Next("board settled", 5);
                }
            } else {
                s.settledFrames = 0;
                if (frame % 300 == 0) Settled(g_pM3, &s);
            }
            break;
        case 6:
            s.Quit();
            break;
        default:
            break;
    }
}

}  // namespace

TEST(BoardOpen, PlayOpensLevelOneWithItsPiecesSettled) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("board_open", &home));
    InstallGameCreators();

    Script script;
    script.folder = home + "/";
    RunScripted(script, s_script, Hook);

    ASSERT_GE(script.phase, 6) << "stopped after: " << Joined(script.reached) << " cells " << script.cells
                               << " pieces " << script.pieces << " flying " << script.flying << " misplaced "
                               << script.misplaced;
    EXPECT_TRUE(script.ready);
    EXPECT_TRUE(script.introOver);
    EXPECT_EQ(script.levelIndex, 1);
    EXPECT_EQ(script.fileNumber, 1);
    EXPECT_GT(script.cells, 40);
    EXPECT_GT(script.coins, 0);                              // the level's goal
    EXPECT_EQ(script.pieces + script.coins, script.cells);  // level 1 fills every other cell with a piece
    EXPECT_EQ(script.misplaced, 0);
    EXPECT_EQ(access((home + "/board_level1.bmp").c_str(), F_OK), 0);
}
