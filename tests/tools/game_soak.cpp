// The soak: the whole game, as a player would run it, under random input (clicks, drags across the
// board, key presses) for a given time. A watchdog ends the run with a report when no frame has
// started for 30 s (a hang; 3 minutes before the first frame); a crash or a leak is reported by
// the sanitizer of the build; a run of two minutes or more that never reaches an activity fails
// as stuck. Prints what the input reached (frames, clicks, drags, keys, activities, match-3 boards
// and the level files they played) and, every minute, where the game stands. Each time the menu
// comes back with nothing open, the player is moved to a level of the table picked at random (and
// to a random game mode), so that one run reaches every kind of activity and the later levels'
// item kinds. A player who has spent a while (15-50 s) in an activity and not finished it leaves
// it by its own buttons: the board's menu and its return to the main menu, the skip or leave
// button of the others. Run it through scripts/soak.sh (an AddressSanitizer build).
//   game_soak [seconds] [seed]     (default 600 s, seed 1)
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CWyvernApp.h"
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "app/Spine.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/support/E2EScript.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

// The graphics and sound stacks open libraries at run time and close them at exit, and a block such
// a library keeps until then is reported by the leak check at exit with no module to name it, so
// the suppressions below cannot match it. In the soak every library stays loaded until the process
// ends.
extern "C" int dlclose(void*) noexcept { return 0; }

namespace {

struct Soak {
    double seconds = 600.0;
    std::mt19937 rng{1};
    std::chrono::steady_clock::time_point start;
    int frames = 0, clicks = 0, drags = 0, keys = 0, boards = 0;
    std::set<int> levelFiles;
    const CM3* lastBoard = nullptr;
    const CActivity* lastActivity = nullptr;
    int activities = 0;
    // The menu visit has had its level picked; the levels picked.
    bool levelPicked = false;
    std::set<int> startLevels;
    // When the open activity was entered, how long the player stays in it, and activities left.
    std::chrono::steady_clock::time_point enteredAt;
    double stay = 0.0;
    bool leaving = false;
    int left = 0;
    // A drag in progress: frames left and where it goes.
    int dragFrames = 0;
    double dragX = 0, dragY = 0, dragDX = 0, dragDY = 0;
};
Soak s_soak;
std::atomic<long> s_lastFrameMs{0};

long NowMs() {
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(s_soak.rng); }
int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(s_soak.rng); }

// A point of the board's grid when a board is up (most input goes there), else anywhere.
void RandomPoint(double* x, double* y) {
    const CM3* board = g_pM3;
    if (board && board->CellW > 0 && Pick(10) < 8) {
        *x = board->OriginX + Uniform(0, M3_COLS * board->CellW);
        *y = board->OriginY + Uniform(0, M3_ROWS * board->CellH);
        return;
    }
    *x = Uniform(0, 1024);
    *y = Uniform(0, 768);
}

// The activity the menu has open, if any.
const CActivity* OpenActivity(const CMainMenu* menu) {
    if (!menu) return nullptr;
    if (menu->board) return menu->board;
    if (menu->solitaire) return menu->solitaire;
    if (menu->hog) return menu->hog;
    return menu->ftd;
}

// Counts the activities entered and those the player left, and sets the stay of a new one.
void TrackActivity() {
    Soak& s = s_soak;
    const CActivity* open = OpenActivity(g_pMainMenu);
    if (open == s.lastActivity) return;
    if (s.lastActivity && s.leaving) ++s.left;
    s.leaving = false;
    if (open) {
        ++s.activities;
        s.enteredAt = std::chrono::steady_clock::now();
        s.stay = Uniform(15, 50);
    }
    s.lastActivity = open;
}

// With the menu up and nothing open, once per visit: a level of the table and a game mode at random.
void PickLevel() {
    Soak& s = s_soak;
    CMainMenu* menu = g_pMainMenu;
    if (s.lastActivity || !menu || menu->story) {
        s.levelPicked = false;
        return;
    }
    CProfile* player = g_pProfiles ? g_pProfiles->GetCurrentProfile() : nullptr;
    if (s.levelPicked || !player || !FullyShown(menu->logoMenu) || g_pProfiles->GetLevelCount() <= 0) return;
    s.levelPicked = true;
    player->level = 1 + Pick(g_pProfiles->GetLevelCount());
    s.startLevels.insert(player->level);
    const int mode = Pick(3);
    g_pProfiles->SetTimedMode(mode == 1);
    g_pProfiles->SetMovesLimitMode(mode == 2);
}

