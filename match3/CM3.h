// The match-3 board: the grid of cells, the level it plays, its pictures and sounds, the frame
// loop and the drawing. Made by the game's board creator for every match-3 level the menu starts;
// while it lives, g_pM3 (and g_pBoardCells) point to it.
#pragma once

#include "app/Activities.h"
#include "framework/gui/CMessage.h"
#include "framework/scene/BoardCells.h"
#include "match3/CM3Cell.h"
#include "match3/CM3Flight.h"
#include "match3/CM3LevelInfo.h"
#include "match3/CM3Resources.h"
#include "match3/M3Defs.h"
#include "match3/items/CM3Zhuk.h"

#include <string>
#include <utility>
#include <vector>

class CM3Item;
class CItemDebris;
class CM3HintCheckpoints;
class CSprite;
class CSoundEffect;
class CPicturesSet;
class CHelp;
class CHint;
class COptions;
class TiXmlDocument;

// The last colour drawn for a column and how many times in a row it was drawn.
struct M3ColumnColour {
    int Colour = 0;
    int Count = 0;
};

class CM3 : public CMessage, public CActivity, public BoardCells {
public:
    CM3();
    ~CM3() override;
    CM3(const CM3&) = delete;
    CM3& operator=(const CM3&) = delete;

    // ---- lifetime and level files -------------------------------------------------------------
    // Once after construction: banks of pictures and sounds, the geometry, the HUD.
    void Init(CMessage* owner);
    // Loads and sets up the index-th match-3 level (1-based over the Level entries of the table).
    void InitLevel(int index);
    void LoadLevel(int fileNumber);
    void SetupLevel();
    void LoadBoardDef();
    void LoadGraphics();
    void LoadSounds();
    void ClearBoard();
    // Reads a level file's text (the part of LoadLevel after ClearBoard); false when it does not
    // parse. Also used by the fuzz target.
    bool ReadLevelText(const char* text, const char* what);
    // Reads board_def.xml's text (the part of LoadBoardDef before the border pictures).
    bool ReadBoardDefText(const char* text, const char* what);
    // The file number of the index-th Level entry of the level table's text (0: none).
    static int LevelFileNumber(const TiXmlDocument& table, int index);
    // Lays the board out in the middle of the screen over the cells that exist.
    void CentreBoard();

    // ---- geometry -----------------------------------------------------------------------------
    void CellToScreen(int col, int row, double* x, double* y) const override;
    int CellWidth() const override { return CellW; }
    int CellHeight() const override { return CellH; }
    // The cell at (col, row): null outside the grid or for a hole.
    CM3Cell* GetCell(int col, int row) const { return M3InGrid(col, row) ? Cells[M3CellIndex(col, row)] : nullptr; }
    static void DeleteItem(CM3Item* item);

    // ---- colours and set-up helpers -----------------------------------------------------------
    // A colour drawn by the kinds' chances, never three equal draws in a row for one column
    // (written with the standard piece).
    int RandomColourForColumn(int column);
    // Which item attribute decides the item of a cell (-1: none), by the set-up's precedence.
    static int ItemAttributeOf(const CM3Cell& cell);
    // Re-colours the random pieces until the board has no ready-made run and at least one move,
    // at most maxAttempts times; returns the attempts made. With stopWhenHopeless it stops as soon
    // as no re-roll can succeed (a run made of fixed pieces only, no random piece to re-roll, or
    // fewer than two kinds to roll).
    int RerollPieces(int maxAttempts, bool stopWhenHopeless);
    static constexpr int kMaxRerolls = 10000;
    // The number of re-roll attempts the last set-up made.
    int LastRerollAttempts = 0;

    // The cell under a screen point: false (and the selection cleared) outside the grid rectangle,
    // else whether a cell exists at (*col, *row). A board without a cell size takes no points.
    bool ScreenToCell(int* col, int* row, double x, double y);

    // ---- matching (the swap and match rules) --------------------------------------------------
    void SnapshotItems(M3Snapshot* snapshot) const;
    int FindMatches(const M3Snapshot& snapshot, M3HitMask* mask) const;
    int CountPossibleMoves();
    bool IsIdleStandardItem(const CM3Item* item) const;
    bool IsCellSwappable(int col, int row) const;
    bool CanSwap(int c1, int r1, int c2, int r2);
    void ResolveMatches();
    void CheckNoMoves(double dt);
    void UpdateGravity(double dt);
    bool IsBoardInteractive() const;

