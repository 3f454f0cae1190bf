// The trunk rules of the board: which trunks a hit opens, when waiting trunks become active, and
// the queries the trunks and the coins ask.
#include "match3/CM3.h"

#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3TrunkItem.h"

namespace {

// Gives null for a missing cell as well as for a cell holding some other item, so callers test one
// pointer. The item type is checked before the cast, which is what makes the static_cast valid.
CM3TrunkItem* TrunkAt(const CM3& board, int col, int row) {
    const CM3Cell* cell = board.GetCell(col, row);
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_TRUNK ? static_cast<CM3TrunkItem*>(cell->Item) : nullptr;
}

}  // namespace

bool CM3::IsAnyTrunkOpening() const {
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3TrunkItem* t = TrunkAt(*this, c, r);
            if (t && t->HasContent && t->State == 2) return true;
        }
    return false;
}

// A position without a cell counts as not idle.
bool CM3::IsItemIdleAt(int x, int y) const {
    const CM3Cell* cell = GetCell(x, y);
    return cell && IsIdleStandardItem(cell->Item);
}

// Works in three passes over the grid: open the active trunks that were hit, activate waiting
// ones, then recompute ClosedTrunkLeft. A trunk activated by the second pass can be opened by a
// later call at the earliest, because the opening pass is already over.
void CM3::HitTrunks(const M3HitMask& mask) {
    static const int kNeighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    int plainCoins = 0;
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = GetCell(c, r);
            if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_COIN &&
                static_cast<const CM3CoinItem*>(cell->Item)->Kind == M3_COIN_PLAIN)
                ++plainCoins;
            CM3TrunkItem* trunk = TrunkAt(*this, c, r);
            if (!trunk || !trunk->HasContent || trunk->State != 1) continue;
            bool blocked = false, hit = false;
            for (int i = 0; i < 4; ++i) {
                // A trunk covers two by two cells with (c, r) at the top left: i = 0..3 gives the
                // offsets (0,0), (0,1), (1,0) and (1,1).
                const CM3Cell* part = GetCell(c + i / 2, r + i % 2);
                if (!part) continue;
                // One covered part is enough to protect the whole trunk, even when another part is
                // hit.
                if (part->FogBlocks || part->HasIce || part->ZhukBlocks || part->IsToggleSpace) blocked = true;
                for (const auto& d : kNeighbours) {
                    const int nc = part->Col + d[0], nr = part->Row + d[1];
                    // The grid test comes first, so the mask is not asked about positions past the
                    // edge. A wall between the part and the hit neighbour stops the hit.
                    if (M3InGrid(nc, nr) && mask.At(nc, nr) && !WallBetween(part, d[0], d[1])) hit = true;
                }
            }
            if (!blocked && hit) {
                PlaySound(M3_SND_TRUNK_ACTIVATED);
                trunk->Open();
            }
        }
    }
    // Waiting trunks (state 0) stay shut while a plain coin lies on the board or a trunk with
    // content is in state 2. The coins are counted over the whole grid above, so this test has to
    // follow that loop.
    if (plainCoins == 0 && !IsAnyTrunkOpening()) {
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r < M3_ROWS; ++r) {
                CM3TrunkItem* trunk = TrunkAt(*this, c, r);
                if (!trunk || trunk->State != 0) continue;
                if (trunk->NeedCells.empty()) {
                    trunk->State = 1;
                    PlaySound(M3_SND_TRUNK_ACTIVE);
                    continue;
                }
                bool free = true;
                // The trunk goes on waiting while at least one of its listed cells still holds a
                // trunk.
                for (const auto& need : trunk->NeedCells)
                    if (TrunkAt(*this, need.first, need.second)) free = false;
                if (free) trunk->State = 1;
            }
    }
    // Rebuilt from nothing on each call: true if a trunk with content is in a state other than 2.
    ClosedTrunkLeft = false;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3TrunkItem* t = TrunkAt(*this, c, r);
            if (t && t->HasContent && t->State != 2) ClosedTrunkLeft = true;
        }
}
