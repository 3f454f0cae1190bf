/*
 * Plays the whole game from a per-frame hook by pushing clicks and keys, as a player would.
 * ScriptSteps carries the state between frames: the phase, the frames left to wait and the trail
 * of steps reached. Tick comes first in a frame and tells whether the script may act; the
 * NewPlayer functions then look at the game's globals and move the phase on when the expected
 * screen stands. The board queries at the end tell when a move can be made and which one.
 */
#include "tests/support/E2EScript.h"

#include "app/CEnterName.h"
#include "app/CGame.h"
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "match3/CM3.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/support/FakePyx.h"
#include "tests/support/GameDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Sets still fading or sliding do not count, so clicks aimed at their elements wait until the
// positions are final.
bool FullyShown(const CPicturesSet* set) { return set && set->alpha == 1.0 && !set->sliding; }

void ScriptSteps::Next(const char* what, int frames) {
    reached.push_back(what);
    if (echo) std::fprintf(stderr, "%s: %s\n", echo, what);
    ++phase;
    wait = frames;
}

// The limit is tested before the wait, so a long wait cannot outlast it. A wait of 1 skips one
// Tick and the next one returns true.
bool ScriptSteps::Tick(int now, int giveUp) {
    frame = now;
    if (now > giveUp) {
        PostQuit(1);
        return false;
    }
    if (wait > 0) {
        --wait;
        return false;
    }
    return true;
}

void ScriptSteps::Quit() {
    // The long wait keeps Tick false, so the script does nothing more while the quit is handled.
    PushQuit();
    Next("quit", 1000);
}

// The folder is joined as it stands, so it must end with a separator.
void ScriptSteps::Snapshot(const std::string& file) const { g_pPyx->System_Snapshot((folder + file).c_str()); }

void ScriptSteps::Shot(const std::string& name) {
    char number[16];
    // The running number keeps the pictures in the order taken: shot 3 named "main_menu" becomes
    // "03_main_menu.bmp".
    std::snprintf(number, sizeof number, "%02d_", shots++);
    Snapshot(number + name + ".bmp");
}

std::string Joined(const std::vector<std::string>& steps) {
    std::string out;
    for (const auto& s : steps) out += s + " / ";
    return out;
}

// A failed ASSERT returns from this function only, so the caller has to check for a fatal failure
// before it goes on; home may then be unset.
void PrepareGameRun(const char* name, std::string* home) {
    ASSERT_EQ(access((std::string(BM_GAME_DIR) + "/data.bin").c_str(), F_OK), 0) << "build the game_data target";
    ASSERT_TRUE(LinkGameData());
    *home = TestTempDir(name);
    // Must be set before the game starts, so that the run keeps its player data in the temporary
    // folder.
    setenv("XDG_DATA_HOME", home->c_str(), 1);
}

std::string WriteKnownPlayer(const std::string& home, const std::string& attributes) {
    const std::string user = home + "/Brightmoor/";
    std::error_code ec;
    std::filesystem::create_directories(user, ec);
    // The error code is tested rather than the return value, which is also false when the folder
    // already exists.
    if (ec) return std::string();
    std::ofstream out(user + "Profiles.dat", std::ios::binary);
    out << "<?xml version=\"1.0\" ?>\r\n<meta active=\"0\" />\r\n<profile " << attributes << " />\r\n";
    // Closing flushes the text, so the stream state tested next covers write errors too.
    out.close();
    return out ? user : std::string();
}

int RunScripted(void (*hook)(int frame)) {
    SpineOptions options;
    options.frameHook = hook;
    return RunGame(options);
}

bool ClickPacer::Click(int frame, double x, double y) {
    const Uint32 now = SDL_GetTicks();
    // Without this, a run starting at frame 3 after one that clicked at frame 5000 would stay
    // blocked until it passed 5000.
    if (frame < lastFrame) lastFrame = -1000;   // a new run counts its frames from 0 again
    // Both limits must have passed, frames and real time. The unsigned subtraction stays right
    // when the tick counter wraps.
    if (frame - lastFrame < frames || now - lastTicks < ms) return false;
    lastFrame = frame;
    lastTicks = now;
    PushClick(x, y);
    return true;
}

void ClickToGoOn(int frame) {
    static ClickPacer pacer;
    pacer.Click(frame, 512, 384);
}

void TypeWord(const char* word) {
    for (const char* c = word; *c; ++c) {
        const char text[2] = {*c, 0};
        // Key codes are counted from 'a', so words must be lowercase a to z: 'c' gives SDLK_a + 2.
        PushKey(SDLK_a + (*c - 'a'), text);
    }
}

void ClickPlay() { PushClick(512, 258); }

