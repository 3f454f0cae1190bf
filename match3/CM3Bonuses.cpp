// The board's bonus rules: bonuses made by long runs, the free rocket, clicks on bonuses, and the
// dynamite's slide and the static bomb set off by play next to them.
#include "match3/CM3.h"

#include "framework/Globals.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"

#include <algorithm>
#include <vector>

namespace {

// Without the generator the low bound is returned, so a choice from a list falls on its first
// entry.
int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : lo; }

// A null result covers both a missing cell and one without a bonus, so the loops below can skip
// both with one test.
CM3BonusItem* BonusIn(const CM3Cell* cell) {
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_BONUS ? static_cast<CM3BonusItem*>(cell->Item) : nullptr;
}

// Whether a bonus just made by its cell is still too young to take clicks and slides.
bool TooYoung(const CM3BonusItem* bonus) { return bonus->Appearing && bonus->AppearTime < 0.5; }

// The four neighbours in the order the bonus and button rules look at them.
const int kNeighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

}  // namespace

// Asks about the side of the given cell that a step (dc, dr) leaves through. It is meant for
// straight steps: dc is looked at first, so a step of (1, 1) would test only the right wall. A
// step of (0, 0) has no wall.
bool CM3::WallBetween(const CM3Cell* cell, int dc, int dr) {
    if (dc > 0) return CM3Cell::HasRightWall(cell);
    if (dc < 0) return CM3Cell::HasLeftWall(cell);
    if (dr > 0) return CM3Cell::HasBottomWall(cell);
    if (dr < 0) return CM3Cell::HasTopWall(cell);
    return false;
}

// A missing cell counts as blocked, so a caller that passes this test may use the cell without
// checking it again.
bool CM3::IsCellBlockedForBonus(const CM3Cell* cell) {
    return !cell || cell->FogBlocks || cell->HasIce || cell->ZhukBlocks;
}

// ---- bonuses from long runs -----------------------------------------------------------------

void CM3::CreateBonusesFromMatches(const M3HitMask& mask) {
    // One group per colour of the level (a level has at most kMaxKinds colours).
    struct Group {
        int Colour = -1;
        int Count = 0;
        int Members[7][2] = {};
        int SwappedCol = -1, SwappedRow = -1;
    };
    // Groups are formed by colour alone, without comparing positions. Two separate runs of three
    // in one colour that are hit together make a single group of six.
    Group groups[CM3Resources::kMaxKinds];
    int groupCount = 0;
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            if (!mask.At(c, r)) continue;
            const CM3Cell* cell = GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_STANDART) continue;
            const int colour = static_cast<const CM3StandartItem*>(cell->Item)->GetColour();
            Group* g = nullptr;
            for (int i = 0; i < groupCount; ++i)
                if (groups[i].Colour == colour) g = &groups[i];
            if (!g) {
                // When all group slots are used, a further colour is ignored instead of being
                // written past the array.
                if (groupCount == CM3Resources::kMaxKinds) continue;
                g = &groups[groupCount++];
                g->Colour = colour;
            }
            // The count stops at 7; an eighth member takes the seventh slot.
            const int slot = g->Count < 7 ? g->Count : 6;
            g->Members[slot][0] = c;
            g->Members[slot][1] = r;
            if (g->Count < 7) ++g->Count;
            // If several pieces of a group were matched by the swap, the last one in scan order,
            // by column and then by row, becomes the place for the bonus.
            if (cell->Item->SwapMatched) {
                g->SwappedCol = c;
                g->SwappedRow = r;
            }
        }
    }
    for (int i = 0; i < groupCount; ++i) {
        const Group& g = groups[i];
        // Three of a colour make no bonus. From four on, the kind is the count minus 3, so 4, 5, 6
        // and 7 give kinds 1, 2, 3 and 4.
        if (g.Count < 4) continue;
        // After a swap the bonus appears where the swapped piece is. Without one, as when falling
        // pieces match by themselves, only a group that reached seven earns a bonus, placed on a
        // random member.
        if (g.SwappedCol >= 0) {
            CM3Cell* cell = GetCell(g.SwappedCol, g.SwappedRow);
            cell->PendingStandard = true;
            cell->PendingBonusKind = g.Count - 3;
        } else if (g.Count == 7) {
            const int m = RandomInt(0, g.Count - 1);
            CM3Cell* cell = GetCell(g.Members[m][0], g.Members[m][1]);
            cell->PendingStandard = true;
            cell->PendingBonusKind = g.Count - 3;
            cell->Busy[1] = true;
            PlaySound(M3_SND_STAR_APPEARS);
        }
    }
    // Bonuses asked to fire by a swap go off once their run is resolved.
    for (CM3Cell* cell : Cells) {
        CM3BonusItem* bonus = BonusIn(cell);
        // A bonus whose countdown is still running keeps its request and is looked at again in a
        // later call.
        if (!bonus || !bonus->Pending || bonus->Countdown > 0.0) continue;
        // The request is cleared before the bonus fires so that it is not carried out twice.
        // Clearing the cell's pending values also drops a bonus that was queued for this cell.
        bonus->Pending = 0;
        cell->PendingBonusKind = 0;
        cell->PendingStandard = false;
        bonus->Activate(false, false);
    }
}

