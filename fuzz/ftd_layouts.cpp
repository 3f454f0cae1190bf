// The find-the-difference layouts "ftd\layouts.xml" on arbitrary bytes: the first byte picks the
// level (0 to 12, the scene clamps it to 1..11), the rest is the file. The scene starts, each
// difference is clicked on alternate halves, the hint is asked for, the completion dialog closed
// and the skip button pressed, and it runs until it reports. What the layout gave stays within
// the scene's list, every kept picture can be drawn, and the scene leaves no picture set behind.
#include "fuzz/scene_fuzz.h"
#include "minigames/ftd/CFtd.h"

#include <cstdint>
#include <string>

namespace {

void CheckLayout(const CFtd& ftd) {
    FUZZ_CHECK(ftd.differenceCount >= 0 && ftd.differenceCount <= CFtd::MAX_DIFFERENCES);
    FUZZ_CHECK(ftd.level >= 1 && ftd.level <= CFtd::MAX_LEVEL);
    FUZZ_CHECK(ftd.CountRemaining() >= 0 && ftd.CountRemaining() <= ftd.differenceCount);
    for (int i = 0; i < CFtd::MAX_DIFFERENCES; ++i) {
        const bool kept = i < ftd.differenceCount;
        FUZZ_CHECK((ftd.states[i].state != CFtd::STATE_NONE) == kept);
        if (!kept) continue;
        FUZZ_CHECK(ftd.differences[i].hidden != nullptr);
        FUZZ_CHECK(ftd.screen->GetElement(CFtd::ELEMENT_LEFT + i) && ftd.screen->GetElement(CFtd::ELEMENT_RIGHT + i));
    }
}

void Click(CFtd& ftd, int step) {
    const int n = ftd.differenceCount;
    if (step < n) {
        const CFtd::Difference& d = ftd.differences[step];
        ftd.OnLButtonDown(d.xh + 1 + (step % 2) * CFtd::HALF_WIDTH, d.yh + 1);
    } else if (step == n) {
        ftd.OnMessage(CFtd::ELEMENT_HINT, ftd.screen);
    } else if (step == n + 20 && ftd.completionDialog) {
        ftd.OnMessage(CFtd::ELEMENT_DIALOG_CLOSE, ftd.completionDialog);
    } else if (step == n + 40) {
        ftd.OnMessage(CFtd::ELEMENT_SKIP, ftd.screen);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scenefuzz::Env* env = new scenefuzz::Env("ftd", "dialogs\\ftd.xml");
    return scenefuzz::OneInput<CFtd>(*env, "ftd\\layouts.xml", data, size, CheckLayout, Click);
}
