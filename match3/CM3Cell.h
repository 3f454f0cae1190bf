// One existing position of the match-3 grid: its item and incoming item, what the level file said
// about it, and the floor features (walls, ice, fogs, fire, embedded button, toggle space).
#pragma once

#include <string>

class CM3Item;
class CParticleSystem;
class CPsParam;
class CSceneAnim;

class CM3Cell {
public:
    // The 38 level-file attributes, in the order the cell keeps them.
    enum Attribute {
        A_Stone, A_AnyItem, A_Bricks, A_Frozen, A_Fog, A_Box, A_Bonus, A_Item, A_Tiles, A_Key, A_Lock,
        A_IsEmpty, A_DisableFire, A_FireSource, A_Zhuk, A_DisableBonus, A_Hint, A_Moving, A_Coin, A_Kaplja,
        A_BombButton, A_BombBombButton, A_Chain, A_Cannon, A_BlackFog, A_HiddenCannonTarget, A_ToggleButton,
        A_ToggleButtonSpace, A_Trunk, A_Bottle, A_BombButtonItem, A_NeedMoves, A_BottomWall, A_BottomStones,
        A_BottomBoards, A_RightWall, A_RightStones, A_RightBoards,
        A_COUNT
    };
    // The attribute's name in the level file.
    static const char* AttributeName(int attribute);

    CM3Cell();
    ~CM3Cell();
    CM3Cell(const CM3Cell&) = delete;
    CM3Cell& operator=(const CM3Cell&) = delete;

    bool Blasted = false;
    CM3Item* Item = nullptr;          // owned
    CM3Item* IncomingItem = nullptr;  // owned
    double SinceHit = 0.0;
    int Col = 0, Row = 0;
    double X = 0.0, Y = 0.0;          // top-left corner on the screen
    double SpawnCooldown = 0.0;
    int PendingBonusKind = 0;
    bool PendingStandard = false;
    int Attr[A_COUNT] = {};           // as read from the level file, 0 when absent
    std::string Param;                // trunk content, kept only when Trunk is not 0

    // The zhuk standing in the cell: the whole block moves with it when it walks (all 0: none).
    int ZhukId = 0;
    int ZhukState = 0;                // 0 none, 1 appearing, 2 waiting, 3 active, 4 moving
    int ZhukKind = 0;                 // 1..5
    int ZhukHits = 0;
    CSceneAnim* ZhukAnim = nullptr;   // owned
    int ZhukTargetCol = 0, ZhukTargetRow = 0;
    int ZhukAnimKind = 0;             // 0 idle scene, 2 walk scene
    double ZhukHeading = 0.0;         // degrees: 0 up, 90 left, 180 down, 270 right
    double ZhukTargetHeading = 0.0;
    double ZhukProgress = 0.0;        // appearing (state 1) or walking (state 4), 1 s each
    double ZhukIdleTime = 0.0;
    double ZhukFps = 0.0;
    int ZhukWaitMoves = 0;
    int ZhukRunCol = 0, ZhukRunRow = 0;
    int ZhukRunLength = 0;

    // Bomb button embedded in the floor.
    bool HasButton = false;
    int ButtonColour = 0;             // 1 red, 2 blue, 3 ice bomb
    CParticleSystem* ButtonSystems[2] = {};
    bool ButtonPressed = false;
    double ButtonTimer = 0.0;
    CParticleSystem* ClearSystems[2] = {};
    CParticleSystem* ActivatorSystem = nullptr;

    // Toggle space.
    bool IsToggleSpace = false;
    int ToggleGroup = 0;
    double ToggleSpaceAlpha = 0.0;

    CParticleSystem* StrikeSystem = nullptr;

    // Ice.
    bool IcePending = false;
    double IceTimer = 0.0;
    bool HasIce = false;
    CParticleSystem* IceSystem = nullptr;
    bool IceHit = false;

    // Item fog. HasFog tells that fog was made over the cell and stays set once it has gone (its
    // cloud may still be rising); whether the fog stands now, and keeps the rules off the cell,
    // is FogBlocks.
    bool HasFog = false;
    bool FogBlocks = false;
    bool FogClearRequest = false;
    double FogClearTime = 0.0;
    CParticleSystem* FogSystem = nullptr;
    double FogRiseAccel = 0.0, FogRiseSpeed = 0.0, FogRiseOffset = 0.0;

    // Black fog (strength 0 fully dark .. 10 clear).
    int BlackFogStrength = 0;
    float BlackFogAlpha = 1.0f;
    float BlackFogTarget = 1.0f;
    CParticleSystem* BlackFogSystem = nullptr;

    // Hit effect and the delay before a marked item may go.
    bool HitEffect = false;
    CParticleSystem* HitSystems[2] = {};
    double DestroyDelay = 0.0;
    double HitGlow = 0.0;

    // Fire.
    CParticleSystem* FireSystems[2] = {};
    int FireStatus = 0;               // 0 none, 1 burning, 2 going out
    int FireMovesLeft = 0;
    int FireStartMoves = 0;
    double FireBurnTime = 0.0;
    double FireStartDelay = 0.0;
    double FireTimer = 0.0;
    CParticleSystem* DisableFireSystems[2] = {};
    int FireDistance = 0;

