// The loading screen: list elements loaded within each frame's time budget behind the bar (one
// per frame when each takes longer than a frame), the prompt, and the end 0.1 s after the first
// click once everything is loaded.
#include "app/CLoadingGUI.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CPsParam.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const float kDt = 0.05f;

// The loading screen's clock, moved by hand: every reading advances it by `step` seconds, so an
// element costs one step (the reading after it) and a frame one more (the reading that starts it).
double g_now = 0.0;
double g_step = 1.0;
double ScriptedClock() {
    g_now += g_step;
    return g_now;
}

const char* const kLoadingSet =
    "<ElementsList>"
    "<Texture id=\"20\" fname=\"graph\\loading\\loading.png\" x=\"0\" y=\"0\"/>"
    "<Texture id=\"21\" fname=\"graph\\loading\\prompt.png\" x=\"0\" y=\"0\" alpha=\"0\"/>"
    "<Texture id=\"22\" fname=\"graph\\loading\\bar.png\" x=\"0\" y=\"0\"/>"
    "</ElementsList>";

struct LoadingEnv : GuiEnv {
    CLoadingGUI gui;
    double (*savedClock)() = CLoadingScreenWidget::clock;
    // step: what each element costs; by default longer than any frame's budget (one per frame).
    explicit LoadingEnv(const char* reslist, double step = 1.0) {
        // A particle name that failed once is not read again in this process: start each test
        // with the loaders' memory empty, so what a test loads does not depend on the ones before.
        CPsParam::ForgetFailures();
        CBpsParam::ForgetFailures();
        g_now = 0.0;
        g_step = step;
        CLoadingScreenWidget::clock = ScriptedClock;
        pyx->files["dialogs\\loading.txt"] = "<window w=\"1024\" h=\"768\" id=\"2\"></window>";
        pyx->files["graph\\loading\\loading.xml"] = kLoadingSet;
        AddPicture("graph\\loading\\loading.png", 400, 40);
        AddPicture("graph\\loading\\prompt.png", 400, 40);
        AddPicture("graph\\loading\\bar.png", 400, 20);
        if (reslist) pyx->files["reslist.xml"] = reslist;
    }
    ~LoadingEnv() { CLoadingScreenWidget::clock = savedClock; }
    CLoadingScreenWidget* Widget() {
        CWidgetMainWnd* w = manager.GetMainWindow();
        return w ? dynamic_cast<CLoadingScreenWidget*>(w->FindWidget(CLoadingScreenWidget::WIDGET_ID)) : nullptr;
    }
    double Bar() { return Widget()->set->GetElement(CLoadingScreenWidget::ELEMENT_BAR)->fx1; }
    void Step() { manager.Update(kDt); }
    bool HasTexture(const std::string& name) {
        for (const auto& t : pyx->textures)
            if (t.second.name == name) return true;
        return false;
    }
};

TEST(LoadingScreen, BarFollowsTheUnitsOfEachElementAgainstTheTotal) {
    LoadingEnv env("<texture file=\"a.png\"/><total val=\"10\"/><texture file=\"b.png\" val=\"5\"/>"
                   "<texture file=\"c.png\"/>");
    ASSERT_TRUE(env.gui.Start());
    CLoadingScreenWidget* w = env.Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->total, 10) << "the total is read wherever it stands";
    EXPECT_EQ(env.Bar(), 0.0);

    std::vector<double> bars;
    for (int i = 0; i < 4; ++i) {
        env.Step();
        bars.push_back(env.Bar());
        EXPECT_EQ(w->done, 0) << "frame " << i;
    }
    // a, total, b, c, then the end of the list.
    const std::vector<double> expected{0.1, 0.1, 0.6, 0.7};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(bars[i], expected[i], 1e-9) << i;
    EXPECT_FALSE(env.pyx->boolStates[PYX_DONTSUSPEND]) << "turned off with the last element";
    env.Step();
    EXPECT_EQ(w->done, 1);
    EXPECT_EQ(env.Bar(), 1.0);
}

// Quick elements share a frame: each frame loads for three quarters of the time between two
// frames (a 60th of a second before the first is measured), and the bar moves on every frame.
TEST(LoadingScreen, QuickElementsShareAFrameWithinItsBudget) {
    std::string list = "<total val=\"40\"/>";
    for (int i = 0; i < 40; ++i) list += "<city/>";
    // Each element 2 ms; the first frame may load for 12.5 ms: the reading after each element
    // says 2, 4, ... ms since the start, so it stops after the seventh (14 ms).
    LoadingEnv env(list.c_str(), 0.002);
    ASSERT_TRUE(env.gui.Start());
    CLoadingScreenWidget* w = env.Widget();
    std::vector<int> perFrame;
    int before = w->progress;
    double lastBar = env.Bar();
    while (!w->done && perFrame.size() < 50) {
        env.Step();
        perFrame.push_back(w->progress - before);
        before = w->progress;
        if (!w->done) {
            EXPECT_GT(env.Bar(), lastBar) << "the bar moves on every frame";
            lastBar = env.Bar();
        }
    }
    ASSERT_GE(perFrame.size(), 3u);
    EXPECT_EQ(perFrame[0], 6) << "the total, then six elements";
    // From the second frame on the period is measured: 16 ms (7 elements and the frame's own
    // reading) gives 12 ms of budget: 6 elements; the list ends, then the frame after it.
    EXPECT_EQ(perFrame[1], 6);
    EXPECT_EQ(w->progress, 40);
    EXPECT_EQ(perFrame.back(), 0) << "one frame after the last element";
    EXPECT_EQ(env.Bar(), 1.0);
    EXPECT_LT(perFrame.size(), 10u) << "not one frame per element";
}

