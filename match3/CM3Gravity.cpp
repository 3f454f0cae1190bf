// Gravity and refill: which cells take new pieces, which items may fall, and the three passes of
// a gravity step in which straight falls win over diagonal slides.
#include "match3/CM3.h"

#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"

// A cell makes its own pieces only when nothing can fall or slide into it from above. If this
// answered true for a cell that can be fed, new pieces would take the place of those waiting above
// it; if false for one that cannot, the cell would stay empty.
bool CM3::IsSpawnCell(int col, int row) const {
    if (row == 0) return true;
    const CM3Cell* above = GetCell(col, row - 1);
    if (above) return CM3Cell::HasBottomWall(above);
    // Under a hole: the piece can only come in from the upper right or the upper left.
    const CM3Cell* self = GetCell(col, row);
    const CM3Cell* upperRight = GetCell(col + 1, row - 1);
    if (upperRight && !CM3Cell::HasBottomWall(upperRight) && !CM3Cell::HasRightWall(self)) return false;
    // Column 0 has no upper left neighbour, and the upper right was ruled out just before.
    if (col == 0) return true;
    const CM3Cell* upperLeft = GetCell(col - 1, row - 1);
    if (!upperLeft || CM3Cell::HasBottomWall(upperLeft)) return true;
    const CM3Cell* left = GetCell(col - 1, row);
    // A hole on the left has no wall to stop the slide, so the upper left cell can feed this one.
    if (!left) return false;
    return CM3Cell::HasRightWall(left);
}

namespace {

// The item types that stay where they are whatever is below them.
bool NeverFalls(int type) {
    // A type not listed here falls, so a new fixed kind of item must be added.
    switch (type) {
        case M3_ITEM_BONUS: case M3_ITEM_TOGGLEBUTTON: case M3_ITEM_CANNON: case M3_ITEM_COIN:
        case M3_ITEM_FIRESOURCE: case M3_ITEM_KEY: case M3_ITEM_BOMB: case M3_ITEM_LEAF:
        case M3_ITEM_TRUNK: case M3_ITEM_BOTTLE: case M3_ITEM_BUTTON:
            return true;
        default:
            return false;
    }
}

// The type rules of a fall shared by CanFall and HasFallingAbove.
bool TypeMayFall(const CM3Item* item, bool diagonal) {
    if (NeverFalls(item->Type)) return false;
    // Drops and boxes go straight down but do not slide; a stone moves only once it has left its
    // plain state.
    if (diagonal && (item->Type == M3_ITEM_DROP || item->Type == M3_ITEM_BOX)) return false;
    if (item->Type == M3_ITEM_STONE && static_cast<const CM3StoneItem*>(item)->State == CM3StoneItem::kPlain)
        return false;
    return true;
}

}  // namespace

// Tests the item settled in the cell. One still on its way is held in IncomingItem, so it cannot
// start a second fall before it has landed.
bool CM3::CanFall(int col, int row, bool diagonal) const {
    const CM3Cell* cell = GetCell(col, row);
    if (!cell || !cell->Item) return false;
    if (cell->IsToggleSpace || cell->PendingBonusKind != 0 || cell->PendingStandard || CM3Cell::HasBottomWall(cell))
        return false;
    const CM3Item* item = cell->Item;
    if (item->Swapping || item->Removing || item->Sparkle) return false;
    if (!TypeMayFall(item, diagonal)) return false;
    // A chained piece stays, and so does one a bonus is aimed at, which must still be there when
    // it is struck.
    if (item->Type == M3_ITEM_STANDART) return !item->Chained && !IsBonusTargeted(item);
    return true;
}

// Tells whether the column above will soon deliver an item, so that a diagonal slide does not take
// its place.
bool CM3::HasFallingAbove(int col, int row, bool diagonal) const {
    const CM3Cell* cell = GetCell(col, row);
    if (!cell || CM3Cell::HasBottomWall(cell) || cell->IsToggleSpace || row < 1) return false;
    if (const CM3Item* item = cell->Item) {
        // Leaves and toggle buttons let the search go on although they never fall themselves.
        const bool passes = item->Type == M3_ITEM_LEAF || item->Type == M3_ITEM_TOGGLEBUTTON || TypeMayFall(item, diagonal);
        if (!passes) return false;
        if (item->Type == M3_ITEM_STANDART && (item->Chained || IsBonusTargeted(item))) return false;
    }
    // Holes are passed over, and a bottom wall ends the search. For a slide into row 5 the search
    // starts at row 4; a piece on its way into row 2 with no wall between makes the slide wait.
    for (int r = row; r >= 1; --r) {
        const CM3Cell* above = GetCell(col, r);
        if (!above) continue;
        if (CM3Cell::HasBottomWall(above)) return false;
        if (above->IncomingItem) return true;
    }
    return false;
}

