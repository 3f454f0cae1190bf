// Fire on the board: spreading from the torches and burning cells into the cells a match or a blast
// cleared, thawing the frozen coins next to it, burning down with the player's swaps, the flames
// of a cell, and the torches leaving once no frozen coin is left.
#include "match3/CM3.h"

#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3Hints.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3FireSourceItem.h"

#include <algorithm>

namespace {

// One entry of the spreading grid: the pass that reached the cell (0: not reached, 1: a source),
// the moves its fire gets and its distance from the torch.
struct FireStep {
    int Step = 0;
    int Moves = 0;
    int Distance = 0;
};

// Below, right, left, above: the order in which a burning cell looks at its neighbours.
const int kSpreadOrder[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};

bool WallTowards(const CM3Cell* cell, int dc, int dr) {
    if (dc > 0) return CM3Cell::HasRightWall(cell);
    if (dc < 0) return CM3Cell::HasLeftWall(cell);
    if (dr > 0) return CM3Cell::HasBottomWall(cell);
    return CM3Cell::HasTopWall(cell);
}

}  // namespace

// The frozen coin in the cell is thawed: it turns plain at its next update, with the ice bursting.
static void ThawCoin(CM3& board, CM3Cell* cell) {
    static_cast<CM3CoinItem*>(cell->Item)->UnlockPending = 1;
    delete cell->IceSystem;
    cell->IceSystem = CM3Cell::StartSystem(board.Resources.FreezeBreak, cell->X + board.CellW / 2,
                                           cell->Y + board.CellH / 2);
    board.DebrisList.push_back(new CItemDebris(cell->X, cell->Y, &board.Resources.Pieces[M3_PIECES_ICE]));
    board.PlaySound(M3_SND_BREAK_ICE);
}

void CM3::SpreadFire(const M3HitMask& mask, bool byPlayer) {
    if (FireState == 2) return;
    FireStep grid[M3_CELLS];
    int counted = 0;

    // Seeding: the burning cells and the torches.
    for (int i = 0; i < M3_CELLS; ++i) {
        const CM3Cell* cell = Cells[i];
        if (!cell) continue;
        if (cell->FireStatus != 0) {
            grid[i] = {1, cell->FireStartMoves, cell->FireDistance};
            ++counted;
        }
        if (CM3Cell::GetItemType(cell) == M3_ITEM_FIRESOURCE) {
            grid[i].Step = 1;
            const CM3FireSourceItem* torch = static_cast<const CM3FireSourceItem*>(cell->Item);
            if (!(torch->Countdown > 0.0)) {
                grid[i].Moves = torch->steps_to_fire_off;
                grid[i].Distance = 0;
            }
        }
    }

    // The flood, in place and in reading order, so that a chain running right or down is reached
    // in one pass. A frozen coin next to the fire is thawed once per call.
    bool thawed[M3_CELLS] = {};
    for (int pass = 0; pass < 100; ++pass) {
        bool changed = false;
        for (int r = 0; r < M3_ROWS; ++r)
            for (int c = 0; c < M3_COLS; ++c) {
                const int i = M3CellIndex(c, r);
                CM3Cell* cell = Cells[i];
                if (mask.At(c, r) && cell && cell->FireStatus != 0) {
                    if (cell->FireStatus == 1) cell->FireMovesLeft = cell->FireStartMoves;
                    else cell->FireStartDelay = 0.01;
                }
                if (grid[i].Step == 0 || !cell) continue;
                for (const auto& d : kSpreadOrder) {
                    const int nc = c + d[0], nr = r + d[1];
                    CM3Cell* next = GetCell(nc, nr);
                    if (!next || WallTowards(cell, d[0], d[1])) continue;
                    const int n = M3CellIndex(nc, nr);
                    if (!thawed[n] && CM3Cell::GetItemType(next) == M3_ITEM_COIN &&
                        static_cast<CM3CoinItem*>(next->Item)->Kind == M3_COIN_FROZEN) {
                        thawed[n] = true;
                        ThawCoin(*this, next);
                    }
                    if (mask.At(nc, nr) && grid[n].Step == 0 && next->Attr[CM3Cell::A_DisableFire] == 0) {
                        grid[n] = {pass + 2, grid[i].Moves, grid[i].Distance + 1};
                        changed = true;
                    }
                }
            }
        if (!changed) break;
    }

    // Ignition: the first pass lights after 0.01 s, every further one 0.2 s later.
    for (int r = 0; r < M3_ROWS; ++r)
        for (int c = 0; c < M3_COLS; ++c) {
            const int i = M3CellIndex(c, r);
            CM3Cell* cell = Cells[i];
            if (!cell || grid[i].Step < 2) continue;
            cell->FireStartDelay = (grid[i].Step - 2) * 0.2 + 0.01;
            cell->FireStartMoves = grid[i].Moves;
            cell->FireDistance = grid[i].Distance;
            FireReach = std::max(FireReach, cell->FireDistance);
            ++counted;
        }

    // Thinning: a big fire started by the player's own swap burns down faster near its torch.
    if (counted > 8 && byPlayer && ElapsedTime < 360.0) {
        int excess = counted - 8;
        for (int r = 0; r < M3_ROWS && excess > 0; ++r)
            for (int c = 0; c < M3_COLS && excess > 0; ++c) {
                CM3Cell* cell = GetCell(c, r);
                if (!cell || cell->FireStatus != 1 || cell->FireMovesLeft == 0 || !(cell->FireDistance < FireReach / 2))
                    continue;
                --cell->FireMovesLeft;
                --excess;
            }
    }
}

