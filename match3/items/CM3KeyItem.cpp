/*
 * Walks keys along their rows and decides when a walk may start. A walk begins from a swap next to
 * a lock, from cells being hit beside the key, or from Update finding a lock next door, and each
 * of these goes through StartMove. During the walk only X and Y change: the key stays registered
 * in its starting cell, and the cells on the way are flagged busy. Arrive then frees them and
 * either uses the key up in the coin, settles it in the target cell, or leaves it where it
 * started.
 */
#include "match3/items/CM3KeyItem.h"

#include "framework/effects/CBeamSystem.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/M3ItemFade.h"

#include <cmath>
#include <cstdlib>

namespace {

const int kKeyBusy = 2;  // the cell flag that holds a cell for a walking key

bool IsCoin(const CM3Item* item) { return CM3Item::GetType(item) == M3_ITEM_COIN; }
bool IsLockedCoin(const CM3Item* item) {
    return IsCoin(item) && static_cast<const CM3CoinItem*>(item)->Kind == M3_COIN_LOCKED;
}

// Covers both end cells in either direction: from 5 to 2 flags columns 2 to 5. The range has to be
// the same when it is released, so callers do that before they change Col or TargetCol.
void SetKeyBusy(int row, int fromCol, int toCol, bool on) {
    if (!g_pM3) return;
    const int lo = std::min(fromCol, toCol), hi = std::max(fromCol, toCol);
    for (int c = lo; c <= hi; ++c)
        if (CM3Cell* cell = g_pM3->GetCell(c, row)) cell->Busy[kKeyBusy] = on;
}

// The column of a locked coin beside (col, row) with no wall between (the left one first), or -1.
int LockBeside(const CM3& board, int col, int row, CM3Item* const* left, CM3Item* const* right) {
    if (IsLockedCoin(*left) && !board.IsWallBetween(col, row, col - 1, row)) return col - 1;
    if (IsLockedCoin(*right) && !board.IsWallBetween(col, row, col + 1, row)) return col + 1;
    return -1;
}

}  // namespace

CM3KeyItem::CM3KeyItem()
    : BeamFx(nullptr), KeyPhase(0.0), Moving(0), SlideTime(0.0), SlideDuration(0.0), IntoCoin(0),
      MoveAlpha(1.0), Appearing(1), AppearTime(0.0) {
    Type = M3_ITEM_KEY;
    if (g_pM3 && g_pM3->Resources.KeyBeam) {
        CBeamSystem* fx = new CBeamSystem();
        if (fx->Init(g_pM3->Resources.KeyBeam)) {
            // X and Y are still 0 at this point, so this position is only provisional; Render
            // moves the beam to the key before each draw.
            fx->FireAt(static_cast<float>(X + g_pM3->CellW / 2), static_cast<float>(Y + g_pM3->CellH / 2));
            BeamFx = fx;
        } else {
            delete fx;
        }
    }
}

CM3KeyItem::~CM3KeyItem() { delete BeamFx; }

void CM3KeyItem::StartMove(int targetCol) {
    SetKeyBusy(Row, Col, targetCol, true);
    TargetCol = targetCol;
    TargetRow = Row;
    SlideDuration = kSecondsPerCell * std::abs(targetCol - Col);
    SlideTime = 0.0;
    Moving = 1;
    const CM3Cell* target = g_pM3 ? g_pM3->GetCell(targetCol, Row) : nullptr;
    // Decides only whether the key fades and the lock sounds on the way. Arrive looks at the
    // target cell afresh, because its item may have changed by then.
    IntoCoin = target && IsCoin(target->Item);
    MoveAlpha = 1.0;
}

void CM3KeyItem::Update(double dt) {
    UpdateOwnedEffect(BeamFx, dt);
    KeyPhase += dt;
    if (Dying) {
        // A key has no dying animation of its own, so the first update after Kill finishes it.
        Finished = 1;
        return;
    }
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    if (Moving) {
        UpdateMove(dt);
        // The base update is skipped during a walk, since its rest step would put the key back on
        // its starting cell.
        return;
    }
    if (g_pM3 && !Swapping && !Falling) {
        // A locked coin beside the key draws it in; a coin behind a wall ends the look.
        for (int dc : {-1, 1}) {
            const CM3Cell* n = g_pM3->GetCell(Col + dc, Row);
            if (!n || !IsCoin(n->Item)) continue;
            if (g_pM3->IsWallBetween(Col, Row, Col + dc, Row)) break;
            if (IsLockedCoin(n->Item)) {
                StartMove(Col + dc);
                break;
            }
        }
    }
    if (!Moving) CM3Item::Update(dt);
}