namespace {

// Col and Row keep the old place until the landing. Landed is cleared because UpdateGravity hands
// the item over as soon as it is set.
void StartFall(CM3Item* item, int col, int row) {
    item->TargetCol = col;
    item->TargetRow = row;
    item->Falling = 1;
    item->FallProgress = 0.0;
    item->Landed = 0;
}

}  // namespace

// Each empty, idle cell takes its landed item, makes a new piece or claims one from the row above.
// The passes try straight falls, then slides from the upper left, then from the upper right, each
// over the whole board, so a straight fall anywhere comes before a slide.
void CM3::UpdateGravity(double dt) {
    (void)dt;
    for (int pass = 0; pass < 3; ++pass) {
        for (int r = 0; r < M3_ROWS; ++r) {
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = GetCell(c, r);
                if (!cell || cell->Item || cell->SpawnCooldown != 0.0 || cell->HitEffect || CM3Cell::IsBusy(cell))
                    continue;
                if (CM3Item* incoming = cell->IncomingItem) {
                    // The cell is already promised to this item, so nothing else may claim it.
                    if (!incoming->Landed) continue;
                    cell->Item = incoming;
                    cell->IncomingItem = nullptr;
                    incoming->Falling = 0;
                    incoming->Col = c;
                    incoming->Row = r;
                    incoming->Wobble = 1;
                    incoming->WobblePhase = 0.0;
                    continue;
                }
                if (IsSpawnCell(c, r)) {
                    CM3Item* piece = CM3StandartItem::Create(RandomColourForColumn(c), nullptr, false);
                    piece->Col = c;
                    // The piece starts one row above its cell, row -1 for the top row, and falls
                    // in from there.
                    piece->Row = r - 1;
                    CM3Item::CellPosition(c, r - 1, &piece->X, &piece->Y);
                    StartFall(piece, c, r);
                    cell->IncomingItem = piece;
                    continue;
                }
                const CM3Cell* above = GetCell(c, r - 1);
                CM3Cell* source = nullptr;
                if (pass == 0) {
                    if (CanFall(c, r - 1, false)) source = GetCell(c, r - 1);
                } else if (pass == 1) {
                    const CM3Cell* upperLeft = GetCell(c - 1, r - 1);
                    // A slide is allowed only when the cell above can neither give an item now nor
                    // expects one.
                    if (CanFall(c - 1, r - 1, true) && !CanFall(c, r - 1, false) && !HasFallingAbove(c, r - 1, false) &&
                        !CM3Cell::HasBottomWall(upperLeft) && !CM3Cell::HasRightWall(upperLeft) &&
                        !CM3Cell::HasRightWall(GetCell(c - 1, r)) && !CM3Cell::HasBottomWall(above))
                        source = GetCell(c - 1, r - 1);
                } else {
                    // The wall between two columns belongs to the left cell, so here the tests
                    // look at this cell and the one above it.
                    const CM3Cell* upperRight = GetCell(c + 1, r - 1);
                    if (CanFall(c + 1, r - 1, true) && !CanFall(c, r - 1, false) && !HasFallingAbove(c, r - 1, false) &&
                        !CM3Cell::HasBottomWall(upperRight) && !CM3Cell::HasBottomWall(above) &&
                        !CM3Cell::HasRightWall(above) && !CM3Cell::HasRightWall(cell))
                        source = GetCell(c + 1, r - 1);
                }
                if (!source) continue;
                CM3Item* item = source->Item;
                // Emptied at once, so that no other cell can claim the same item. Its row has
                // already been visited in this pass, so it is refilled in a later pass or frame.
                source->Item = nullptr;
                StartFall(item, c, r);
                cell->IncomingItem = item;
            }
        }
    }
}