    // ---- swapping, removal and gravity --------------------------------------------------------
    bool SwapWouldMatch(int c1, int r1, int c2, int r2) const;
    void Swap(int c1, int r1, int c2, int r2);
    bool CanPlaceBonus(int col, int row, int kind) const;
    // The dice bonus acts only once the bonus rules can fire it; until then no dice is planted.
    static bool DiceBonusReady;
    void ClearSelection() { HasSelection = false; }
    bool IsSpawnCell(int col, int row) const;
    bool CanFall(int col, int row, bool diagonal) const;
    bool HasFallingAbove(int col, int row, bool diagonal) const;
    // The stuck-board reshuffle: re-colours the free pieces until the board has no run and a
    // move, at most maxAttempts times; returns the attempts made. Stops early when no attempt can
    // change the board (no free piece, fewer than two kinds).
    int ReshufflePieces(int maxAttempts);
    static constexpr int kMaxReshuffles = 10000;
    int LastReshuffleAttempts = 0;
    // A reshuffle that found no layout with a move is not tried again until the board changes
    // (a swap, a removal): set when it gave up, cleared by those.
    bool ReshuffleHopeless = false;

    // Swap and match hooks of the other item rules (empty until those rules fill them).
    void OnBonusClick(int col, int row);
    bool IsKeySwapValid(const M3Snapshot& swapped, int c1, int r1, int c2, int r2) const;
    bool IsCoinHalvesSwapValid(const M3Snapshot& swapped, int c1, int r1, int c2, int r2) const;
    bool IsDropSwapValid(const M3Snapshot& swapped, int c1, int r1, int c2, int r2) const;
    void ResetCoinHalves();
    void TickFireCounters();
    void TickZhukCounters();
    void ShowThroughWallHint();
    bool IsBonusTargeted(const CM3Item* item) const;
    bool IsKeyMoving(const CM3Item* item) const;
    bool IsCoinHalfSwappable(const CM3Item* item) const;

    // ---- coins ---------------------------------------------------------------------------------
    int CoinsCollected = 0;        // coins that flew off the board in this level
    int CoinsOnBoard = 0;          // recounted by every HitCoins; a pair of halves counts once
    bool ClosedTrunkLeft = false;  // a closed trunk with content remains (kept by the trunk rules)
    // Once no zhuk is left: the coins held by bugs are let go one after another, in random order.
    void ScheduleBugCoinRelease();
    // Hint hooks of the coin rules (the in-level hints fill them).
    void TryHintCoinHalves();
    void ResetHintIdleTimer();

    // The handler chains: each lists its steps in their fixed order; a step that belongs to an
    // item kind the board does not have yet does nothing.
    void RunMatchHandlers(const M3HitMask& mask, bool playerSwap);
    void RunEveryFrameHandlers(const M3HitMask& mask);
    void RunBonusBlastHandlers(const M3HitMask& mask);
    void RunBombBlastHandlers(const M3HitMask& mask);
    void RunStarStrikeHandlers(const M3HitMask& mask);
    void RunBottleBurstHandlers(const M3HitMask& mask);

    // Steps of the chains and of the frame that the item rules fill in.
    void HitBoxes(const M3HitMask& mask);
    void PressButtonsNearHits(const M3HitMask& mask);
    void HitLeaves(const M3HitMask& mask);
    void ClearItemFogNearHits(const M3HitMask& mask);
    void UpdateBlackFog(const M3HitMask& mask, int turn);
    void SpreadFire(const M3HitMask& mask, bool playerSwap);
    void ActivateZhuks(const M3HitMask& mask);
    void FireCannons(const M3HitMask& mask);
    void HitToggleButtons(const M3HitMask& mask, bool force);
    void BreakBoardWalls(const M3HitMask& mask);
    void HitTrunks(const M3HitMask& mask);
    void CreateBonusesFromMatches(const M3HitMask& mask);
    void HitCoins(const M3HitMask& mask, bool fromBlast);
    void SlideKeys(const M3HitMask& mask, bool fromBlast);
    void HitBonuses(const M3HitMask& mask, bool fromBlast);
    bool StartKeyUnlock(int c1, int r1, int c2, int r2);
    bool JoinCoinHalves(int c1, int r1, int c2, int r2);
    void CreateItemFog(int col, int row);
    void CreateBlackFog(int col, int row);
    void SpawnZhuk(int col, int row, int kind);
    void UpdateZhukTimer(double dt);
    void UpdateFreeRocketTimer(double dt);
    bool IsAnyTrunkOpening() const;
    bool RemoveFireSources();
    void UpdateFlyingZhuks(double dt);
    void RenderFlyingZhuks();
    void ClearFlyingZhuks();
    void CheckLevelOver(double dt);
    void UpdateHudTexts();
    void UpdateBombGlow(double dt);
    void UpdateCoinTransfer(double dt);

