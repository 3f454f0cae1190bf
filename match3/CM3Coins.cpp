// The board's coin rules: collection next to cleared cells, the halves that slide along their row
// and join into one coin, the swap rules for halves, and the release of coins held by a bug.
#include "engine/GameRand.h"
#include "match3/CM3.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StandartItem.h"

#include <vector>

namespace {

CM3CoinItem* CoinIn(const CM3Cell* cell) {
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_COIN ? static_cast<CM3CoinItem*>(cell->Item) : nullptr;
}

CM3CoinItem* HalfOf(CM3Item* item) {
    if (CM3Item::GetType(item) != M3_ITEM_COIN) return nullptr;
    CM3CoinItem* coin = static_cast<CM3CoinItem*>(item);
    return coin->IsHalf() ? coin : nullptr;
}

int OtherHalfKind(int kind) { return kind == M3_COIN_LEFT ? M3_COIN_RIGHT : M3_COIN_LEFT; }

// A wall between (col, row) and its row neighbour one step in dir.
bool WallInRow(const CM3* board, int col, int row, int dir) { return CM3::WallBetween(board->GetCell(col, row), dir, 0); }

// The halves of one row and what the rules learn about them in this step.
struct HalfPair {
    CM3CoinItem* L = nullptr;
    CM3CoinItem* R = nullptr;
    bool JustArrivedL = false, JustArrivedR = false;
};

// ---- the halves ------------------------------------------------------------------------------

bool IsCoinHalfCellOpen(const CM3* board, int col, int row, const M3HitMask& mask) {
    const CM3Cell* cell = board->GetCell(col, row);
    if (!cell) return false;
    if (HalfOf(cell->Item)) return true;
    if (CM3Item::GetType(cell->Item) == M3_ITEM_STANDART)
        return mask.At(col, row) && cell->PendingBonusKind == 0 && !cell->PendingStandard && cell->BonusGlow <= 0.0;
    return !cell->Item && !cell->IncomingItem && cell->DestroyDelay > 0.0 && !cell->Busy[3];
}

// Open cells from (col, row) in dir, up to a missing cell, a wall, a closed cell or the grid's edge.
int CoinHalfRun(const CM3* board, int col, int row, int dir, int partnerCol, bool towardsPartner, const M3HitMask& mask) {
    int count = 0;
    for (int c = col; M3InGrid(c + dir, row); c += dir) {
        const int next = c + dir;
        if (!board->GetCell(next, row) || WallInRow(board, c, row, dir)) break;
        if (next == partnerCol) {
            // The partner's place ends every run; only a half heading for it may take it.
            if (towardsPartner) ++count;
            break;
        }
        if (!IsCoinHalfCellOpen(board, next, row, mask)) break;
        ++count;
    }
    return count;
}

// The half slides `cells` cells in dir; the cells on its way are reserved for the join.
void StartCoinHalfSlide(CM3* board, CM3CoinItem* half, int dir, int cells, const CM3CoinItem* partner) {
    if (cells <= 0) return;
    half->Sliding = 1;
    half->SlideDir = dir;
    half->SlideTime = 0.0;
    half->TargetCol = half->Col + dir * cells;
    half->TargetRow = half->Row;
    for (int c = half->Col + dir; c != half->TargetCol + dir; c += dir) {
        CM3Cell* cell = board->GetCell(c, half->Row);
        if (cell && cell->Item != partner) cell->Busy[0] = true;
    }
}

void ClearCoinJoinFlags(CM3* board, int row) {
    for (int c = 0; c < M3_COLS; ++c)
        if (CM3Cell* cell = board->GetCell(c, row)) cell->Busy[0] = false;
}

// One step of a sliding half: its target grows through newly opened cells, and once it has reached
// the next cell it joins the partner there or moves into it. True when the halves joined.
bool AdvanceCoinHalf(CM3* board, CM3CoinItem* half, CM3CoinItem* partner, const M3HitMask& mask, bool* arrived) {
    const int row = half->Row;
    const int dir = half->TargetCol > half->Col ? 1 : half->TargetCol < half->Col ? -1 : 0;
    if (dir == 0) {
        // Already at its target: it rests there.
        half->Sliding = 0;
        if (CM3Cell* cell = board->GetCell(half->Col, row)) cell->Busy[0] = false;
        *arrived = true;
        return false;
    }
    const int partnerPos = partner->Sliding ? partner->TargetCol : partner->Col;
    const bool towards = (partnerPos - half->Col) * dir > 0;
    const bool rightOrder = (half->Kind == M3_COIN_LEFT) == (dir > 0);
    // Newly opened cells carry the target on, never past the partner's place.
    for (;;) {
        const int next = half->TargetCol + dir;
        if (!M3InGrid(next, row) || !board->GetCell(next, row) || WallInRow(board, half->TargetCol, row, dir)) break;
        if (towards && (next - partnerPos) * dir > 0) break;
        if (next == partnerPos && !rightOrder) break;
        if (!IsCoinHalfCellOpen(board, next, row, mask)) break;
        half->TargetCol = next;
        CM3Cell* cell = board->GetCell(next, row);
        if (cell->Item != partner) cell->Busy[0] = true;
    }
    const int next = half->Col + dir;
    CM3Cell* nextCell = board->GetCell(next, row);
    if (!nextCell) return false;
    double nx, ny;
    board->CellToScreen(next, row, &nx, &ny);
    const bool reached = dir > 0 ? half->X >= nx : half->X <= nx;
    if (!reached) return false;
    if (nextCell->Item == partner) {
        CM3Cell* own = board->GetCell(half->Col, row);
        if (own && own->Item == half) own->Item = nullptr;
        nextCell->Item = nullptr;
        CM3::DeleteItem(half);
        CM3::DeleteItem(partner);
        CM3CoinItem* coin = new CM3CoinItem();
        coin->Col = coin->TargetCol = next;
        coin->Row = coin->TargetRow = row;
        coin->X = nextCell->X;
        coin->Y = nextCell->Y;
        coin->Appearing = 0;
        coin->SetKind(M3_COIN_PLAIN);
        nextCell->Item = coin;
        board->PlaySound(M3_SND_COIN_HALVES_JOINS);
        ClearCoinJoinFlags(board, row);
        return true;
    }
    if ((next - partnerPos) * dir > 0 && towards) return false;
    // The cell it reserved may still hold the piece that is being cleared, or one still landing:
    // the half waits for it. A piece that stays there ends the slide where the half is.
    if (nextCell->Item && !nextCell->Item->Removing) {
        for (int c = half->Col; c != half->TargetCol + dir; c += dir)
            if (CM3Cell* cell = board->GetCell(c, row)) cell->Busy[0] = false;
        half->TargetCol = half->Col;
        half->Sliding = 0;
        *arrived = true;
        return false;
    }
    if (nextCell->Item || nextCell->IncomingItem) return false;
    CM3Cell* own = board->GetCell(half->Col, row);
    if (own) {
        if (own->Item == half) own->Item = nullptr;
        // A cell on the partner's way stays reserved for it.
        const bool onPartnersWay = partner->Sliding && (half->Col - partner->Col) * (partner->TargetCol - half->Col) >= 0 &&
                                   half->Col != partner->Col;
        if (!onPartnersWay) own->Busy[0] = false;
    }
    nextCell->Item = half;
    half->Col = next;
    half->X = nx;
    if (half->Col == half->TargetCol) {
        half->Sliding = 0;
        nextCell->Busy[0] = false;
        *arrived = true;
    }
    return false;
}

void RunCoinHalfRules(CM3* board, int row, const M3HitMask& mask) {
    // 1. The row's halves: the last of each kind from the left.
    HalfPair p;
    for (int c = 0; c < M3_COLS; ++c) {
        CM3CoinItem* half = HalfOf(board->GetCell(c, row) ? board->GetCell(c, row)->Item : nullptr);
        if (!half) continue;
        if (half->Kind == M3_COIN_LEFT) p.L = half;
        else p.R = half;
    }
    if (!p.L || !p.R) {
        ClearCoinJoinFlags(board, row);
        return;
    }
    CM3CoinItem* L = p.L;
    CM3CoinItem* R = p.R;

    // 4. Sliding halves move on, and may meet their partner.
    if (L->Sliding && AdvanceCoinHalf(board, L, R, mask, &p.JustArrivedL)) return;
    if (R->Sliding && AdvanceCoinHalf(board, R, L, mask, &p.JustArrivedR)) return;

    // 3. The free runs of both halves (2: which cells are open is asked cell by cell).
    auto runs = [&](int* lr, int* ll, int* rl, int* rr) {
        const int rPos = R->Sliding ? R->TargetCol : R->Col;
        const int lPos = L->Sliding ? L->TargetCol : L->Col;
        *lr = L->Swapping || L->SlideDir == -1 ? 0 : CoinHalfRun(board, L->Col, row, 1, rPos, rPos > L->Col, mask);
        *ll = L->Swapping || L->SlideDir == 1 ? 0 : CoinHalfRun(board, L->Col, row, -1, rPos, false, mask);
        *rl = R->Swapping || R->SlideDir == 1 || !(lPos < R->Col) ? 0 : CoinHalfRun(board, R->Col, row, -1, lPos, true, mask);
        *rr = R->Swapping || R->SlideDir == -1 ? 0 : CoinHalfRun(board, R->Col, row, 1, lPos, false, mask);
    };
    int LR, LL, RL, RR;
    runs(&LR, &LL, &RL, &RR);

    // 5. A gap that opened whole: the halves meet about its middle.
    int share = -1;
    if (!L->Sliding && !p.JustArrivedR && !L->Swapping && !R->Swapping && LR > 0 && RL > 0 &&
        R->Col - L->Col - 1 <= LR)
        share = LR / 2;

    // 6. The left half.
    if (!L->Sliding && !L->Swapping) {
        const bool rRight = R->Col > L->Col;
        if ((LR == 0 || !rRight) && LL > 0)
            StartCoinHalfSlide(board, L, -1, LL, R);
        else if (rRight)
            StartCoinHalfSlide(board, L, 1, share >= 0 ? std::min(share, LR) : LR, R);
    }

    // 7. The right half, towards where the left one goes.
    if (!R->Sliding && !R->Swapping && !p.JustArrivedL) {
        runs(&LR, &LL, &RL, &RR);
        const bool lLeft = L->Col < R->Col;
        if ((RL == 0 || !lLeft) && RR > 0)
            StartCoinHalfSlide(board, R, 1, RR, L);
        else if (lLeft)
            StartCoinHalfSlide(board, R, -1, RL, L);
    }
}

}  // namespace

