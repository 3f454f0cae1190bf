// The cannon and toggle-button rules of the board: what stops a cannon ball, which cannons fire
// after a hit, which toggle buttons a hit sets off, and the cell fields they drive.
#include "match3/CM3.h"

#include "framework/effects/CParticleSystem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3CannonItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3ToggleButtonItem.h"

#include <algorithm>

// Turns a hit mask into shots and button activations, and answers what a cannon ball does on its
// way. FireCannons picks cannons whose fuse cell is in the mask, walks the line of each one until
// IsCannonBallStop accepts a cell, and stores the flight in the cannon item. HitToggleButtons
// works from the cells beside a button instead, and hands the button the cells of its group before
// activating it. CollectArmedCannonFuses lists the fuse cells of cannons that pass the mode and
// inert tests of FireCannons.
bool CM3::IsCannonBallStop(int col, int row) const {
    const CM3Cell* cell = GetCell(col, row);
    if (!cell) return false;
    // Covers are tested before the item, so an iced or fogged cell stops the ball even when it is
    // empty or its item is moving.
    if (cell->FogBlocks || cell->HasIce || cell->IcePending || cell->ZhukBlocks ||
        cell->Attr[CM3Cell::A_HiddenCannonTarget] != 0)
        return true;
    const CM3Item* item = cell->Item;
    // An item that is falling, swapping or being removed does not count, so the ball flies on to
    // what lies behind it.
    if (!item || item->Falling || item->Removing || item->Swapping) return false;
    switch (item->Type) {
        case M3_ITEM_BOX:
        case M3_ITEM_STONE:
        case M3_ITEM_LEAF:
        case M3_ITEM_BUTTON:
            return true;
        case M3_ITEM_COIN: {
            const int kind = static_cast<const CM3CoinItem*>(item)->Kind;
            return kind == M3_COIN_PLAIN || kind == M3_COIN_DUSTY || kind == M3_COIN_STONED || kind == M3_COIN_WITHBUG;
        }
        case M3_ITEM_STANDART:
            return item->Chained != 0;
        case M3_ITEM_BONUS: {
            const int kind = static_cast<const CM3BonusItem*>(item)->Kind;
            return kind == M3_BONUS_ROCKET || kind == M3_BONUS_STATICBOMB;
        }
        default:
            return false;
    }
}

// Not the reverse of the coin test in IsCannonBallStop: a coin with a bug is inert and still stops
// the ball, while a locked one is inert and lets it pass.
bool CM3Cell::HasInertCoin() const {
    if (CM3Item::GetType(Item) != M3_ITEM_COIN) return false;
    switch (static_cast<const CM3CoinItem*>(Item)->Kind) {
        case M3_COIN_LOCKED:
        case M3_COIN_SHAPE:
        case M3_COIN_FROZEN:
        case M3_COIN_LEFT:
        case M3_COIN_RIGHT:
        case M3_COIN_WITHBUG:
            return true;
        default:
            return false;
    }
}

