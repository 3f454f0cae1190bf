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

// The balloon (picture element 2) is cut down to what shows on it and drawn from its picture's four
// corners, which tile the cut-down balloon exactly; what lies on it or stands beside it moves with
// it; a picture that shows nothing keeps the whole balloon.
TEST(HintPopup, TheBalloonIsCutDownToWhatItShows) {
    HintEnv env;
    env.AddPicture("Hints\\bal.png", 520, 240);
    env.AddPicture("Hints\\piece.png", 64, 64);
    env.AddPicture("Hints\\button.png", 160, 52);
    env.pyx->files["Hints\\fit.xml"] =
        "<ElementsList><Texture id=\"1\" fname=\"Hints\\panel.png\" x=\"0\" y=\"0\"/>"
        "<Texture id=\"2\" fname=\"Hints\\bal.png\" x=\"252\" y=\"520\"/>"
        "<Texture id=\"7\" fname=\"Hints\\piece.png\" x=\"300\" y=\"560\"/>"
        "<Texture id=\"8\" fname=\"Hints\\piece.png\" rel_id=\"2\" x=\"200\" y=\"40\" alpha=\"0\"/>"
        "<Texture id=\"9\" fname=\"Hints\\button.png\" x=\"600\" y=\"764\"/></ElementsList>";
    CHint hint(nullptr, "Hints\\fit.xml", CHint::KIND_OPEN);
    CHint::Rect r;
    ASSERT_TRUE(hint.GetBalloonRect(&r));
    // Only the shown piece counts (8 is hidden): 64 pixels with the sheet's margins round it.
    EXPECT_DOUBLE_EQ(r.Width(), std::max(64 + CHint::kPadLeft + CHint::kPadRight, CHint::kMinWidth));
    EXPECT_DOUBLE_EQ(r.Height(), std::max(64 + CHint::kPadTop + CHint::kPadBottom, CHint::kMinHeight));
    EXPECT_LE(r.x0, 300 - CHint::kPadLeft);
    EXPECT_LE(r.y0, 560 - CHint::kPadTop);
    // The four corners: drawn parts of the picture that cover the balloon once, without gaps.
    auto corners = [&](const CHint::Rect& b) {
        double area = 0;
        int parts = 0;
        for (const CPicturesSet::Element& e : hint.set->elements) {
            if (e.type != CPicturesSet::ELEMENT_TEXTURE || !e.partFlag) continue;
            ++parts;
            const double x0 = e.x + 520 * e.fx0, x1 = e.x + 520 * e.fx1, y0 = e.y + 240 * e.fy0, y1 = e.y + 240 * e.fy1;
            EXPECT_TRUE(x0 >= b.x0 && x1 <= b.x1 && y0 >= b.y0 && y1 <= b.y1) << x0 << "," << y0 << " " << x1 << "," << y1;
            area += (x1 - x0) * (y1 - y0);
        }
        EXPECT_EQ(parts, 4);
        EXPECT_NEAR(area, b.Width() * b.Height(), 1e-6);
    };
    corners(r);
    // Moving takes the piece on it, the hidden one placed relative to it and the button under it.
    double px = 0, py = 0, hx = 0, hy = 0, bx = 0, by = 0;
    hint.set->GetElementPosition(7, &px, &py);
    hint.set->GetElementPosition(8, &hx, &hy);
    hint.set->GetElementPosition(9, &bx, &by);
    hint.MoveBalloon(-200, -300);
    CHint::Rect moved;
    ASSERT_TRUE(hint.GetBalloonRect(&moved));
    EXPECT_DOUBLE_EQ(moved.x0, r.x0 - 200);
    EXPECT_DOUBLE_EQ(moved.y0, r.y0 - 300);
    corners(moved);
    double x = 0, y = 0;
    hint.set->GetElementPosition(7, &x, &y);
    EXPECT_DOUBLE_EQ(x, px - 200);
    EXPECT_DOUBLE_EQ(y, py - 300);
    hint.set->GetElementPosition(8, &x, &y);
    EXPECT_DOUBLE_EQ(y, hy - 300);
    hint.set->GetElementPosition(9, &x, &y);
    EXPECT_DOUBLE_EQ(y, by - 300);
    // Showing the second piece as well widens the balloon to take both in.
    hint.set->SetElementAlpha(8, 1.0);
    ASSERT_TRUE(hint.FitBalloon());
    CHint::Rect both;
    ASSERT_TRUE(hint.GetBalloonRect(&both));
    hint.set->GetElementPosition(8, &x, &y);
    EXPECT_GE(both.x1, x + 64 + CHint::kPadRight);
    corners(both);
    // The dimming picture (element 1) is not on the balloon and stays where it is.
    hint.set->GetElementPosition(1, &x, &y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);

    // Nothing shown on it: the balloon keeps its whole picture.
    env.pyx->files["Hints\\bare.xml"] = "<ElementsList><Texture id=\"2\" fname=\"Hints\\bal.png\" x=\"10\" y=\"20\"/></ElementsList>";
    CHint bare(nullptr, "Hints\\bare.xml", CHint::KIND_OPEN);
    ASSERT_TRUE(bare.GetBalloonRect(&r));
    EXPECT_DOUBLE_EQ(r.x0, 10);
    EXPECT_DOUBLE_EQ(r.Width(), 520);
    EXPECT_DOUBLE_EQ(r.Height(), 240);
    // No balloon: nothing to fit.
    CHint none(nullptr, "Hints\\blocking.xml", CHint::KIND_OPEN);
    EXPECT_FALSE(none.GetBalloonRect(&r));
}