    // Cannon tile (the fuse cell of a cannon).
    bool CannonTileOn = false;
    CParticleSystem* CannonTileFx[2] = {};
    double CannonShotGlow = 0.0;
    double CannonTileFade = 0.0;

    bool Busy[4] = {};

    // The mark of a toggle button next to the cell: renewed to 1.0 every frame while the button
    // stands, then fading; StrikeGroup is the button's group - 1.
    double StrikeValue = 0.0;
    int StrikeGroup = 0;

    int RandomByte = 0;               // 0..255, drawn when the cell is read

    bool RightWallOn = false;
    int RightWallKind = 0;            // 1 wall, 2 stones, 3 boards
    double RightWallBreak = 0.0;
    bool BottomWallOn = false;
    int BottomWallKind = 0;
    double BottomWallBreak = 0.0;

    // Glow intensity while a bonus is forming in the cell (0: none); set by the bonus rules.
    double BonusGlow = 0.0;

    // A new particle system on the description fired at (x, y); null when there is none.
    static CParticleSystem* StartSystem(CPsParam* param, double x, double y);

    // Deletes the incoming item or the item and clears that pointer.
    void DeleteItem(bool incoming);

    // Null-safe queries: a null cell answers the value in brackets.
    static int GetItemType(const CM3Cell* cell);     // [-1]; -1 without item
    static int GetItemSerial(const CM3Cell* cell);   // [-1]; -1 without item
    static bool HasRightWall(const CM3Cell* cell);   // [false]
    static bool HasBottomWall(const CM3Cell* cell);  // [false]
    static bool HasLeftWall(const CM3Cell* cell);    // [false]; the right wall of the cell to the left
    static bool HasTopWall(const CM3Cell* cell);     // [false]; the bottom wall of the cell above
    static bool IsBusy(const CM3Cell* cell);         // [true]

    // The cell's item is a box with its shield on that side (blasts stop there).
    bool HasBoxShieldRight() const;
    bool HasBoxShieldTop() const;
    bool HasBoxShieldLeft() const;
    bool HasBoxShieldBottom() const;
    // Presses the embedded bomb button (the bomb rules, CM3Bombs.cpp).
    void PressButton();

    int GetRightWallKind() const { return RightWallOn ? RightWallKind : 0; }
    int GetBottomWallKind() const { return BottomWallOn ? BottomWallKind : 0; }
    double GetRightWallAlpha() const;
    double GetBottomWallAlpha() const;

    // A hit from the cell (fromCol, fromRow) (negative: no source cell); delay is the glow of the
    // hit effect.
    void Hit(int fromCol, int fromRow, double delay);
    // The zhuk on the cell takes the hit (true: nothing more happens to the cell).
    bool HitZhuk(bool force);
    // A zhuk stands in the cell or walks into it.
    bool ZhukBlocks = false;
    // The cell holds a coin that a cannon ball cannot collect yet (it keeps the cannon standing).
    bool HasInertCoin() const;
    // A cannon ball is aimed at the cell: its zhuk makes no more random walks.
    bool ZhukHeld = false;
    double ZhukDrawX = 0.0, ZhukDrawY = 0.0, ZhukDrawAngle = 0.0;  // the last drawing: centre, turn
    // The zhuk keeps the cell from bombs: standing, or walking and not yet half way out (or, with
    // no zhuk of its own, one walking in is past half way).
    bool IsZhukBlocking() const;
    // The zhuk with its kind's text; alpha is the cell's.
    void RenderZhuk(double alpha);
    // The zhuk block goes to the target cell and is cleared here (the animation moves with it).
    void MoveZhukTo(CM3Cell* target);
    // Every field of the zhuk block back to none (the animation is deleted).
    void ClearZhuk();
    void UpdateItemFog(double dt);
    void UpdateBlackFogAlpha(double dt);
    // Seconds per frame at which the fog rises by its speed once per frame.
    static constexpr double kFogRiseFrame = 1.0 / 60.0;

    // One frame of the cell, its steps in their fixed order.
    void Update(double dt);
    // One drawing layer of the cell.
    void Render(int layer);

private:
    void UpdateItem(double dt);
    void UpdateSpawnCooldown(double dt);
    void UpdateIncoming(double dt);
    void UpdateFogs(double dt);
    void UpdateHitEffect(double dt);
    void UpdateIceBreak(double dt);
    void UpdateIceForming(double dt);
    void UpdateButtonSystems(double dt);
    void UpdateButton(double dt);
    void UpdateFire(double dt);
    void UpdateZhuk(double dt);
    void UpdateDisableFire(double dt);
    void UpdateCannonAndStrike(double dt);
    void UpdateToggleSpace(double dt);
    void UpdateWalls(double dt);

    void RenderFloor(double a, double aFloor);
    void RenderButtons(double a);
    void RenderSelection(double a);
    void RenderItems(int layer);
    void RenderIce(double a);
    void RenderWalls(bool shadows, double aFloor);
    void RenderToggleSpace(double a);
};
