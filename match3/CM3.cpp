// The board's lifetime: construction, Init, the activity entry point, clearing, and the pieces of
// the model every other file of the board uses.
#include "match3/CM3.h"

#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/COptions.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3Hints.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3Item.h"

#include <cstdio>
#include <cstring>

CM3* g_pM3 = nullptr;

void M3HitMask::Clear() { std::memset(Cells, 0, sizeof(Cells)); }

// The kind is not used: the board learns its level later, from the number passed to Start.
CActivity* CreateM3Board(int kind) {
    (void)kind;
    return new CM3();
}

CM3::CM3() { HintCheckpoints = new CM3HintCheckpoints(this); }

// ClearBoard has to come first because it still resets HintCheckpoints, which is deleted further
// down.
CM3::~CM3() {
    ClearBoard();
    delete Hud;
    delete MenuDialog;
    delete LevelCompleteDialog;
    delete LevelFailedDialog;
    delete SkipDialog;
    delete Options;
    delete Hint;
    delete Help;
    delete HintCheckpoints;
    // The globals are cleared only while they still point here, so a board that has since run Init
    // keeps its own registration.
    if (g_pM3 == this) g_pM3 = nullptr;
    if (g_pBoardCells == this) g_pBoardCells = nullptr;
}

// Registers the board in both globals before anything loads. The HUD and dialogs deleted here are
// nulled at once, so running Init again frees the old ones and the destructor never sees a stale
// pointer.
void CM3::Init(CMessage* owner) {
    g_pM3 = this;
    g_pBoardCells = this;
    Owner = owner;
    LoadGraphics();
    LoadSounds();
    LoadBoardDef();
    delete Hud;
    Hud = nullptr;
    delete MenuDialog;
    MenuDialog = nullptr;
    delete Help;
    Help = nullptr;
    delete Hint;
    Hint = nullptr;
    delete SkipDialog;
    SkipDialog = nullptr;
    // Without a profile the HUD is the one without limits.
    const bool limits = g_pProfiles && (g_pProfiles->IsTimedMode() || g_pProfiles->IsMovesLimitMode());
    Hud = new CPicturesSet(this, 0);
    Hud->Load(limits ? "dialogs\\m3_game_limits.xml" : "dialogs\\m3_game.xml");
    Hud->SetPostRenderCallback([] {});
    ReloadHud = false;
}

void CM3::Start(CMessage* owner, int number) {
    Init(owner);
    InitLevel(number);
}

// Returns the board to its state before a level, keeping the pictures, sounds and dialogs. It
// serves both the destructor and a board that goes on to another level.
void CM3::ClearBoard() {
    if (HintCheckpoints) HintCheckpoints->Reset();
    for (CM3Cell*& cell : Cells) {
        delete cell;
        // GetCell reports a null slot as a hole, so a cleared board reads as all holes.
        cell = nullptr;
    }
    for (CM3Item* item : DyingItems) DeleteItem(item);
    DyingItems.clear();
    for (CM3Flight* flight : Flights) delete flight;
    Flights.clear();
    for (CItemDebris* debris : DebrisList) delete debris;
    DebrisList.clear();

    LevelInfo.Clear();
    // Only the pointers are dropped; the sprites are not deleted here.
    for (CSprite*& picture : Resources.KindPictures) picture = nullptr;  // the next level loads its own
    // Input and matching.
    SelectedCol = SelectedRow = 0;
    PressX = PressY = 0.0;
    HasSelection = Dragging = false;
    LastSwap[0] = LastSwap[1] = SwapRecord();
    MovesMade = MatchCount = PossibleMoves = 0;
    ShuffleRunning = ShuffleRequested = false;
    ShuffleTime = ShuffleAnim = ShuffleAnimSpeed = 0.0;
    // Level flow.
    BonusesUsed = 0;
    ElapsedTime = 0.0;
    LevelOver = LevelWon = EndReached = GoalsDone = false;
    IdleTime = 0.0;
    HasBoxes = Skipped = TimeWarned = false;
    IntroTime = 0.0;
    IntroSoundPlayed = false;
    ExitTime = 0.0;
    ExitRunning = RestartAfterExit = false;
    BombColours = ActiveBombColour = BombState = LastBombColour = 0;
    BombTimer = BombGlow = 0.0;
    FreeRocketTimer = 180.0;
    CoinsCollected = CoinsOnBoard = 0;  // after the dying coins above have counted themselves
    ClosedTrunkLeft = false;
    for (M3ColumnColour& c : ColumnColourHistory) c = M3ColumnColour();

    IntroRunning = true;
    HudState = 0;
    HudFade = 1.0;
    FireState = 0;
    ClearFlyingZhuks();
    NextZhukId = 1;
    ZhukTimer = 180.0;
    HelpPage = 0;
}

// Gives the cell's top-left corner; either output may be null. With CellW 40 and OriginX 100,
// column 3 gives x = 220.
void CM3::CellToScreen(int col, int row, double* x, double* y) const {
    if (x) *x = (double)(CellW * col) + OriginX;
    if (y) *y = (double)(CellH * row) + OriginY;
}

void CM3::DeleteItem(CM3Item* item) { delete item; }

void CM3::PlaySound(int sound, double volume) {
    if (CSoundEffect* s = Sound(sound)) s->Play(0, volume);
}

// FailReason keeps the pointer, not a copy, so the text must outlive the board, as a string
// literal does.
void CM3::ReportUnplayable(const char* why) {
    FailReason = why;
    if (g_pPyx) g_pPyx->System_Log("Match-3 level %d cannot be played: %s", LevelIndex, why);
}

void CM3::ShowHud() {
    if (!Hud) return;
    Hud->SetSlideState(false, 1.0);
    Hud->Show(-1.0);
    Hud->SlideIn(-1.0);
    // Both alphas are written each time, so nothing stays visible from an earlier level. A timed
    // level without a move limit shows 10, 11, 14 and 12 and hides 13; with no limit all five are
    // hidden.
    const bool either = MovesMode || TimedMode;
    Hud->SetElementAlpha(10, either ? 1.0 : 0.0);
    Hud->SetElementAlpha(11, either ? 1.0 : 0.0);
    Hud->SetElementAlpha(14, either ? 1.0 : 0.0);
    Hud->SetElementAlpha(12, TimedMode ? 1.0 : 0.0);
    Hud->SetElementAlpha(13, MovesMode ? 1.0 : 0.0);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", LevelIndex);
    Hud->SetElementText(8, text);
}