// However long an element takes, each frame loads at least one, and the budget stays within its
// bounds when frames are long (no frame may grow without end by feeding on itself).
TEST(LoadingScreen, BudgetIsBoundedAndEveryFrameLoads) {
    std::string list = "<total val=\"300\"/>";
    for (int i = 0; i < 300; ++i) list += "<city/>";
    LoadingEnv env(list.c_str(), 0.004);
    ASSERT_TRUE(env.gui.Start());
    CLoadingScreenWidget* w = env.Widget();
    int before = w->progress;
    for (int frame = 0; frame < 20 && !w->done; ++frame) {
        const double start = g_now;
        env.Step();
        EXPECT_GE(w->progress - before, 1);
        before = w->progress;
        // A frame's loading lasts at most the longest budget plus the element that crossed it.
        EXPECT_LE(g_now - start, CLoadingScreenWidget::kMaxBudget + 2 * g_step + 1e-9);
        // A long wait between frames (the window was dragged, say) does not blow the budget up.
        if (frame == 5) g_now += 2.0;
    }
}

TEST(LoadingScreen, TotalsThatCannotBeDividedByUseTheListsOwnUnits) {
    struct Case {
        const char* list;
        std::vector<double> bars;   // after each frame, one element per frame
    };
    const Case cases[] = {
        {"<total val=\"0\"/><city/><fonts val=\"3\"/>", {0.0, 0.25, 1.0}},
        {"<total val=\"-3\"/><city/><fonts val=\"3\"/>", {0.0, 0.25, 1.0}},
        {"<total val=\"8\"/><city/><fonts val=\"3\"/>", {0.0, 0.125, 0.5}},
        {"<city/><fonts val=\"3\"/>", {1.0, 1.0}},   // no total: one unit
    };
    for (const Case& c : cases) {
        LoadingEnv env(c.list);
        ASSERT_TRUE(env.gui.Start());
        for (size_t i = 0; i < c.bars.size(); ++i) {
            env.Step();
            EXPECT_NEAR(env.Bar(), c.bars[i], 1e-9) << c.list << " frame " << i;
        }
    }
}

TEST(LoadingScreen, EachElementKindLoadsWhatItNames) {
    LoadingEnv env(
        "<texture file=\"pic.png\"/>"
        "<scn file=\"graph\\scene.scn\"/>"
        "<bpsparam file=\"particles\\beam.psb\"/>"
        "<cpsparam file=\"particles\\c.psb\"/>"
        "<psparam file=\"particles\\p.psi\"/>"
        "<bytes file=\"music\\menu.ogg\"/>"
        "<texpack subdef=\"graph\\pack.xml\"/>"
        "<texture/>"            // no attribute: counts, loads nothing
        "<fonts/><city/><mystery file=\"unknown.bin\"/>");
    env.AddPicture("pic.png", 16, 16);
    ASSERT_TRUE(env.gui.Start());
    env.pyx->loadedFiles.clear();
    for (int i = 0; i < 12; ++i) env.Step();
    EXPECT_TRUE(env.HasTexture("pic.png"));
    const std::vector<std::string> wanted{"graph\\scene.scn", "particles\\beam.psb", "particles\\c.psb",
                                          "particles\\p.psi", "music\\menu.ogg", "graph\\pack.xml"};
    for (const std::string& f : wanted) {
        bool found = false;
        for (const std::string& l : env.pyx->loadedFiles) found = found || l == f;
        EXPECT_TRUE(found) << f;
    }
    for (const std::string& l : env.pyx->loadedFiles) EXPECT_NE(l, "unknown.bin");
    EXPECT_EQ(env.Widget()->progress, 11);
    EXPECT_EQ(env.Widget()->done, 1);
}

