// The steps the end-to-end scripts share: a script's phases and the steps it has passed, a run of
// the whole game in a fresh per-user folder, paced clicks through the logos and the loading screen,
// a new player's intro (name, menu, Play, story) up to the menu or the board of level 1, clicks on
// picture-set elements and on board cells, and the tests of a board at rest.
#pragma once

#include "tests/support/GameDriver.h"

#include <SDL.h>

#include <string>
#include <vector>

class CM3;
class CPicturesSet;

// ---- the script -------------------------------------------------------------------------------

// A set is fully shown once it has faded in and stopped sliding.
bool FullyShown(const CPicturesSet* set);

// What every script keeps: the phase it is in, the frames to let pass before its next step, the
// steps passed (for the failure message) and the folder its screenshots go to.
struct ScriptSteps {
    int phase = 0;
    int wait = 0;
    int frame = 0;            // the frame of the last Tick
    int shots = 0;            // numbered screenshots taken so far
    int shotAppState = -1;    // the application state last shot during the logos and the loading
    std::string folder;       // where screenshots go, ending in '/'
    std::vector<std::string> reached;
    const char* echo = nullptr;   // when set, every step passed is also written to stderr after it
    int playClickedAt = -1;   // the frame of the last click on Play

    // The step `what` is done: on to the next phase once `frames` frames have passed.
    void Next(const char* what, int frames = 10);
    // The common start of a frame: past frame `giveUp` the script is stuck and the run leaves with
    // status 1 so the test can report where; while a wait lasts the frame passes. True when the
    // script's next step may run.
    bool Tick(int frame, int giveUp);
    // The last step: asks the game to quit and waits for the loop to end.
    void Quit();
    // A screenshot saved as `file` in the folder.
    void Snapshot(const std::string& file) const;
    // A numbered screenshot, "NN_<name>.bmp", counting on from the last one.
    void Shot(const std::string& name);
};

// The steps passed, for a failure message: "a / b / ".
std::string Joined(const std::vector<std::string>& steps);

// ---- the run ----------------------------------------------------------------------------------

// Gets a run of the whole game ready: the game data linked beside the test program, and a fresh
// folder `name` under the test's temporary folder as the per-user data home (XDG_DATA_HOME), which
// comes back in *home. A fatal failure when the game data has not been built.
void PrepareGameRun(const char* name, std::string* home);

// Writes Profiles.dat with one known player of the given XML attributes into the per-user folder
// under `home` (made when missing). Returns that folder, ending in '/'; empty when it cannot be
// written.
std::string WriteKnownPlayer(const std::string& home, const std::string& attributes);

// Runs the whole game with `hook` called at the start of every frame; the game's exit status.
int RunScripted(void (*hook)(int frame));

// The same with `script` driving the run: the hook finds it in `current` while the run lasts.
template <class Script>
int RunScripted(Script& script, Script*& current, void (*hook)(int frame)) {
    current = &script;
    const int status = RunScripted(hook);
    current = nullptr;
    return status;
}

// ---- input ------------------------------------------------------------------------------------

// Clicks kept at least `frames` frames and `ms` milliseconds of real time apart, so that each one
// lands after the game has taken the last. A run that counts its frames from 0 again starts afresh.
struct ClickPacer {
    int frames = 20;
    Uint32 ms = 250;
    int lastFrame = -1000;
    Uint32 lastTicks = 0;

    // Pushes the click when the last one is far enough back; false (and nothing pushed) when not.
    bool Click(int frame, double x, double y);
};

// Clicks through the logos and the loading screen. Every click re-arms the loading screen's 0.1 s
// end timer, so the clicks stay well apart in both game time and frames: at least 20 frames and
// 250 ms (a slow frame counts as 0.01 s of game time).
void ClickToGoOn(int frame);

// Types a word of lowercase letters, each a key press with its text.
void TypeWord(const char* word);

// The main menu's Play button.
void ClickPlay();

// A click on the middle of the hit box of element `id`; false when the set has no such element.
bool ClickElement(CPicturesSet* set, int id);

// A click on the middle of the board's cell (col, row).
void ClickCell(const CM3* board, int col, int row);

// ---- a new player's intro ---------------------------------------------------------------------

// The phase a script stands in while NewPlayerToMenu finds the main menu fully shown.
constexpr int kMenuShownPhase = 3;
// The phase a script is in once NewPlayerToBoard has found the board made.
constexpr int kBoardMadePhase = 5;

// A new player's way to the main menu, phases 0 to 2: clicks through the logos and the loading
// screen, types `name` once the name dialog is fully shown and accepts it. In kMenuShownPhase it
// is true in every frame in which the menu stands fully shown: the script then takes its own next
// step (and Next). With `shots`, a numbered screenshot of the logos, the loading screen, the name
// dialog (empty and typed) and the menu.
bool NewPlayerToMenu(ScriptSteps& s, int frame, const char* name, bool shots = false);

// A new player's way on to the board of level 1, phases 0 to 4: NewPlayerToMenu, then Play and
// the opening story read through with its Next button. True in the frame the board is found made
// (the script then stands in kBoardMadePhase, with one frame to wait). With hintsOff the player
// switches the in-level hints off at the menu, before Play, so that none can open over the board.
bool NewPlayerToBoard(ScriptSteps& s, int frame, const char* name, bool hintsOff = false);

// ---- the board --------------------------------------------------------------------------------

// Nothing on the board moves, falls, waits for a refill or is being removed; else *why says what.
bool Resting(const CM3* board, std::string* why);

// Resting, with no dialog over the board and the board taking input; else *why says what.
bool RestingAndInteractive(const CM3* board, std::string* why);

// The runs the board holds as it stands.
int Runs(const CM3* board);

// Two neighbouring cells.
struct CellPair {
    int c1 = -1, r1 = -1, c2 = -1, r2 = -1;
};

// The first pair of neighbours, row by row, whose swap the board accepts and that makes a run;
// false when there is none.
bool FindSwap(CM3* board, CellPair* out);
