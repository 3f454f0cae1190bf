// How destruction travels over the board apart from matching: the hit of one cell, the two
// blasts with their masks and the walls, holes and box shields that cut them, the breakable walls
// between cells, item fog and black fog.
#include "match3/CM3.h"

#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/sound/CSoundManager.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3ButtonItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Spreads blasts over the grid and applies them cell by cell. A blast first asks BlastArea for a
// 5x5 area, then calls CM3Cell::Hit on each cell in it, and last has MarkCleared turn the result
// into a hit mask for the board's handlers. That order matters, because MarkCleared reads the
// Removing flags that the hits set. Masks of that kind are also what break board walls, clear item
// fog and light up black fog. Both fogs work in two steps: board methods set requests or targets,
// and the per-cell update methods play them out over time.
const unsigned char g_M3BonusBlastMasks[3][25] = {
    {},
    // the plus of radius 1
    {0, 0, 0, 0, 0,
     0, 0, 1, 0, 0,
     0, 1, 1, 1, 0,
     0, 0, 1, 0, 0,
     0, 0, 0, 0, 0},
    // the diamond of radius 2
    {0, 0, 1, 0, 0,
     0, 1, 1, 1, 0,
     1, 1, 1, 1, 1,
     0, 1, 1, 1, 0,
     0, 0, 1, 0, 0},
};

// Indexed by the bomb's colour, 1 or 2. Both entries hold the same plus, so either colour reaches
// at most five cells.
const unsigned char g_M3BombBlastMasks[3][25] = {
    {},
    {0, 0, 0, 0, 0,
     0, 0, 1, 0, 0,
     0, 1, 1, 1, 0,
     0, 0, 1, 0, 0,
     0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0,
     0, 0, 1, 0, 0,
     0, 1, 1, 1, 0,
     0, 0, 1, 0, 0,
     0, 0, 0, 0, 0},
};

// Shared by the bonus blasts: an undelayed Blast clears it and passes it to the handlers, while
// delayed ones only add their cells to it.
M3HitMask g_M3HitMask = {};

// Column and row steps to the cells below, above, right and left. Diagonal neighbours do not count
// for clearing fog.
const int CM3::kHitNeighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

namespace {

// Offsets run from -2 to 2 and the column is the major index: the centre is 12 and (1, 0) is 17. A
// mask literal is therefore read transposed, which makes no difference while the masks are
// symmetric.
int MaskIndex(int dc, int dr) { return (dc + 2) * 5 + (dr + 2); }

// Target opacity by BlackFogStrength: 0 is fully dark, 10 is clear. The strength must stay within
// 0 to 10 to index this.
const float kBlackFogAlpha[11] = {1.0f, 0.75f, 0.65f, 0.6f, 0.55f, 0.45f, 0.4f, 0.3f, 0.2f, 0.15f, 0.0f};

bool IsBombAt(const CM3Cell* cell) { return cell && CM3Item::GetType(cell->Item) == M3_ITEM_BOMB; }

// The slot owns its system, so the old one is stopped and deleted before the pointer is
// overwritten.
void ReplaceSystem(CParticleSystem*& slot, CPsParam* param, double x, double y) {
    if (slot) {
        slot->Stop(true);
        delete slot;
    }
    slot = CM3Cell::StartSystem(param, x, y);
}

// Takes the pointer by reference and nulls it once the effect has finished, so callers must test
// it again afterwards.
void UpdateAndDrop(CParticleSystem*& fx, double dt) {
    if (!fx) return;
    fx->Update(static_cast<float>(dt));
    if (fx->IsFinished()) {
        fx->Stop(false);
        delete fx;
        fx = nullptr;
    }
}

}  // namespace

// ---- queries --------------------------------------------------------------------------------

bool CM3::IsPlainItemAt(int x, int y) const {
    const CM3Cell* cell = GetCell(x, y);
    if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_STANDART) return false;
    if (cell->FogBlocks || cell->HasIce || cell->ZhukBlocks) return false;
    // Black fog spoils the cell only at strength 0. From 1 upwards the item counts as plain.
    return !(cell->Attr[CM3Cell::A_BlackFog] != 0 && cell->BlackFogStrength == 0);
}

// The cells must be neighbours. A wall is stored once, on the upper or left cell of the pair:
// between (3, 5) and (3, 4) it is the bottom wall of (3, 4).
bool CM3::IsWallBetween(int c1, int r1, int c2, int r2) const {
    if (c1 == c2) {
        const int top = std::min(r1, r2);
        return CM3Cell::HasBottomWall(GetCell(c1, top));
    }
    const int left = std::min(c1, c2);
    return CM3Cell::HasRightWall(GetCell(left, r1));
}

