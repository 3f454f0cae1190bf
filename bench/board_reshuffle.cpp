// The stuck-board check over ten seconds of an idle board (600 frames), ours beside the literal
// check, on a board where no layout has a move: four 2x2 blocks of free pieces with holes between
// them, so no three cells ever stand in a line. The literal check reshuffles (10000 attempts)
// every time the board has been idle long enough and no reshuffle runs; ours gives up after one
// reshuffle until the board changes. "reshuffles" counts the reshuffles started.
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "engine/platform/Platform.h"
#include "tests/support/FakePyx.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Quiet(const char*, const char*) {}

class NullOwner : public CMessage {
public:
    void OnMessage(int, void*) override {}
};

std::string Blocks() {
    std::string text = "<Level><Item fname=\"a\" /><Item fname=\"b\" /><Item fname=\"c\" /><Item fname=\"d\" />";
    for (int r = 0; r < 5; ++r) {
        if (r == 2) continue;
        text += "<Line num=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 5; ++c)
            if (c != 2) text += "<Cell num=\"" + std::to_string(c) + "\" AnyItem=\"1\" />";
        text += "</Line>";
    }
    return text + "</Level>";
}

struct Env {
    FakePyx pyx;
    NullOwner owner;
    Env() {
        g_pPyx = &pyx;
        plat::SetMessageBoxHook(Quiet);
        g_pResourceManager = new CResourceManager();
        pyx.files["graph\\m3\\border\\board_def.xml"] = "<Layout CellW=\"64\" CellH=\"64\" />";
        for (const char* k : {"a", "b", "c", "d"}) pyx.textureSizes[std::string("graph\\m3\\") + k + ".png"] = {64, 64};
        pyx.files["level\\levels.xml"] = "<Levels><Level number=\"1\" /></Levels>";
        pyx.files["level\\001.xml"] = Blocks();
    }
};

Env& E() {
    static Env env;
    return env;
}

void IdleBoard(benchmark::State& state, bool literal) {
    Env& env = E();
    int reshuffles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        env.pyx.Random_Seed(7);
        CM3 board;
        board.Init(&env.owner);
        board.InitLevel(1);
        board.IntroRunning = false;
        reshuffles = 0;
        state.ResumeTiming();
        for (int frame = 0; frame < 600; ++frame) {
            board.IdleTime = 2.0;  // nothing on the board moves
            // The literal check knows nothing of an earlier reshuffle that found no layout.
            if (literal) board.ReshuffleHopeless = false;
            const bool was = board.ShuffleRunning;
            board.CheckNoMoves(1.0 / 60.0);
            if (board.ShuffleRunning && !was) ++reshuffles;
        }
        benchmark::DoNotOptimize(board.Cells[0]);
    }
    state.counters["reshuffles"] = reshuffles;
}

void NoLayout_Ours(benchmark::State& s) { IdleBoard(s, false); }
void NoLayout_Literal(benchmark::State& s) { IdleBoard(s, true); }

}  // namespace

BENCHMARK(NoLayout_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NoLayout_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);