// Past the stay, once a second the player heads for the way out; true when a click was made.
bool LeaveActivity(int frame) {
    Soak& s = s_soak;
    CMainMenu* menu = g_pMainMenu;
    if (!s.lastActivity || frame % 60 != 0 ||
        std::chrono::duration<double>(std::chrono::steady_clock::now() - s.enteredAt).count() < s.stay)
        return false;
    if (menu->board && g_pM3) {
        CM3* board = g_pM3;
        if (board->MenuDialog) {
            if (!FullyShown(board->MenuDialog)) return false;
            ClickElement(board->MenuDialog, 4);  // back to the main menu
        } else {
            ClickElement(board->Hud, 1);  // the board's menu
        }
    } else if (menu->solitaire) {
        ClickElement(static_cast<CSolitaire*>(menu->solitaire)->screen, CSolitaire::ID_SKIP);
    } else if (menu->hog) {
        ClickElement(static_cast<CHog*>(menu->hog)->screen, CHog::ELEMENT_LEAVE);
    } else if (menu->ftd) {
        ClickElement(static_cast<CFtd*>(menu->ftd)->screen, CFtd::ELEMENT_SKIP);
    } else {
        return false;
    }
    ++s.clicks;
    s.leaving = true;
    return true;
}

// Where the game stands, for the minute lines: the application's state and what is open.
std::string Where() {
    std::string where = "state " + std::to_string(g_pApp ? g_pApp->GetState() : -1);
    const CMainMenu* m = g_pMainMenu;
    const std::pair<const char*, bool> open[] = {
        {"name entry", g_pGame && g_pGame->enterName},
        {"menu", m && m->logoMenu && FullyShown(m->logoMenu)},
        {"story", m && m->story},
        {"change name", m && m->changeName},
        {"help", m && m->help},
        {"options", m && m->options},
        {"exit dialog", m && m->exitDialog},
        {"menu dialog", m && (m->tryMoreGames || m->moreChallenge || m->noAudio || m->skipSolitaires)},
        {"menu hint", m && m->hint},
        {"board", m && m->board},
        {"solitaire", m && m->solitaire},
        {"hidden object", m && m->hog},
        {"differences", m && m->ftd},
    };
    for (const auto& o : open)
        if (o.second) where += std::string(", ") + o.first;
    return where;
}