    // ---- hits, blasts, walls and fog ----------------------------------------------------------
    // A standard piece that nothing shields: no fog over it, no ice, no dark black fog, no zhuk.
    bool IsPlainItemAt(int x, int y) const;
    // A wall of either kind stands between two neighbouring cells (also while it is breaking).
    bool IsWallBetween(int c1, int r1, int c2, int r2) const;
    // The stones and boards walls around the cell break (with their debris).
    void BreakWallsAroundCell(int col, int row);
    // The bomb of the colour (1..2) at the cell goes off.
    void ExplodeBomb(int col, int row, int colour);
    // The cells of a 5x5 blast mask around (col, row) that walls, holes and box shields leave in
    // the blast; area uses the mask's layout. bonusRule: the two-steps-out cells need a plain piece
    // between them and the centre.
    void BlastArea(int col, int row, const unsigned char* mask, bool bonusRule, unsigned char* area) const;
    // Some cell of the row is busy with a hit: its hit effect is set and its destroy delay runs.
    bool IsRowBusyWithHit(int row) const;
    // The neighbours the rules next to hits look at, in their order: below, above, right, left.
    static const int kHitNeighbours[4][2];
    int LastBlackFogTurn = -1;   // the move count the black fog last counted down at

    // ---- bonus and bombs --------------------------------------------------------------------------
    // A wall stands between the cell and its neighbour at (dc, dr) (one of the four directions).
    static bool WallBetween(const CM3Cell* cell, int dc, int dr);
    // Item fog, ice or a zhuk keeps the rules of bonuses and buttons off the cell (true for null).
    static bool IsCellBlockedForBonus(const CM3Cell* cell);
    // Some cell has a zhuk or a plain coin (kinds 1 and 2): what the free rocket and the rocket's
    // first lists are for.
    bool HasFreeRocketGoal() const;
    // How far a dynamite at (col, row) may slide in direction (dc, dr) over the cleared cells.
    int DynamiteReach(int col, int row, int dc, int dr, const M3HitMask& mask) const;
    // A bonus made by its cell has finished appearing at screen position (x, y), the top-left of its
    // cell (the in-level hints listen).
    void OnBonusAppeared(double x, double y, int kind);
    // The bombs of the colour on the board.
    int CountBombs(int colour) const;
    // The embedded button of colour 1 or 2 goes off at (col, row): every unpressed button of that
    // colour is pressed and every bomb of the colour gets its flight from (col, row).
    void PressEmbeddedButtons(int colour, int col, int row);
    double FreeRocketTimer = 180.0;
    // A flight in the list is aimed at the cell.
    bool IsTargetedByFlight(int col, int row) const;
    // The rocket's target from (fromCol, fromRow) by its lists of priority; false when none.
    bool PickRocketTarget(int fromCol, int fromRow, int* col, int* row) const;
    static constexpr int kRocketLists = 12;
    static constexpr int kDynaboxTries = 1000;
    static constexpr int kDynaboxTargets = 5;
    // The fuse cells of the cannons whose fuse burns (the cannon rules fill it).
    void CollectArmedCannonFuses(std::vector<std::pair<int, int>>* cells) const;
    // The cell a moving zhuk at (col, row) is walking to; false when none moves there (the zhuk
    // rules fill it).
    bool MovingZhukDestination(int col, int row, int* destCol, int* destRow) const;

    // ---- level flow ---------------------------------------------------------------------------
    // Some coin or trunk is still on the board.
    bool IsGoalLeft() const;
    // What is left of the limits with the profile's extra time and moves (may be negative).
    double TimeLeft() const;
    int MovesLeft() const;
    void UpdateHudCoins();
    void ReloadHudFile();
    void UpdateSkipOffer();
    void ShowLevelComplete();
    void ShowLevelFailed();
    void UpdateNextElementText(int n);
    void SetLevelProgressBar(int extra);
    // The coins that the match-3 levels from the current one up to the city's next element ask
    // for, this level's own coins included.
    int CoinsToNextElement() const;
    // The coins a level file asks for, counted as its set-up counts them.
    static int CountLevelCoins(const char* levelText);
    // The counter beside the coin: the coins of this level still to go into the purse.
    static std::string TransferCounterText(int coins);
    void StartLevelExit(bool restart);
    std::string TransferCoinsText(int coins) const;
    static constexpr double kSkipOfferSeconds = 1200.0;
    static constexpr double kTransferUpInterval = 0.07;
    static constexpr double kTransferDownInterval = 0.03;
    static constexpr int kRestartMovesMargin = 7;
    static constexpr double kRestartSecondsMargin = 20.0;
    // The texts of level_complete elements 35, 34, 131 and 132, in that order.
    enum { TF_NEXT_ELEMENT, TF_COINS, TF_TIME, TF_MOVES };
    std::string TransferFormats[4];
    int TransferCounter = 0;
    int NextElementCoins = 0;  // CoinsToNextElement when level_complete opened
    double TransferTimer = 0.0, TransferPause = 0.0;
    bool LevelClosed = false;  // the transfer has closed the level

