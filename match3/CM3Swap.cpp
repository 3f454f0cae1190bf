// The player's input on the board (selection by click and by drag) and the start of a swap with
// its bookkeeping. Animating and committing the swap is the items' own work.
#include "match3/CM3.h"

#include "app/CHelp.h"
#include "app/CProfiles.h"
#include "framework/scene/CPicturesSet.h"
#include "match3/CM3Hints.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3Item.h"

#include <utility>

namespace {

// Clicks and drags wait while a dialog, hint, the help or an animation owns the screen. A drag whose
// button went down before a hint appeared is the player's move already under way: the hint does not
// take it (presses are refused while a hint is open, so a held drag under one began before it).
bool InputBlocked(const CM3& board, bool heldDrag = false) {
    return board.Help || board.MenuDialog || board.LevelCompleteDialog || board.LevelFailedDialog ||
           board.Options || (board.Hint && !heldDrag) || board.SkipDialog || !board.IsBoardInteractive() ||
           board.IntroRunning;
}

}  // namespace

void CM3::OnLButtonDown(double x, double y) {
    if (InputBlocked(*this)) return;
    if (HudState == 1 || HudState == 2) {
        HudState = 3;
        if (Hud) Hud->SlideIn(-1.0);
    }
    if (HudState != 0) return;
    int col = 0, row = 0;
    if (!ScreenToCell(&col, &row, x, y)) return;
    if (HasSelection) {
        if (g_pProfiles && !g_pProfiles->GetHintStatus(8) && HintsOn() && ThroughWallHintCount < 2)
            ThroughWallHintArmed = true;
        if (CanSwap(col, row, SelectedCol, SelectedRow)) {
            Swap(col, row, SelectedCol, SelectedRow);
            HasSelection = false;
            return;
        }
        if (col == SelectedCol && row == SelectedRow) {
            HasSelection = false;
            OnBonusClick(col, row);
            return;
        }
        if (!IsCellSwappable(col, row)) {
            OnBonusClick(col, row);
            return;
        }
        Dragging = true;
    } else {
        if (!IsCellSwappable(col, row)) {
            OnBonusClick(col, row);
            return;
        }
        HasSelection = true;
        Dragging = true;
    }
    PressX = x;
    PressY = y;
    SelectedCol = col;
    SelectedRow = row;
    OnBonusClick(col, row);
}

void CM3::OnMouseMove(double x, double y) {
    if (Help) {
        Help->OnMouseMove(x, y);
        return;
    }
    if (!HasSelection || !Dragging || InputBlocked(*this, true)) return;
    const double dx = x - PressX, dy = y - PressY;
    if (dx * dx + dy * dy <= 100.0) return;
    int col = SelectedCol, row = SelectedRow;
    if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy)) {
        if (x < PressX) {
            if (SelectedCol > 0) col = SelectedCol - 1;
        } else if (SelectedCol < M3_COLS - 1) {
            col = SelectedCol + 1;
        }
    } else {
        if (y < PressY) {
            if (SelectedRow >= 1) row = SelectedRow - 1;
        } else if (SelectedRow < M3_ROWS - 1) {
            row = SelectedRow + 1;
        }
    }
    if (HintsOn() && ThroughWallHintCount < 2) ThroughWallHintArmed = true;
    // At an edge the target is the selected cell itself, which no swap accepts.
    if (CanSwap(col, row, SelectedCol, SelectedRow)) {
        Swap(col, row, SelectedCol, SelectedRow);
        HasSelection = false;
    }
}

void CM3::OnLButtonUp(double x, double y) {
    (void)x;
    (void)y;
    Dragging = false;
}

bool CM3::SwapWouldMatch(int c1, int r1, int c2, int r2) const {
    if (!M3InGrid(c1, r1) || !M3InGrid(c2, r2)) return false;
    M3Snapshot snapshot;
    SnapshotItems(&snapshot);
    const int i1 = M3CellIndex(c1, r1), i2 = M3CellIndex(c2, r2);
    const bool bonus = CM3Item::GetType(snapshot.Items[i1]) == M3_ITEM_BONUS ||
                       CM3Item::GetType(snapshot.Items[i2]) == M3_ITEM_BONUS;
    std::swap(snapshot.Items[i1], snapshot.Items[i2]);
    return FindMatches(snapshot, nullptr) > 0 || bonus || IsKeySwapValid(snapshot, c1, r1, c2, r2) ||
           IsCoinHalvesSwapValid(snapshot, c1, r1, c2, r2) || IsDropSwapValid(snapshot, c1, r1, c2, r2);
}

void CM3::Swap(int c1, int r1, int c2, int r2) {
    CM3Cell* a = GetCell(c1, r1);
    CM3Cell* b = GetCell(c2, r2);
    if (!a || !b || !a->Item || !b->Item) return;
    OnBonusClick(-1, -1);
    const bool valid = SwapWouldMatch(c1, r1, c2, r2);
    auto start = [valid](CM3Item* item, int col, int row) {
        item->TargetCol = col;
        item->TargetRow = row;
        item->Swapping = 1;
        item->SwapBack = 0;
        item->SwapProgress = 0.0;
        item->SwapValid = valid ? 1 : 0;
    };
    start(a->Item, c2, r2);
    start(b->Item, c1, r1);
    if (!valid) return;
    TickFireCounters();
    TickZhukCounters();
    ResetCoinHalves();
    ++MovesMade;
    LastSwap[0] = {true, c1, r1};
    LastSwap[1] = {true, c2, r2};
    PossibleMoves = 0;
    IdleTime = 0.0;
    ReshuffleHopeless = false;
    if (HintCheckpoints) HintCheckpoints->OnSwap();
}

bool CM3::CanPlaceBonus(int col, int row, int kind) const {
    if (kind == M3_BONUS_DICE) {
        for (const CM3Cell* cell : Cells)
            if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_BONUS &&
                static_cast<const CM3BonusItem*>(cell->Item)->Kind == M3_BONUS_DICE)
                return false;
    }
    if (!IsCellSwappable(col, row)) return false;
    const CM3Cell* cell = GetCell(col, row);
    return CM3Item::GetType(cell->Item) == M3_ITEM_STANDART && cell->Attr[CM3Cell::A_DisableBonus] == 0;
}