bool CM3::IsRowBusyWithHit(int row) const {
    for (int c = 0; c < M3_COLS; ++c) {
        const CM3Cell* cell = GetCell(c, row);
        // A hit from the cell itself also counts, because Hit gives it a tiny delay above zero.
        if (cell && cell->HitEffect && cell->DestroyDelay > 0.0) return true;
    }
    return false;
}

// ---- walls ----------------------------------------------------------------------------------

namespace {

// Breaks the right (or bottom) wall of the cell when its kind may break: debris from the middle of
// the wall; true when it broke.
bool BreakWall(CM3& board, CM3Cell* cell, bool right, bool boardsOnly) {
    if (!cell) return false;
    const bool on = right ? cell->RightWallOn : cell->BottomWallOn;
    const int kind = right ? cell->RightWallKind : cell->BottomWallKind;
    double& breakValue = right ? cell->RightWallBreak : cell->BottomWallBreak;
    // A break value other than 0 means the wall is already breaking. This keeps a wall shared by
    // two hit cells from breaking, and throwing debris, twice.
    if (!on || breakValue != 0.0) return false;
    // Only kinds 2 and 3 can break; with boardsOnly just kind 3 does.
    if (boardsOnly ? kind != 3 : (kind != 2 && kind != 3)) return false;
    breakValue = 1.0;
    int table;
    if (kind == 3) table = right ? M3_PIECES_BOARDS_VER : M3_PIECES_BOARDS_HOR;
    else table = right ? M3_PIECES_STONES_VER : M3_PIECES_STONES_HOR;
    const double x = right ? cell->X + board.CellW / 2 : cell->X;
    const double y = right ? cell->Y : cell->Y + board.CellH / 2;
    board.DebrisList.push_back(new CItemDebris(x, y, &board.Resources.Pieces[table]));
    return true;
}

// The four walls around a cell in their order: its right, its bottom, the right wall of the cell to
// the left, the bottom wall of the cell above. Returns how many broke.
int BreakFourWalls(CM3& board, int col, int row, bool boardsOnly) {
    CM3Cell* cell = board.GetCell(col, row);
    int broken = 0;
    broken += BreakWall(board, cell, true, boardsOnly);
    broken += BreakWall(board, cell, false, boardsOnly);
    // The left and upper walls belong to the neighbouring cells, so they are reached through
    // those.
    if (col > 0) broken += BreakWall(board, board.GetCell(col - 1, row), true, boardsOnly);
    if (row > 0) broken += BreakWall(board, board.GetCell(col, row - 1), false, boardsOnly);
    return broken;
}

}  // namespace

void CM3::BreakWallsAroundCell(int col, int row) {
    // Hit passes its source on unchecked, so a hit without a source arrives here with negative
    // coordinates and does nothing.
    if (col < 0 || row < 0) return;
    CM3Cell* cell = GetCell(col, row);
    if (!cell) return;
    cell->Blasted = true;
    BreakFourWalls(*this, col, row, false);
}

void CM3::BreakBoardWalls(const M3HitMask& mask) {
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            if (!mask.At(c, r)) continue;
            const CM3Cell* cell = GetCell(c, r);
            // Cells whose item is covered or held leave the walls around them standing.
            if (!cell || cell->FogBlocks || cell->HasIce || cell->ZhukBlocks || cell->IsToggleSpace) continue;
            const int type = CM3Item::GetType(cell->Item);
            if (type != M3_ITEM_STANDART && type != M3_ITEM_BONUS) continue;
            const int broken = BreakFourWalls(*this, c, r, true);
            // One sound request for each wall broken, up to four for a cell.
            for (int i = 0; i < broken; ++i) PlaySound(M3_SND_BOX_EXPLOSION);
        }
    }
}

// ---- the hit of one cell --------------------------------------------------------------------