void CM3::FireCannons(const M3HitMask& mask) {
    static const int kFlash[4][2] = {{4, 32}, {60, 32}, {32, 60}, {32, 4}};
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_CANNON) continue;
            CM3CannonItem* cannon = static_cast<CM3CannonItem*>(cell->Item);
            // A cannon already firing is left out, or a second hit on the fuse would replace the
            // target and restart the flight.
            if (cannon->Mode != 2 || cannon->IsInert() || cannon->Firing) continue;
            if (!M3InGrid(cannon->FuseCol, cannon->FuseRow) || !mask.At(cannon->FuseCol, cannon->FuseRow)) continue;
            int targetCol = -1, targetRow = -1, distance = 0;
            // The callback returns true to go on along the line and false to end it, so the first
            // stopping cell becomes the target. Missing cells are passed over.
            cannon->ForEachLineCell([&](int lc, int lr, int n) {
                if (!GetCell(lc, lr) || !IsCannonBallStop(lc, lr)) return true;
                targetCol = lc;
                targetRow = lr;
                distance = n;
                return false;
            });
            // With nothing to hit, the cannon stays unfired and can be set off by a later mask.
            if (targetCol < 0) continue;
            cannon->ShotCol = targetCol;
            cannon->ShotRow = targetRow;
            cannon->FlightTime = 0.0;
            cannon->Firing = 1;
            cannon->FlightDuration = CM3CannonItem::FlightTimeFor(distance);
            if (CM3Cell* fuse = GetCell(cannon->FuseCol, cannon->FuseRow)) fuse->CannonShotGlow = 1.0;
            delete cannon->ShotFx;
            cannon->ShotFx = nullptr;
            double mx, my;
            CellToScreen(cannon->MuzzleCol, cannon->MuzzleRow, &mx, &my);
            // The mask keeps the index within the four rows of kFlash. Direction 0, for example,
            // puts the flash at mx + 4, my + 32.
            const int dir = cannon->Direction & 3;
            cannon->ShotFx = CM3Cell::StartSystem(Resources.CannonShot[dir], mx + kFlash[dir][0], my + kFlash[dir][1]);
            PlaySound(M3_SND_CANNON_SHOT);
            CM3Cell* target = GetCell(targetCol, targetRow);
            // A zhuk that is appearing, waiting or active is held in place for the ball; one
            // already moving (state 4) is not. The target cell exists, because the line walk
            // accepts no missing one.
            if (target->ZhukState >= 1 && target->ZhukState <= 3) target->ZhukHeld = true;
        }
    }
}

// With several buttons on the board the last one in column order gives the value; with none it is
// 0.0.
double CM3::ToggleButtonPhase() const {
    double phase = 0.0;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = GetCell(c, r);
            if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_TOGGLEBUTTON)
                phase = static_cast<const CM3ToggleButtonItem*>(cell->Item)->Phase;
        }
    return phase;
}

void CM3::HitToggleButtons(const M3HitMask& mask, bool force) {
    static const int kNeighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_TOGGLEBUTTON) continue;
            CM3ToggleButtonItem* button = static_cast<CM3ToggleButtonItem*>(cell->Item);
            if (!button->HasKnownGroup()) continue;
            // A forced hit reaches a button through fog, ice or a zhuk, but the wall test below
            // still applies to it.
            if (!force && (cell->FogBlocks || cell->HasIce || cell->ZhukBlocks)) continue;
            for (const auto& d : kNeighbours) {
                const int nc = c + d[0], nr = r + d[1];
                if (!M3InGrid(nc, nr) || !mask.At(nc, nr) || !GetCell(nc, nr) || button->Removing) continue;
                if (WallBetween(cell, d[0], d[1])) continue;
                // Targets are appended without clearing the list, so a started button must not get
                // here again or its cells would be listed twice.
                if (button->Started) continue;
                for (int tc = 0; tc < M3_COLS; ++tc)
                    for (int tr = 0; tr < M3_ROWS; ++tr) {
                        const CM3Cell* t = GetCell(tc, tr);
                        if (t && t->ToggleGroup == button->Group) {
                            button->Targets.push_back(M3CellPos{tc, tr});
                            ++button->TargetCount;
                        }
                    }
                button->Activate();
            }
        }
    }
}

// Appends to the list without clearing it. Cannons in flight are included, and two cannons sharing
// a fuse cell give that cell twice.
void CM3::CollectArmedCannonFuses(std::vector<std::pair<int, int>>* cells) const {
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_CANNON) continue;
            const CM3CannonItem* cannon = static_cast<const CM3CannonItem*>(cell->Item);
            if (cannon->Mode == 2 && !cannon->IsInert() && GetCell(cannon->FuseCol, cannon->FuseRow))
                cells->push_back({cannon->FuseCol, cannon->FuseRow});
        }
}
