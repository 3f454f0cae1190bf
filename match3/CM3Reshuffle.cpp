// The stuck-board check, its reshuffle, and the search it shares with the re-roll of a level's
// set-up. An attempt draws a colour for every piece it re-colours and is judged on a table of
// colours: the lines of three that could make a run on the board as it is, and, per move region,
// the lines of three that a swap allowed there brings together. That is what finding runs and
// counting moves would say of the attempt's board (a swap makes a run only through one of its two
// cells once the board has none), without making a piece per attempt or trying every swap over the
// whole grid. While a piece is falling the landing rule of the run finder can hold every run back,
// so then the attempts are judged by the run finder and the move count themselves, on fresh pieces
// put in for the time of a frame's attempts.
#include "match3/CM3Reshuffle.h"

#include "match3/CM3.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"

#include <algorithm>

namespace {

// Steps of work, each about a nanosecond as measured (bench/board_reshuffle.cpp): a line of three
// looked at is one, drawing a colour this many, one pass of the run finder over the grid this many.
const long kDrawWork = 50;
const long kScanWork = 1800;

// A piece the reshuffle re-colours.
bool IsFree(const CM3Cell* cell) {
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_STANDART && !cell->Item->Chained && !cell->IsToggleSpace &&
           cell->Attr[CM3Cell::A_DisableBonus] == 0;
}

// A piece the set-up's re-roll re-colours: its cell asks for any colour, or names none of the
// level's kinds.
bool IsRandomPiece(const CM3Cell* cell, int kindCount) {
    if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_STANDART) return false;
    const int fixed = cell->Attr[CM3Cell::A_Item];
    return cell->Attr[CM3Cell::A_AnyItem] != 0 || fixed < 1 || fixed > kindCount;
}

// The move region of a cell (outside the four: the first).
int RegionOf(const CM3Cell* cell) {
    const int k = cell->Attr[CM3Cell::A_NeedMoves];
    return k < 0 || k > 3 ? 0 : k;
}

}  // namespace

bool CM3ReshuffleSearch::Line::operator<(const Line& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    if (c != o.c) return c < o.c;
    return vertical < o.vertical;
}

bool CM3ReshuffleSearch::Model::SameCells(const Model& o) const {
    return std::equal(cells, cells + M3_CELLS, o.cells) && std::equal(items, items + M3_CELLS, o.items) &&
           std::equal(incoming, incoming + M3_CELLS, o.incoming) && free == o.free;
}

bool CM3ReshuffleSearch::Model::operator==(const Model& o) const {
    return SameCells(o) && exact == o.exact && std::equal(colour, colour + M3_CELLS, o.colour) &&
           std::equal(arrow, arrow + M3_CELLS, o.arrow) &&
           std::equal(kindArrow, kindArrow + CM3LevelInfo::kMaxKinds, o.kindArrow) && runs == o.runs &&
           std::equal(present, present + 4, o.present) && std::equal(counted, counted + 4, o.counted) &&
           std::equal(moves, moves + 4, o.moves) && scanWork == o.scanWork;
}

CM3ReshuffleSearch::~CM3ReshuffleSearch() { Clear(); }

void CM3ReshuffleSearch::Clear() {
    for (CM3StandartItem* piece : m_scratch) CM3::DeleteItem(piece);
    m_scratch.clear();
    m_active = m_found = m_dropped = m_spansFrames = false;
    m_stopWhenHopeless = m_swappableBonus = m_fixedRun = m_lastHadRun = false;
    m_attempts = 0;
    m_work = 0;
}

void CM3ReshuffleSearch::ReadCells(const CM3& board, Use use, Model* model) {
    model->free.clear();
    for (int i = 0; i < M3_CELLS; ++i) {
        CM3Cell* cell = board.Cells[i];
        model->isFree[i] = use == Use::Reshuffle ? IsFree(cell) : IsRandomPiece(cell, board.LevelInfo.KindCount);
        model->cells[i] = cell;
        model->items[i] = cell ? cell->Item : nullptr;
        model->incoming[i] = cell ? cell->IncomingItem : nullptr;
    }
    for (int r = M3_ROWS - 1; r >= 0; --r)
        for (int c = 0; c < M3_COLS; ++c)
            if (model->isFree[M3CellIndex(c, r)]) model->free.push_back(M3CellIndex(c, r));
}

