// The hint pop-up: its close element by kind, clicks ignored for the first second, and the
// result code reported once the set has faded out.
#include "app/CHint.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const float kDt = 0.05f;

// Owner that records what it is told and deletes the hint on its result, as the game does.
struct HintOwner : CMessage {
    struct Msg {
        int code;
        void* sender;
    };
    std::vector<Msg> msgs;
    CHint* hint = nullptr;
    void OnMessage(int code, void* sender) override {
        msgs.push_back({code, sender});
        if (hint && code >= MSG_HINT_CLOSED && code <= MSG_HINT_CLOSED + 2) {
            delete hint;
            hint = nullptr;
        }
    }
};

struct HintEnv : GuiEnv {
    HintOwner owner;
    HintEnv() {
        manager.SetMainWindow(new CWidgetMainWnd());
        AddPicture("Hints\\panel.png", 300, 200);
        // A balloon with its own close button (element 1000) at (100, 100)..(140, 140).
        pyx->files["Hints\\open.xml"] =
            "<ElementsList><Texture fname=\"Hints\\panel.png\" x=\"80\" y=\"80\"/>"
            "<Touch id=\"1000\" tx1=\"100\" ty1=\"100\" tx2=\"140\" ty2=\"140\"/></ElementsList>";
        pyx->files["Hints\\blocking.xml"] =
            "<ElementsList><Texture fname=\"Hints\\panel.png\" x=\"300\" y=\"200\"/></ElementsList>";
    }
    ~HintEnv() { delete owner.hint; }
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt) manager.Update(kDt);
    }
    void Click(float x, float y) {
        Send(PYX_INPUT_MBUTTONDOWN, 1, x, y);
        Send(PYX_INPUT_MBUTTONUP, 1, x, y);
    }
};

TEST(HintPopup, KindDecidesTheCloseAreaAndTheResult) {
    struct Case {
        int kind;
        const char* file;
        int code;
        bool coversScreen;
    };
    const Case cases[] = {
        {CHint::KIND_BLOCKING, "Hints\\blocking.xml", 531, true},
        {CHint::KIND_OPEN, "Hints\\open.xml", 532, false},
        {CHint::KIND_OPEN2, "Hints\\open.xml", 533, false},
        {7, "Hints\\open.xml", 531, false},   // other kinds report as kind 0 but add no cover
    };
    for (const Case& c : cases) {
        HintEnv env;
        env.owner.hint = new CHint(&env.owner, c.file, c.kind);
        EXPECT_EQ(env.owner.hint->set->z, 1000);
        env.Run(1.2);
        ASSERT_EQ(env.owner.hint->set->alpha, 1.0);
        env.Click(900, 700);   // far from the balloon's close button
        env.Run(0.6);
        if (c.coversScreen) {
            ASSERT_EQ(env.owner.msgs.size(), 1u) << "kind " << c.kind;
        } else {
            EXPECT_TRUE(env.owner.msgs.empty()) << "kind " << c.kind;
            env.Click(120, 120);
            env.Run(0.6);
            ASSERT_EQ(env.owner.msgs.size(), 1u) << "kind " << c.kind;
        }
        EXPECT_EQ(env.owner.msgs[0].code, c.code);
        EXPECT_EQ(env.owner.msgs[0].sender, nullptr);
        EXPECT_EQ(env.owner.hint, nullptr) << "the owner deleted it from inside its message";
    }
}

TEST(HintPopup, ClicksDuringTheFirstSecondAreIgnored) {
    HintEnv env;
    env.owner.hint = new CHint(&env.owner, "Hints\\blocking.xml", CHint::KIND_BLOCKING);
    env.Run(0.6);   // shown (0.5 s fade) but younger than a second
    ASSERT_EQ(env.owner.hint->set->alpha, 1.0);
    env.Click(10, 10);
    env.Run(0.6);
    EXPECT_TRUE(env.owner.msgs.empty());
    ASSERT_NE(env.owner.hint, nullptr);
    EXPECT_EQ(env.owner.hint->set->alpha, 1.0);

    env.Click(10, 10);   // 1.2 s old
    env.Run(0.3);
    EXPECT_TRUE(env.owner.msgs.empty()) << "reported only once faded out";
    env.Run(0.3);
    ASSERT_EQ(env.owner.msgs.size(), 1u);
    EXPECT_EQ(env.owner.msgs[0].code, MSG_HINT_CLOSED);
}

TEST(HintPopup, HideClosesWithoutAClickAndAMissingFileStillCloses) {
    HintEnv env;
    env.owner.hint = new CHint(&env.owner, "Hints\\missing.xml", CHint::KIND_OPEN);
    env.Run(0.6);
    env.owner.hint->Hide();
    env.Run(0.6);
    ASSERT_EQ(env.owner.msgs.size(), 1u);
    EXPECT_EQ(env.owner.msgs[0].code, MSG_HINT_CLOSED + 1);

    HintEnv env2;
    env2.owner.hint = new CHint(&env2.owner, "Hints\\missing.xml", CHint::KIND_BLOCKING);
    env2.Run(1.2);
    env2.Click(500, 400);
    env2.Run(0.6);
    ASSERT_EQ(env2.owner.msgs.size(), 1u);
    EXPECT_EQ(env2.owner.msgs[0].code, MSG_HINT_CLOSED);
}

}  // namespace
