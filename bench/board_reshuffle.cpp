// The stuck-board reshuffle, frame by frame: the longest frame of ours beside the reference (the
// reshuffle as it was: in the frame that finds the board stuck, up to 10000 attempts, each making
// a new piece for every free cell and judging the board with the run finder and the move count),
// run from the same board and random stream. The reported time is the longest frame of a run (ours
// spreads a long search over frames), averaged over the runs, and "worst_ms" the longest of all,
// both in the thread's own CPU time (on a shared machine the wall clock also counts the time the
// thread waited for a core);
// "frames" counts the frames ours took, "attempts" the attempts, and "same" is 1 when both laid the
// same board. Boards:
//   Blocks: four 2x2 blocks with holes between them: no three cells ever stand in a line, so no
//     layout has a move and both give up after 10000 attempts;
//   Regions: 15x10 pieces and a second move region of two cells, which never has a move: 10000
//     attempts again, on 152 free pieces;
//   Dice: a 9x9 board whose reshuffle a dice asked for; the first good layout ends it.
// The pieces are fixed colours from the level file, so the set-up lays them as they are.
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "match3/items/CM3StandartItem.h"
#include "engine/platform/Platform.h"
#include "bench/BoardBenchEnv.h"
#include "tests/support/FakePyx.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

namespace {

std::string Cell(int c, int r, const std::string& extra = "") {
    return "<Cell num=\"" + std::to_string(c) + "\" Item=\"" + std::to_string(1 + (c + 2 * r) % 4) + "\"" + extra + " />";
}

std::string Level(const std::string& lines) {
    return "<Level><Item fname=\"a\" /><Item fname=\"b\" /><Item fname=\"c\" /><Item fname=\"d\" />" + lines + "</Level>";
}

std::string Blocks() {
    std::string lines;
    for (int r = 0; r < 5; ++r) {
        if (r == 2) continue;
        lines += "<Line num=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 5; ++c)
            if (c != 2) lines += Cell(c, r);
        lines += "</Line>";
    }
    return Level(lines);
}

std::string Rect(int cols, int rows, bool secondRegion) {
    std::string lines;
    for (int r = 0; r < rows; ++r) {
        lines += "<Line num=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < cols; ++c) lines += Cell(c, r);
        lines += "</Line>";
    }
    if (secondRegion)
        lines += "<Line num=\"13\">" + Cell(0, 13, " NeedMoves=\"1\"") + Cell(1, 13, " NeedMoves=\"1\"") + "</Line>";
    return Level(lines);
}

struct Env : bench_board::BoardEnv {
    Env() : BoardEnv(64) {}
};

Env& E() {
    static Env env;
    return env;
}

// The CPU time this thread has used, in seconds.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

std::unique_ptr<CM3> StuckBoard(Env& env, const std::string& level, bool dice) {
    env.pyx.files["level\\001.xml"] = level;
    std::unique_ptr<CM3> board(new CM3());
    board->Init(&env.owner);
    board->InitLevel(1);
    board->IntroRunning = false;
    board->IdleTime = 2.0;
    board->ShuffleRequested = dice;
    for (M3ColumnColour& c : board->ColumnColourHistory) c = M3ColumnColour();
    env.pyx.Random_Seed(7);
    return board;
}

// The reshuffle as it was, to the letter.
int ReferenceReshuffle(CM3& board, int maxAttempts, bool* found) {
    auto isFree = [](const CM3Cell* cell) {
        return cell && CM3Item::GetType(cell->Item) == M3_ITEM_STANDART && !cell->Item->Chained &&
               !cell->IsToggleSpace && cell->Attr[CM3Cell::A_DisableBonus] == 0;
    };
    bool anyFree = false;
    for (const CM3Cell* cell : board.Cells) anyFree = anyFree || isFree(cell);
    const bool oneLayout = !anyFree || board.LevelInfo.KindCount < 2;
    int attempts = 0;
    *found = false;
    while (attempts < maxAttempts && !*found) {
        ++attempts;
        for (int r = M3_ROWS - 1; r >= 0; --r) {
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = board.Cells[M3CellIndex(c, r)];
                if (!isFree(cell)) continue;
                CM3Item* piece = CM3StandartItem::Create(board.RandomColourForColumn(c), cell->Item, true);
                piece->TargetCol = c;
                piece->TargetRow = r;
                cell->Item = piece;
            }
        }
        M3Snapshot snapshot;
        board.SnapshotItems(&snapshot);
        *found = board.FindMatches(snapshot, nullptr) == 0 && board.CountPossibleMoves() > 0;
        if (oneLayout) break;
    }
    return attempts;
}