bool ClickElement(CPicturesSet* set, int id) {
    const CPicturesSet::Element* e = set ? set->GetElement(id) : nullptr;
    if (!e) return false;
    // Hit boxes are relative to the set: x from 100 to 140 in a set at 20 is clicked at 140.
    PushClick((e->hitX1 + e->hitX2) / 2.0 + set->posX, (e->hitY1 + e->hitY2) / 2.0 + set->posY);
    return true;
}

void ClickCell(const CM3* board, int col, int row) {
    double x = 0, y = 0;
    board->CellToScreen(col, row, &x, &y);
    PushClick(x + board->CellW / 2.0, y + board->CellH / 2.0);
}

// Does one step per call. Once the menu stands it returns true without leaving that phase, so the
// caller must call Next or the menu step repeats.
bool NewPlayerToMenu(ScriptSteps& s, int frame, const char* name, bool shots) {
    CMainMenu* menu = g_pMainMenu;
    switch (s.phase) {
        case 0:
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pGame) {
                s.Next("game screen");
                break;
            }
            // Takes one picture per application state, on the first frame of the form 5, 25, 45
            // that finds the state changed.
            if (shots && g_pApp && g_pApp->GetState() != s.shotAppState && frame % 20 == 5) {
                s.shotAppState = g_pApp->GetState();
                s.Shot(s.shotAppState == APP_STATE_LOGO ? "logo" : "loading");
            }
            ClickToGoOn(frame);
            break;
        case 1:
            if (g_pGame->enterName && FullyShown(g_pGame->enterName->set)) {
                if (shots) s.Shot("first_name");
                TypeWord(name);
                s.Next("name typed");
            }
            break;
        case 2:
            if (shots) s.Shot("name_typed");
            // Return goes in a later call than the letters, so the name is typed before it is
            // accepted.
            PushKey(SDLK_RETURN, nullptr);
            s.Next("name accepted");
            break;
        case kMenuShownPhase:
            if (!menu || !FullyShown(menu->logoMenu)) break;
            if (shots) s.Shot("main_menu");
            return true;
        default:
            break;
    }
    return false;
}

bool NewPlayerToBoard(ScriptSteps& s, int frame, const char* name, bool hintsOff) {
    CMainMenu* menu = g_pMainMenu;
    if (s.phase <= kMenuShownPhase) {
        if (NewPlayerToMenu(s, frame, name)) {
            // Hints are switched off before Play is clicked, so the setting is in place when the
            // board is made.
            if (hintsOff && g_pProfiles) g_pProfiles->SetEnabledHints(false);
            ClickPlay();
            s.playClickedAt = frame;
            s.Next("play clicked");
        }
        return false;
    }
    if (s.phase != kMenuShownPhase + 1) return false;
    // The menu may let a click on Play pass while it settles, as a player may find: when the menu
    // still stands two seconds later with nothing opened, the player clicks again.
    if (menu && !menu->story && !g_pM3 && FullyShown(menu->logoMenu) && frame - s.playClickedAt > 120) {
        ClickPlay();
        s.playClickedAt = frame;
        // Written straight to the trail, since Next would also advance the phase.
        s.reached.push_back("play clicked again");
        return false;
    }
    // The story of a new player comes first; its Next button runs through the pages.
    if (menu && menu->story) {
        if (FullyShown(menu->story->set)) {
            ClickElement(menu->story->set, CPersonage::ELEMENT_NEXT);
            // Leaves the page time to change before Next is clicked again.
            s.wait = 30;
        }
    } else if (g_pM3) {
        // Moves past the last phase handled here, so true is returned once and later calls give
        // false.
        s.Next("board made", 1);
        return true;
    }
    return false;
}

// On false, why names the first thing found still busy; on true it is left untouched.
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
        // Stricter than having nothing in motion: each existing cell must also hold an item, while
        // holes are skipped.
        if (!item) return no("empty" + at);
        if (item->Falling || item->Swapping || item->Removing || item->Wobble) return no("moving item" + at);
        if (item->Type == M3_ITEM_STANDART && static_cast<const CM3StandartItem*>(item)->EntryFlight)
            return no("flying in" + at);
    }
    return cells > 0 || no("no cells");
}

bool RestingAndInteractive(const CM3* board, std::string* why) {
    if (!Resting(board, why)) return false;
    if (board->Hint || board->Help || board->MenuDialog || board->SkipDialog) {
        *why = "a dialog";
        return false;
    }
    if (!board->IsBoardInteractive()) {
        *why = "not interactive";
        return false;
    }
    return true;
}

int Runs(const CM3* board) {
    M3Snapshot snapshot;
    board->SnapshotItems(&snapshot);
    return board->FindMatches(snapshot, nullptr);
}

bool FindSwap(CM3* board, CellPair* out) {
    for (int r = 0; r < M3_ROWS; ++r)
        for (int c = 0; c < M3_COLS; ++c)
            for (int d = 0; d < 2; ++d) {
                // Looking only right and down is enough, as each pair is met from its left or
                // upper cell. The grid test comes first and keeps the last column and row from
                // asking about cells outside.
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