void Hook(int frame) {
    Soak& s = s_soak;
    static int minute = 0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
    if (elapsed >= 60.0 * (minute + 1)) {
        ++minute;
        std::fprintf(stderr, "soak: %d min, frame %d, %s\n", minute, frame, Where().c_str());
    }
    s.frames = frame;
    s_lastFrameMs = NowMs();
    if (g_pM3 && g_pM3 != s.lastBoard) ++s.boards;
    s.lastBoard = g_pM3;
    TrackActivity();
    PickLevel();
    if (g_pM3 && g_pM3->LevelInfo.FileNumber > 0) s.levelFiles.insert(g_pM3->LevelInfo.FileNumber);
    if (elapsed >= s.seconds) {
        PostQuit(0);
        return;
    }
    if (s.dragFrames > 0) {
        s.dragX += s.dragDX;
        s.dragY += s.dragDY;
        PushMove(s.dragX, s.dragY);
        if (--s.dragFrames == 0) PushButton(SDL_MOUSEBUTTONUP, s.dragX, s.dragY);
        return;
    }
    if (LeaveActivity(frame)) return;
    if (frame % 3 != 0) return;
    const int what = Pick(100);
    double x, y;
    RandomPoint(&x, &y);
    // Off the boards a part of the input goes where a player heads for: the menu's Play, the
    // story's Next, the Return key that accepts a name.
    if (!g_pM3 && what < 30) {
        CPicturesSet* story = g_pMainMenu && g_pMainMenu->story ? g_pMainMenu->story->set : nullptr;
        const bool storyNext = story && ClickElement(story, CPersonage::ELEMENT_NEXT);
        if (!storyNext && what < 20) ClickPlay();
        else if (!storyNext) PushKey(SDLK_RETURN, nullptr);
        ++s.clicks;
        return;
    }
    if (what < 55) {
        PushClick(x, y);
        ++s.clicks;
    } else if (what < 85) {
        // A drag of about one cell in one of the four directions, over a few frames.
        static const int kDir[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const int d = Pick(4);
        const double len = Uniform(40, 90);
        s.dragFrames = 2 + Pick(5);
        s.dragX = x;
        s.dragY = y;
        s.dragDX = kDir[d][0] * len / s.dragFrames;
        s.dragDY = kDir[d][1] * len / s.dragFrames;
        PushMove(x, y);
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        ++s.drags;
    } else if (what < 97) {
        static const SDL_Keycode kKeys[] = {SDLK_a, SDLK_b, SDLK_z, SDLK_SPACE, SDLK_RETURN, SDLK_BACKSPACE, SDLK_F1};
        const SDL_Keycode key = kKeys[Pick(sizeof(kKeys) / sizeof(kKeys[0]))];
        static char text[2];
        text[0] = key >= SDLK_a && key <= SDLK_z ? (char)key : 0;
        PushKey(key, text[0] ? text : nullptr);
        ++s.keys;
    } else {
        PushMove(x, y);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) s_soak.seconds = std::atof(argv[1]);
    if (argc > 2) s_soak.rng.seed((unsigned)std::strtoul(argv[2], nullptr, 10));
    if (!LinkGameData()) {
        std::fprintf(stderr, "soak: cannot link the game data beside the program\n");
        return 2;
    }
    char folder[] = "/tmp/bm_soak_XXXXXX";
    if (!mkdtemp(folder)) return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    InstallGameCreators();
    s_soak.start = std::chrono::steady_clock::now();
    s_lastFrameMs = NowMs();
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            // Start-up (before the first frame) may take longer under the sanitizer.
            const long limit = s_soak.frames > 0 ? 30000 : 180000;
            if (!done && NowMs() - s_lastFrameMs > limit) {
                std::fprintf(stderr, "soak: HANG, no frame for 30 s after frame %d\n", s_soak.frames);
                std::_Exit(3);
            }
        }
    });
    SpineOptions options;
    options.frameHook = Hook;
    // A click on the menu's Quit ends a run early: the game starts again until the time is up.
    int rc = 0, runs = 0, frames = 0;
    do {
        s_soak.lastBoard = nullptr;
        rc = RunGame(options);
        ++runs;
        frames += s_soak.frames;
    } while (rc == 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - s_soak.start).count() < s_soak.seconds);
    done = true;
    watchdog.join();
    std::string files, starts;
    for (int f : s_soak.levelFiles) files += " " + std::to_string(f);
    for (int l : s_soak.startLevels) starts += " " + std::to_string(l);
    // On stderr, unbuffered: the sanitizer's report at exit follows it.
    std::fprintf(stderr,
                 "soak: %.0f s, exit %d, runs %d, frames %d, clicks %d, drags %d, keys %d, activities %d (%d left), boards %d\n"
                 "soak: levels started from (%zu):%s\nsoak: match-3 level files played (%zu):%s\n",
                 s_soak.seconds, rc, runs, frames, s_soak.clicks, s_soak.drags, s_soak.keys, s_soak.activities, s_soak.left, s_soak.boards,
                 s_soak.startLevels.size(), starts.c_str(), s_soak.levelFiles.size(), files.c_str());
    // Random input that cannot reach a single activity in two minutes stands before a screen that
    // takes no answer: a player would be stuck there too.
    if (rc == 0 && s_soak.seconds >= 120 && s_soak.activities == 0) {
        std::fprintf(stderr, "soak: STUCK, no activity was reached; the game stands at: %s\n", Where().c_str());
        return 1;
    }
    return rc == 0 ? 0 : 1;
}
