// The board's banks: every picture, description and scene of the items and effects in their
// loading order, the debris piece tables, and the 45 board sounds.
#include "match3/CM3Resources.h"

#include "framework/Globals.h"
#include "framework/effects/CLightningFX.h"
#include "framework/resources/CResourceManager.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3.h"

#include <cstdio>

namespace {

// The position in this list is the sound id, so the order has to follow the M3_SND_ numbering: a
// name inserted in the middle shifts every later sound by one. A name too many does not compile. A
// name too few does compile and leaves a null at the end, which M3SoundFile would return and
// LoadSounds would pass on.
const char* const kSoundFiles[M3_SND_COUNT] = {
    "bottle_drop.ogg", "zhuk_moving.ogg", "item_from_trunk.ogg", "bonus_appears.ogg", "trunk_activated.ogg",
    "trunk_active.ogg", "shield_hit.ogg", "rocket_start.ogg", "bonus_m6.ogg", "bonus_m7.ogg",
    "bonus_shuffle.ogg", "bonus_star.ogg", "box_explosion.ogg", "coin_taken.ogg", "collapse3a.ogg",
    "second_collapse.ogg", "fog_disabled.ogg", "break_ice.ogg", "spawn_ice.ogg", "item_drop.ogg",
    "key_moving.ogg", "break_leaf.ogg", "drop_figures.ogg", "drop_figures2.ogg", "lock_unlocked.ogg",
    "click_timed.ogg", "LevelCompleteFanfares.ogg", "gold_to_shape.ogg", "button_bomb_start.ogg",
    "button_bomb_explode.ogg", "button_bomb_frozen.ogg", "ChainClear.ogg", "DirtyClear.ogg", "CannonShot.ogg",
    "CannonExplosion.ogg", "FireAppears.ogg", "GroundClear.ogg", "level_complete_transfer.ogg",
    "zhuk_fly.ogg", "star_appears.ogg", "remove_aurora.ogg", "coin_halves_joins.ogg",
    "bug_coin_unlocked.ogg", "locked_area_clear.ogg", "level_complete_firework.ogg"};

// A debris table's numbered pictures and their offsets. The picture name is made from `format`
// with the piece number (and, for two-number formats, `group` first).
struct PieceTableDef {
    // The slot of R.Pieces that the row fills. The loader goes by this value and not by the row's
    // position, so rows may be reordered freely.
    int id;
    // Handed to snprintf at run time, so its number of %d fields has to agree with `group`: two
    // when group is non-zero, one when it is 0.
    const char* format;
    int group;  // 0: the format takes the piece number only
    // How many pictures to try, not how many must exist. It may not exceed the ten rows of
    // `offsets`.
    int count;
    // Row i belongs to the picture numbered i + 1, x before y; negative values are allowed. Rows
    // left out are zero, so a count raised without a new pair puts that piece at 0, 0.
    int offsets[10][2];
};

// An example of a two-number row: M3_PIECES_TOGGLE2 has group 2, so its fifth piece is
// graph\m3\item_eff\toggle_button\2\5.png with the offset 40, 38. The two toggle groups share one
// set of offsets, as do the orange and the blue bomb, but each row keeps its own copy, so a change
// to one has to be repeated in the other.
const PieceTableDef kPieceTables[] = {
    {M3_PIECES_BOARDS_HOR, "graph\\m3\\item_eff\\walls\\boards\\hor\\%d.png", 0, 5,
     {{2, 22}, {-12, 16}, {32, 14}, {33, 24}, {1, 16}}},
    {M3_PIECES_BOARDS_VER, "graph\\m3\\item_eff\\walls\\boards\\ver\\%d.png", 0, 5,
     {{14, -12}, {25, 1}, {15, 7}, {13, 33}, {14, 40}}},
    {M3_PIECES_STONES_HOR, "graph\\m3\\item_eff\\walls\\stones\\hor\\%d.png", 0, 5,
     {{46, 14}, {34, 13}, {11, 14}, {-13, 15}, {-5, 15}}},
    {M3_PIECES_STONES_VER, "graph\\m3\\item_eff\\walls\\stones\\ver\\%d.png", 0, 5,
     {{14, -14}, {14, 6}, {14, 7}, {16, 26}, {15, 30}}},
    {M3_PIECES_ICE, "graph\\m3\\item_eff\\FIG_spec_ICE_01_0%d.png", 0, 8,
     {{54, 9}, {25, 9}, {54, 33}, {12, 52}, {4, 9}, {6, 37}, {38, 40}, {28, 19}}},
    {M3_PIECES_BOX, "graph\\m3\\item_eff\\FIG_spec_BOX_ver_0%d.png", 0, 9,
     {{7, 10}, {7, 37}, {59, 10}, {60, 38}, {18, 10}, {19, 24}, {19, 38}, {39, 38}, {19, 54}}},
    {M3_PIECES_BOTTLE, "graph\\m3\\item_eff\\bottle\\%d.png", 0, 6,
     {{15, 73}, {-6, 69}, {18, 38}, {3, 32}, {22, -2}, {7, 1}}},
    {M3_PIECES_STONE_GROUND, "graph\\m3\\item_eff\\stone\\ground\\p%d.png", 0, 5,
     {{-6, -3}, {8, -5}, {-8, 12}, {13, 23}, {20, -1}}},
    {M3_PIECES_STONE_DROPPING, "graph\\m3\\item_eff\\stone\\dropping\\piece%d.png", 0, 5,
     {{5, 15}, {-10, 23}, {22, 27}, {25, -6}, {-9, -11}}},
    {M3_PIECES_LEAF, "graph\\m3\\item_eff\\tree\\p%d.png", 0, 4, {{-7, -8}, {25, -9}, {-5, 26}, {31, 23}}},
    {M3_PIECES_COIN_LOCK, "graph\\m3\\item_eff\\FIG_spec_COIN_LOCK_0%d.png", 0, 5,
     {{14, 9}, {7, 7}, {41, 7}, {6, 36}, {40, 36}}},
    {M3_PIECES_STONED_COIN, "graph\\m3\\item_eff\\stoned_coin\\p%d.png", 0, 5,
     {{16, 3}, {4, 18}, {15, 17}, {26, 45}, {36, 8}}},
    {M3_PIECES_CHAIN, "graph\\m3\\item_eff\\chain\\%d.png", 0, 3, {{39, 0}, {24, 16}, {0, 29}}},
    // Pieces 4 and 5 of a toggle group: the upper left and the lower right, inside the cell.
    {M3_PIECES_TOGGLE1, "graph\\m3\\item_eff\\toggle_button\\%d\\%d.png", 1, 5,
     {{39, 0}, {24, 16}, {0, 29}, {4, 4}, {40, 38}}},
    {M3_PIECES_TOGGLE2, "graph\\m3\\item_eff\\toggle_button\\%d\\%d.png", 2, 5,
     {{39, 0}, {24, 16}, {0, 29}, {4, 4}, {40, 38}}},
    {M3_PIECES_COIN_LEAF1, "graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", 1, 4,
     {{38, 9}, {28, 36}, {3, 39}, {-4, 18}}},
    {M3_PIECES_COIN_LEAF2, "graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", 2, 3, {{1, 28}, {18, 33}, {35, 8}}},
    {M3_PIECES_COIN_LEAF3, "graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", 3, 4,
     {{37, 32}, {8, 27}, {-5, 20}, {-2, -1}}},
    {M3_PIECES_ORANGE_BOMB, "graph\\m3\\item_eff\\OrangeBomb%d.png", 0, 9,
     {{-11, -9}, {36, -4}, {39, 25}, {23, 12}, {17, 48}, {-3, 44}, {18, 34}, {-4, 25}, {-5, -3}}},
    {M3_PIECES_BLUE_BOMB, "graph\\m3\\item_eff\\BlueBomb%d.png", 0, 9,
     {{-11, -9}, {36, -4}, {39, 25}, {23, 12}, {17, 48}, {-3, 44}, {18, 34}, {-4, 25}, {-5, -3}}},
};
// This compares the number of rows only. Two rows with the same id would pass: the later one would
// overwrite the earlier, and some other table would never be filled.
static_assert(sizeof(kPieceTables) / sizeof(kPieceTables[0]) == M3_PIECES_COUNT, "one definition per table");

// Without a resource manager the result is null, so the loaders below can run through without a
// check at each line. Users of the pictures have to expect null.
CSprite* Pic(const char* file) { return g_pResourceManager ? g_pResourceManager->GetSprite(file, false) : nullptr; }
// Goes with the .psi files; the .psb files go through Bps and the .scn files through Scene. The
// three return different types, so the extension in a path has to match the helper that is called.
CPsParam* Ps(const char* file) { return g_pResourceManager ? g_pResourceManager->GetPsParam(file) : nullptr; }
CBpsParam* Bps(const char* file) { return g_pResourceManager ? g_pResourceManager->GetBpsParam(file) : nullptr; }
CScene2D* Scene(const char* file) { return g_pResourceManager ? g_pResourceManager->GetScene(file) : nullptr; }

// For formats with exactly one integer field: "%02d.png" with 7 gives 07.png, "0%d.png" with 3
// gives 03.png.
CSprite* PicN(const char* format, int n) {
    char name[128];
    // snprintf cuts a name that does not fit and still ends it with a zero, so a path of 128
    // characters or more would ask for a wrong file rather than write past the buffer.
    std::snprintf(name, sizeof(name), format, n);
    return Pic(name);
}

// The particle counterpart of PicN, with the same limit on the length of the name.
CPsParam* PsN(const char* format, int n) {
    char name[128];
    std::snprintf(name, sizeof(name), format, n);
    return Ps(name);
}

}  // namespace

