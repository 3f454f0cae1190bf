// The whole game with scripted input: a new player opens level 1, then makes two swaps with the
// mouse, each a click on a piece and a click on its neighbour. The runs vanish, the pieces fall and
// refill, cascades resolve, and the board comes to rest with no ready-made run. Screenshots of the
// board after each swap are kept in the test's folder.
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CEnterName.h"
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct SwapRecord {
    int c1 = -1, r1 = -1, c2 = -1, r2 = -1;
    int movesAfter = 0, matchesAfter = 0, runsAfter = -1;
    bool restingAfter = false;
};

struct Script {
    int phase = 0;
    int wait = 0;
    int quietFrames = 0;
    int swapsDone = 0;
    std::string folder;
    std::vector<std::string> reached;
    SwapRecord swaps[2];
    bool noSwapFound = false;
    std::string waitingFor;  // why the script last waited
};
Script* s_script = nullptr;

bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

void Next(const char* what, int wait = 10) {
    s_script->reached.push_back(what);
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

// Nothing on the board moves, falls, waits for a refill or is being removed; else *why says what.
bool Resting(const CM3* board, std::string* why) {
    auto no = [why](const std::string& what) {
        *why = what;
        return false;
    };
    if (board->IntroRunning) return no("intro");
    if (board->ShuffleRunning) return no("reshuffle");
    if (!board->DyingItems.empty()) return no("dying items");
    int cells = 0;
    for (const CM3Cell* cell : board->Cells) {
        if (!cell) continue;
        ++cells;
        const std::string at = " at " + std::to_string(cell->Col) + "," + std::to_string(cell->Row);
        if (cell->IncomingItem) return no("incoming" + at);
        if (cell->SpawnCooldown > 0.0) return no("cooldown" + at);
        if (cell->HitEffect) return no("hit effect" + at);
        const CM3Item* item = cell->Item;
        if (!item) return no("empty" + at);
        if (item->Falling || item->Swapping || item->Removing || item->Wobble) return no("moving item" + at);
        if (item->Type == M3_ITEM_STANDART && static_cast<const CM3StandartItem*>(item)->EntryFlight)
            return no("flying in" + at);
    }
    return cells > 0 || no("no cells");
}

int Runs(const CM3* board) {
    M3Snapshot snapshot;
    board->SnapshotItems(&snapshot);
    return board->FindMatches(snapshot, nullptr);
}

// The first pair of neighbours, row by row, whose swap the board accepts and that makes a run.
bool FindSwap(CM3* board, SwapRecord* out) {
    for (int r = 0; r < M3_ROWS; ++r)
        for (int c = 0; c < M3_COLS; ++c)
            for (int d = 0; d < 2; ++d) {
                const int c2 = c + (d == 0), r2 = r + (d == 1);
                if (!M3InGrid(c2, r2) || !board->CanSwap(c, r, c2, r2) || !board->SwapWouldMatch(c, r, c2, r2)) continue;
                out->c1 = c;
                out->r1 = r;
                out->c2 = c2;
                out->r2 = r2;
                return true;
            }
    return false;
}

void ClickCell(const CM3* board, int col, int row) {
    double x = 0, y = 0;
    board->CellToScreen(col, row, &x, &y);
    PushClick(x + board->CellW / 2.0, y + board->CellH / 2.0);
}

void Hook(int frame) {
    Script& s = *s_script;
    if (frame > 12000) {
        PostQuit(1);
        return;
    }
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    CM3* board = g_pM3;
    switch (s.phase) {
        case 0:
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pGame) Next("game screen");
            else ClickToGoOn(frame);
            break;
        case 1:
            if (g_pGame->enterName && FullyShown(g_pGame->enterName->set)) {
                for (const char* c : {"s", "w", "a", "p"}) PushKey(SDLK_a + (c[0] - 'a'), c);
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
            } else if (board) {
                // This player has switched the in-level hints off: nothing pops up over the board.
                if (g_pProfiles) g_pProfiles->SetEnabledHints(false);
                Next("board made", 1);
            }
            break;
        case 5:  // wait for a resting board that takes input, then click the two pieces of a swap
        case 7: {
            if (!board) break;
            const bool open = board->Hint || board->Help || board->MenuDialog || board->SkipDialog;
            if (open) s.waitingFor = "a dialog";
            else if (!board->IsBoardInteractive()) s.waitingFor = "not interactive";
            if (!Resting(board, &s.waitingFor) || open || !board->IsBoardInteractive()) {
                s.quietFrames = 0;
                break;
            }
            if (++s.quietFrames < 20) break;
            s.quietFrames = 0;
            SwapRecord& rec = s.swaps[s.swapsDone];
            if (!FindSwap(board, &rec)) {
                s.noSwapFound = true;
                Next("no swap found", 1);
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
            g_pPyx->System_Snapshot((s.folder + (s.swapsDone == 0 ? "board_swap1.bmp" : "board_swap2.bmp")).c_str());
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

TEST(BoardSwap, TwoMouseSwapsResolveAndTheBoardComesToRest) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string home = TestTempDir("board_swap");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    InstallGameCreators();

    Script script;
    script.folder = home + "/";
    s_script = &script;
    SpineOptions options;
    options.frameHook = Hook;
    RunGame(options);
    s_script = nullptr;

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
