// One frame of the in-level hint checkpoints, ours beside the literal evaluation (every
// checkpoint copied whole, every item condition looked for by a scan of the board), on a full
// 19 x 16 board. Every condition follows an item that stays (OnChange 1), so each checkpoint waits
// and is evaluated again in every frame:
//   AtTheBounds: 256 checkpoints of 304 conditions each, the most a checkpoints file can give;
//   Ordinary: three checkpoints of four conditions, as our levels have.
// The fake engine (no GPU, files from memory) serves both.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "match3/CM3Hints.h"
#include "bench/BoardBenchEnv.h"
#include "tests/support/FakePyx.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string FullBoard() {
    std::string text = "<Level><Item fname=\"a\" /><Item fname=\"b\" /><Item fname=\"c\" /><Item fname=\"d\" />";
    for (int r = 0; r < M3_ROWS; ++r) {
        text += "<Line num=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < M3_COLS; ++c) text += "<Cell num=\"" + std::to_string(c) + "\" AnyItem=\"1\" />";
        text += "</Line>";
    }
    return text + "</Level>";
}

std::string Checkpoints(int count, const std::string& conditions) {
    std::string text = "<Level xml=\"1\">";
    for (int i = 0; i < count; ++i)
        text += "<Checkpoint Num=\"" + std::to_string(i + 1) + "\" TimeFromStart=\"5\">" + conditions + "</Checkpoint>";
    return text + "</Level>";
}

struct Env : bench_board::BoardEnv {
    Env() : BoardEnv(40) {
        pyx.files["level\\001.xml"] = FullBoard();
    }
};

Env& E() {
    static Env env;
    return env;
}

std::unique_ptr<CM3> ReadyBoard(const std::string& checkpoints) {
    Env& env = E();
    env.pyx.Random_Seed(7);
    std::unique_ptr<CM3> board(new CM3());
    board->Init(&env.owner);
    board->InitLevel(1);
    board->IntroTime = 2.0;
    board->ItemsAppearing = false;
    CM3HintCheckpoints& hints = *board->HintCheckpoints;
    hints.Reset();
    hints.LoadText(checkpoints.c_str(), 1);
    hints.Snapshot();
    return board;
}

// The evaluation as it was: a copy of each checkpoint, and a scan of the board per condition.
void LiteralFrame(CM3& board, CM3HintCheckpoints& hints) {
    for (const CM3HintCheckpoint& cp : hints.Checkpoints) {
        if (cp.Done) continue;
        CM3HintCheckpoint work = cp;
        for (CM3HintCondition& cond : work.Conditions)
            if (cond.IsItem || cond.IsZhuk)
                cond.Found = board.FindConditionCell(cond.StartValue, &cond.FoundCol, &cond.FoundRow, cond.IsZhuk);
        benchmark::DoNotOptimize(hints.Decide(work));
    }
}

void Frame(benchmark::State& state, const std::string& checkpoints, bool literal) {
    std::unique_ptr<CM3> board = ReadyBoard(checkpoints);
    CM3HintCheckpoints& hints = *board->HintCheckpoints;
    size_t conditions = 0;
    for (const CM3HintCheckpoint& cp : hints.Checkpoints) conditions += cp.Conditions.size();
    for (auto _ : state) {
        if (literal) LiteralFrame(*board, hints);
        else hints.Update(0.0);
    }
    if (board->Hint || hints.Checkpoints.empty() || hints.Checkpoints[0].Done)
        state.SkipWithError("a checkpoint fired or was given up: the frames are not alike");
    state.counters["conditions"] = (double)conditions;
}

const std::string kWholeGrid = "<Item x=\"0-18\" y=\"0-15\" OnChange=\"1\" />";
const std::string kFour = "<Item x=\"3-6\" y=\"7\" OnChange=\"1\" />";

void AtTheBounds_Ours(benchmark::State& s) { Frame(s, Checkpoints(256, kWholeGrid), false); }
void AtTheBounds_Literal(benchmark::State& s) { Frame(s, Checkpoints(256, kWholeGrid), true); }
void Ordinary_Ours(benchmark::State& s) { Frame(s, Checkpoints(3, kFour), false); }
void Ordinary_Literal(benchmark::State& s) { Frame(s, Checkpoints(3, kFour), true); }

}  // namespace

BENCHMARK(AtTheBounds_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(AtTheBounds_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(Ordinary_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ordinary_Literal)->Unit(benchmark::kMicrosecond);
