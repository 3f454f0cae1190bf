// Finding runs and counting moves on item snapshots, and the tests of which pieces and cells
// take part. Resolving runs, gravity and the stuck-board check (CM3Reshuffle.cpp) are steps of the
// frame.
#include "match3/CM3.h"

#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"

#include <utility>

// Turns a screen point into a board cell, decides which pieces may swap or match, and finds and
// resolves runs of three. The searches read pieces from a snapshot of item pointers but walls, fog
// and incoming pieces from the live cells, so trial swaps leave the board untouched. CanSwap and
// CountPossibleMoves share one set of swap rules, and CountPossibleMoves and ResolveMatches share
// FindMatches. ResolveMatches only marks pieces and presses buttons, then passes the mask of hit
// cells to the handlers.
bool CM3::ScreenToCell(int* col, int* row, double x, double y) {
    // The negated comparisons also turn away a NaN coordinate, which would pass a plain "x <
    // OriginX". A point off the board drops the current selection as well.
    if (CellW <= 0 || CellH <= 0 || !(x >= OriginX) || !(y >= OriginY) || x >= OriginX + M3_COLS * CellW ||
        y >= OriginY + M3_ROWS * CellH) {
        HasSelection = false;
        return false;
    }
    // Both differences are non-negative here, so the cast rounds down: with OriginX 100 and CellW
    // 64, x = 230 gives 130 / 64 = 2.03, column 2.
    const int c = (int)((x - OriginX) / CellW), r = (int)((y - OriginY) / CellH);
    if (col) *col = c;
    if (row) *row = r;
    // A hole inside the board rectangle also gives false, but the indices are already written and
    // the selection is kept.
    return GetCell(c, r) != nullptr;
}

void CM3::SnapshotItems(M3Snapshot* snapshot) const {
    for (int i = 0; i < M3_CELLS; ++i) snapshot->Items[i] = Cells[i] ? Cells[i]->Item : nullptr;
}

// Decides whether a piece may be part of a run. Chains and ice are not tested, so a chained or
// iced piece still matches; ResolveMatches then breaks the chain or hits the ice. The cell is
// looked up from the piece's own Col and Row, which a swap inside a snapshot does not change.
bool CM3::IsIdleStandardItem(const CM3Item* item) const {
    if (CM3Item::GetType(item) != M3_ITEM_STANDART) return false;
    if (item->Swapping || item->Removing || item->Countdown > 0.0 || item->Sparkle) return false;
    const CM3Cell* cell = GetCell(item->Col, item->Row);
    if (!cell) return true;  // a piece between cells (flying in) is judged by itself
    if (cell->FogBlocks) return false;
    if (cell->Attr[CM3Cell::A_BlackFog] != 0 && cell->BlackFogStrength == 0) return false;
    if (cell->ZhukState != 0 || cell->IsToggleSpace) return false;
    return true;
}

// Stricter than the test for runs: ice, a chain or a piece on its way into the cell stops a swap.
// A true result also guarantees that the cell and its item exist, which SwapAllowed relies on.
bool CM3::IsCellSwappable(int col, int row) const {
    const CM3Cell* cell = GetCell(col, row);
    if (!cell) return false;
    if (cell->IsToggleSpace) return false;
    if (cell->Attr[CM3Cell::A_BlackFog] != 0 && cell->BlackFogStrength == 0) return false;
    if (cell->ZhukState != 0 || CM3Cell::IsBusy(cell) || cell->IncomingItem || cell->HasIce || cell->FogBlocks)
        return false;
    const CM3Item* item = cell->Item;
    if (!item || item->Swapping || item->Removing || item->Sparkle || item->Chained) return false;
    switch (item->Type) {
        case M3_ITEM_STANDART:
        case M3_ITEM_DROP:
            return true;
        case M3_ITEM_BONUS:
            return static_cast<const CM3BonusItem*>(item)->Kind != M3_BONUS_STATICBOMB;
        case M3_ITEM_COIN:
            return IsCoinHalfSwappable(item);  // only free coin halves swap
        case M3_ITEM_KEY:
            return !IsKeyMoving(item);
        default:
            return false;
    }
}