void CM3ReshuffleSearch::PlaceScratch(CM3& board, bool on) {
    for (size_t j = 0; j < m_scratch.size(); ++j) {
        const int i = m_model.free[j];
        CM3Cell* cell = board.Cells[i];
        if (!on) {
            cell->Item = m_model.items[i];
            continue;
        }
        // What a new piece takes over from the one it replaces, as far as the rules read it.
        CM3StandartItem* piece = m_scratch[j];
        const CM3Item* old = m_model.items[i];
        piece->Col = old->Col;
        piece->Row = old->Row;
        piece->X = old->X;
        piece->Y = old->Y;
        piece->Chained = old->Chained;
        piece->Colour = m_colours[i];
        cell->Item = piece;
    }
}

void CM3ReshuffleSearch::ReadRules(CM3& board, Model* model) {
    PlaceScratch(board, true);
    bool matchable[M3_CELLS];
    bool exact = true;
    for (int i = 0; i < M3_CELLS; ++i) {
        const CM3Cell* cell = board.Cells[i];
        const CM3Item* item = cell ? cell->Item : nullptr;
        matchable[i] = board.IsIdleStandardItem(item);
        const bool piece = CM3Item::GetType(item) == M3_ITEM_STANDART && !model->isFree[i];
        model->colour[i] = piece ? static_cast<const CM3StandartItem*>(item)->GetColour() : -1;
        model->arrow[i] = piece && static_cast<const CM3StandartItem*>(item)->IsArrow();
        if (cell && cell->IncomingItem) exact = false;
    }
    model->exact = exact;
    for (int k = 0; k < CM3LevelInfo::kMaxKinds; ++k) {
        model->kindArrow[k] = false;
        if (m_scratch.empty()) continue;
        CM3StandartItem* probe = m_scratch[0];
        const int colour = probe->Colour;
        probe->Colour = k;
        model->kindArrow[k] = probe->IsArrow();
        probe->Colour = colour;
    }

    // The move regions, and the regions where a bonus or a dice about to come counts as a move.
    int region[M3_CELLS];
    int bonuses[4] = {}, pendingDice = 0;
    for (int k = 0; k < 4; ++k) model->present[k] = false;
    for (int i = 0; i < M3_CELLS; ++i) {
        const CM3Cell* cell = board.Cells[i];
        region[i] = cell ? RegionOf(cell) : -1;
        if (!cell) continue;
        model->present[region[i]] = true;
        if (cell->PendingBonusKind == M3_BONUS_DICE) ++pendingDice;
        if (CM3Item::GetType(cell->Item) == M3_ITEM_BONUS && static_cast<const CM3BonusItem*>(cell->Item)->CountsAsMove())
            ++bonuses[region[i]];
    }
    for (int k = 0; k < 4; ++k) model->counted[k] = pendingDice + bonuses[k] > 0;

    // A line of three at the positions `at` (the cells of the swap i1, i2 exchanged, none for
    // -1), by the cell each piece comes from: all three matchable and, for the moves, all three
    // from one region, whose list it joins.
    auto addLine = [&](std::vector<Line>* lines, const int* at, bool vertical, int i1, int i2, bool byRegion) {
        int s[3];
        for (int k = 0; k < 3; ++k) {
            s[k] = at[k] == i1 ? i2 : at[k] == i2 ? i1 : at[k];
            if (!matchable[s[k]]) return;
        }
        if (byRegion && (region[s[0]] != region[s[1]] || region[s[0]] != region[s[2]])) return;
        lines[byRegion ? region[s[0]] : 0].push_back(
            {static_cast<short>(s[0]), static_cast<short>(s[1]), static_cast<short>(s[2]), vertical});
    };
    auto horizontalOpen = [&](int c, int r) {
        return !CM3Cell::HasRightWall(board.GetCell(c, r)) && !CM3Cell::HasRightWall(board.GetCell(c + 1, r));
    };
    auto verticalOpen = [&](int c, int r) {
        return !CM3Cell::HasBottomWall(board.GetCell(c, r)) && !CM3Cell::HasBottomWall(board.GetCell(c, r + 1));
    };
    model->runs.clear();
    for (int k = 0; k < 4; ++k) model->moves[k].clear();
    int pairs = 0, regions = 0;
    for (int k = 0; k < 4; ++k) regions += model->present[k] ? 1 : 0;
    // With the goals done the run finder finds nothing at all.
    if (!board.GoalsDone) {
        for (int r = 0; r < M3_ROWS; ++r)
            for (int c = 0; c + 2 < M3_COLS; ++c) {
                const int at[3] = {M3CellIndex(c, r), M3CellIndex(c + 1, r), M3CellIndex(c + 2, r)};
                if (horizontalOpen(c, r)) addLine(&model->runs, at, false, -1, -1, false);
            }
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r + 2 < M3_ROWS; ++r) {
                const int at[3] = {M3CellIndex(c, r), M3CellIndex(c, r + 1), M3CellIndex(c, r + 2)};
                if (verticalOpen(c, r)) addLine(&model->runs, at, true, -1, -1, false);
            }
        const bool armed = board.ThroughWallHintArmed;
        board.ThroughWallHintArmed = false;  // trying swaps shows no hint
        auto tryPair = [&](int c1, int r1, int c2, int r2) {
            if (!board.CanSwap(c1, r1, c2, r2)) return;
            ++pairs;
            const int i1 = M3CellIndex(c1, r1), i2 = M3CellIndex(c2, r2);
            for (const int p : {i1, i2}) {
                const int pc = p / M3_ROWS, pr = p % M3_ROWS;
                for (int c = std::max(pc - 2, 0); c <= pc && c + 2 < M3_COLS; ++c) {
                    const int at[3] = {M3CellIndex(c, pr), M3CellIndex(c + 1, pr), M3CellIndex(c + 2, pr)};
                    if (horizontalOpen(c, pr)) addLine(model->moves, at, false, i1, i2, true);
                }
                for (int r = std::max(pr - 2, 0); r <= pr && r + 2 < M3_ROWS; ++r) {
                    const int at[3] = {M3CellIndex(pc, r), M3CellIndex(pc, r + 1), M3CellIndex(pc, r + 2)};
                    if (verticalOpen(pc, r)) addLine(model->moves, at, true, i1, i2, true);
                }
            }
        };
        for (int r = 0; r < M3_ROWS; ++r)
            for (int c = 0; c + 1 < M3_COLS; ++c) tryPair(c, r, c + 1, r);
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r + 1 < M3_ROWS; ++r) tryPair(c, r, c, r + 1);
        board.ThroughWallHintArmed = armed;
        for (std::vector<Line>& lines : model->moves) {
            std::sort(lines.begin(), lines.end());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        }
    }
    model->scanWork = kScanWork * (1 + static_cast<long>(pairs) * regions);
    PlaceScratch(board, false);
}

