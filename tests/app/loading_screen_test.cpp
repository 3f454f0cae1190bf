// The loading screen: one list element per frame behind the bar, the prompt, and the end 0.1 s
// after the first click once everything is loaded.
#include "app/CLoadingGUI.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const float kDt = 0.05f;

const char* const kLoadingSet =
    "<ElementsList>"
    "<Texture id=\"20\" fname=\"graph\\loading\\loading.png\" x=\"0\" y=\"0\"/>"
    "<Texture id=\"21\" fname=\"graph\\loading\\prompt.png\" x=\"0\" y=\"0\" alpha=\"0\"/>"
    "<Texture id=\"22\" fname=\"graph\\loading\\bar.png\" x=\"0\" y=\"0\"/>"
    "</ElementsList>";

struct LoadingEnv : GuiEnv {
    CLoadingGUI gui;
    LoadingEnv(const char* reslist) {
        pyx->files["dialogs\\loading.txt"] = "<window w=\"1024\" h=\"768\" id=\"2\"></window>";
        pyx->files["graph\\loading\\loading.xml"] = kLoadingSet;
        AddPicture("graph\\loading\\loading.png", 400, 40);
        AddPicture("graph\\loading\\prompt.png", 400, 40);
        AddPicture("graph\\loading\\bar.png", 400, 20);
        if (reslist) pyx->files["reslist.xml"] = reslist;
    }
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