void CM3Cell::Hit(int fromCol, int fromRow, double delay) {
    if (!g_pM3) return;
    CM3& board = *g_pM3;
    const int type = CM3Item::GetType(Item);
    // Repeated hits within 0.05 s are dropped, so overlapping blasts do not strip two layers at
    // once. A bomb is exempt.
    if (type != M3_ITEM_BOMB && SinceHit < 0.05) return;
    SinceHit = 0.0;

    const bool hasSource = fromCol >= 0 && fromRow >= 0;
    const bool fromHere = hasSource && fromCol == Col && fromRow == Row;
    CM3Cell* source = hasSource ? board.GetCell(fromCol, fromRow) : nullptr;

    // The centre of a bonus blast skips the protective layers below. The order of the remaining
    // branches is the order of protection: zhuk, fog, ice, chain, and only then the item. The
    // first layer found takes the whole hit.
    if (fromHere && type != M3_ITEM_BOMB) {
        if (type == M3_ITEM_BONUS) Item->Removing = 1;
        PressButton();
        board.BreakWallsAroundCell(Col, Row);
    } else if (HitZhuk(false)) {
        // the zhuk took it
    } else if (FogBlocks) {
        // Only a request; UpdateItemFog starts the clearing, and the cell stays blocked until that
        // has run for a while.
        FogClearRequest = true;
    } else if (HasIce) {
        IceHit = true;
    } else if ((type == M3_ITEM_STANDART || type == M3_ITEM_BONUS) && Item->Chained) {
        // The chain absorbs this hit and the item stays; a later hit reaches the item.
        Item->Chained = 0;
        board.PlaySound(M3_SND_CHAIN_CLEAR);
        board.DebrisList.push_back(new CItemDebris(X, Y, &board.Resources.Pieces[M3_PIECES_CHAIN]));
    } else if (type == M3_ITEM_BONUS) {
        CM3BonusItem* bonus = static_cast<CM3BonusItem*>(Item);
        // Of the bonuses hit by another cell's blast, only these two kinds are activated here.
        if (bonus->Kind == M3_BONUS_DYNAMITE || bonus->Kind == M3_BONUS_STATICBOMB) bonus->Activate(false, true);
        if ((bonus->Kind == M3_BONUS_DYNAMITE || bonus->Kind == M3_BONUS_ROCKET) && source) source->PressButton();
        board.BreakWallsAroundCell(Col, Row);
    } else if (type == M3_ITEM_COIN) {
        // The early returns from here on also skip the hit effect, the delay and the breaking of
        // walls around the source.
        if (IsToggleSpace) return;
        CM3CoinItem* coin = static_cast<CM3CoinItem*>(Item);
        switch (coin->Kind) {
            case M3_COIN_PLAIN:
            case M3_COIN_DUSTY: coin->Removing = 1; break;
            case M3_COIN_STONED: coin->UnlockPending = 1; break;
            case M3_COIN_LOCKED:
            case M3_COIN_SHAPE:
            case M3_COIN_FROZEN: return;
            default: break;  // halves and the coin with a bug stay as they are
        }
    } else if (type == M3_ITEM_BUTTON) {
        static_cast<CM3BombButtonItem*>(Item)->Press();
    } else if (type == M3_ITEM_DROP || (type >= M3_ITEM_KEY && type <= M3_ITEM_BOTTLE)) {
        return;
    } else {
        // No item, a standard piece, a bomb, a box, a stone or a leaf. A bomb goes only by its own
        // explosion.
        if (type == M3_ITEM_BOMB && !(IsBombAt(source) && fromHere)) return;
        // Runs before anything is marked, so an item on a toggle space survives the hit.
        if (IsToggleSpace) return;
        PressButton();
        if (Item) Item->Removing = 1;
        if (type == M3_ITEM_STANDART || type == M3_ITEM_BONUS) board.BreakWallsAroundCell(Col, Row);
        const int incoming = CM3Item::GetType(IncomingItem);
        // An item on its way into the cell goes too, unless it is a bonus or a drop.
        if (IncomingItem && incoming != M3_ITEM_BONUS && incoming != M3_ITEM_DROP) DeleteItem(true);
        // Drops the last swap's record of this cell, since its item is now going away.
        for (CM3::SwapRecord& record : board.LastSwap)
            if (record.Set && record.Col == Col && record.Row == Row) record.Set = false;
    }

    // The hit effect.
    HitEffect = true;
    const double cx = X + board.CellW / 2, cy = Y + board.CellH / 2;
    const CM3Resources& res = board.Resources;
    for (int slot = 0; slot < 2; ++slot) {
        CPsParam* param;
        // Bonus effects come in pairs: entries 0 and 1 for the centre, 2 and 3 for the other
        // cells.
        if (IsBombAt(source)) param = res.BombExplosion[slot];
        else param = res.BonusExplosion[(fromHere ? 0 : 2) + slot];
        // The centre restarts its effect, while other cells keep one that is already running.
        if (fromHere) ReplaceSystem(HitSystems[slot], param, cx, cy);
        else if (!HitSystems[slot]) HitSystems[slot] = StartSystem(param, cx, cy);
    }
    HitGlow = delay;

    // The ripple: items vanish 0.1 s per cell of distance from the source.
    if (hasSource) {
        double d = std::sqrt(double((Col - fromCol) * (Col - fromCol) + (Row - fromRow) * (Row - fromRow)));
        // A zero delay stands for "not set", so the source cell gets 0.1 * 0.0001 = 0.00001 s
        // instead of 0.
        if (d == 0.0) d = 0.0001;
        // The first delay set is kept when a second blast reaches the cell, except that a cell's
        // own explosion overrides it. A cell two columns away waits 0.2 s, a diagonal neighbour
        // about 0.14 s.
        if (DestroyDelay == 0.0 || d < 0.01) DestroyDelay = 0.1 * d;
    } else {
        DestroyDelay = 0.0;
    }
    board.BreakWallsAroundCell(fromCol, fromRow);
}