void CM3ReshuffleSearch::Begin(CM3& board, int maxAttempts, Use use, bool stopWhenHopeless) {
    Clear();
    m_use = use;
    m_active = true;
    m_maxAttempts = maxAttempts;
    m_stopWhenHopeless = stopWhenHopeless;
    ReadCells(board, use, &m_model);
    for (int i = 0; i < M3_CELLS; ++i) m_colours[i] = -1;
    for (const int i : m_model.free) {
        CM3StandartItem* piece = CM3StandartItem::Create(-1, nullptr, false);
        piece->TargetCol = i / M3_ROWS;
        piece->TargetRow = i % M3_ROWS;
        m_scratch.push_back(piece);
    }
    ReadRules(board, &m_model);
    for (int i = 0; i < M3_CELLS; ++i) m_colours[i] = m_model.colour[i];
    // Without a free piece, or with one kind only, every attempt lays the same board again.
    m_oneLayout = m_model.free.empty() || board.LevelInfo.KindCount < 2;
}

void CM3ReshuffleSearch::Start(CM3& board, int maxAttempts) { Begin(board, maxAttempts, Use::Reshuffle, false); }

void CM3ReshuffleSearch::StartReroll(CM3& board, int maxAttempts, bool stopWhenHopeless) {
    Begin(board, maxAttempts, Use::Reroll, stopWhenHopeless);
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            if (CM3Cell::GetItemType(board.GetCell(c, r)) == M3_ITEM_BONUS && board.IsCellSwappable(c, r))
                m_swappableBonus = true;
    // The run finder on the board without the pieces the attempts re-colour.
    M3Snapshot fixed;
    board.SnapshotItems(&fixed);
    for (const int i : m_model.free) fixed.Items[i] = nullptr;
    m_fixedRun = board.FindMatches(fixed, nullptr) > 0;
}

