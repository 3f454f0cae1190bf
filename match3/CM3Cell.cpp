// A board cell: its attributes, queries and the steps of its frame.
#include "match3/CM3Cell.h"

#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <algorithm>

namespace {

// Runs one board cell through its frame and owns the items and particle systems in it. Update
// calls the steps in a fixed order, and they pass state to one another through fields:
// DestroyDelay holds back item removal, hit effects and ice breaking until it reaches 0. Effects
// live in pointer slots where null means nothing is running; StartSystem fills a slot and
// UpdateSystem empties it when the effect ends. Steps that need neighbours, resources or sounds go
// through g_pM3 and check it for null first.
const char* const kAttributeNames[CM3Cell::A_COUNT] = {
    "Stone", "AnyItem", "Bricks", "Frozen", "Fog", "Box", "Bonus", "Item", "Tiles", "Key", "Lock",
    "IsEmpty", "DisableFire", "FireSource", "Zhuk", "DisableBonus", "Hint", "Moving", "Coin", "Kaplja",
    "BombButton", "BombBombButton", "Chain", "Cannon", "BlackFog", "HiddenCannonTarget", "ToggleButton",
    "ToggleButtonSpace", "Trunk", "Bottle", "BombButtonItem", "NeedMoves", "BottomWall", "BottomStones",
    "BottomBoards", "RightWall", "RightStones", "RightBoards"};

// Takes the slot by reference so that it is null afterwards, which the steps read as no effect
// running.
void DeleteSystem(CParticleSystem*& ps) {
    delete ps;
    ps = nullptr;
}

// Updates a system and deletes it once it has finished.
void UpdateSystem(CParticleSystem*& ps, double dt) {
    if (!ps) return;
    ps->Update((float)dt);
    if (ps->IsFinished()) DeleteSystem(ps);
}

}  // namespace

CParticleSystem* CM3Cell::StartSystem(CPsParam* param, double x, double y) {
    if (!param) return nullptr;
    CParticleSystem* ps = new CParticleSystem();
    // A system that fails to initialise is freed here, so a caller gets either a fired system,
    // which it then owns, or null.
    if (!ps->Init(param)) {
        delete ps;
        return nullptr;
    }
    ps->FireAt((float)x, (float)y);
    return ps;
}

const char* CM3Cell::AttributeName(int attribute) {
    // The names are indexed by the Attribute enum, so both lists must keep the same order. An
    // index out of range gives an empty string, not null.
    return attribute >= 0 && attribute < A_COUNT ? kAttributeNames[attribute] : "";
}

CM3Cell::CM3Cell() = default;

CM3Cell::~CM3Cell() {
    delete Item;
    delete IncomingItem;
    // A new particle system slot in the cell must be added to this list, or its system leaks when
    // the cell is destroyed.
    CParticleSystem** systems[] = {&ButtonSystems[0], &ButtonSystems[1], &ClearSystems[0], &ClearSystems[1],
                                   &ActivatorSystem, &StrikeSystem, &IceSystem, &FogSystem, &BlackFogSystem,
                                   &HitSystems[0], &HitSystems[1], &FireSystems[0], &FireSystems[1],
                                   &DisableFireSystems[0], &DisableFireSystems[1], &CannonTileFx[0],
                                   &CannonTileFx[1]};
    for (CParticleSystem** ps : systems) DeleteSystem(*ps);
    ClearZhuk();
}

void CM3Cell::DeleteItem(bool incoming) {
    // A reference to the pointer, so that the chosen slot itself is cleared and not a copy.
    CM3Item*& slot = incoming ? IncomingItem : Item;
    delete slot;
    slot = nullptr;
}

int CM3Cell::GetItemType(const CM3Cell* cell) { return cell ? CM3Item::GetType(cell->Item) : -1; }
int CM3Cell::GetItemSerial(const CM3Cell* cell) { return cell && cell->Item ? cell->Item->Serial : -1; }
bool CM3Cell::HasRightWall(const CM3Cell* cell) { return cell && cell->RightWallOn; }
bool CM3Cell::HasBottomWall(const CM3Cell* cell) { return cell && cell->BottomWallOn; }
// A wall is stored once, in the cell to its left or above it, so the left and top queries ask the
// neighbour. With no neighbour the answer is false.
bool CM3Cell::HasLeftWall(const CM3Cell* cell) {
    return cell && g_pM3 && HasRightWall(g_pM3->GetCell(cell->Col - 1, cell->Row));
}
bool CM3Cell::HasTopWall(const CM3Cell* cell) {
    return cell && g_pM3 && HasBottomWall(g_pM3->GetCell(cell->Col, cell->Row - 1));
}
bool CM3Cell::IsBusy(const CM3Cell* cell) {
    return !cell || cell->Busy[0] || cell->Busy[1] || cell->Busy[2] || cell->Busy[3];
}