    // ---- cannons, toggle buttons, trunks and in-level hints -----------------------------------
    // The existing cell stops a cannon ball.
    bool IsCannonBallStop(int col, int row) const;
    // The animation phase of the toggle button found last in column order (0 without one): the
    // toggle spaces glow with it.
    double ToggleButtonPhase() const;
    // The cell exists and holds an idle standard piece.
    bool IsItemIdleAt(int x, int y) const;
    // The first cell whose zhuk (zhuk) or whose item or incoming item (else) has that id or serial.
    bool FindConditionCell(int value, int* col, int* row, bool zhuk) const;
    // A hint balloon next to the cell whose top-left is (x, y); false with hints off.
    bool ShowPositionedHint(int x, int y, int picture, bool highlight);
    void TryHintKey(CM3Item* key);
    void TryHintDrop(CM3Item* drop);
    // The current profile has the in-level hints on.
    bool HintsOn() const;
    static int GetTutorialLevel() { return -1; }
    static bool HintKeepsBoardBlocked(int code) { (void)code; return false; }
    static bool ContinueIntro(double dt) { (void)dt; return false; }

    // ---- frame, input, drawing ----------------------------------------------------------------
    void Start(CMessage* owner, int number) override;
    void Update(double dt) override;
    void Render() override;
    void RenderBorder(double alpha);
    void OnLButtonDown(double x, double y) override;
    void OnLButtonUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void OnMessage(int code, void* sender) override;
    int CompletedElement() const override { return CompletedElementNo; }
    bool GameFinished() const override { return GameFinishedFlag; }
    bool CoinTransferStarted() const override { return CoinTransferStartedFlag; }

    // The three alphas of the board's drawing.
    double DimAlpha(double base = 1.0) const;
    double CellAlpha() const;
    double FloorAlpha() const;

    // Plays a board sound (null-safe); volume -1 is the sound's own.
    void PlaySound(int sound, double volume = -1.0);
    CSoundEffect* Sound(int sound) const { return sound >= 0 && sound < M3_SND_COUNT ? Sounds[sound] : nullptr; }

    // The frame pieces of a cell from which of its eight neighbours exist (bits N_*): for each side
    // (top, right, bottom, left) the BorderPictures index of its straight piece or -1 for none, and
    // for each outer corner (top-left, top-right, bottom-left, bottom-right) whether it gets one.
    enum {
        N_TOP, N_RIGHT, N_BOTTOM, N_LEFT, N_TOP_LEFT, N_TOP_RIGHT, N_BOTTOM_RIGHT, N_BOTTOM_LEFT
    };
    static void BorderPieces(unsigned neighbours, int sides[4], bool corners[4]);
    // Which of the eight neighbours of (col, row) exist (inside the grid and not a hole).
    unsigned NeighbourMask(int col, int row) const;

    // ---- the board model ----------------------------------------------------------------------
    CM3Cell* Cells[M3_CELLS] = {};
    std::vector<CM3Item*> DyingItems;       // owned
    std::vector<CM3Flight*> Flights;        // owned
    std::vector<CItemDebris*> DebrisList;   // owned
    bool Ready = false;
    double SpeedFactor = 1.0;
    CM3LevelInfo LevelInfo;
    double OriginX = 0.0, OriginY = 0.0;
    int CellW = 0, CellH = 0;
    CM3Resources Resources;
    struct TileSet {
        CSprite* tile = nullptr;
        CSprite* glow = nullptr;
        CSprite* selected = nullptr;
        CSprite* mouse_highlight = nullptr;
    };
    TileSet TileSets[2];
    enum {
        BORDER_TILES_BACK, BORDER_STRAIGHT, BORDER_SHORT_L, BORDER_SHORT_LR, BORDER_SHORT_R, BORDER_CORNER,
        BORDER_WALL, BORDER_WALL_SHADOW, BORDER_BOARDS, BORDER_BOARDS_SHADOW, BORDER_STONES,
        BORDER_STONES_SHADOW, BORDER_COUNT
    };
    CSprite* BorderPictures[BORDER_COUNT] = {};
    CSoundEffect* Sounds[M3_SND_COUNT] = {};
    bool IntroRunning = false;
    bool ItemsAppearing = false;
    M3ColumnColour ColumnColourHistory[M3_COLS];
    int LevelIndex = 0;
    CMessage* Owner = nullptr;
    CM3HintCheckpoints* HintCheckpoints = nullptr;