int CM3ReshuffleSearch::Regions() const {
    int n = 0;
    for (const bool present : m_model.present) n += present ? 1 : 0;
    return n;
}

bool CM3ReshuffleSearch::Judged(const Line& line) const {
    const int colour = m_colours[line.a];
    if (m_colours[line.b] != colour || m_colours[line.c] != colour) return false;
    if (!line.vertical) return true;
    const bool arrow = m_model.isFree[line.a] ? colour >= 0 && colour < CM3LevelInfo::kMaxKinds && m_model.kindArrow[colour]
                            : m_model.arrow[line.a];
    return !arrow;
}

bool CM3ReshuffleSearch::StopsHere() const {
    if (m_use == Use::Reshuffle) return m_oneLayout;
    return m_stopWhenHopeless && (m_oneLayout || (m_lastHadRun && m_fixedRun));
}

bool CM3ReshuffleSearch::Judge(CM3& board, long* work) {
    // In the set-up a bonus that can be swapped makes any layout without a run good.
    const bool bonusMoves = m_use == Use::Reroll && m_swappableBonus;
    if (!m_model.exact) {
        for (size_t j = 0; j < m_scratch.size(); ++j) m_scratch[j]->Colour = m_colours[m_model.free[j]];
        M3Snapshot snapshot;
        board.SnapshotItems(&snapshot);
        *work += kScanWork;
        m_lastHadRun = board.FindMatches(snapshot, nullptr) != 0;
        if (m_lastHadRun) return false;
        if (bonusMoves) return true;
        *work += m_model.scanWork;
        return board.CountPossibleMoves() > 0;
    }
    m_lastHadRun = false;
    for (const Line& line : m_model.runs) {
        ++*work;
        if (Judged(line)) {
            m_lastHadRun = true;
            return false;
        }
    }
    if (bonusMoves) return true;
    bool anyRegion = false;
    for (int k = 0; k < 4; ++k) {
        if (!m_model.present[k]) continue;
        anyRegion = true;
        if (m_model.counted[k]) continue;
        bool move = false;
        for (const Line& line : m_model.moves[k]) {
            ++*work;
            if (Judged(line)) {
                move = true;
                break;
            }
        }
        if (!move) return false;
    }
    return anyRegion;
}

bool CM3ReshuffleSearch::Run(CM3& board, long work) {
    if (!m_active) return true;
    if (m_spansFrames) {
        // Whatever moved on the board since the last frame makes the search's board a stale one.
        Model now;
        ReadCells(board, m_use, &now);
        bool same = now.SameCells(m_model);
        if (same) {
            ReadRules(board, &now);
            same = now == m_model;
        }
        if (!same) {
            Clear();
            m_dropped = true;
            return true;
        }
    }
    if (!m_model.exact) PlaceScratch(board, true);
    long spent = 0;
    bool stopped = false;
    while (m_attempts < m_maxAttempts && !m_found && !stopped) {
        if (work >= 0 && spent >= work) break;
        ++m_attempts;
        for (const int i : m_model.free) m_colours[i] = board.RandomColourForColumn(i / M3_ROWS);
        spent += kDrawWork * static_cast<long>(m_model.free.size());
        m_found = Judge(board, &spent);
        stopped = StopsHere();
    }
    if (!m_model.exact) PlaceScratch(board, false);
    m_work += spent;
    if (!m_found && !stopped && m_attempts < m_maxAttempts) {
        m_spansFrames = true;
        return false;
    }
    Finish(board);
    return true;
}