// ---- blasts ---------------------------------------------------------------------------------

void CM3::BlastArea(int col, int row, const unsigned char* mask, bool bonusRule, unsigned char* area) const {
    std::memset(area, 0, 25);
    const CM3Cell* centre = GetCell(col, row);
    if (!centre) return;
    const CM3Cell* left = GetCell(col - 1, row);
    const CM3Cell* right = GetCell(col + 1, row);
    const CM3Cell* up = GetCell(col, row - 1);
    const CM3Cell* down = GetCell(col, row + 1);
    // Whole sides cut off at the centre.
    const bool cutLeft = !left || left->RightWallOn || left->HasBoxShieldRight();
    const bool cutRight = !right || centre->RightWallOn || right->HasBoxShieldLeft();
    const bool cutUp = !up || up->BottomWallOn || up->HasBoxShieldBottom();
    const bool cutDown = !down || centre->BottomWallOn || down->HasBoxShieldTop();
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            if (!mask[MaskIndex(dc, dr)]) continue;
            const int c = col + dc, r = row + dr;
            const CM3Cell* cell = GetCell(c, r);
            if (!cell) continue;
            if ((dc < 0 && cutLeft) || (dc > 0 && cutRight) || (dr < 0 && cutUp) || (dr > 0 && cutDown)) continue;
            // A wall or a shield of the cell itself that faces the centre.
            if (dc < 0 && (cell->RightWallOn || cell->HasBoxShieldRight())) continue;
            // On the right and below, the facing wall is stored on the cell before this one, hence
            // the step back by one.
            if (dc > 0 && (CM3Cell::HasRightWall(GetCell(c - 1, r)) || cell->HasBoxShieldLeft())) continue;
            if (dr < 0 && (cell->BottomWallOn || cell->HasBoxShieldBottom())) continue;
            if (dr > 0 && (CM3Cell::HasBottomWall(GetCell(c, r - 1)) || cell->HasBoxShieldTop())) continue;
            // The tips of the diamond are reached only across a plain item. For the offset (2, 0)
            // the cell at (1, 0) must pass IsPlainItemAt; a box or an iced piece there shields the
            // tip.
            if (bonusRule && (dc == 0) != (dr == 0) && (std::abs(dc) == 2 || std::abs(dr) == 2) &&
                !IsPlainItemAt(col + dc / 2, row + dr / 2))
                continue;
            area[MaskIndex(dc, dr)] = 1;
        }
    }
}

namespace {

// Cells of the area that the blast cleared: no item left, the centre, or a marked item.
void MarkCleared(const CM3& board, int col, int row, const unsigned char* area, M3HitMask* mask) {
    // Call it after the hits. A cell whose item withstood the blast, such as a locked coin, has no
    // Removing flag and stays out of the mask.
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            if (!area[MaskIndex(dc, dr)]) continue;
            const CM3Cell* cell = board.GetCell(col + dc, row + dr);
            if (!cell) continue;
            if (!cell->Item || (dc == 0 && dr == 0) || cell->Item->Removing)
                mask->Cells[M3CellIndex(col + dc, row + dr)] = 1;
        }
    }
}