    // Input and matching.
    int SelectedCol = 0, SelectedRow = 0;
    double PressX = 0.0, PressY = 0.0;
    bool HasSelection = false;
    bool Dragging = false;
    struct SwapRecord {
        bool Set = false;
        int Col = 0, Row = 0;
    };
    SwapRecord LastSwap[2];
    int MovesMade = 0;
    int MatchCount = 0;
    int PossibleMoves = 0;
    bool ShuffleRunning = false;
    double ShuffleTime = 0.0;
    bool ShuffleRequested = false;
    double ShuffleAnim = 0.0, ShuffleAnimSpeed = 0.0;
    bool ThroughWallHintArmed = false;
    int ThroughWallHintCount = 0;

    // Level flow and HUD.
    int BonusesUsed = 0;
    double ElapsedTime = 0.0;
    bool LevelOver = false;
    bool LevelWon = false;
    bool EndReached = false;
    bool GoalsDone = false;
    double IdleTime = 0.0;
    bool TimedMode = false, MovesMode = false;
    bool HasBoxes = false;
    bool Skipped = false;
    bool TimeWarned = false;
    double IntroTime = 0.0;
    bool IntroSoundPlayed = false;
    bool Restarted = false;
    double ExitTime = 0.0;
    bool ExitRunning = false, RestartAfterExit = false;
    int BombColours = 0;
    int ActiveBombColour = 0;
    double BombTimer = 0.0;
    int BombState = 0;
    double BombGlow = 0.0;
    int LastBombColour = 0;
    int HudState = 0;
    double HudFade = 1.0;
    CHelp* Help = nullptr;
    CPicturesSet* Hud = nullptr;
    CPicturesSet* MenuDialog = nullptr;
    CPicturesSet* LevelCompleteDialog = nullptr;
    CPicturesSet* SkipDialog = nullptr;
    bool SkipChosen = false;
    CPicturesSet* LevelFailedDialog = nullptr;
    COptions* Options = nullptr;
    CHint* Hint = nullptr;
    int CompletedElementNo = 0;         // the city element this level completed (0: none)
    bool GameFinishedFlag = false;      // the profile had finished the sequence when the level was won
    bool CoinTransferStartedFlag = false;  // the player collected: the level was won
    bool ReloadHud = false;
    int HelpPage = 0;

    // Fire.
    int FireState = 0;
    int FireReach = 0;

    // ---- the zhuks ------------------------------------------------------------------------------
    int NextZhukId = 1;
    double ZhukTimer = 180.0;          // seconds to the next timed hit
    bool FlyingZhuksActive = false;
    static constexpr int kMaxFlyingZhuks = 100;
    CM3FlyingZhuk FlyingZhuks[kMaxFlyingZhuks];
    // The cell's zhuk flies off the board (its animation goes with it).
    void AddFlyingZhuk(CM3Cell* cell);
    bool IsAnyZhukMoving() const;
    // Redraws of a walking direction before the zhuk settles for a free neighbour in fixed order.
    static constexpr int kZhukDirectionDraws = 32;

    // Why the level cannot be played (null when it can); the next frame sends MSG_M3_FINISHED.
    const char* FailReason = nullptr;
    bool FinishSent = false;

private:
    void AfterEndDialog();
    void OnClosedMessage(int code);
    void OnSkipDialog(int code);
    void OnLevelCompleteDialog(int code);
    void OnLevelFailedDialog(int code);
    void OnHud(int code);
    void OnMenuDialog(int code);
    void ShowHud();
    void ReportUnplayable(const char* why);
    bool HasFixedRun() const;
    void UpdateLists(double dt);
    void UpdateIntro(double dt);
    void UpdateExit(double dt);
};

extern CM3* g_pM3;

// The blast masks (5x5, column-major: (column offset + 2) * 5 + row offset + 2), by blast mode 1..2
// and by bomb colour 1..2; index 0 is empty.
extern const unsigned char g_M3BonusBlastMasks[3][25];
extern const unsigned char g_M3BombBlastMasks[3][25];
// The mask shared by the bonus blasts, the star strikes and the projectile arrivals.
extern M3HitMask g_M3HitMask;

// The game's board creator (installed for ACTIVITY_M3).
CActivity* CreateM3Board(int kind);