namespace {

// The swap rules without the through-the-wall hint: false, with *wallRefusal, for a wall between.
bool SwapAllowed(const CM3& board, int c1, int r1, int c2, int r2, bool* wallRefusal) {
    *wallRefusal = false;
    // Must come first: the item types below are read without a null test.
    if (!board.IsCellSwappable(c1, r1) || !board.IsCellSwappable(c2, r2)) return false;
    // Exactly one step apart: (2,3) and (3,3) give 1 + 0 = 1, a diagonal pair gives 2 and a cell
    // with itself 0.
    const int dc = c1 > c2 ? c1 - c2 : c2 - c1, dr = r1 > r2 ? r1 - r2 : r2 - r1;
    if (dc + dr != 1) return false;
    const CM3Cell* a = board.GetCell(c1, r1);
    const CM3Cell* b = board.GetCell(c2, r2);
    const int ta = a->Item->Type, tb = b->Item->Type;
    if (c1 == c2) {
        // Keys and coins swap only sideways, drops (below) only up and down.
        if (ta == M3_ITEM_KEY || tb == M3_ITEM_KEY || ta == M3_ITEM_COIN || tb == M3_ITEM_COIN) return false;
        // A wall is stored once, as the bottom or right side of a cell, so the upper or left cell
        // of the pair has to be asked whatever the order of the arguments.
        const CM3Cell* upper = r1 < r2 ? a : b;
        if (CM3Cell::HasBottomWall(upper)) {
            *wallRefusal = true;
            return false;
        }
    } else {
        if (ta == M3_ITEM_DROP || tb == M3_ITEM_DROP) return false;
        const CM3Cell* left = c1 < c2 ? a : b;
        if (CM3Cell::HasRightWall(left)) {
            *wallRefusal = true;
            return false;
        }
    }
    return true;
}

}  // namespace

bool CM3::CanSwap(int c1, int r1, int c2, int r2) {
    const bool armed = ThroughWallHintArmed;
    // Disarmed on each call, before the outcome is known, so an allowed swap uses up the hint too.
    // CountPossibleMoves calls SwapAllowed directly and so neither shows nor disarms it.
    ThroughWallHintArmed = false;
    bool wall = false;
    const bool ok = SwapAllowed(*this, c1, r1, c2, r2, &wall);
    if (wall && armed) ShowThroughWallHint();
    return ok;
}

namespace {

// Unchecked cast: call it only once the type is known, as after IsIdleStandardItem.
const CM3StandartItem* Piece(const CM3Item* item) { return static_cast<const CM3StandartItem*>(item); }

// A falling piece at the end cell E = (e, row) of a run can still fall on into row + 1.
bool CanFallOn(const CM3& board, int e, int row) {
    if (row + 1 >= M3_ROWS) return false;
    const CM3Cell* E = board.GetCell(e, row);
    auto freeBelow = [&](int col) {
        const CM3Cell* cell = board.GetCell(col, row + 1);
        return cell && !cell->Item;
    };
    // Three ways on: straight down, or diagonally to the lower left or lower right. A diagonal
    // needs an empty cell there and no wall on the sides around the corner it passes.
    if (freeBelow(e) && !CM3Cell::HasBottomWall(E)) return true;
    if (freeBelow(e - 1) && !CM3Cell::HasRightWall(board.GetCell(e - 1, row)) &&
        !CM3Cell::HasRightWall(board.GetCell(e - 1, row + 1)) && !CM3Cell::HasBottomWall(board.GetCell(e - 1, row)) &&
        !CM3Cell::HasBottomWall(E))
        return true;
    if (freeBelow(e + 1) && !CM3Cell::HasRightWall(E) && !CM3Cell::HasRightWall(board.GetCell(e, row + 1)) &&
        !CM3Cell::HasBottomWall(board.GetCell(e + 1, row)) && !CM3Cell::HasBottomWall(E))
        return true;
    return false;
}

// A falling piece above the top of a vertical run at (c, r) can still slide on diagonally.
bool CanSlideOn(const CM3& board, int c, int r) {
    const CM3Cell* T = board.GetCell(c, r - 1);
    auto freeCell = [&](int col) {
        const CM3Cell* cell = board.GetCell(col, r);
        return cell && !cell->Item;
    };
    if (freeCell(c - 1) && !CM3Cell::HasRightWall(board.GetCell(c - 1, r - 1)) &&
        !CM3Cell::HasRightWall(board.GetCell(c - 1, r)) && !CM3Cell::HasBottomWall(board.GetCell(c - 1, r - 1)))
        return true;
    if (freeCell(c + 1) && !CM3Cell::HasRightWall(T) && !CM3Cell::HasRightWall(board.GetCell(c, r)) &&
        !CM3Cell::HasBottomWall(board.GetCell(c + 1, r - 1)))
        return true;
    return false;
}

}  // namespace