// ---- the free rocket ------------------------------------------------------------------------

bool CM3::HasFreeRocketGoal() const {
    // The goals are those of the rocket's first two lists, a zhuk or a plain coin, so a rocket is
    // given only when it has something important to aim at.
    for (const CM3Cell* cell : Cells) {
        if (!cell) continue;
        if (cell->ZhukState != 0) return true;
        if (CM3Item::GetType(cell->Item) == M3_ITEM_COIN) {
            const int kind = static_cast<const CM3CoinItem*>(cell->Item)->Kind;
            if (kind == 1 || kind == 2) return true;
        }
    }
    return false;
}

// Counts down and, once per period, turns a random piece into a rocket if the board has a goal for
// it.
void CM3::UpdateFreeRocketTimer(double dt) {
    FreeRocketTimer -= dt;
    if (FreeRocketTimer >= 0.0) return;
    // Restarted before the checks, so a board with no goal or no suitable piece also waits a whole
    // period before the next try.
    FreeRocketTimer = 60.0;
    if (!HasFreeRocketGoal()) return;
    std::vector<CM3Cell*> candidates;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            // Only standart pieces in swappable cells where bonuses are allowed can become the
            // rocket.
            if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_STANDART && cell->Attr[CM3Cell::A_DisableBonus] == 0 &&
                IsCellSwappable(c, r))
                candidates.push_back(cell);
        }
    // No free piece on the board: the rocket waits for the next period.
    if (candidates.empty()) return;
    CM3Cell* cell = candidates[(size_t)RandomInt(0, (int)candidates.size() - 1)];
    // The piece is not replaced here. It is marked as leaving and the cell records the rocket, the
    // same pair of steps UpdateProjectile uses for dynamite.
    cell->Item->Removing = 'R';
    cell->PendingBonusKind = M3_BONUS_ROCKET;
}

// ---- clicks ---------------------------------------------------------------------------------

void CM3::OnBonusClick(int col, int row) {
    // The whole board is visited, not just the clicked cell, because a click elsewhere must take
    // back the first click on every other bonus. The first click arms a bonus and a second one on
    // the same cell fires it.
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3BonusItem* bonus = BonusIn(GetCell(c, r));
            // A bonus skipped here or by the next test keeps its ClickedOnce as it was.
            if (!bonus || !IsCellSwappable(c, r)) continue;
            if (TooYoung(bonus) || bonus->Kind == M3_BONUS_STAR) continue;
            // A static bomb cannot be armed by clicking, even when it is the clicked cell.
            if (c != col || r != row || bonus->Kind == M3_BONUS_STATICBOMB) {
                bonus->ClickedOnce = 0;
            } else if (bonus->ClickedOnce) {
                bonus->Activate(false, false);
            } else {
                bonus->ClickedOnce = 1;
            }
        }
    }
}

// ---- bonuses set off by hits next to them ---------------------------------------------------

int CM3::DynamiteReach(int col, int row, int dc, int dr, const M3HitMask& mask) const {
    // Counts how many hit cells follow one another from (col, row) in one direction, not counting
    // the start. The result is 0 if the very next cell is unsuitable. dc and dr must not both be
    // zero, or the loop would stay in place.
    int n = 0;
    const CM3Cell* previous = GetCell(col, row);
    // The loop has no limit of its own and ends at the first cell that fails a test; beyond the
    // edge there is no cell.
    for (int c = col + dc, r = row + dr;; c += dc, r += dr) {
        const CM3Cell* cell = GetCell(c, r);
        if (!mask.At(c, r) || !cell || CM3Cell::IsBusy(cell)) break;
        // A piece whose cell is about to receive a bonus ends the path, so the dynamite does not
        // slide over it.
        if (CM3Item::GetType(cell->Item) == M3_ITEM_STANDART && cell->PendingBonusKind != 0) break;
        // The wall is looked up from the cell just left, so a wall beside the starting cell also
        // counts.
        if (WallBetween(previous, dc, dr)) break;
        ++n;
        previous = cell;
    }
    return n;
}