// ---- collection ------------------------------------------------------------------------------

void CM3::HitCoins(const M3HitMask& mask, bool fromBlast) {
    // 1. The coins on the board; a pair of halves counts as one coin.
    int coins = 0;
    bool anyHalf = false;
    for (const CM3Cell* cell : Cells) {
        const CM3CoinItem* coin = CoinIn(cell);
        if (!coin) continue;
        if (coin->Kind != M3_COIN_RIGHT) ++coins;
        anyHalf = anyHalf || coin->IsHalf();
    }
    CoinsOnBoard = coins;

    // 2. A blast hits its own cells only; a cleared neighbour collects or cleans a coin.
    if (!fromBlast) {
        for (int r = 0; r < M3_ROWS; ++r) {
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = Cells[M3CellIndex(c, r)];
                CM3CoinItem* coin = CoinIn(cell);
                if (!coin || cell->FogBlocks || cell->HasIce || coin->Sliding || cell->IsToggleSpace) continue;
                for (const auto& step : kHitNeighbours) {
                    const int nc = c + step[0], nr = r + step[1];
                    if (!mask.At(nc, nr) || coin->Removing || coin->Countdown != 0.0) continue;
                    if (WallBetween(cell, step[0], step[1])) continue;
                    if (coin->Kind == M3_COIN_PLAIN && coin->DustFade <= 0.0) {
                        coin->Removing = 1;
                        ResetHintIdleTimer();
                    } else if (coin->Kind == M3_COIN_DUSTY) {
                        coin->UnlockPending = 1;
                        PlaySound(M3_SND_BREAK_LEAF);
                    }
                }
            }
        }
    }

    // 3. The halves, row by row.
    if (!anyHalf) return;
    for (int r = 0; r < M3_ROWS; ++r) RunCoinHalfRules(this, r, mask);
    TryHintCoinHalves();
}

