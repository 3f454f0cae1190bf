// The whole game with scripted input: a new player presses Play, reads through the story, and the
// board of level 1 comes up framed, with its pieces flown in and settled in their cells. A
// screenshot of the settled board is kept in the test's folder.
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CEnterName.h"
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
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

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Script {
    int phase = 0;
    int wait = 0;
    int settledFrames = 0;
    std::string folder;
    std::vector<std::string> reached;
    // What the board looked like once settled.
    int cells = 0, pieces = 0, coins = 0, misplaced = 0, flying = 0;
    int levelIndex = 0, fileNumber = 0;
    bool ready = false, introOver = false;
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
    if (frame > 30000) {
        PostQuit(1);
        return;
    }
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    CMainMenu* menu = g_pMainMenu;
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
                PushClick(512, 258);   // Play
                Next("play clicked");
            }
            break;
        case 4:
            // The story of a new player comes first; its Next button runs through the pages.
            if (menu && menu->story) {
                if (FullyShown(menu->story->set)) {
                    ClickElement(menu->story->set, CPersonage::ELEMENT_NEXT);
                    s.wait = 30;
                }
            } else if (g_pM3) {
                Next("board made", 1);
            }
            break;
        case 5:
            if (!g_pM3) break;
            if (Settled(g_pM3, nullptr)) {
                if (++s.settledFrames == 30) {
                    s.ready = g_pM3->Ready;
                    s.introOver = !g_pM3->IntroRunning;
                    s.levelIndex = g_pM3->LevelIndex;
                    s.fileNumber = g_pM3->LevelInfo.FileNumber;
                    Settled(g_pM3, &s);
                    g_pPyx->System_Snapshot((s.folder + "board_level1.bmp").c_str());
                    Next("board settled", 5);
                }
            } else {
                s.settledFrames = 0;
                if (frame % 300 == 0) Settled(g_pM3, &s);
            }
            break;
        case 6:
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

TEST(BoardOpen, PlayOpensLevelOneWithItsPiecesSettled) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    const std::string home = TestTempDir("board_open");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    InstallGameCreators();

    Script script;
    script.folder = home + "/";
    s_script = &script;
    SpineOptions options;
    options.frameHook = Hook;
    RunGame(options);
    s_script = nullptr;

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
