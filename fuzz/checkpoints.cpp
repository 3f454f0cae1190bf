// The hint checkpoints file on arbitrary bytes: the first byte is the level file number asked
// for, the rest the text of "Hints\checkpoints.xml". Every condition read lies on the grid and
// has one kind, hint file names stay within their limit, and deciding every checkpoint is safe.
#include "fuzz/fuzz_check.h"
#include "match3/CM3Hints.h"
#include "match3/M3Defs.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CM3HintCheckpoints hints(nullptr);
    hints.LoadText(text.c_str(), data[0]);
    for (CM3HintCheckpoint& cp : hints.Checkpoints) {
        FUZZ_CHECK(cp.fname.size() <= CM3HintCheckpoints::kMaxFileName);
        FUZZ_CHECK(cp.NextTime == cp.TimeFromStart && !cp.Done);
        for (const CM3HintCondition& c : cp.Conditions) {
            FUZZ_CHECK(M3InGrid(c.Col, c.Row));
            FUZZ_CHECK((int)c.IsItem + (int)c.IsCell + (int)c.IsZhuk == 1);
        }
        hints.Decide(cp);  // without a board: the cell conditions count as holes
    }
    return 0;
}