bool CM3::IsCoinHalfSwappable(const CM3Item* item) const {
    if (CM3Item::GetType(item) != M3_ITEM_COIN) return false;
    const CM3CoinItem* coin = static_cast<const CM3CoinItem*>(item);
    // A sliding half is moved by its slide; it joins a swap only once it rests.
    return coin->IsHalf() && !coin->TrunkBlocked && !coin->Sliding;
}

// The half among two cells of a swap, the second when both hold one; null when neither does.
static bool HalfOfSwap(CM3Item* first, CM3Item* second, int c1, int r1, int c2, int r2, CM3CoinItem** half,
                       int* col, int* row) {
    if (CM3CoinItem* h = HalfOf(second)) {
        *half = h;
        *col = c2;
        *row = r2;
        return true;
    }
    if (CM3CoinItem* h = HalfOf(first)) {
        *half = h;
        *col = c1;
        *row = r1;
        return true;
    }
    return false;
}

bool CM3::IsCoinHalvesSwapValid(const M3Snapshot& swapped, int c1, int r1, int c2, int r2) const {
    CM3CoinItem* half = nullptr;
    int col = 0, row = 0;
    if (!HalfOfSwap(swapped.At(c1, r1), swapped.At(c2, r2), c1, r1, c2, r2, &half, &col, &row)) return false;
    if (half->Sliding) return false;
    const int other = OtherHalfKind(half->Kind);
    for (int dir : {-1, 1}) {
        const CM3CoinItem* n = HalfOf(swapped.At(col + dir, row));
        if (n && n->Kind == other && !WallInRow(this, col, row, dir)) return true;
    }
    return false;
}