void CM3ReshuffleSearch::Finish(CM3& board) {
    // The attempt found (or the last one) becomes the board: in a reshuffle new pieces that fade
    // in over the old, in the set-up new pieces that take the old ones' places and flights.
    if (m_attempts > 0) {
        for (const int i : m_model.free) {
            CM3Cell* cell = board.Cells[i];
            if (m_use == Use::Reroll) {
                cell->Item = CM3StandartItem::Create(m_colours[i], cell->Item, false);
                continue;
            }
            CM3Item* piece = CM3StandartItem::Create(m_colours[i], cell->Item, true);
            piece->TargetCol = i / M3_ROWS;
            piece->TargetRow = i % M3_ROWS;
            cell->Item = piece;
        }
    }
    for (CM3StandartItem* piece : m_scratch) CM3::DeleteItem(piece);
    m_scratch.clear();
    m_active = false;
}

// ---- the board's side ---------------------------------------------------------------------------

int CM3::ReshufflePieces(int maxAttempts) {
    ReshuffleSearch.Start(*this, maxAttempts);
    ReshuffleSearch.Run(*this, -1);
    ReshuffleHopeless = !ReshuffleSearch.Found();
    return ReshuffleSearch.Attempts();
}

void CM3::CheckNoMoves(double dt) {
    // A board known to have no layout with a move is not looked at again until it changes; a dice
    // still asks for its reshuffle, which is always served (the board waits for it).
    const bool idleCheck = !ReshuffleHopeless && IdleTime > 1.5 && PossibleMoves < 2;
    if (!GoalsDone && !ShuffleRunning && (idleCheck || (IdleTime > 0.2 && ShuffleRequested))) {
        PossibleMoves = CountPossibleMoves();
        if (PossibleMoves == 0 || ShuffleRequested) {
            ShuffleRunning = true;
            ShuffleTime = 0.0;
            ReshuffleSearch.Start(*this, kMaxReshuffles);
        } else if (PossibleMoves < 2 && MovesMade > 0) {
            // One move left: a dice takes the place of a piece, at the last swap if it can.
            int col = -1, row = -1;
            for (const SwapRecord& record : LastSwap) {
                if (col < 0 && CanPlaceBonus(record.Col, record.Row, M3_BONUS_DICE)) {
                    col = record.Col;
                    row = record.Row;
                }
            }
            for (int c = 0; c < M3_COLS && col < 0; ++c)
                for (int r = 0; r < M3_ROWS && col < 0; ++r)
                    if (CanPlaceBonus(c, r, M3_BONUS_DICE)) {
                        col = c;
                        row = r;
                    }
            if (col >= 0) {
                CM3Cell* cell = GetCell(col, row);
                cell->PendingBonusKind = M3_BONUS_DICE;
                cell->Item->Removing = 1;
            }
        }
    }
    if (!ShuffleRunning) return;
    if (ReshuffleSearch.Active()) {
        // The old pieces stay, and the animation waits, until the search is over.
        if (!ReshuffleSearch.Run(*this, kReshuffleWorkPerFrame)) return;
        if (ReshuffleSearch.Dropped()) {
            // The board changed under the search: it is looked at afresh.
            ShuffleRunning = false;
            PossibleMoves = 0;
            return;
        }
        LastReshuffleAttempts = ReshuffleSearch.Attempts();
        ReshuffleHopeless = !ReshuffleSearch.Found();
        if (!ReshuffleHopeless) PossibleMoves = CountPossibleMoves();
    }
    ShuffleTime += dt;
    ShuffleAnimSpeed += 2.0 * dt;
    ShuffleAnim += ShuffleAnimSpeed;
    if (ShuffleTime >= 1.0) {
        ShuffleRunning = false;
        ShuffleAnim = ShuffleAnimSpeed = 0.0;
        if (ShuffleRequested) {
            ShuffleRequested = false;
            for (CM3Cell* cell : Cells)
                if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_BONUS &&
                    static_cast<CM3BonusItem*>(cell->Item)->Kind == M3_BONUS_DICE &&
                    static_cast<CM3BonusItem*>(cell->Item)->Activated)
                    cell->Item->Removing = 1;
        }
    }
}