// The items whose cells make a bonus blast wait longer before its chain of hits.
bool DelaysBlast(const CM3Cell& cell) {
    switch (CM3Item::GetType(cell.Item)) {
        case -1:
        case M3_ITEM_STANDART:
        case M3_ITEM_BUTTON:
        case M3_ITEM_BOX:
        case M3_ITEM_STONE:
        case M3_ITEM_LEAF:
        case M3_ITEM_BONUS: return true;
        case M3_ITEM_COIN: {
            if (cell.IsToggleSpace) return false;
            const int kind = static_cast<const CM3CoinItem*>(cell.Item)->Kind;
            // The same three coin kinds that Hit leaves untouched add no wait.
            return kind != M3_COIN_LOCKED && kind != M3_COIN_SHAPE && kind != M3_COIN_FROZEN;
        }
        default: return false;
    }
}

}  // namespace

void CM3BonusItem::Blast(int mode, bool delayed) {
    if (!g_pM3 || mode < 1 || mode > 2) return;
    CM3& board = *g_pM3;
    // A delayed blast keeps the cells already in the shared mask and adds its own; it also leaves
    // the handlers uncalled at the end.
    if (!delayed) g_M3HitMask.Clear();
    const int col = Col, row = Row;
    unsigned char area[25];
    board.BlastArea(col, row, g_M3BonusBlastMasks[mode], true, area);
    double delay = 0.0;
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            if (!area[MaskIndex(dc, dr)]) continue;
            CM3Cell* cell = board.GetCell(col + dc, row + dr);
            // Black fog within the area is lit at once, whatever becomes of the item in the cell.
            if (cell->Attr[CM3Cell::A_BlackFog] != 0) {
                cell->BlackFogStrength = 10;
                cell->BlackFogTarget = 0.0f;
            }
            if (dc == 0 && dr == 0) {
                Removing = 1;
                cell->PressButton();
            } else if (DelaysBlast(*cell)) {
                // The largest value wins and goes to every cell: 1.2 when the farthest such cell
                // is one step away, 1.3 at two steps. With only the centre in the area it stays 0.
                delay = std::max(delay, 1.1 + 0.1 * std::sqrt(double(dc * dc + dr * dr)));
            }
        }
    }
    // A second pass, because the delay is final only after the whole area has been looked at, and
    // because the hits change the items that the first pass judges.
    for (int dc = -2; dc <= 2; ++dc)
        for (int dr = -2; dr <= 2; ++dr)
            if (area[MaskIndex(dc, dr)]) board.GetCell(col + dc, row + dr)->Hit(col, row, delay);
    MarkCleared(board, col, row, area, &g_M3HitMask);
    if (!delayed) board.RunBonusBlastHandlers(g_M3HitMask);
}

void CM3::ExplodeBomb(int col, int row, int colour) {
    CM3Cell* centre = GetCell(col, row);
    if (!centre || colour < 1 || colour > 2) return;
    centre->PressButton();
    PlaySound(M3_SND_BUTTON_BOMB_EXPLODE);
    unsigned char area[25];
    // Without the bonus rule, only walls, shields and missing cells limit a bomb.
    BlastArea(col, row, g_M3BombBlastMasks[colour], false, area);
    for (int dc = -2; dc <= 2; ++dc)
        for (int dr = -2; dr <= 2; ++dr)
            if (area[MaskIndex(dc, dr)]) GetCell(col + dc, row + dr)->Hit(col, row, 0.0);
    // A mask of its own, so the cells gathered by bonus blasts are not disturbed.
    M3HitMask mask;
    mask.Clear();
    MarkCleared(*this, col, row, area, &mask);
    RunBombBlastHandlers(mask);
}

// ---- item fog -------------------------------------------------------------------------------

void CM3::CreateItemFog(int col, int row) {
    CM3Cell* cell = GetCell(col, row);
    if (!cell) return;
    cell->HasFog = true;
    cell->FogBlocks = true;
    int v = g_pPyx ? g_pPyx->Random_Int(0, 2) : 0;
    // The clamp keeps the index within the three fog pictures. The same number sets the rise: 2.0,
    // 3.5 or 5.0.
    v = std::min(std::max(v, 0), 2);
    ReplaceSystem(cell->FogSystem, Resources.ItemFog[v], cell->X + CellW / 2, cell->Y + CellH / 2);
    cell->FogRiseAccel = 2.0 + 1.5 * v;
}

void CM3::ClearItemFogNearHits(const M3HitMask& mask) {
    for (CM3Cell* cell : Cells) {
        // A nonzero clear time means the fog is already leaving, so it is not asked again.
        if (!cell || !cell->HasFog || cell->FogClearTime != 0.0 || cell->ZhukBlocks || cell->IsToggleSpace) continue;
        for (const auto& d : kHitNeighbours) {
            const int c = cell->Col + d[0], r = cell->Row + d[1];
            // The fogged cell itself need not be hit; one hit neighbour with no wall between is
            // enough.
            if (mask.At(c, r) && !IsWallBetween(cell->Col, cell->Row, c, r)) {
                cell->FogClearRequest = true;
                break;
            }
        }
    }
}