// Two rules with different triggers. Dynamite slides only if a hit piece was matched by a swap;
// static bombs react to any hit item. With force both rules run whatever was hit.
void CM3::HitBonuses(const M3HitMask& mask, bool force) {
    bool bySwap = force, byItem = force;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            if (!mask.At(c, r)) continue;
            const CM3Cell* cell = GetCell(c, r);
            if (!cell || !cell->Item) continue;
            byItem = true;
            if (cell->Item->SwapMatched) bySwap = true;
        }
    if (bySwap) {
        for (int r = 0; r < M3_ROWS; ++r) {
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = GetCell(c, r);
                CM3BonusItem* bonus = BonusIn(cell);
                if (!bonus || bonus->Kind != M3_BONUS_DYNAMITE || IsCellBlockedForBonus(cell)) continue;
                // A dynamite that is already firing, waiting, chained, sliding or newly made does
                // not begin a slide.
                if (bonus->Activated || bonus->Pending || bonus->Chained || bonus->Sliding || TooYoung(bonus)) continue;
                const int left = DynamiteReach(c, r, -1, 0, mask), right = DynamiteReach(c, r, 1, 0, mask);
                const int up = DynamiteReach(c, r, 0, -1, mask), down = DynamiteReach(c, r, 0, 1, mask);
                if (left <= 0 && right <= 0 && up <= 0 && down <= 0) continue;
                int dc = 0, dr = 0, n = 0;
                // The longest reach wins. Ties go to the vertical axis, and within an axis to up
                // or left. With left 2, right 0, up 1 and down 2, the dynamite goes down by 2. At
                // least one reach is positive here, so n is at least 1.
                if (std::max(up, down) >= std::max(left, right)) {
                    dr = down > up ? 1 : -1;
                    n = down > up ? down : up;
                } else {
                    dc = right > left ? 1 : -1;
                    n = right > left ? right : left;
                }
                bonus->TargetCol = c + dc * n;
                bonus->TargetRow = r + dr * n;
                // Start and end are both included: a slide of 2 marks three cells as busy.
                for (int i = 0; i <= n; ++i) GetCell(c + dc * i, r + dr * i)->Busy[3] = true;
                bonus->Sliding = 1;
                bonus->SlideTime = 0.0;
                // The time grows with the distance, so the average speed is the same for each
                // slide: two cells take 0.6.
                bonus->SlideDuration = 0.3 * n;
            }
        }
    }
    if (byItem) {
        for (int r = 0; r < M3_ROWS; ++r) {
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = GetCell(c, r);
                CM3BonusItem* bonus = BonusIn(cell);
                if (!bonus || bonus->Kind != M3_BONUS_STATICBOMB || IsCellBlockedForBonus(cell)) continue;
                if (bonus->Activated || bonus->Pending || bonus->Sliding || bonus->Removing || bonus->Chained) continue;
                // One hit neighbour that is not behind a wall is enough to set off the static
                // bomb.
                for (const int* d : kNeighbours) {
                    const CM3Cell* next = GetCell(c + d[0], r + d[1]);
                    if (!next || !mask.At(c + d[0], r + d[1]) || WallBetween(cell, d[0], d[1])) continue;
                    const int type = CM3Item::GetType(next->Item);
                    // Hits on stones, coins and boxes do not set the bomb off; another neighbour
                    // still can.
                    if (type == M3_ITEM_STONE || type == M3_ITEM_COIN || type == M3_ITEM_BOX) continue;
                    bonus->Pending = 0;
                    bonus->Activate(false, true);
                    // Leaves the loop after the first match, so several hit neighbours do not
                    // activate the bomb more than once.
                    break;
                }
            }
        }
    }
}

// ---- other rules asking about bonuses -------------------------------------------------------

bool CM3::IsBonusTargeted(const CM3Item* item) const {
    // A piece a star has picked waits in its cell for the strike.
    return item && item->Type == M3_ITEM_STANDART && static_cast<const CM3StandartItem*>(item)->StarTarget != 0;
}