void CM3KeyItem::UpdateMove(double dt) {
    if (!g_pM3) return;
    // The clock stands still while the row is being hit, so the key waits in place. The sound is
    // tied to a clock of exactly 0 and so plays when the key really sets off, not when StartMove
    // is called.
    if (!g_pM3->IsRowBusyWithHit(Row)) {
        if (SlideTime == 0.0) g_pM3->PlaySound(M3_SND_KEY_MOVING);
        SlideTime += dt;
    }
    if (SlideTime <= SlideDuration) {
        const double p = SlideDuration > 0.0 ? SlideTime / SlideDuration : 1.0;
        // Speeds up over the first half and slows down over the second: a quarter of the time
        // covers 0.125 of the way, half covers 0.5 and three quarters cover 0.875.
        const double eased = p < 0.5 ? 2.0 * p * p : 1.0 - 2.0 * (1.0 - p) * (1.0 - p);
        double x0, y0, x1, y1;
        CellPosition(Col, Row, &x0, &y0);
        CellPosition(TargetCol, TargetRow, &x1, &y1);
        X = x0 + (x1 - x0) * eased;
        Y = y0 + (y1 - y0) * eased;
        const double d = std::fabs(x1 - X);
        if (IntoCoin && d < kFadeDistance) {
            CSoundEffect* unlocked = g_pM3->Sound(M3_SND_LOCK_UNLOCKED);
            // This runs on each frame of the last 40 px, so the test for a playing sound keeps it
            // from restarting every time. With 10 px left the alpha is 0.25.
            if (!(unlocked && unlocked->IsPlaying())) g_pM3->PlaySound(M3_SND_LOCK_UNLOCKED);
            MoveAlpha = d / kFadeDistance;
        }
        return;
    }
    Arrive();
}

void CM3KeyItem::Arrive() {
    CM3Cell* from = g_pM3->GetCell(Col, Row);
    CM3Cell* target = g_pM3->GetCell(TargetCol, TargetRow);
    if (target && IsCoin(target->Item)) {
        SetKeyBusy(Row, Col, TargetCol, false);
        CM3CoinItem* coin = static_cast<CM3CoinItem*>(target->Item);
        // A coin that is no longer locked is left as it is, but the key is used up all the same.
        if (coin->Kind == M3_COIN_LOCKED) {
            coin->Kind = M3_COIN_PLAIN;
            coin->ShineRunning = 0;
            g_pM3->DebrisList.push_back(new CItemDebris(coin->X, coin->Y, &g_pM3->Resources.Pieces[M3_PIECES_COIN_LOCK]));
        }
        // The starting cell is emptied before Kill so that it does not go on pointing at a dying
        // key. The comparison protects a different item that may be there by now.
        if (from && from->Item == this) from->Item = nullptr;
        Kill();
        return;
    }
    if (target && target->Item && target->Item != this) {
        // The cleared cell is not empty yet: the key waits for it; a piece that took the cell
        // keeps it and the key stays where it is.
        if (target->Item->Removing) return;
        SetKeyBusy(Row, Col, TargetCol, false);
        TargetCol = Col;
        Moving = 0;
        PlaceAtCell();
        return;
    }
    // Must come before Col or TargetCol changes, as the two of them give the range to release.
    SetKeyBusy(Row, Col, TargetCol, false);
    if (target) {
        if (from && from->Item == this) from->Item = nullptr;
        // Set after the starting cell is cleared, so a walk that ends in its own cell still leaves
        // the key registered there.
        target->Item = this;
        Col = TargetCol;
    } else {
        TargetCol = Col;
    }
    Moving = 0;
    PlaceAtCell();
    g_pM3->TryHintKey(this);
}

void CM3KeyItem::Render(int layer) {
    if (layer != 15 || !g_pM3) return;
    if (SparkleFx) SparkleFx->Render(M3HudAlpha());
    double a = M3ItemFade(Appearing, AppearTime);
    if (Moving) a = MoveAlpha * M3HudAlpha();
    // Replaces the alphas chosen above while the board leaves. It falls from 1 at ExitTime 0
    // through 0.5 at 0.35 to 0 at 0.7.
    if (g_pM3->ExitRunning) a = M3Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7) * M3HudAlpha();
    if (BeamFx) {
        BeamFx->x = static_cast<float>(X + g_pM3->CellW / 2);
        BeamFx->y = static_cast<float>(Y + g_pM3->CellH / 2);
        BeamFx->Render(a);
    }
    M3DrawHalfCentred(g_pM3->Resources.Key, X, Y, a, 0.05 * std::sin(3.0 * KeyPhase));
}

void CM3KeyItem::Kill() { KillIntoDyingList(); }

// ---- the board's key rules ------------------------------------------------------------------

bool CM3::IsKeyMoving(const CM3Item* item) const {
    return CM3Item::GetType(item) == M3_ITEM_KEY && static_cast<const CM3KeyItem*>(item)->Moving;
}

bool CM3::IsKeySwapValid(const M3Snapshot& swapped, int c1, int r1, int c2, int r2) const {
    int c = c2, r = r2;
    // The snapshot already has the two items exchanged, so the key may be in either cell; the
    // second is tried first. Walls do not move with a swap and are read from the live board.
    if (CM3Item::GetType(swapped.At(c2, r2)) != M3_ITEM_KEY) {
        c = c1;
        r = r1;
    }
    const CM3Item* key = swapped.At(c, r);
    if (CM3Item::GetType(key) != M3_ITEM_KEY || static_cast<const CM3KeyItem*>(key)->Moving) return false;
    CM3Item* left = swapped.At(c - 1, r);
    CM3Item* right = swapped.At(c + 1, r);
    return LockBeside(*this, c, r, &left, &right) >= 0;
}