// Counts windows of three, not whole runs: four in a row count 2 and five count 3, while the mask
// merges their cells. Zero can also mean "wait", when a falling piece is about to settle at the
// end of a run; that drops whatever was found before it. With GoalsDone set the mask is not
// touched at all.
int CM3::FindMatches(const M3Snapshot& snapshot, M3HitMask* mask) const {
    if (GoalsDone) return 0;
    M3HitMask local;
    local.Clear();
    if (mask) mask->Clear();
    int count = 0;
    auto sameRun = [&](const CM3Item* a, const CM3Item* b, const CM3Item* c) {
        // The idle test comes before the casts, since it proves that all three are standard
        // pieces.
        if (!IsIdleStandardItem(a) || !IsIdleStandardItem(b) || !IsIdleStandardItem(c)) return false;
        const int colour = Piece(a)->GetColour();
        return Piece(b)->GetColour() == colour && Piece(c)->GetColour() == colour;
    };
    for (int r = 0; r < M3_ROWS; ++r) {
        for (int c = 0; c + 2 < M3_COLS; ++c) {
            if (!sameRun(snapshot.At(c, r), snapshot.At(c + 1, r), snapshot.At(c + 2, r))) continue;
            // The cells just outside the window: for c = 2 the run covers 2 to 4 and the ends are
            // 1 and 5. An end behind a wall, or off the board, is not waited for.
            const int ends[2] = {c - 1, c + 3};
            const bool endOpen[2] = {c >= 1 && !CM3Cell::HasRightWall(GetCell(c - 1, r)),
                                     c + 3 < M3_COLS && !CM3Cell::HasRightWall(GetCell(c + 2, r))};
            for (int i = 0; i < 2; ++i) {
                if (!endOpen[i]) continue;
                const CM3Cell* E = GetCell(ends[i], r);
                if (E && E->IncomingItem && !CanFallOn(*this, ends[i], r)) return 0;
            }
            if (CM3Cell::HasRightWall(GetCell(c, r)) || CM3Cell::HasRightWall(GetCell(c + 1, r))) continue;
            for (int k = 0; k < 3; ++k) local.Cells[M3CellIndex(c + k, r)] = 1;
            ++count;
        }
    }
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r + 2 < M3_ROWS; ++r) {
            const CM3Item* a = snapshot.At(c, r);
            if (!sameRun(a, snapshot.At(c, r + 1), snapshot.At(c, r + 2))) continue;
            // Arrows match in rows only.
            if (Piece(a)->IsArrow()) continue;
            // Only the cell above is checked for a piece still coming in.
            if (r >= 1) {
                const CM3Cell* T = GetCell(c, r - 1);
                if (T && !CM3Cell::HasBottomWall(T) && T->IncomingItem && !CanSlideOn(*this, c, r)) return 0;
            }
            if (CM3Cell::HasBottomWall(GetCell(c, r)) || CM3Cell::HasBottomWall(GetCell(c, r + 1))) continue;
            for (int k = 0; k < 3; ++k) local.Cells[M3CellIndex(c, r + k)] = 1;
            ++count;
        }
    }
    // Copied only at the end, so the early returns above leave the caller's mask clear.
    if (count > 0 && mask) *mask = local;
    return count;
}

