// Reading a picture-set file of n elements (5000, 10000, 40000), beside the bare parse of the same
// file. Every element is a "Texture" of one cached picture with a sway and a slide shift, so the
// by-id operations of the reader run for every one of them. "Shared" gives every eight elements
// one id (the reader then also reaches the earlier elements of that id). The reference is
// LoadXmlFile alone: no reader can be cheaper than parsing, and the two growing at the same rate
// shows a reader linear in its elements. The fake engine (no GPU, files from memory) serves both.
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/support/FakePyx.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Env {
    FakePyx pyx;
    CResourceManager resources;
    Env() {
        g_pPyx = &pyx;
        g_pResourceManager = &resources;
        pyx.textureSizes["p\\a.png"] = {32, 32};
    }
};

Env& E() {
    static Env env;
    return env;
}

// The file of n elements; with `shared`, ids 1, 1, ... (eight each), 2, ...; else automatic ids.
const char* File(int n, bool shared) {
    static std::string name;
    name = "dialogs\\bench_" + std::to_string(n) + (shared ? "s" : "u") + ".xml";
    std::string& text = E().pyx.files[name];
    if (text.empty()) {
        text = "<ElementsList>";
        for (int i = 0; i < n; ++i) {
            const std::string id = shared ? " id='" + std::to_string(i / 8 + 1) + "'" : "";
            text += "<Texture" + id + " fname='p\\a.png' x='" + std::to_string(i % 1024) + "' y='" +
                    std::to_string(i % 768) + "' period_x='2' a_x='3' shift_x='-300' shift_time1='0.1' shift_time2='0.5'/>";
        }
        text += "</ElementsList>";
    }
    return name.c_str();
}

void Ours(benchmark::State& state, bool shared) {
    const char* file = File((int)state.range(0), shared);
    for (auto _ : state) {
        CPicturesSet set(nullptr, 0);
        if (!set.Load(file)) state.SkipWithError("the file does not load");
        benchmark::DoNotOptimize(set.elements.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Reference(benchmark::State& state, bool shared) {
    const char* file = File((int)state.range(0), shared);
    for (auto _ : state) {
        TiXmlDocument doc;
        if (!LoadXmlFile(file, doc)) state.SkipWithError("the file does not parse");
        benchmark::DoNotOptimize(doc.FirstChild());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PicsetLoad(benchmark::State& state) { Ours(state, false); }
void BM_PicsetLoadShared(benchmark::State& state) { Ours(state, true); }
void BM_ParseOnly(benchmark::State& state) { Reference(state, false); }
void BM_ParseOnlyShared(benchmark::State& state) { Reference(state, true); }

}  // namespace

BENCHMARK(BM_PicsetLoad)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicsetLoadShared)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnlyShared)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