// The parameter is a plain int, so both ends are checked: with 45 sounds, 0 to 44 read the table,
// while -1 and 45 get the fallback. The string returned has static storage and is not the caller's
// to free.
const char* M3SoundFile(int sound) { return sound >= 0 && sound < M3_SND_COUNT ? kSoundFiles[sound] : ""; }

CM3Resources::CM3Resources() = default;

// The lightning parameters are the one thing LoadGraphics makes with new, so they are freed here;
// the other pointers come from the resource manager and are left alone. A group whose file failed
// to load holds null, which delete accepts.
CM3Resources::~CM3Resources() {
    for (M3ToggleGroupRes& t : Toggle) delete t.Lightning;
}

// Fills Resources from start to end and reports nothing: a picture that is not there shows only as
// a null pointer. It can run again on the same board, since plain pointers are overwritten, the
// lightning is freed first and the debris tables are reset.
void CM3::LoadGraphics() {
    CM3Resources& R = Resources;
    // bottle
    R.Bottle = Pic("graph\\m3\\bottle\\bottle.png");
    R.BottleFront = Pic("graph\\m3\\bottle\\front.png");
    R.BottleLiquid = Pic("graph\\m3\\bottle\\liquid.png");
    R.BottlePs = Ps("particles\\bottle.psi");
    R.BottleDrop = Pic("graph\\m3\\bottle\\kaplja_texture.png");
    R.BottleExplosion = Ps("particles\\bottle_explosion.psi");
    R.WaterDrop = Pic("graph\\scene_tex\\waterdrop_texture.png");
    // trunk
    R.Trunk = Pic("graph\\m3\\Trunk\\Trunk.png");
    R.TrunkActivated = Bps("particles\\trunk_activated.psb");
    R.TrunkCap = Pic("graph\\m3\\Trunk\\TrunkCap.png");
    R.TrunkHinge = Pic("graph\\m3\\Trunk\\TrunkHing.png");
    R.TrunkLock = Pic("graph\\m3\\Trunk\\TrunkLock.png");
    R.FromTrunk = Ps("particles\\from_trunk.psi");
    R.TrunkTile = Pic("graph\\m3\\trunk_tile.png");
    // toggle groups
    for (int g = 1; g <= 2; ++g) {
        // File names count the groups from 1, the array from 0: group 1 is Toggle[0] with red.lfx,
        // group 2 is Toggle[1] with green.lfx.
        M3ToggleGroupRes& t = R.Toggle[g - 1];
        t.Button = PicN("graph\\m3\\ToggleButton%d.png", g);
        t.SpaceOn = PicN("graph\\m3\\ToggleButtonSpace%don.png", g);
        t.Blocker = PicN("graph\\m3\\border\\iFace_mainTile_blocker_0%d.png", g);
        t.Particles = PsN("particles\\toggle_button_ps%d.psi", g);
        // Frees what an earlier load left, which would otherwise leak. On the first load this
        // relies on the pointer having started out as null.
        delete t.Lightning;
        t.Lightning = new CLightningFXParams();
        // The parameters read their file themselves, without the resource manager, so success has
        // to be tested here.
        if (!t.Lightning->Load(g == 1 ? "particles\\red.lfx" : "particles\\green.lfx")) {
            delete t.Lightning;
            // Null marks the group as having no lightning. It also keeps the destructor, or the
            // next load, from deleting the same object a second time.
            t.Lightning = nullptr;
        }
    }
    // gem blending
    R.BlendGem = Pic("graph\\m3\\border\\AlphaBlendGem.png");
    R.BlendGemBlocker = Pic("graph\\m3\\border\\AlphaBlendGemBlocker.png");
    // cannon
    R.Cannon = Pic("graph\\m3\\Cannon.png");
    R.Ball = Pic("graph\\m3\\Ball.png");
    R.CannonTile = Pic("graph\\m3\\border\\iFace_mainTile_Cannon.png");
    R.WhiteSquare = Pic("graph\\m3\\border\\white_square.png");
    R.CannonFuse[0] = Ps("particles\\cannon_fuse1.psi");
    R.CannonFuse[1] = Ps("particles\\cannon_fuse2.psi");
    // The slots run left, right, down, up. Only the index tells the directions apart, so code that
    // picks a shot has to use this order.
    R.CannonShot[0] = Ps("particles\\cannon_shot_left.psi");
    R.CannonShot[1] = Ps("particles\\cannon_shot_right.psi");
    R.CannonShot[2] = Ps("particles\\cannon_shot_down.psi");
    R.CannonShot[3] = Ps("particles\\cannon_shot_up.psi");
    R.BallExplosion[0] = Ps("particles\\ball_mech_explosion.psi");
    R.BallExplosion[1] = Ps("particles\\ball_mech_explosion2.psi");
    // zhuk
    R.ZhukScenes[0] = Scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_go.scn");
    // The two idle scenes take slots 1 and 2, between the walk in 0 and the flight in 3.
    R.ZhukScenes[1] = Scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_01.scn");
    R.ZhukScenes[2] = Scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_02.scn");
    R.ZhukScenes[3] = Scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_fly.scn");
    R.ZhukDarkBg = Pic("graph\\m3\\zhuk\\monster_dark_bg.png");
    // chain, fire, ice
    R.Chain = Pic("graph\\m3\\Chain.png");
    R.Torch = Pic("graph\\m3\\fig_spec_TORCH.png");
    R.CellsOnFire[0] = Ps("particles\\cells_on_fire_1.psi");
    R.CellsOnFire[1] = Ps("particles\\cells_on_fire_2.psi");
    R.CellsFireSmall = Ps("particles\\cells_fire_small.psi");
    R.DisableFire = Pic("graph\\m3\\DisableFire.png");
    R.DisableFirePs[0] = Ps("particles\\disable_fire1.psi");
    R.DisableFirePs[1] = Ps("particles\\disable_fire2.psi");
    R.Ice = Pic("graph\\m3\\fig_spec_ICE.png");
    R.FreezeSpawn = Ps("particles\\freeze_spawn.psi");
    R.FreezeBreak = Ps("particles\\freeze_single_break.psi");
    // coins
    for (int i = 0; i < 12; ++i) R.Coins[i] = PicN("graph\\m3\\Coin\\%02d.png", i);
    R.TrunkBlockingCoin = Pic("graph\\m3\\Coin\\TrunkBlockingCoin.png");
    R.CoinDusty = Pic("graph\\m3\\FIG_spec_CoinDusty.png");
    R.CoinFromDusty = Ps("particles\\coin_from_dusty.psi");
    R.CoinLock = Pic("graph\\m3\\FIG_spec_COIN_LOCK.png");
    R.CoinShape = Pic("graph\\m3\\FIG_spec_COINSHAPE.png");
    R.CoinFromShape[0] = Ps("particles\\coin_from_shape1.psi");
    R.CoinFromShape[1] = Ps("particles\\coin_from_shape2.psi");
    R.CoinGlow = Ps("particles\\coin_glow.psi");
    R.CoinShine = Ps("particles\\coin_shine.psi");
    R.AmuletTrail[0] = Ps("particles\\amulet_trail.psi");
    R.AmuletTrail[1] = Ps("particles\\amulet_trail2.psi");
    R.CoinStoned = Pic("graph\\m3\\Coin\\Stoned.png");
    R.CoinFrozen = Pic("graph\\m3\\Coin\\Frozen.png");
    R.CoinWithBug = Pic("graph\\m3\\Coin\\WithBug.png");
    // This particle file lies beside the coin pictures, not in the particles folder like the other
    // .psi files.
    R.FrozenCoinIdle = Ps("graph\\m3\\Coin\\FrozenCoinIdleParticle.psi");
    R.CoinLeft = Pic("graph\\m3\\Coin\\Left.png");
    R.CoinRight = Pic("graph\\m3\\Coin\\Right.png");
    R.FromZhuk = Ps("particles\\from_zhuk.psi");
    // drop, key
    R.DropIdle = Scene("graph\\m3\\drop_idle.scn");
    R.DropShining[0] = Ps("particles\\drop_shining.psi");
    R.DropShining[1] = Ps("particles\\drop_shining1.psi");
    R.Key = Pic("graph\\m3\\FIG_spec_KEY_01.png");
    R.KeyBeam = Bps("particles\\key.psb");
    // box
    for (int i = 0; i < 3; ++i) R.Barrel[i] = PicN("graph\\m3\\fig_spec_BARREL_0%d.png", i + 1);
    R.ShieldTop = Pic("graph\\m3\\shield\\top.png");
    R.ShieldHub = Pic("graph\\m3\\shield\\hub.png");
    R.BoxExplosion = Ps("particles\\box_mech_explosion.psi");
    // fogs
    for (int i = 0; i < 3; ++i) R.ItemFog[i] = PsN("particles\\item_fog%d.psi", i + 1);
    R.BlackFog = Ps("particles\\black_fog.psi");
    // stone
    for (int i = 0; i < 3; ++i) R.StoneWall[i] = PicN("graph\\m3\\Stone\\FIG_spec_WALL_0%d.png", i + 1);
    // The files count from 1, so slot 0 holds FIG_spec_WALL_bomb_01.png and slot 2 holds 03.
    for (int i = 0; i < 3; ++i) R.StoneWallBomb[i] = PicN("graph\\m3\\Stone\\FIG_spec_WALL_bomb_0%d.png", i + 1);
    R.StoneExplosion = Ps("particles\\stone_explosion.psi");
    R.StoneShadow = Pic("graph\\m3\\Stone\\Shadow.png");
    // leaf
    for (int i = 0; i < 3; ++i) R.Leaf[i] = PicN("graph\\m3\\FIG_spec_TREE_BLOCK_0%d.png", i + 1);
    // bonus
    static const char* const kBonus[6] = {
        "graph\\m3\\Bonus\\powerup_dynamite.png", "graph\\m3\\Bonus\\powerup_rocket.png",
        "graph\\m3\\Bonus\\powerup_star.png",     "graph\\m3\\Bonus\\powerup_dyna_box.png",
        "graph\\m3\\Bonus\\FIG_bonus_DICE.png",   "graph\\m3\\Bonus\\powerup_staticbomb.png"};
    // The slot is the position in kBonus: dynamite 0, rocket 1, star 2, dyna box 3, dice 4, static
    // bomb 5. A new picture needs the 6 raised both in the table and in this loop.
    for (int i = 0; i < 6; ++i) R.BonusPictures[i] = Pic(kBonus[i]);
    R.BonusTrails = Ps("particles\\bonus_trails.psi");
    R.BonusAppears = Ps("particles\\bonus_appears.psi");
    R.StaticBombLightnings = Ps("particles\\staticbomb_background_lightnings.psi");
    R.BonusAppearsBeam = Bps("particles\\bonus_appears.psb");
    // Two effects of two parts each, laid flat: effect e, part p, both counted from 1, is at (e -
    // 1) * 2 + p - 1, so 2-1 is in slot 2. ButtonPs and ButtonClear are laid out the same way.
    R.BonusExplosion[0] = Ps("particles\\bonus_explosion1-1.psi");
    R.BonusExplosion[1] = Ps("particles\\bonus_explosion1-2.psi");
    R.BonusExplosion[2] = Ps("particles\\bonus_explosion2-1.psi");
    R.BonusExplosion[3] = Ps("particles\\bonus_explosion2-2.psi");
    // bombs and buttons
    R.BombButton[0] = Pic("graph\\m3\\BombButton1.png");
    R.BombButton[1] = Pic("graph\\m3\\BombButton2.png");
    R.ActivatorBlue = Ps("particles\\activator_blue.psi");
    R.ActivatorRed = Ps("particles\\activator_red.psi");
    R.Button[0] = Pic("graph\\m3\\Button1.png");
    R.Button[1] = Pic("graph\\m3\\Button2.png");
    R.ButtonPs[0] = Ps("particles\\button1-1.psi");
    R.ButtonPs[1] = Ps("particles\\button1-2.psi");
    R.ButtonPs[2] = Ps("particles\\button2-1.psi");
    R.ButtonPs[3] = Ps("particles\\button2-2.psi");
    R.IceBombPs = Ps("particles\\ice_bomb.psi");
    R.ButtonClear[0] = Ps("particles\\button1-clear-1.psi");
    R.ButtonClear[1] = Ps("particles\\button1-clear-2.psi");
    R.ButtonClear[2] = Ps("particles\\button2-clear-1.psi");
    R.ButtonClear[3] = Ps("particles\\button2-clear-2.psi");
    R.BombFlight[0] = Ps("particles\\bomb1-flight.psi");
    R.BombFlight[1] = Ps("particles\\bomb2-flight.psi");
    R.IceBombCenter = Pic("graph\\m3\\IceBomb\\IceBombCenter.png");
    // The order here is top, left, right, bottom, which is not that of CannonShot; an index for
    // one does not fit the other.
    R.Snow[0] = Pic("graph\\m3\\IceBomb\\SnowTop.png");
    R.Snow[1] = Pic("graph\\m3\\IceBomb\\SnowLeft.png");
    R.Snow[2] = Pic("graph\\m3\\IceBomb\\SnowRight.png");
    R.Snow[3] = Pic("graph\\m3\\IceBomb\\SnowBottom.png");
    // Two pictures fill four slots in turn, so stepping through 0 to 3 shows 1-1, 1-2, 1-1, 1-2.
    // Slots 0 and 2 hold the same pointer, as do 1 and 3. Bomb2 is filled likewise.
    R.Bomb1[0] = R.Bomb1[2] = Pic("graph\\m3\\Bomb1-1.png");
    R.Bomb1[1] = R.Bomb1[3] = Pic("graph\\m3\\Bomb1-2.png");
    R.BombShadow = Pic("graph\\m3\\BombShadow.png");
    R.Bomb1Ps = Ps("particles\\bomb1.psi");
    R.Bomb2[0] = R.Bomb2[2] = Pic("graph\\m3\\Bomb2-1.png");
    R.Bomb2[1] = R.Bomb2[3] = Pic("graph\\m3\\Bomb2-2.png");
    R.Bomb2Ps = Ps("particles\\bomb2.psi");
    R.BombExplosion[0] = Ps("particles\\bomb_mech_explosion.psi");
    R.BombExplosion[1] = Ps("particles\\bomb_mech_explosion2.psi");
    R.BombButtonTile = Pic("graph\\m3\\bomb_button_tile.png");
    // misc
    R.StarAppears = Bps("particles\\star_appears.psb");
    // Fonts are looked up by name and have no helper above, so the test for the manager is written
    // out here.
    R.UserNameFont = g_pResourceManager ? g_pResourceManager->FindFont("username") : nullptr;
    R.Dynamite = Pic("graph\\m3\\fig_dynamite.png");
    R.DynamiteParticle = Ps("particles\\dynamite_particle.psi");
    for (int i = 0; i < 3; ++i) R.Salut[i] = PsN("particles\\level_complete_salut%d.psi", i + 1);
    // effect pictures
    static const char* const kEffects[CM3Resources::kEffectPictures] = {
        "graph\\m3\\sfx\\sfx1_candle_fire.png",  "graph\\m3\\sfx\\sfx_amulet.png",
        "graph\\m3\\sfx\\sfx_arrow.png",         "graph\\m3\\sfx\\sfx_mice.png",
        "graph\\m3\\sfx\\sfx_skull.png",         "graph\\m3\\sfx\\sfx_skulljaw.png",
        "graph\\m3\\sfx\\sfx_vial_liquid.png",   "graph\\m3\\sfx\\sfx_rune_glow.png",
        "graph\\m3\\sfx\\sfx_book_pages.png",    "graph\\m3\\sfx\\sfx_cup_rear.png",
        "graph\\m3\\sfx\\sfx_cup_front.png",     "graph\\m3\\sfx\\sfx_cup_liquid.png",
        "graph\\m3\\sfx\\sfx_cup_liquidglow.png", "graph\\m3\\sfx\\sfx_lightning_base.png",
        "graph\\m3\\sfx\\sfx_lightning_glow.png"};
    // The table and the loop share kEffectPictures. Raising it without adding a path would leave a
    // null in kEffects and pass that to Pic.
    for (int i = 0; i < CM3Resources::kEffectPictures; ++i) R.Effects[i] = Pic(kEffects[i]);

    // The debris piece tables: each ends at its first missing picture.
    for (const PieceTableDef& def : kPieceTables) {
        M3PieceTable& table = R.Pieces[def.id];
        // Starts from a fresh table, because Count is only written when a picture is found: on a
        // repeated load whose first picture is missing, the old count and pieces would otherwise
        // stay.
        table = M3PieceTable();
        // Bounded twice: by the row's own count and by the room in the table.
        for (int i = 0; i < def.count && i < M3PieceTable::kMaxPieces; ++i) {
            char name[128];
            // The group goes in before the piece number: group 3 with i = 0 gives
            // coin_leaf\3\piece1.png.
            if (def.group) std::snprintf(name, sizeof(name), def.format, def.group, i + 1);
            else std::snprintf(name, sizeof(name), def.format, i + 1);
            CSprite* picture = Pic(name);
            // Stops instead of skipping, so the filled entries stay without gaps. If picture 4 of
            // 5 is missing, Count ends at 3 and picture 5 is not tried.
            if (!picture) break;
            table.Pieces[i].Picture = picture;
            table.Pieces[i].OffsetX = def.offsets[i][0];
            table.Pieces[i].OffsetY = def.offsets[i][1];
            // Written after the entry is complete, so the entries below Count have both a picture
            // and an offset.
            table.Count = i + 1;
        }
    }
}

// Sounds[i] gets the file of sound id i, so the ids index both arrays alike. Without a sound
// manager the whole array is set to null. It uses nothing that LoadGraphics sets, so the two can
// run in either order.
void CM3::LoadSounds() {
    for (int i = 0; i < M3_SND_COUNT; ++i) Sounds[i] = g_pSoundManager ? g_pSoundManager->GetSound(kSoundFiles[i]) : nullptr;
}
