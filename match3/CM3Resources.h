// What the board fetches once when it is made: item and effect pictures, particle and beam
// descriptions, scenes, the debris piece tables, and the names of its 45 sounds. Everything is
// owned by the resource cache and the sound manager; the board never frees any of it.
#pragma once

class CSprite;
class CPsParam;
class CBpsParam;
class CScene2D;
class CFont;
class CLightningFXParams;

// The board sounds, in their loading order (M3SoundFile gives the file under "sound\").
enum M3Sound {
    M3_SND_BOTTLE_DROP, M3_SND_ZHUK_MOVING, M3_SND_ITEM_FROM_TRUNK, M3_SND_BONUS_APPEARS,
    M3_SND_TRUNK_ACTIVATED, M3_SND_TRUNK_ACTIVE, M3_SND_SHIELD_HIT, M3_SND_ROCKET_START, M3_SND_BONUS_M6,
    M3_SND_BONUS_M7, M3_SND_BONUS_SHUFFLE, M3_SND_BONUS_STAR, M3_SND_BOX_EXPLOSION, M3_SND_COIN_TAKEN,
    M3_SND_COLLAPSE3A, M3_SND_SECOND_COLLAPSE, M3_SND_FOG_DISABLED, M3_SND_BREAK_ICE, M3_SND_SPAWN_ICE,
    M3_SND_ITEM_DROP, M3_SND_KEY_MOVING, M3_SND_BREAK_LEAF, M3_SND_DROP_FIGURES, M3_SND_DROP_FIGURES2,
    M3_SND_LOCK_UNLOCKED, M3_SND_CLICK_TIMED, M3_SND_LEVEL_COMPLETE_FANFARES, M3_SND_GOLD_TO_SHAPE,
    M3_SND_BUTTON_BOMB_START, M3_SND_BUTTON_BOMB_EXPLODE, M3_SND_BUTTON_BOMB_FROZEN, M3_SND_CHAIN_CLEAR,
    M3_SND_DIRTY_CLEAR, M3_SND_CANNON_SHOT, M3_SND_CANNON_EXPLOSION, M3_SND_FIRE_APPEARS,
    M3_SND_GROUND_CLEAR, M3_SND_LEVEL_COMPLETE_TRANSFER, M3_SND_ZHUK_FLY, M3_SND_STAR_APPEARS,
    M3_SND_REMOVE_AURORA, M3_SND_COIN_HALVES_JOINS, M3_SND_BUG_COIN_UNLOCKED, M3_SND_LOCKED_AREA_CLEAR,
    M3_SND_LEVEL_COMPLETE_FIREWORK,
    M3_SND_COUNT
};
const char* M3SoundFile(int sound);

// The debris piece tables, in the order they are built.
enum M3PieceTableId {
    M3_PIECES_BOARDS_HOR, M3_PIECES_BOARDS_VER, M3_PIECES_STONES_HOR, M3_PIECES_STONES_VER, M3_PIECES_ICE,
    M3_PIECES_BOX, M3_PIECES_BOTTLE, M3_PIECES_STONE_GROUND, M3_PIECES_STONE_DROPPING, M3_PIECES_LEAF,
    M3_PIECES_COIN_LOCK, M3_PIECES_STONED_COIN, M3_PIECES_CHAIN, M3_PIECES_TOGGLE1, M3_PIECES_TOGGLE2,
    M3_PIECES_COIN_LEAF1, M3_PIECES_COIN_LEAF2, M3_PIECES_COIN_LEAF3, M3_PIECES_ORANGE_BOMB,
    M3_PIECES_BLUE_BOMB,
    M3_PIECES_COUNT
};

struct M3DebrisPiece {
    CSprite* Picture = nullptr;
    int OffsetX = 0, OffsetY = 0;  // from the origin the debris is given (a cell's top-left, a wall's anchor)
};

// Up to ten pieces; Count of them are usable (the table ends at the first missing picture).
struct M3PieceTable {
    typedef M3DebrisPiece Piece;
    static constexpr int kMaxPieces = 10;
    M3DebrisPiece Pieces[kMaxPieces];
    int Count = 0;
};

// The pictures and effects of one toggle group.
struct M3ToggleGroupRes {
    CSprite* Button = nullptr;      // "graph\m3\ToggleButton%d.png"
    CSprite* SpaceOn = nullptr;     // "graph\m3\ToggleButtonSpace%don.png"
    CSprite* Blocker = nullptr;     // "graph\m3\border\iFace_mainTile_blocker_0%d.png"
    CPsParam* Particles = nullptr;  // "particles\toggle_button_ps%d.psi"
    CLightningFXParams* Lightning = nullptr;  // owned: "particles\red.lfx" / "particles\green.lfx"
};

struct CM3Resources {
    CM3Resources();
    ~CM3Resources();
    CM3Resources(const CM3Resources&) = delete;
    CM3Resources& operator=(const CM3Resources&) = delete;

    static const int kMaxKinds = 10;
    CSprite* KindPictures[kMaxKinds] = {};  // the level's piece kinds (filled by the level loader)