bool CM3::JoinCoinHalves(int c1, int r1, int c2, int r2) {
    const CM3Cell* a = GetCell(c1, r1);
    const CM3Cell* b = GetCell(c2, r2);
    CM3CoinItem* half = nullptr;
    int col = 0, row = 0;
    if (!HalfOfSwap(a ? a->Item : nullptr, b ? b->Item : nullptr, c1, r1, c2, r2, &half, &col, &row)) return false;
    if (half->Sliding) return false;
    const int other = OtherHalfKind(half->Kind);
    for (int dir : {-1, 1}) {
        const CM3Cell* n = GetCell(col + dir, row);
        CM3CoinItem* partner = HalfOf(n ? n->Item : nullptr);
        if (!partner || partner->Kind != other || WallInRow(this, col, row, dir)) continue;
        half->Sliding = 1;
        half->SlideDir = dir;
        half->SlideTime = 0.0;
        half->TargetCol = col + dir;
        half->TargetRow = row;
        GetCell(col + dir, row)->Busy[0] = true;
        return true;
    }
    return false;
}

void CM3::ResetCoinHalves() {
    for (CM3Cell* cell : Cells)
        if (CM3CoinItem* half = HalfOf(cell ? cell->Item : nullptr)) half->SlideDir = 0;
}

// ---- coins held by a bug -----------------------------------------------------------------------

void CM3::ScheduleBugCoinRelease() {
    for (const CM3Cell* cell : Cells)
        if (cell && cell->ZhukState != 0) return;
    std::vector<CM3CoinItem*> held;
    for (int r = 0; r < M3_ROWS; ++r)
        for (int c = 0; c < M3_COLS; ++c) {
            CM3CoinItem* coin = CoinIn(GetCell(c, r));
            if (coin && coin->Kind == M3_COIN_WITHBUG) held.push_back(coin);
        }
    for (size_t i = held.size(); i > 1; --i) std::swap(held[i - 1], held[GameRand() % i]);
    for (size_t i = 0; i < held.size(); ++i) held[i]->BugReleaseDelay = 0.01 + 0.2 * static_cast<double>(i);
}
