// What a rocket, a star or a dynamite box aims at, and the flights over the board: the bonus
// projectiles and the bomb flights, moved, resolved and drawn every frame.
#include "match3/CM3.h"

#include "engine/GameRand.h"
#include "framework/Globals.h"
#include "framework/effects/CFlightPath.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"
#include "match3/items/M3ItemFade.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// Callers index lists with (0, n - 1), so both bounds must be possible results. Without the
// generator each draw gives lo, which is one reason the picking loops below have a fixed number of
// tries.
int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : lo; }

void CellCentre(const CM3& board, int col, int row, double* x, double* y) {
    board.CellToScreen(col, row, x, y);
    *x += board.CellW / 2;
    *y += board.CellH / 2;
}

// Coins of other kinds are not goals; HasFreeRocketGoal applies the same test to kinds 1 and 2.
bool IsPlainCoin(const CM3Item* item) {
    if (CM3Item::GetType(item) != M3_ITEM_COIN) return false;
    const int kind = static_cast<const CM3CoinItem*>(item)->Kind;
    return kind == 1 || kind == 2;
}

// The cell or one of its eight neighbours holds a plain coin or has a zhuk.
bool NearGoal(const CM3& board, int col, int row) {
    // The block is three by three and includes the centre cell. Positions beyond the edge give no
    // cell and are skipped.
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) {
            const CM3Cell* cell = board.GetCell(col + dc, row + dr);
            if (cell && (cell->ZhukState != 0 || IsPlainCoin(cell->Item))) return true;
        }
    return false;
}

typedef std::vector<std::pair<int, int>> CellList;

// The twelve lists of the rocket, in their order of priority.
void SortRocketTargets(const CM3& board, bool skipDisabled, CellList lists[CM3::kRocketLists]) {
    // The tests are independent, so one cell can enter several lists: a chained leaf under ice
    // goes into lists 4, 8 and 9. It is then found at its highest priority first and again later
    // if that list yields nothing.
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = board.GetCell(c, r);
            if (!cell || (skipDisabled && cell->Attr[CM3Cell::A_DisableBonus] != 0)) continue;
            const CM3Item* item = cell->Item;
            const int type = CM3Item::GetType(item);
            const std::pair<int, int> at(c, r);
            if (cell->ZhukState != 0) lists[0].push_back(at);
            if (IsPlainCoin(item)) lists[1].push_back(at);
            // Stones in state 0 come before all other stones.
            if (type == M3_ITEM_STONE) lists[static_cast<const CM3StoneItem*>(item)->State == 0 ? 2 : 3].push_back(at);
            if (type == M3_ITEM_LEAF) lists[4].push_back(at);
            if (cell->FogBlocks || (cell->Attr[CM3Cell::A_BlackFog] != 0 && cell->BlackFogStrength > 0))
                lists[5].push_back(at);
            // Boxes with a shield side come before those without one.
            if (type == M3_ITEM_BOX) lists[static_cast<const CM3BoxItem*>(item)->ShieldSide != 0 ? 6 : 7].push_back(at);
            if (cell->HasIce) lists[8].push_back(at);
            if (item && item->Chained) lists[9].push_back(at);
            if (type == M3_ITEM_BUTTON) lists[10].push_back(at);
        }
    }
    CellList fuses;
    // Fuses come from a separate query that knows nothing of skipDisabled, so the same filter is
    // repeated for them here. They have the lowest priority.
    board.CollectArmedCannonFuses(&fuses);
    for (const std::pair<int, int>& at : fuses) {
        const CM3Cell* cell = board.GetCell(at.first, at.second);
        if (cell && !(skipDisabled && cell->Attr[CM3Cell::A_DisableBonus] != 0)) lists[11].push_back(at);
    }
}

}  // namespace

// Compares only the main target of each flight; the second cell a rocket may also strike (Col2,
// Row2) does not count as taken.
bool CM3::IsTargetedByFlight(int col, int row) const {
    for (const CM3Flight* flight : Flights)
        if (flight->Col == col && flight->Row == row) return true;
    return false;
}