double CM3Cell::GetRightWallAlpha() const {
    if (!RightWallOn) return 0.0;
    // A break value of 0.0 means the wall is whole and is drawn at full strength; a positive value
    // is itself the fading alpha.
    return RightWallBreak == 0.0 ? 1.0 : RightWallBreak;
}

double CM3Cell::GetBottomWallAlpha() const {
    if (!BottomWallOn) return 0.0;
    return BottomWallBreak == 0.0 ? 1.0 : BottomWallBreak;
}

// ---- the frame of a cell ----------------------------------------------------------------------

void CM3Cell::Update(double dt) {
    SinceHit += dt;
    // The item step comes before the hit effect, so a DestroyDelay that runs out in this frame
    // starts the removal in the next one. The ice break comes after it and reacts in the same
    // frame.
    UpdateItem(dt);
    UpdateSpawnCooldown(dt);
    UpdateIncoming(dt);
    UpdateFogs(dt);
    UpdateHitEffect(dt);
    UpdateIceBreak(dt);
    UpdateIceForming(dt);
    UpdateButtonSystems(dt);
    UpdateButton(dt);
    UpdateFire(dt);
    UpdateZhuk(dt);
    UpdateDisableFire(dt);
    UpdateCannonAndStrike(dt);
    UpdateToggleSpace(dt);
    UpdateWalls(dt);
}

void CM3Cell::UpdateItem(double dt) {
    if (!Item) return;
    Item->Update(dt);
    if (!Item) return;  // a key or a drop that reached its goal left the cell during its update
    if (!Item->Removing || DestroyDelay != 0.0 || Item->Swapping) return;
    // Removal takes a little over 0.1 s. With dt 0.03 the progress goes 0.3, 0.6, 0.9, 1.2, and
    // the item leaves on the fourth frame.
    Item->RemoveProgress += 10.0 * dt;
    if (Item->RemoveProgress <= 1.0) return;
    CM3Item* gone = Item;
    // The slot is emptied before Kill, so anything Kill reaches finds no item here. The object is
    // still read below for its type and released item, so it must outlive that call.
    Item = nullptr;
    gone->Kill();
    if (g_pM3) g_pM3->ReshuffleHopeless = false;  // the board changed
    // A trunk hands over the item it released into its own cell.
    CM3Item* released = CM3Item::GetType(gone) == M3_ITEM_TRUNK ? static_cast<CM3TrunkItem*>(gone)->PopReleasedItem() : nullptr;
    if (PendingBonusKind == 0) {
        Item = released;
        // An emptied cell waits 0.1 s. UpdateSpawnCooldown runs next and already takes this
        // frame's dt off it.
        if (!Item) SpawnCooldown = 0.1;
        return;
    }
    delete released;  // the bonus takes the cell
    CM3BonusItem* bonus = new CM3BonusItem();
    bonus->SetKind(PendingBonusKind, true);
    // Target and position are the same, so the bonus starts at rest in this cell.
    bonus->Col = bonus->TargetCol = Col;
    bonus->Row = bonus->TargetRow = Row;
    bonus->X = X;
    bonus->Y = Y;
    bonus->Appearing = 1;
    bonus->AppearTime = 0.0;
    if (g_pM3) {
        const double cx = X + g_pM3->CellW / 2, cy = Y + g_pM3->CellH / 2;
        bonus->AppearFx = StartSystem(g_pM3->Resources.BonusAppears, cx, cy);
        if (g_pM3->Resources.BonusAppearsBeam) {
            CBeamSystem* beams = new CBeamSystem();
            if (beams->Init(g_pM3->Resources.BonusAppearsBeam)) {
                beams->FireAt((float)cx, (float)cy);
                bonus->AppearBeams = beams;
            } else {
                delete beams;
            }
        }
        g_pM3->PlaySound(M3_SND_BONUS_APPEARS);
    }
    Item = bonus;
    // The request is cleared once served, or the removal of this bonus would create another one.
    PendingBonusKind = 0;
    PendingStandard = false;
    Busy[1] = false;
}