void CM3::TickFireCounters() {
    for (CM3Cell* cell : Cells) {
        if (!cell || cell->FireStatus == 0) continue;
        if (cell->FireMovesLeft > 0 && ElapsedTime < 180.0) --cell->FireMovesLeft;
        cell->FireBurnTime = 0.0;
    }
}

bool CM3::RemoveFireSources() {
    if (HintCheckpoints && !HintCheckpoints->TryLevelRule()) return false;
    for (CM3Cell* cell : Cells)
        if (cell && CM3Cell::GetItemType(cell) == M3_ITEM_FIRESOURCE && !cell->Item->Removing) cell->Item->Removing = 'F';
    return true;
}

// The flames of the cell: they burn down, go out, and light when a spreading reached the cell.
void CM3Cell::UpdateFire(double dt) {
    for (CParticleSystem*& ps : FireSystems) {
        if (!ps) continue;
        ps->Update((float)dt);
        if (ps->IsFinished()) {
            delete ps;
            ps = nullptr;
        }
    }
    CM3* board = g_pM3;
    if (FireStatus != 0) {
        FireBurnTime += dt;
        FireTimer = std::max(FireTimer - dt, 0.0);
        if (!FireSystems[0] && !FireSystems[1]) FireStatus = 0;
        const bool torchesGone = board && board->FireState == 2 && FireTimer == 0.0;
        if (torchesGone || (FireMovesLeft == 0 && FireBurnTime > 1.0)) {
            for (CParticleSystem* ps : FireSystems)
                if (ps) ps->Stop(false);
            FireStatus = 2;
        }
    }
    if (FireStartDelay > 0.0) {
        FireStartDelay -= dt;
        if (FireStartDelay <= 0.0) {
            FireStartDelay = 0.0;
            FireStatus = 1;
            FireMovesLeft = FireStartMoves;
            if (board) {
                const double cx = X + board->CellW / 2, cy = Y + board->CellH / 2;
                bool made = false;
                for (int i = 0; i < 2; ++i) {
                    if (FireSystems[i]) continue;
                    FireSystems[i] = StartSystem(board->Resources.CellsOnFire[i], cx, cy);
                    made = made || FireSystems[i];
                }
                CSoundEffect* sound = board->Sound(M3_SND_FIRE_APPEARS);
                if (made && sound && !sound->IsPlaying()) sound->Play(0, -1.0);
                for (CParticleSystem* ps : FireSystems)
                    if (ps) ps->FireAt((float)cx, (float)cy);
            }
            FireTimer = 0.8;
        }
    }
}