// Goes through the lists in priority order and takes a random but distant cell that no other
// flight is heading for. When it returns false, the two outputs have not been written.
bool CM3::PickRocketTarget(int fromCol, int fromRow, int* col, int* row) const {
    CellList lists[kRocketLists];
    SortRocketTargets(*this, true, lists);
    bool any = false;
    for (const CellList& l : lists) any = any || !l.empty();
    // Cells with bonuses disabled are used only as a last resort. The lists are all empty at this
    // point, so filling them again cannot produce duplicates.
    if (!any) SortRocketTargets(*this, false, lists);
    for (const CellList& list : lists) {
        if (list.empty()) continue;
        const int n = (int)list.size();
        // Each attempt is a fresh random draw, so a cell may come up again. If a list has one
        // entry and it is already targeted, all eight attempts fail and the search moves on to the
        // next list.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::pair<int, int> best(-1, -1);
            // Starting below zero lets even a cell at distance 0 win the first draw, so best is
            // set after the loop.
            int bestDistance = -1;
            // The farthest of five draws wins, by squared distance. From (2, 2), a draw of (5, 6)
            // scores 9 + 16 = 25 and beats (2, 4), which scores 4.
            for (int draw = 0; draw < 5; ++draw) {
                const std::pair<int, int> at = list[(size_t)RandomInt(0, n - 1)];
                const int dc = at.first - fromCol, dr = at.second - fromRow;
                if (dc * dc + dr * dr > bestDistance) {
                    bestDistance = dc * dc + dr * dr;
                    best = at;
                }
            }
            if (!IsTargetedByFlight(best.first, best.second)) {
                *col = best.first;
                *row = best.second;
                return true;
            }
        }
    }
    return false;
}

// The rocket launches one flight, the star marks pieces and starts its strikes, and the dynamite
// box launches several flights. False means that nothing was started, so also for other kinds or
// when there is no board.
bool CM3BonusItem::SelectTargets(int kind) {
    CM3* board = g_pM3;
    if (!board) return false;
    if (kind == M3_BONUS_ROCKET) {
        int col, row;
        if (!board->PickRocketTarget(Col, Row, &col, &row)) return false;
        // The new flight is already in the board's list when this returns, so the pointer is
        // needed here only to add the second cell.
        CM3Flight* flight = CM3Flight::InitBonusFlight(this, col, row, M3_BONUS_ROCKET);
        Fade = 1.0;
        int c2, r2;
        // When the target has a zhuk on the move, its destination is stored as well, and
        // UpdateProjectile hits both cells on arrival.
        if (board->MovingZhukDestination(col, row, &c2, &r2)) {
            flight->Col2 = c2;
            flight->Row2 = r2;
        }
        return true;
    }
    if (kind == M3_BONUS_STAR) {
        // Targets are collected once; a second call would add the same pieces again.
        if (StrikesStarted) return false;
        // Reserves one piece for the star. The cell must hold a standart piece, since the cast is
        // not checked here. StarTarget is what IsBonusTargeted reads, and StrikeCount grows in
        // step with Targets.
        auto take = [this, board](int c, int r) {
            CM3Cell* cell = board->GetCell(c, r);
            cell->Busy[1] = true;
            CM3StandartItem* piece = static_cast<CM3StandartItem*>(cell->Item);
            piece->StarTarget = 1;
            piece->StarGlowPhase = -1.5707963705062866;
            Targets.push_back(std::make_pair(c, r));
            ++StrikeCount;
        };
        auto ofPartnerColour = [this](const CM3Cell* cell) {
            return cell && CM3Item::GetType(cell->Item) == M3_ITEM_STANDART &&
                   static_cast<const CM3StandartItem*>(cell->Item)->GetColour() == PartnerColour;
        };
        for (int c = 0; c < M3_COLS; ++c) {
            for (int r = 0; r < M3_ROWS; ++r) {
                // The partner cell is left out of the scan because it is added after the shuffle.
                // It is then tested for colour alone, not for the blocking conditions below.
                if (c == PartnerCol && r == PartnerRow) continue;
                const CM3Cell* cell = board->GetCell(c, r);
                if (!ofPartnerColour(cell) || cell->Attr[CM3Cell::A_DisableBonus] != 0 || cell->ZhukBlocks ||
                    cell->FogBlocks || (cell->Attr[CM3Cell::A_BlackFog] != 0 && cell->BlackFogStrength > 0))
                    continue;
                take(c, r);
            }
        }
        // A shuffle in place: entry i changes places with a random entry from 0 to i. It must run
        // before the partner is appended, or the partner could lose its last position.
        for (size_t i = 1; i < Targets.size(); ++i)
            std::swap(Targets[i], Targets[(size_t)(GameRand() % (int)(i + 1))]);
        // The piece the star was swapped with is struck last.
        if (ofPartnerColour(board->GetCell(PartnerCol, PartnerRow))) take(PartnerCol, PartnerRow);
        // Called once the target list is complete. The result is true even if no piece matched the
        // colour.
        StartStrikes(false);
        return true;
    }
    if (kind == M3_BONUS_DYNABOX) {
        int made = 0;
        // Random cells are tried until enough flights exist or the tries run out, so a crowded
        // board can give fewer flights, or none.
        for (int tries = 0; tries < CM3::kDynaboxTries && made < CM3::kDynaboxTargets; ++tries) {
            const int x = RandomInt(0, M3_COLS - 1), y = RandomInt(0, M3_ROWS - 1);
            if (!board->IsCellSwappable(x, y) || (x == Col && y == Row)) continue;
            const CM3Cell* cell = board->GetCell(x, y);
            const int type = CM3Item::GetType(cell->Item);
            // Each launched flight is listed at once, so this test also stops one box from
            // choosing the same cell twice.
            if (cell->Attr[CM3Cell::A_DisableBonus] != 0 || cell->HitEffect || board->IsTargetedByFlight(x, y)) continue;
            if (type != -1 && type != M3_ITEM_STANDART && type != M3_ITEM_STONE) continue;
            // The first four go near a goal while the search is young.
            if (tries < CM3::kDynaboxTries / 2 && made < CM3::kDynaboxTargets - 1 && !NearGoal(*board, x, y)) continue;
            CM3Flight::InitBonusFlight(this, x, y, M3_BONUS_DYNABOX);
            ++made;
        }
        return made > 0;
    }
    return false;
}