void CM3Cell::UpdateItemFog(double dt) {
    if (FogClearRequest && FogClearTime == 0.0) {
        if (FogSystem) FogSystem->Stop(false);
        // Any value above zero starts the clock below and keeps this block, with its sound, from
        // running a second time.
        FogClearTime = 0.0001;
        if (g_pM3) g_pM3->PlaySound(M3_SND_FOG_DISABLED);
    }
    UpdateAndDrop(FogSystem, dt);
    if (FogClearTime > 0.0) {
        FogClearTime += dt;
        // The cell is freed after 0.3 s, even if the fog's particles are still rising.
        if (FogClearTime > 0.3) FogBlocks = false;
        // Tested again because UpdateAndDrop may just have deleted the system.
        if (FogSystem && g_pM3) {
            // The rise keeps the same look at any frame rate: the speed is per reference frame.
            FogRiseSpeed += FogRiseAccel * dt;
            FogRiseOffset += FogRiseSpeed * (dt / kFogRiseFrame);
            FogSystem->MoveTo(static_cast<float>(X + g_pM3->CellW / 2),
                              static_cast<float>(Y + g_pM3->CellH / 2 - FogRiseOffset), true);
        }
    }
}

// ---- black fog ------------------------------------------------------------------------------

void CM3::CreateBlackFog(int col, int row) {
    CM3Cell* cell = GetCell(col, row);
    if (!cell) return;
    // Strength 0 is full darkness, so new fog starts closed.
    cell->BlackFogStrength = 0;
    ReplaceSystem(cell->BlackFogSystem, Resources.BlackFog, cell->X + CellW / 2, cell->Y + CellH / 2);
}

void CM3::UpdateBlackFog(const M3HitMask& mask, int turn) {
    const bool turnChanged = turn != LastBlackFogTurn;
    LastBlackFogTurn = turn;
    for (CM3Cell* cell : Cells) {
        if (!cell || cell->Attr[CM3Cell::A_BlackFog] == 0) continue;
        cell->BlackFogStrength = std::min(std::max(cell->BlackFogStrength, 0), 10);
        // Taken before the strength drops, so a new turn's loss shows in the target at the next
        // call. A cell lit to 10 that loses one keeps target 0 now and gets 0.15 next time.
        cell->BlackFogTarget = kBlackFogAlpha[cell->BlackFogStrength];
        // Lit fog closes by one step per change of turn, ten steps from clear to dark. Once 180 s
        // have elapsed it no longer closes.
        if (cell->BlackFogStrength > 0 && turnChanged && ElapsedTime < 180.0) --cell->BlackFogStrength;
        if (cell->IsToggleSpace) continue;
        for (const auto& d : kHitNeighbours) {
            const int c = cell->Col + d[0], r = cell->Row + d[1];
            if (!mask.At(c, r) || IsWallBetween(cell->Col, cell->Row, c, r)) continue;
            // Read before the strength is reset, so the sound belongs to cells that were fully
            // dark. A second hit neighbour then finds strength 10 and stays silent.
            const bool wasDark = cell->BlackFogStrength == 0;
            cell->BlackFogStrength = 10;
            cell->BlackFogTarget = 0.0f;
            CSoundEffect* aurora = Sound(M3_SND_REMOVE_AURORA);
            if (wasDark && !(aurora && aurora->IsPlaying())) PlaySound(M3_SND_REMOVE_AURORA);
        }
    }
}

void CM3Cell::UpdateBlackFogAlpha(double dt) {
    if (!BlackFogSystem) return;
    // Within 0.05 the alpha snaps to the target, which lets it settle rather than step back and
    // forth across it.
    if (std::fabs(BlackFogAlpha - BlackFogTarget) <= 0.05f) BlackFogAlpha = BlackFogTarget;
    else if (BlackFogAlpha > BlackFogTarget) BlackFogAlpha -= static_cast<float>(4.0 * dt);
    else BlackFogAlpha += static_cast<float>(1.0 * dt);
    UpdateAndDrop(BlackFogSystem, dt);
    BlackFogAlpha = std::min(std::max(BlackFogAlpha, 0.0f), 1.0f);
    BlackFogTarget = std::min(std::max(BlackFogTarget, 0.0f), 1.0f);
}
