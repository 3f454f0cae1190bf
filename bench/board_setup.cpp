// The re-roll of a match-3 level's set-up, ours beside the literal re-roll (every attempt
// re-colours the random pieces with new pieces, looks for runs and counts the moves, for at most
// 10000 attempts), on three 10x8 boards of four kinds:
//   Pathological: the first row starts with a ready-made run of three fixed pieces -- no re-roll
//     can take it away, so the literal loop makes all 10000 attempts where ours stops after the
//     first;
//   Hopeless: no fixed run, but a second move region of two cells where no swap can ever make a
//     run, so no layout is good: both make all 10000 attempts and lay the same last board, ours
//     judging them on its table of colours without making a piece;
//   Ordinary: the board of random pieces alone, where both end on the first good layout.
// Each side is timed alone: the level is read and set up untimed, then the timed re-roll starts
// from that board with the column memory cleared and the random stream seeded the same for both.
// The fake engine (no GPU, no files on disk) serves both; the level comes from memory.
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"
#include "engine/platform/Platform.h"
#include "bench/BoardBenchEnv.h"
#include "tests/support/FakePyx.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

enum class Kind { Ordinary, FixedRun, Hopeless };

std::string Board(Kind kind) {
    std::string text = "<Level><Item fname=\"a\" /><Item fname=\"b\" /><Item fname=\"c\" /><Item fname=\"d\" />";
    for (int r = 0; r < 8; ++r) {
        text += "<Line num=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 10; ++c) {
            const bool fixed = kind == Kind::FixedRun && r == 0 && c < 3;
            text += "<Cell num=\"" + std::to_string(c) + (fixed ? "\" Item=\"1\" />" : "\" AnyItem=\"1\" />");
        }
        if (kind == Kind::Hopeless && r == 0)
            text += "<Cell num=\"12\" AnyItem=\"1\" NeedMoves=\"1\" /><Cell num=\"13\" AnyItem=\"1\" NeedMoves=\"1\" />";
        text += "</Line>";
    }
    return text + "</Level>";
}

struct Env : bench_board::BoardEnv {
    Env() : BoardEnv(64) {}
};

Env& E() {
    static Env env;
    return env;
}

// The plain re-roll: every attempt re-colours the random pieces, looks for runs and counts the
// moves, with no early stop.
int LiteralReroll(CM3& board) {
    int attempts = 0;
    while (attempts < CM3::kMaxRerolls) {
        ++attempts;
        for (int r = M3_ROWS - 1; r >= 0; --r)
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = board.GetCell(c, r);
                if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_STANDART) continue;
                if (static_cast<CM3StandartItem*>(cell->Item)->GetColour() >= 0 && !cell->Attr[CM3Cell::A_AnyItem]) continue;
                cell->Item = CM3StandartItem::Create(board.RandomColourForColumn(c), cell->Item, false);
            }
        M3Snapshot snap;
        board.SnapshotItems(&snap);
        const int runs = board.FindMatches(snap, nullptr);
        int moves = board.CountPossibleMoves();
        if (moves == 0)
            for (int c = 0; c < M3_COLS; ++c)
                for (int r = 0; r < M3_ROWS; ++r)
                    if (board.IsCellSwappable(c, r) && CM3Cell::GetItemType(board.GetCell(c, r)) == M3_ITEM_BONUS) moves += 5;
        if (runs == 0 && moves > 0) break;
    }
    return attempts;
}

enum class Side { Ours, Literal };

void SetUp(benchmark::State& state, Kind kind, Side side) {
    Env& env = E();
    env.pyx.files["level\\001.xml"] = Board(kind);
    int attempts = 0;
    std::unique_ptr<CM3> board;
    for (auto _ : state) {
        state.PauseTiming();
        board.reset();  // the last iteration's board goes untimed
        env.pyx.Random_Seed(7);
        board.reset(new CM3());
        board->Init(&env.owner);
        board->InitLevel(1);
        for (M3ColumnColour& c : board->ColumnColourHistory) c = M3ColumnColour();
        env.pyx.Random_Seed(7);
        state.ResumeTiming();
        attempts = side == Side::Literal ? LiteralReroll(*board) : board->RerollPieces(CM3::kMaxRerolls, true);
        benchmark::DoNotOptimize(board->Cells[0]);
    }
    state.counters["attempts"] = attempts;
}

void Pathological_Ours(benchmark::State& s) { SetUp(s, Kind::FixedRun, Side::Ours); }
void Pathological_Literal(benchmark::State& s) { SetUp(s, Kind::FixedRun, Side::Literal); }
void Hopeless_Ours(benchmark::State& s) { SetUp(s, Kind::Hopeless, Side::Ours); }
void Hopeless_Literal(benchmark::State& s) { SetUp(s, Kind::Hopeless, Side::Literal); }
void Ordinary_Ours(benchmark::State& s) { SetUp(s, Kind::Ordinary, Side::Ours); }
void Ordinary_Literal(benchmark::State& s) { SetUp(s, Kind::Ordinary, Side::Literal); }

}  // namespace

BENCHMARK(Pathological_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Pathological_Literal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Hopeless_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Hopeless_Literal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Ordinary_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Ordinary_Literal)->Unit(benchmark::kMillisecond);
