// What the board benchmarks stand on: the recording fake of the engine, a resource manager, a board
// definition with cells of a given size, pictures for four piece kinds "a" to "d" and a table of one
// level. The benchmark adds its level files to `pyx.files`.
#pragma once

#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "tests/support/FakePyx.h"

#include <string>

namespace bench_board {

inline void Quiet(const char*, const char*) {}

class NullOwner : public CMessage {
public:
    void OnMessage(int, void*) override {}
};

struct BoardEnv {
    FakePyx pyx;
    NullOwner owner;
    explicit BoardEnv(int cell) {
        g_pPyx = &pyx;
        plat::SetMessageBoxHook(Quiet);
        g_pResourceManager = new CResourceManager();
        const std::string size = std::to_string(cell);
        pyx.files["graph\\m3\\border\\board_def.xml"] = "<Layout CellW=\"" + size + "\" CellH=\"" + size + "\" />";
        for (const char* k : {"a", "b", "c", "d"}) pyx.textureSizes[std::string("graph\\m3\\") + k + ".png"] = {cell, cell};
        pyx.files["level\\levels.xml"] = "<Levels><Level number=\"1\" /></Levels>";
    }
};

}  // namespace bench_board