// Each region is counted by itself, and the result is the best region's count, or 0 as soon as one
// region has no move: counts 4 and 2 give 4, counts 4 and 0 give 0. The number of regions found is
// stored in LevelInfo.
int CM3::CountPossibleMoves() {
    bool present[4] = {};
    int regionOf[M3_CELLS];
    for (int i = 0; i < M3_CELLS; ++i) {
        regionOf[i] = -1;
        if (!Cells[i]) continue;
        int k = Cells[i]->Attr[CM3Cell::A_NeedMoves];
        if (k < 0 || k > 3) k = 0;  // outside the four regions: the first
        regionOf[i] = k;
        present[k] = true;
    }
    int pendingDice = 0;
    for (const CM3Cell* cell : Cells)
        if (cell && cell->PendingBonusKind == M3_BONUS_DICE) ++pendingDice;

    M3Snapshot board;
    SnapshotItems(&board);
    int regions = 0, best = 0;
    bool anyZero = false;
    for (int k = 0; k < 4; ++k) {
        if (!present[k]) continue;
        ++regions;
        M3Snapshot snap = board;
        // Pieces of other regions are blanked, so they cannot complete a run for this one.
        for (int i = 0; i < M3_CELLS; ++i)
            if (regionOf[i] != k) snap.Items[i] = nullptr;
        // Dice still pending are credited to each region, whichever cell they wait in.
        int n = pendingDice;
        for (int i = 0; i < M3_CELLS; ++i) {
            const CM3Item* item = snap.Items[i];
            if (CM3Item::GetType(item) == M3_ITEM_BONUS && static_cast<const CM3BonusItem*>(item)->CountsAsMove()) ++n;
        }
        auto tryPair = [&](int c1, int r1, int c2, int r2) {
            bool wall = false;
            if (!SwapAllowed(*this, c1, r1, c2, r2, &wall)) return;
            const int i1 = M3CellIndex(c1, r1), i2 = M3CellIndex(c2, r2);
            // Swapped in the snapshot only, and swapped back before the next pair is tried.
            std::swap(snap.Items[i1], snap.Items[i2]);
            if (FindMatches(snap, nullptr) > 0) ++n;
            std::swap(snap.Items[i1], snap.Items[i2]);
        };
        // Pairing each cell with its right and lower neighbour tries each adjacent pair once.
        for (int r = 0; r < M3_ROWS; ++r)
            for (int c = 0; c + 1 < M3_COLS; ++c) tryPair(c, r, c + 1, r);
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r + 1 < M3_ROWS; ++r) tryPair(c, r, c, r + 1);
        if (n == 0) anyZero = true;
        if (n > best) best = n;
    }
    LevelInfo.NeedMovesRegions = regions;
    return anyZero ? 0 : best;
}

bool CM3::IsBoardInteractive() const {
    return !EndReached && !ShuffleRunning && !ShuffleRequested && !ItemsAppearing;
}

void CM3::ResolveMatches() {
    M3HitMask mask;
    // Needed although FindMatches clears the mask too: with GoalsDone it returns before doing so,
    // and the handlers at the end read the mask on each call.
    mask.Clear();
    M3Snapshot snapshot;
    SnapshotItems(&snapshot);
    const int n = FindMatches(snapshot, &mask);
    if (n > 0) {
        // Adds windows of three, so a run of four adds 2.
        MatchCount += n;
        bool playerSwap = false;
        for (int c = 0; c < M3_COLS; ++c) {
            for (int r = 0; r < M3_ROWS; ++r) {
                const int i = M3CellIndex(c, r);
                CM3Cell* cell = Cells[i];
                if (!mask.Cells[i] || !cell || !cell->Item) continue;
                CM3Item* item = cell->Item;
                // The early continue also spares the cell the ice hit and the button press, and
                // leaves its swap record set.
                if (item->Type == M3_ITEM_STANDART && item->Chained) {
                    // The run breaks the chain; the piece stays and the cell counts as not cleared.
                    item->Chained = 0;
                    PlaySound(M3_SND_CHAIN_CLEAR);
                    mask.Cells[i] = 0;
                    DebrisList.push_back(new CItemDebris(cell->X, cell->Y, &Resources.Pieces[M3_PIECES_CHAIN]));
                    continue;
                }
                // Any non-zero value also takes the piece out of IsIdleStandardItem, so the next
                // search does not match it again.
                item->Removing = 'M';  // the flag keeps its cause: a match
                if (cell->HasIce) cell->IceHit = true;
                // A record is used up by the first match on its cell, so later matches there no
                // longer count as the player's swap.
                for (SwapRecord& record : LastSwap) {
                    if (record.Set && record.Col == c && record.Row == r) {
                        record.Set = false;
                        item->SwapMatched = 1;
                        playerSwap = true;
                    }
                }
                if (cell->HasButton) cell->PressButton();
            }
        }
        PlaySound(playerSwap ? M3_SND_COLLAPSE3A : M3_SND_SECOND_COLLAPSE);
        RunMatchHandlers(mask, playerSwap);
    }
    // Runs without a match too, then with an empty mask.
    RunEveryFrameHandlers(mask);
}