    // bottle
    CSprite* Bottle = nullptr; CSprite* BottleFront = nullptr; CSprite* BottleLiquid = nullptr;
    CPsParam* BottlePs = nullptr; CSprite* BottleDrop = nullptr; CPsParam* BottleExplosion = nullptr;
    CSprite* WaterDrop = nullptr;
    // trunk
    CSprite* Trunk = nullptr; CBpsParam* TrunkActivated = nullptr; CSprite* TrunkCap = nullptr;
    CSprite* TrunkHinge = nullptr; CSprite* TrunkLock = nullptr; CPsParam* FromTrunk = nullptr;
    CSprite* TrunkTile = nullptr;
    // toggle groups 1 and 2
    M3ToggleGroupRes Toggle[2];
    // gem blending
    CSprite* BlendGem = nullptr; CSprite* BlendGemBlocker = nullptr;
    // cannon
    CSprite* Cannon = nullptr; CSprite* Ball = nullptr; CSprite* CannonTile = nullptr; CSprite* WhiteSquare = nullptr;
    CPsParam* CannonFuse[2] = {};
    CPsParam* CannonShot[4] = {};  // left, right, down, up
    CPsParam* BallExplosion[2] = {};
    // zhuk
    CScene2D* ZhukScenes[4] = {};  // go, idle 1, idle 2, fly
    CSprite* ZhukDarkBg = nullptr;
    // chain, fire, ice
    CSprite* Chain = nullptr; CSprite* Torch = nullptr;
    CPsParam* CellsOnFire[2] = {}; CPsParam* CellsFireSmall = nullptr;
    CSprite* DisableFire = nullptr; CPsParam* DisableFirePs[2] = {};
    CSprite* Ice = nullptr; CPsParam* FreezeSpawn = nullptr; CPsParam* FreezeBreak = nullptr;
    // coins
    CSprite* Coins[12] = {};
    CSprite* TrunkBlockingCoin = nullptr; CSprite* CoinDusty = nullptr; CPsParam* CoinFromDusty = nullptr;
    CSprite* CoinLock = nullptr; CSprite* CoinShape = nullptr; CPsParam* CoinFromShape[2] = {};
    CPsParam* CoinGlow = nullptr; CPsParam* CoinShine = nullptr; CPsParam* AmuletTrail[2] = {};
    CSprite* CoinStoned = nullptr; CSprite* CoinFrozen = nullptr; CSprite* CoinWithBug = nullptr;
    CPsParam* FrozenCoinIdle = nullptr; CSprite* CoinLeft = nullptr; CSprite* CoinRight = nullptr;
    CPsParam* FromZhuk = nullptr;
    // drop, key
    CScene2D* DropIdle = nullptr; CPsParam* DropShining[2] = {}; CSprite* Key = nullptr; CBpsParam* KeyBeam = nullptr;
    // box
    CSprite* Barrel[3] = {}; CSprite* ShieldTop = nullptr; CSprite* ShieldHub = nullptr;
    CPsParam* BoxExplosion = nullptr;
    // fogs
    CPsParam* ItemFog[3] = {}; CPsParam* BlackFog = nullptr;
    // stone
    CSprite* StoneWall[3] = {}; CSprite* StoneWallBomb[3] = {}; CPsParam* StoneExplosion = nullptr;
    CSprite* StoneShadow = nullptr;
    // leaf
    CSprite* Leaf[3] = {};
    // bonus
    CSprite* BonusPictures[6] = {};  // dynamite, rocket, star, dynamite box, dice, static bomb
    CPsParam* BonusTrails = nullptr; CPsParam* BonusAppears = nullptr; CPsParam* StaticBombLightnings = nullptr;
    CBpsParam* BonusAppearsBeam = nullptr; CPsParam* BonusExplosion[4] = {};  // 1-1, 1-2, 2-1, 2-2
    // bombs and buttons
    CSprite* BombButton[2] = {}; CPsParam* ActivatorBlue = nullptr; CPsParam* ActivatorRed = nullptr;
    CSprite* Button[2] = {}; CPsParam* ButtonPs[4] = {};  // 1-1, 1-2, 2-1, 2-2
    CPsParam* IceBombPs = nullptr; CPsParam* ButtonClear[4] = {};  // 1-1, 1-2, 2-1, 2-2
    CPsParam* BombFlight[2] = {};
    CSprite* IceBombCenter = nullptr; CSprite* Snow[4] = {};  // top, left, right, bottom
    CSprite* Bomb1[4] = {};  // two frames, held twice
    CSprite* BombShadow = nullptr; CPsParam* Bomb1Ps = nullptr;
    CSprite* Bomb2[4] = {};
    CPsParam* Bomb2Ps = nullptr; CPsParam* BombExplosion[2] = {}; CSprite* BombButtonTile = nullptr;
    // misc
    CBpsParam* StarAppears = nullptr; CFont* UserNameFont = nullptr; CSprite* Dynamite = nullptr;
    CPsParam* DynamiteParticle = nullptr; CPsParam* Salut[3] = {};
    // effect pictures
    static const int kEffectPictures = 15;
    CSprite* Effects[kEffectPictures] = {};

    M3PieceTable Pieces[M3_PIECES_COUNT];
};