// ---- the flights ----------------------------------------------------------------------------

CM3Flight* CM3Flight::InitBonusFlight(CM3BonusItem* from, int col, int row, int kind) {
    CM3* board = g_pM3;
    CM3Flight* flight = new CM3Flight();
    flight->Col = col;
    flight->Row = row;
    flight->Subtype = kind;
    // Kind decides what happens on arrival, while Subtype keeps the bonus kind, which Render uses
    // to choose how the picture turns.
    flight->Kind = kind == M3_BONUS_DYNABOX ? kTurnIntoDynamite : kHitTarget;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    if (board) {
        CellCentre(*board, from->Col, from->Row, &x0, &y0);
        CellCentre(*board, col, row, &x1, &y1);
    }
    flight->Path = new CFlightPath();
    flight->Path->MakeShallowArc(x0, y0, x1, y1);
    if (board) {
        flight->Trail = CM3Cell::StartSystem(board->Resources.BonusTrails, x0, y0);
        // From here on target searches see the cell as taken. Without a board the flight is not
        // listed and only the caller holds it.
        board->Flights.push_back(flight);
    }
    return flight;
}

// Delay is a countdown: UpdateProjectile runs it down and then sets Done, and Render uses it as
// opacity. A flight that gives up thus fades out instead of vanishing.
void CM3Flight::GiveUp() { Delay = 1.0; }