void CM3Cell::UpdateSpawnCooldown(double dt) {
    if (SpawnCooldown > 0.0) {
        SpawnCooldown -= dt;
        if (SpawnCooldown < 0.0) SpawnCooldown = 0.0;
    }
}

void CM3Cell::UpdateIncoming(double dt) {
    if (IncomingItem) IncomingItem->Update(dt);
}

void CM3Cell::UpdateFogs(double dt) {
    UpdateItemFog(dt);
    UpdateBlackFogAlpha(dt);
}

void CM3Cell::UpdateHitEffect(double dt) {
    if (!HitEffect) {
        // The delay runs out also when the effect ended first, or a marked item would wait forever.
        if (DestroyDelay > 0.0) DestroyDelay = DestroyDelay > dt ? DestroyDelay - dt : 0.0;
        return;
    }
    if (DestroyDelay > 0.0) {
        DestroyDelay -= dt;
        if (DestroyDelay <= 0.0) {
            DestroyDelay = 0.0;
            static const int kNeighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
            for (const auto& d : kNeighbours) {
                CM3Cell* n = g_pM3 ? g_pM3->GetCell(Col + d[0], Row + d[1]) : nullptr;
                // Standard items on the four sides wobble once, in the frame in which the delay
                // ends.
                if (n && CM3Item::GetType(n->Item) == M3_ITEM_STANDART)
                    static_cast<CM3StandartItem*>(n->Item)->StartWobble();
            }
        }
    }
    // The hit particles stand still until the delay is over, while the glow below fades from the
    // start.
    if (DestroyDelay == 0.0) {
        UpdateSystem(HitSystems[0], dt);
        UpdateSystem(HitSystems[1], dt);
    }
    HitGlow -= 2.0 * dt;
    // The effect ends when both systems are gone and the glow is out; a glow of 1.0 lasts half a
    // second.
    if (!HitSystems[0] && !HitSystems[1] && HitGlow <= 0.0) HitEffect = false;
    if (HitEffect && g_pM3) g_pM3->IdleTime = 0.0;
}

void CM3Cell::UpdateIceBreak(double dt) {
    (void)dt;
    // Ice waits for the delay and for a free effect slot before it breaks.
    if (!HasIce || !IceHit || DestroyDelay != 0.0 || IceSystem || !g_pM3) return;
    HasIce = false;
    // The breaking effect shares its slot with the forming effect. UpdateIceForming advances it
    // and deletes it at the end, as long as no new ice is pending.
    IceSystem = StartSystem(g_pM3->Resources.FreezeBreak, X + g_pM3->CellW / 2, Y + g_pM3->CellH / 2);
    g_pM3->DebrisList.push_back(new CItemDebris(X, Y, &g_pM3->Resources.Pieces[M3_PIECES_ICE]));
    g_pM3->PlaySound(M3_SND_BREAK_ICE);
}

void CM3Cell::UpdateIceForming(double dt) {
    if (!IcePending) {
        UpdateSystem(IceSystem, dt);
        return;
    }
    if (!g_pM3) return;
    if (g_pM3->MovesMade == 0) g_pM3->ItemsAppearing = true;
    const bool wasBelow = IceTimer <= 1.0;
    IceTimer += dt;
    // True just once, in the frame that crosses 1.0: with dt 0.3 the timer goes from 0.9 to 1.2
    // and the effect starts.
    if (wasBelow && IceTimer > 1.0 && !IceSystem) {
        IceSystem = StartSystem(g_pM3->Resources.FreezeSpawn, X + g_pM3->CellW / 2, Y + g_pM3->CellH / 2);
        g_pM3->PlaySound(M3_SND_SPAWN_ICE);
        if (!IceSystem) {
            // Without its effect the ice forms at once, so the board does not wait for it forever.
            HasIce = true;
            IcePending = false;
        }
        return;
    }
    if (IceSystem) {
        IceSystem->Update((float)dt);
        if (IceSystem->IsFinished()) {
            DeleteSystem(IceSystem);
            // The ice stands, and can be broken, from the moment its forming effect has finished.
            HasIce = true;
            IcePending = false;
        }
    }
}