// The frame of the reference that finds the board stuck.
double ReferenceFrame(CM3& board, int* attempts) {
    const double t0 = ThreadSeconds();
    board.PossibleMoves = board.CountPossibleMoves();
    bool found = false;
    *attempts = ReferenceReshuffle(board, CM3::kMaxReshuffles, &found);
    if (found) board.PossibleMoves = board.CountPossibleMoves();
    return ThreadSeconds() - t0;
}

std::string Colours(const CM3& board) {
    std::string s;
    for (const CM3Cell* cell : board.Cells)
        if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_STANDART)
            s += static_cast<char>('0' + static_cast<const CM3StandartItem*>(cell->Item)->GetColour());
    return s;
}

// Our no-moves check, frame by frame, until the reshuffle it starts has laid its board; the
// frames it took, with the longest and the sum of their times.
int OurFrames(CM3& board, double* longest, double* total) {
    int frames = 0;
    *longest = *total = 0.0;
    do {
        const double t0 = ThreadSeconds();
        board.CheckNoMoves(1.0 / 60.0);
        const double t = ThreadSeconds() - t0;
        *longest = std::max(*longest, t);
        *total += t;
        ++frames;
    } while (board.ShuffleRunning && board.ReshuffleSearch.Active() && frames < 10000);
    return frames;
}

void Reshuffle(benchmark::State& state, const std::string& level, bool dice, bool ours) {
    Env& env = E();
    int frames = 1, attempts = 0;
    double longest = 0.0, total = 0.0, worst = 0.0;
    for (auto _ : state) {
        std::unique_ptr<CM3> board = StuckBoard(env, level, dice);
        if (ours) {
            frames = OurFrames(*board, &longest, &total);
            attempts = board->LastReshuffleAttempts;
        } else {
            longest = total = ReferenceFrame(*board, &attempts);
        }
        worst = std::max(worst, longest);
        state.SetIterationTime(longest);
    }
    // Both sides once more, untimed, to see that they lay the same board.
    std::unique_ptr<CM3> reference = StuckBoard(env, level, dice);
    int unused = 0;
    ReferenceFrame(*reference, &unused);
    const std::string laid = Colours(*reference);
    reference.reset();
    std::unique_ptr<CM3> board = StuckBoard(env, level, dice);
    OurFrames(*board, &longest, &total);
    state.counters["frames"] = frames;
    state.counters["attempts"] = attempts;
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["same"] = Colours(*board) == laid;
}

void Blocks_Ours(benchmark::State& s) { Reshuffle(s, Blocks(), false, true); }
void Blocks_Reference(benchmark::State& s) { Reshuffle(s, Blocks(), false, false); }
void Regions_Ours(benchmark::State& s) { Reshuffle(s, Rect(15, 10, true), false, true); }
void Regions_Reference(benchmark::State& s) { Reshuffle(s, Rect(15, 10, true), false, false); }
void Dice_Ours(benchmark::State& s) { Reshuffle(s, Rect(9, 9, false), true, true); }
void Dice_Reference(benchmark::State& s) { Reshuffle(s, Rect(9, 9, false), true, false); }

}  // namespace

BENCHMARK(Blocks_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Blocks_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Regions_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Regions_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Dice_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Dice_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