// Moves the projectile until the path has arrived. After that each call does one of three things:
// runs down a fade, waits for the target cell to become ready, or carries out the effect.
void CM3Flight::UpdateProjectile(double dt) {
    CM3* board = g_pM3;
    Path->Update(dt);
    if (Trail) {
        Trail->MoveTo((float)Path->currentX, (float)Path->currentY, false);
        Trail->Update((float)dt);
    }
    if (!Path->arrived) {
        Age += dt;
        return;
    }
    if (Delay > 0.0) {
        Delay -= dt;
        if (Delay <= 0.0) {
            // Render reads a Delay of zero as no fade and would draw the picture fully opaque, so
            // a tiny positive value keeps it hidden on the final frame.
            Delay = 0.001;
            Done = true;
        }
        Age += dt;
        return;
    }
    CM3Cell* cell = board ? board->GetCell(Col, Row) : nullptr;
    if (!cell) {
        Done = true;
        return;
    }
    if (Kind == kTurnIntoDynamite) {
        if (board->IsCellSwappable(Col, Row)) {
            // Only a standart piece is turned into dynamite: it is marked as leaving and the cell
            // records what follows. With other contents the flight just fades out.
            if (CM3Item::GetType(cell->Item) == M3_ITEM_STANDART) {
                cell->Item->Removing = 'D';
                cell->PendingBonusKind = M3_BONUS_DYNAMITE;
            }
            Delay = 1.0;
        } else {
            // Wait only for a cell that is about to get a piece (empty, one falling in, its piece
            // on its way out), and not for long; a stone or ice never turns swappable.
            const CM3Item* item = cell->Item;
            const bool coming = cell->IncomingItem || !item || item->Removing || item->Falling || item->Swapping;
            Waited += dt;
            if (!coming || Waited > kMaxWait) GiveUp();
        }
        Age += dt;
        return;
    }
    // A piece still on its way into the cell holds the hit back, but only until kMaxWait is
    // exceeded; then the hit goes ahead anyway.
    if (cell->IncomingItem && Waited <= kMaxWait) {
        Waited += dt;
        return;
    }
    // Progress leaves zero right below, so the hits are dealt on the first step only and the later
    // steps are just the fade.
    if (Progress == 0.0) {
        cell->Hit(-1, -1, 0.001);
        if (CM3Cell* second = board->GetCell(Col2, Row2)) second->Hit(-1, -1, 0.001);
        if (Trail) Trail->Stop(false);
    }
    // The picture fades out over a third of a time unit, after which the flight is done.
    Progress += 3.0 * dt;
    if (Progress > 1.0) {
        Progress = 1.0;
        Done = true;
    }
    Age += dt;
}

// A path marks a bonus projectile. Without one this is a bomb flight, moved by its first flyer,
// and it ends at once if that is missing.
void CM3Flight::Update(double dt) {
    if (Path) {
        UpdateProjectile(dt);
        return;
    }
    CFlyer* flyer = Flyers[0];
    if (!flyer) {
        Done = true;
        return;
    }
    flyer->Update(dt);
    // The flyer can stay arrived for several frames before it finishes, so the flag makes the bomb
    // explode only once.
    if (flyer->arrived && !Exploded) {
        Exploded = true;
        // Bomb flights keep this value in Kind raised by 10: a Kind of 12 passes 2.
        if (g_pM3) g_pM3->ExplodeBomb(Col, Row, Kind - 10);
    }
    if (flyer->IsFinished()) Done = true;
    Age += dt;
}

void CM3Flight::Render() {
    CM3* board = g_pM3;
    if (!Path) {
        if (Flyers[0]) Flyers[0]->Render(M3HudAlpha());
        return;
    }
    if (Trail) Trail->Render(M3HudAlpha());
    // The pictures are indexed by Kind - 1, so other kinds must not get past this line.
    if (!board || (Kind != kTurnIntoDynamite && Kind != kHitTarget)) return;
    const CSprite* picture = board->Resources.BonusPictures[Kind - 1];
    if (!picture) return;
    double w, h;
    picture->GetSize(&w, &h);
    // Two separate fades are multiplied: Progress for a hit and Delay for a conversion or a
    // given-up flight. A projectile that is flying or waiting has Progress 0 and Delay 0, so both
    // factors are 1.
    const double alpha = (1.0 - Progress) * (Delay > 0.0 ? Delay : 1.0) * M3HudAlpha();
    double angle;
    if (Subtype == M3_BONUS_ROCKET) {
        // The rocket's angle follows the direction of its path.
        angle = kPi / 2.0 - Path->GetAngle();
    } else {
        // Other projectiles make one full turn along the way, so halfway the angle is pi. A path
        // of no length counts as completed, which avoids dividing by zero.
        angle = (Path->length > 0.0 ? Path->distance / Path->length : 1.0) * 2.0 * kPi;
    }
    picture->Render(Path->currentX - (w - board->CellW) / 2.0, Path->currentY - (h - board->CellH) / 2.0, alpha, 0.5,
                    angle);
}