void CM3Cell::UpdateButtonSystems(double dt) {
    UpdateSystem(ActivatorSystem, dt);
    UpdateSystem(ButtonSystems[0], dt);
    UpdateSystem(ButtonSystems[1], dt);
    UpdateSystem(ClearSystems[0], dt);
    UpdateSystem(ClearSystems[1], dt);
}

void CM3Cell::UpdateButton(double dt) {
    // A pressed button stays in the floor until its timer runs out; the particle systems are
    // updated separately and may outlast it.
    if (!HasButton || !ButtonPressed) return;
    ButtonTimer -= dt;
    if (ButtonTimer <= 0.0) HasButton = false;
}

// UpdateFire is in CM3Fire.cpp, UpdateZhuk in CM3Zhuk.cpp.

void CM3Cell::UpdateDisableFire(double dt) {
    if (!Attr[A_DisableFire] || !g_pM3) return;
    const double cx = X + g_pM3->CellW / 2, cy = Y + g_pM3->CellH / 2;
    for (int i = 0; i < 2; ++i) {
        // There is no test for a finished system here, so each slot stays filled once started. A
        // new system gets its first update in the next frame.
        if (!DisableFireSystems[i]) DisableFireSystems[i] = StartSystem(g_pM3->Resources.DisableFirePs[i], cx, cy);
        else DisableFireSystems[i]->Update((float)dt);
    }
}

// The cannon tile of a fuse cell fades out once its cannon goes and is gone with its fuse sparks;
// the mark of a toggle button's neighbour fades once the button stops renewing it.
void CM3Cell::UpdateCannonAndStrike(double dt) {
    if (CannonTileOn) {
        // A fade of 0.0 means the tile is not fading. Once set above 0 it climbs to 1.0 in at most
        // half a second.
        if (CannonTileFade > 0.0) CannonTileFade = std::min(CannonTileFade + 2.0 * dt, 1.0);
        if (CannonShotGlow > 0.0) CannonShotGlow = std::max(CannonShotGlow - dt, 0.0);
        // Read before the updates, so the tile goes off one frame after its last system was
        // deleted, or at once if it had none.
        const bool anySystem = CannonTileFx[0] || CannonTileFx[1];
        UpdateSystem(CannonTileFx[0], dt);
        UpdateSystem(CannonTileFx[1], dt);
        if (!anySystem) CannonTileOn = false;
    }
    if (StrikeValue > 0.0) StrikeValue = std::max(StrikeValue - dt, 0.0);
}

void CM3Cell::UpdateToggleSpace(double dt) {
    // An alpha of exactly 1.0 is a standing space and does not change. Lowering it below 1.0
    // starts the fade, which takes at most a third of a second.
    if (ToggleSpaceAlpha > 0.0 && ToggleSpaceAlpha < 1.0) {
        ToggleSpaceAlpha -= 3.0 * dt;
        if (ToggleSpaceAlpha <= 0.0) {
            ToggleSpaceAlpha = 0.0;
            IsToggleSpace = false;
            // Groups 1 and 2 have their own debris pieces; a space of another group disappears
            // without debris.
            if (g_pM3 && (ToggleGroup == 1 || ToggleGroup == 2))
                g_pM3->DebrisList.push_back(
                    new CItemDebris(X, Y, &g_pM3->Resources.Pieces[ToggleGroup == 1 ? M3_PIECES_TOGGLE1 : M3_PIECES_TOGGLE2]));
        }
    }
    UpdateSystem(StrikeSystem, dt);
}

// A breaking wall fades out; it is gone once its value reaches 0 (at 60 frames a second the value
// lands on 0 exactly, and a wall left standing at 0 would count as whole again).
void CM3Cell::UpdateWalls(double dt) {
    if (BottomWallBreak > 0.0) {
        // At 60 frames a second a value of 1.0 goes to 0.5 and then 0.0, so the wall is gone after
        // two frames.
        BottomWallBreak -= 30.0 * dt;
        if (BottomWallBreak <= 0.0) BottomWallOn = false;
    }
    if (RightWallBreak > 0.0) {
        RightWallBreak -= 30.0 * dt;
        if (RightWallBreak <= 0.0) RightWallOn = false;
    }
}