TEST(LoadingScreen, EndsOneTenthOfASecondAfterTheFirstClickOnceLoaded) {
    LoadingEnv env("<total val=\"2\"/><city/><city/>");
    ASSERT_TRUE(env.gui.Start());
    EXPECT_EQ(env.gui.loading, 1);
    CLoadingScreenWidget* w = env.Widget();

    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 500, 400);   // still loading: ignored
    for (int i = 0; i < 4; ++i) env.Step();
    ASSERT_EQ(w->done, 1);
    EXPECT_EQ(w->endTimer, 0.0);
    EXPECT_EQ(env.gui.loading, 1);

    // The prompt blinks and the loading picture and the bar fade out.
    CPicturesSet::Element* prompt = w->set->GetElement(CLoadingScreenWidget::ELEMENT_PROMPT);
    double highest = 0;
    for (int i = 0; i < 20; ++i) {
        env.Step();
        highest = std::max(highest, prompt->alpha);
    }
    EXPECT_GT(highest, 0.5);
    EXPECT_EQ(w->set->GetElementAlpha(CLoadingScreenWidget::ELEMENT_LOADING), 0.0);
    EXPECT_EQ(w->set->GetElementAlpha(CLoadingScreenWidget::ELEMENT_BAR), 0.0);
    EXPECT_EQ(env.gui.loading, 1) << "no end without a click";

    env.pyx->boolStates[PYX_DONTSUSPEND] = true;
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 500, 400);
    env.Step();
    EXPECT_EQ(env.gui.loading, 1);
    env.Step();
    EXPECT_EQ(env.gui.loading, 0);
    EXPECT_FALSE(env.pyx->boolStates[PYX_DONTSUSPEND]);
}

TEST(LoadingScreen, MissingListFinishesInTheFirstFrame) {
    LoadingEnv env(nullptr);
    ASSERT_TRUE(env.gui.Start());
    env.Step();
    EXPECT_EQ(env.Widget()->done, 1);
    EXPECT_EQ(env.Bar(), 1.0);
}

TEST(LoadingScreen, BrokenListIsAnEmptyList) {
    LoadingEnv env("<texture file=\"a.png\"><unclosed>");
    ASSERT_TRUE(env.gui.Start());
    env.Step();
    EXPECT_EQ(env.Widget()->done, 1);
}

TEST(LoadingScreen, MissingWindowFileEndsTheScreenInsteadOfHanging) {
    LoadingEnv env("<city/>");
    env.pyx->files.erase("dialogs\\loading.txt");
    EXPECT_FALSE(env.gui.Start());
    EXPECT_EQ(env.gui.loading, 0);
    EXPECT_FALSE(env.pyx->boolStates[PYX_DONTSUSPEND]);
}

TEST(LoadingScreen, TheWidgetTakesItsPictureSetWithIt) {
    LoadingEnv env("<city/>");
    ASSERT_TRUE(env.gui.Start());
    const size_t sets = g_PicturesSets.size();
    env.manager.RetireMainWindow();
    env.manager.DeleteRetiredWindows();
    EXPECT_EQ(g_PicturesSets.size(), sets - 1);
}

}  // namespace

// Pictures are asked for ahead of their loads, at most kLookAhead elements ahead, each once and
// none the cache holds already (a name listed twice is not asked for again once loaded); the
// loads themselves keep the list's order.
TEST(LoadingScreen, PicturesAreAskedForAheadOnceEachAndLoadInListOrder) {
    std::string list;
    std::vector<std::string> order;   // the list's pictures as loaded
    for (int i = 0; i < 14; ++i) {
        const std::string name = "pic" + std::to_string(i) + ".png";
        list += "<texture file=\"" + name + "\"/>";
        order.push_back(name);
        if (i == 4) list += "<psparam file=\"particles\\p.psi\"/><texture file=\"graph\\loading\\bar.png\"/>";
        if (i == 12) list += "<texture file=\"pic1.png\"/>";
    }
    LoadingEnv env(list.c_str());
    for (const std::string& n : order) env.AddPicture(n, 8, 8);
    ASSERT_TRUE(env.gui.Start());
    EXPECT_TRUE(env.pyx->prefetched.empty());
    // Element k of the list loads in frame k + 1 (one a frame here).
    const int elements = 17;
    auto picturesUpTo = [&](int end) {   // the list's pictures among its first `end` elements, not cached
        std::vector<std::string> want;
        int at = 0;
        for (int i = 0; i < 14 && at < end; ++i) {
            want.push_back(order[size_t(i)]);
            ++at;
            if (i == 4) at += 2;   // the particles and the loading screen's own bar
            if (i == 12) ++at;     // pic1.png again, loaded by then
        }
        return want;
    };
    for (int frame = 1; frame <= elements; ++frame) {
        env.Step();
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_EQ(env.pyx->prefetched, picturesUpTo(std::min(elements, frame - 1 + CLoadingScreenWidget::kLookAhead)));
    }
    EXPECT_EQ(env.Widget()->done, 0);
    env.Step();
    EXPECT_EQ(env.Widget()->done, 1);
    std::vector<std::string> loaded;   // texture ids count up in the order of the loads
    for (const auto& t : env.pyx->textures)
        if (t.second.name.compare(0, 3, "pic") == 0) loaded.push_back(t.second.name);
    EXPECT_EQ(loaded, order);
}
