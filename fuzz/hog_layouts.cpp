// The hidden-object layouts "hog\layouts.xml" on arbitrary bytes: the first byte picks the level
// (0 to 12, the scene clamps it to 1..10), the rest is the file. The scene starts, its pictures
// are clicked where the layout placed them, the hint and leave buttons are pressed in turn, and it
// runs until it reports. What the layout gave stays within the scene's lists, every kept picture
// can be drawn, and the scene leaves no picture set behind.
#include "fuzz/scene_fuzz.h"
#include "minigames/hog/CHog.h"

#include <cstdint>
#include <string>

namespace {

void CheckLayout(const CHog& hog) {
    FUZZ_CHECK(hog.pictureCount >= 0 && hog.pictureCount <= CHog::MAX_PICTURES);
    FUZZ_CHECK(hog.listCount >= 0 && hog.listCount <= CHog::MAX_LIST);
    FUZZ_CHECK(hog.level >= 1 && hog.level <= CHog::MAX_LEVEL);
    for (int i = 0; i < CHog::MAX_PICTURES; ++i) {
        const bool kept = i < hog.pictureCount;
        FUZZ_CHECK((hog.states[i].state != CHog::STATE_NONE) == kept);
        if (!kept) continue;
        FUZZ_CHECK(hog.pictures[i].hidden && hog.pictures[i].open);
        FUZZ_CHECK(hog.screen->GetElement(CHog::ELEMENT_HIDDEN + i) != nullptr);
    }
}

void Click(CHog& hog, int step) {
    const int n = hog.pictureCount;
    if (step < n) {
        const CHog::Picture& p = hog.pictures[step];
        hog.OnLButtonDown(p.xh + 1, p.yh + 1);
    } else if (step == n) {
        hog.OnMessage(CHog::ELEMENT_HINT, hog.screen);
    } else if (step == n + 40) {
        hog.OnMessage(CHog::ELEMENT_LEAVE, hog.screen);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scenefuzz::Env* env = new scenefuzz::Env("hog", "dialogs\\hog.xml");
    return scenefuzz::OneInput<CHog>(*env, "hog\\layouts.xml", data, size, CheckLayout, Click);
}