// Expects the swap to be on the board already. False means no walk began: neither cell holds a
// key, the key is already walking, or no reachable lock is beside it.
bool CM3::StartKeyUnlock(int c1, int r1, int c2, int r2) {
    CM3Cell* cell = GetCell(c2, r2);
    if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_KEY) cell = GetCell(c1, r1);
    if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_KEY) return false;
    CM3KeyItem* key = static_cast<CM3KeyItem*>(cell->Item);
    if (key->Moving) return false;
    const CM3Cell* l = GetCell(cell->Col - 1, cell->Row);
    const CM3Cell* r = GetCell(cell->Col + 1, cell->Row);
    CM3Item* left = l ? l->Item : nullptr;
    CM3Item* right = r ? r->Item : nullptr;
    const int lock = LockBeside(*this, cell->Col, cell->Row, &left, &right);
    if (lock < 0) return false;
    key->StartMove(lock);
    return true;
}

namespace {

// A cell the key may pass into from the cell before it on its run.
bool IsPassable(const CM3& board, const M3HitMask& mask, int col, int row, int prevCol) {
    const CM3Cell* cell = board.GetCell(col, row);
    if (!cell || board.IsWallBetween(prevCol, row, col, row)) return false;
    if ((cell->Item && cell->Item->Sparkle) || cell->BonusGlow != 0.0) return false;
    // Tested before the mask, so a locked coin can be entered without being hit itself; only fog
    // or ice keeps the key out.
    if (IsLockedCoin(cell->Item)) return !cell->FogBlocks && !cell->HasIce;
    if (!mask.At(col, row) || CM3Cell::IsBusy(cell)) return false;
    if (CM3Item::GetType(cell->Item) == M3_ITEM_STANDART &&
        (cell->PendingBonusKind != 0 || static_cast<const CM3StandartItem*>(cell->Item)->KeyBlocked))
        return false;
    return true;
}

// The passable cells from the key towards one side; the count stops right after a locked coin.
int RunLength(const CM3& board, const M3HitMask& mask, int col, int row, int step) {
    int n = 0;
    for (int c = col + step; c >= 0 && c < M3_COLS; c += step) {
        if (!IsPassable(board, mask, c, row, c - step)) break;
        ++n;
        const CM3Cell* cell = board.GetCell(c, row);
        // Stops after counting the coin, so the run ends on it. A key in column 2 with columns 3
        // and 4 hit and a lock in 5 gets a run of 3. The cell is not null here, as IsPassable has
        // refused null cells.
        if (IsLockedCoin(cell->Item)) break;
    }
    return n;
}

bool CoinAt(const CM3& board, int col, int row) {
    const CM3Cell* cell = board.GetCell(col, row);
    return cell && IsCoin(cell->Item);
}

}  // namespace

void CM3::SlideKeys(const M3HitMask& mask, bool force) {
    // Without force, keys slide only if at least one hit cell holds an item marked SwapMatched.
    // One such cell anywhere on the board is enough for keys in all rows.
    if (!force) {
        bool byPlayer = false;
        for (int i = 0; i < M3_CELLS && !byPlayer; ++i)
            byPlayer = mask.Cells[i] && Cells[i] && Cells[i]->Item && Cells[i]->Item->SwapMatched;
        if (!byPlayer) return;
    }
    for (int r = 0; r < M3_ROWS; ++r) {
        for (int c = 0; c < M3_COLS; ++c) {
            CM3Cell* cell = GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_KEY) continue;
            CM3KeyItem* key = static_cast<CM3KeyItem*>(cell->Item);
            if (key->Moving || key->Swapping) continue;
            int left = RunLength(*this, mask, c, r, -1);
            int right = RunLength(*this, mask, c, r, +1);
            if (left == 0 && right == 0) continue;
            // A run that ends on a coin beats a longer one that does not, and the right side wins
            // if both do. Any kind of coin counts here, not just a locked one.
            if (right > 0 && CoinAt(*this, c + right, r)) left = 0;
            else if (left > 0 && CoinAt(*this, c - left, r)) right = 0;
            // Only two equal runs without a coin at their ends get here. A coin anywhere further
            // right in the row, even beyond the run, sends the key right; otherwise it goes left.
            if (right == left) {
                bool coinRight = false;
                for (int x = c + 1; x < M3_COLS && !coinRight; ++x) coinRight = CoinAt(*this, x, r);
                if (coinRight) left = 0;
                else right = 0;
            }
            // The side ruled out is 0 by now, or else the longer run wins: from column 2 with 3
            // cells on the right and 1 on the left, the key walks to column 5.
            key->StartMove(right > left ? c + right : c - left);
        }
    }
}
