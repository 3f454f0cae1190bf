/*
 * Checks what a picture set draws by rendering it into a fake graphics layer that records quads.
 * The tests push element records straight into the set, call Draw, and compare corners, alpha,
 * blend mode and texture ids of the recorded quads. Draw empties the record first, so a test sees
 * just the latest frame. Slides and flashes advance only when a test calls Update. The text tests
 * add a font with fixed glyph sizes, so that line positions can be worked out by hand.
 */
#include "framework/scene/CPicturesSet.h"

#include "framework/scene/CFont.h"
#include "framework/scene/CSprite.h"
#include "tests/framework/picset_runtime_support.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <cmath>

using E = CPicturesSet;

namespace {
unsigned AlphaByte(const pyxQuad& q) { return q.v[0].col >> 24; }
// Corner 0 is the top left and corner 1 lies at the right edge; the mask test reads corner 2 as
// the bottom right.
float Left(const pyxQuad& q) { return q.v[0].x; }
float Right(const pyxQuad& q) { return q.v[1].x; }
float Top(const pyxQuad& q) { return q.v[0].y; }

struct RenderEnv : GuiEnv {
    CPicturesSet set{nullptr, 0};
    // A new set starts with alpha 0; a fade time of 0 brings it to full alpha at once, without an
    // Update.
    RenderEnv() { set.Show(0); }
    // Returns the live record, so a test that needs quads beyond the next Draw has to copy them.
    const std::vector<pyxQuad>& Draw() {
        pyx->ResetDrawing();
        set.Render();
        return pyx->quads;
    }
};
}  // namespace

TEST(PicsetRender, TexturesOutsideTheScreenAreSkipped) {
    RenderEnv env;
    CSprite pic = MakeSprite(100, 50);
    E::Element& e = Push(env.set, E::ELEMENT_TEXTURE, 1);
    e.resource = &pic;
    // The picture is 100 x 50 on a screen of 1024 x 768. The right and bottom limits are
    // exclusive, but a bottom edge at exactly 0 still counts as visible: -50 + 50 = 0 is drawn,
    // -51 + 50 = -1 is not.
    struct Case { double x, y; bool drawn; } cases[] = {
        {1023, 0, true}, {1024, 0, false}, {0, 767, true}, {0, 768, false},
        {0, -50, true}, {0, -51, false}, {-99, 0, true},
    };
    for (const Case& c : cases) {
        env.set.elements[0].x = c.x;
        env.set.elements[0].y = c.y;
        EXPECT_EQ(env.Draw().size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    }
    // Scaling changes the extent used by the test.
    env.set.elements[0].x = 0;
    // Unscaled, the bottom edge would be at -30 + 50 = 20 and the picture would be drawn; at half
    // scale it is at -30 + 25 = -5.
    env.set.elements[0].y = -30;
    env.set.elements[0].scale = 0.5;
    EXPECT_TRUE(env.Draw().empty());
}

TEST(PicsetRender, CentredScalingKeepsThePictureCentre) {
    RenderEnv env;
    CSprite pic = MakeSprite(100, 40);
    E::Element& e = Push(env.set, E::ELEMENT_TEXTURE, 1, 200, 100);
    e.resource = &pic;
    e.scale = 0.5;
    e.scaleCentred = 1;
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 1u);
    // The full-size centre is at 250, 120, so the half-size picture of 50 x 20 spans 225 to 275
    // and starts at 110.
    EXPECT_FLOAT_EQ(Left(q[0]), 225);
    EXPECT_FLOAT_EQ(Right(q[0]), 275);
    EXPECT_FLOAT_EQ(Top(q[0]), 110);

    env.set.elements[0].scaleCentred = 0;
    q = env.Draw();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(Left(q[0]), 200);
    EXPECT_FLOAT_EQ(Right(q[0]), 250);
}

TEST(PicsetRender, SlideShiftEasesIntoPlaceAndBack) {
    RenderEnv env;
    CSprite pic = MakeSprite(10, 10);
    E::Element& e = Push(env.set, E::ELEMENT_TEXTURE, 1, 400, 100);
    e.resource = &pic;
    env.set.SetElementShift(1, -300, 0, 0, 0.5);
    env.set.SlideIn(0.5);
    std::vector<float> xs;
    // Drawing before updating samples the slide at 0, 0.25 and 0.5 s. Half the time already covers
    // three quarters of the way, 100 + 0.75 x 300 = 325, so the picture slows down as it arrives.
    for (int i = 0; i < 3; ++i) {
        xs.push_back(Left(env.Draw().at(0)));
        env.set.Update(0.25f);
    }
    EXPECT_EQ(xs, (std::vector<float>{100, 325, 400}));
    EXPECT_EQ(env.set.sliding, 0);

    env.set.SlideOut();
    env.set.Update(0.25f);
    EXPECT_FLOAT_EQ(Left(env.Draw().at(0)), 325);
    env.set.Update(0.25f);
    EXPECT_FLOAT_EQ(Left(env.Draw().at(0)), 100);
}

TEST(PicsetRender, SetPositionAlphaAndRelIdPlaceEveryPicture) {
    RenderEnv env;
    CSprite pic = MakeSprite(10, 10);
    env.set.SetPosition(5, 7);
    env.set.alpha = 0.5;
    Push(env.set, E::ELEMENT_GHOST, 9, 100, 200);
    E::Element& e = Push(env.set, E::ELEMENT_TEXTURE, 1, 10, 20);
    e.resource = &pic;
    e.relId = 9;
    e.alpha = 0.5;
    e.alphaMultiplier = 0.5;
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 1u);
    // Set, ghost and element positions add up: 5 + 100 + 10 = 115 and 7 + 200 + 20 = 227.
    EXPECT_FLOAT_EQ(Left(q[0]), 115);
    EXPECT_FLOAT_EQ(Top(q[0]), 227);
    // The product is rounded to the nearest step; cutting it off would give 31.
    EXPECT_EQ(AlphaByte(q[0]), 32u);   // 0.5 x 0.5 x 0.5 x 255 = 31.9
}

TEST(PicsetRender, MaskCoversTheScreenWithItsAlpha) {
    RenderEnv env;
    // Neither the set's position nor the element's own may move the mask, so both are non-zero.
    env.set.SetPosition(50, 50);
    E::Element& m = Push(env.set, E::ELEMENT_MASK, 1, 30, 30);
    m.alpha = 0.5;
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].v[0].col, 0x80000000u);
    EXPECT_EQ(q[0].v[0].x, 0);
    EXPECT_EQ(q[0].v[0].y, 0);
    EXPECT_EQ(q[0].v[2].x, 1024);
    EXPECT_EQ(q[0].v[2].y, 768);
    EXPECT_EQ(q[0].tex, 0u);
    EXPECT_EQ(q[0].blend, PYX_BLEND_ALPHABLEND);
}

TEST(PicsetRender, FlashDrawsAdditiveCopiesUntilItEnds) {
    RenderEnv env;
    CSprite pic = MakeSprite(10, 10);
    Push(env.set, E::ELEMENT_TEXTURE, 1).resource = &pic;
    // The last argument gives three copies on top of the normal picture. The times add up to 0.5
    // s, which the updates of 0.2 and 0.3 s reach together.
    env.set.FadeInElementFlash(1, 0.1, 0.2, 0.2, 3);
    env.set.Update(0.2f);   // the flash at its peak
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].blend, PYX_BLEND_ALPHABLEND);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(q[i].blend, 0);
        EXPECT_EQ(AlphaByte(q[i]), 255u);
    }
    env.set.Update(0.3f);
    EXPECT_EQ(env.Draw().size(), 1u);
}

TEST(PicsetRender, ButtonPicturesFollowActiveAndGlow) {
    RenderEnv env;
    CSprite pic = MakeSprite(40, 20, 1), inactive = MakeSprite(40, 20, 2), glow = MakeSprite(40, 20, 3),
            title = MakeSprite(30, 10, 4);
    E::Element& b = Push(env.set, E::ELEMENT_BUTTON, 1, 100, 100);
    b.resource = &pic;
    b.picture3 = &glow;
    b.picture4 = &title;
    // For a button, x2 and y2 place the title in set coordinates, not relative to the button: it
    // lands on 105, 103 and not on 205, 203.
    b.x2 = 105;
    b.y2 = 103;
    b.glow = 0.5;

    // The textures are listed in drawing order: base picture, glow, then the title on top.
    struct Case { bool active; bool hasInactive; std::vector<pyxTexture> textures; } cases[] = {
        {true, true, {1, 3, 4}},
        {false, true, {2, 4}},
        {false, false, {1, 4}},   // no inactive picture: the normal one, without glow
    };
    for (const Case& c : cases) {
        env.set.elements[0].active = c.active;
        env.set.elements[0].picture2 = c.hasInactive ? &inactive : nullptr;
        std::vector<pyxTexture> drawn;
        for (const pyxQuad& q : env.Draw()) drawn.push_back(q.tex);
        EXPECT_EQ(drawn, c.textures) << c.active << c.hasInactive;
    }
    env.set.elements[0].active = 1;
    auto q = env.Draw();
    EXPECT_EQ(AlphaByte(q[1]), 128u);
    EXPECT_FLOAT_EQ(Left(q[2]), 105);
    EXPECT_FLOAT_EQ(Top(q[2]), 103);
}

TEST(PicsetRender, SliderDrawsTheBarUpToItsValueAndTheKnobOnTheTrack) {
    RenderEnv env;
    env.set.SetPosition(10, 20);
    CSprite bar = MakeSprite(200, 20, 1), knob = MakeSprite(16, 16, 2);
    E::Element& s = PushSlider(env.set, 4, 100, 50, &bar, &knob, 10);
    s.value = 0.25;
    // For a slider, x2 and y2 shift the knob; -8 is half its width and centres it on its track
    // point.
    s.x2 = -8;
    s.y2 = 2;
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(Left(q[0]), 110);
    // The visible part of the bar is a share of its full width and ignores the margin: 110 + 0.25
    // x 200 = 160.
    EXPECT_FLOAT_EQ(Right(q[0]), 160);
    // 100 + 10 + 0.25 x 180 - 8 + 10
    EXPECT_FLOAT_EQ(Left(q[1]), 157);
    EXPECT_FLOAT_EQ(Top(q[1]), 72);
}

TEST(PicsetRender, CheckBoxShowsThePictureOfItsState) {
    RenderEnv env;
    CSprite on = MakeSprite(10, 10, 1), off = MakeSprite(10, 10, 2);
    E::Element& c = Push(env.set, E::ELEMENT_CHECKBOX, 1);
    c.resource = &on;
    c.checked = 1;
    EXPECT_EQ(env.Draw().at(0).tex, 1u);
    env.set.elements[0].checked = 0;
    EXPECT_TRUE(env.Draw().empty());
    env.set.elements[0].picture2 = &off;
    EXPECT_EQ(env.Draw().at(0).tex, 2u);
}

TEST(PicsetRender, PostRenderCallbackRunsAfterTheElements) {
    RenderEnv env;
    static size_t quadsAtCallback;
    static FakePyx* fake;
    fake = env.pyx.operator->();
    quadsAtCallback = 0;
    CSprite pic = MakeSprite(10, 10);
    Push(env.set, E::ELEMENT_TEXTURE, 1).resource = &pic;
    // The added 1 tells a callback that never ran (0) from one that ran before any quad (1); 2
    // means the element was already drawn.
    env.set.SetPostRenderCallback([] { quadsAtCallback = fake->quads.size() + 1; });
    env.Draw();
    EXPECT_EQ(quadsAtCallback, 2u);
}

// ---- texts -----------------------------------------------------------------------------------

namespace {
struct TextEnv : RenderEnv {
    CFont* font = nullptr;
    TextEnv() {
        AddFont();   // glyphs 10 wide, 20 high, tracking -1
        font = resources.FindFont("f");
    }
    E::Element& Text(const char* s, double x, double y, double x2, double y2) {
        E::Element& e = Push(set, E::ELEMENT_TEXT, 1, x, y);
        e.resource = font;
        e.SetOwnedText(s);
        e.x2 = x2;
        e.y2 = y2;
        return e;
    }
};
const double kUnset = -20000;
}  // namespace

TEST(PicsetRender, TextAlignsInItsBox) {
    TextEnv env;
    ASSERT_NE(env.font, nullptr);
    const double w = env.font->GetTextWidth("abcde");   // 5 x 10 - 4
    const double h = env.font->GetLineHeight();
    // With one side of an axis set, the text sticks to that side; with both it is centred, with
    // none it starts at 0. For a width of 46 the first case gives 200 - 23 = 177 and the second
    // 300 - 46 = 254.
    struct Case { double x, y, x2, y2, left, top; } cases[] = {
        {100, 10, 300, kUnset, std::floor(200 - w / 2), 10},
        {kUnset, 10, 300, kUnset, 300 - w, 10},
        {kUnset, kUnset, kUnset, kUnset, 0, 0},
        {40, kUnset, kUnset, 200, 40, 200 - h},
        {40, -10000, -10000, 200, 40, 200 - h},   // -10000 counts as not set
        {0, 100, 100, 200, std::floor(50 - w / 2), 150 - h / 2},
    };
    for (const Case& c : cases) {
        // Text adds an element on each call, so without Clear the earlier cases would be drawn and
        // counted too.
        env.set.Clear();
        env.Text("abcde", c.x, c.y, c.x2, c.y2);
        auto q = env.Draw();
        ASSERT_EQ(q.size(), 5u);
        EXPECT_FLOAT_EQ(Left(q[0]), (float)c.left) << c.x << " " << c.x2;
        EXPECT_FLOAT_EQ(Top(q[0]), (float)c.top) << c.y << " " << c.y2;
    }
}

TEST(PicsetRender, CentredTextIsNotRoundedWhenScaled) {
    TextEnv env;
    E::Element& e = env.Text("abc", 100, 0, 301, kUnset);
    e.scale = 0.5;
    const double w = env.font->GetTextWidth("abc", 0.5);
    EXPECT_FLOAT_EQ(Left(env.Draw().at(0)), (float)(200.5 - w / 2));
}

TEST(PicsetRender, SeveralLinesStackAndCentreEachLine) {
    TextEnv env;
    E::Element& e = env.Text("ab\nabcd", 0, 0, 200, 300);
    e.lineSpace = 6;
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 6u);
    const double lh = env.font->lineHeight;
    const double blockH = 2 * lh + 6;
    const double w1 = env.font->GetTextWidth("ab"), w2 = env.font->GetTextWidth("abcd");
    EXPECT_FLOAT_EQ(Left(q[0]), (float)std::floor(100 - w1 / 2));
    // The top of the whole block is floored once and the second line is measured from there. With
    // a line height of 20 the block is 46 high and the lines start at 127 and 153.
    EXPECT_FLOAT_EQ(Top(q[0]), (float)std::floor(150 - blockH / 2));
    EXPECT_FLOAT_EQ(Left(q[2]), (float)std::floor(100 - w2 / 2));
    EXPECT_FLOAT_EQ(Top(q[2]), (float)(std::floor(150 - blockH / 2) + lh + 6));
}

TEST(PicsetRender, WrappedTextBreaksAtTheBoxWidthWithoutTouchingTheElement) {
    TextEnv env;
    E::Element& e = env.Text("aaa bbb ccc", 10, 10, 60, kUnset);   // 50 px: one word fits a line
    e.wrap = 1;
    auto q = env.Draw();
    // Spaces give no quads, so the three words start at indexes 0, 3 and 6.
    ASSERT_EQ(q.size(), 9u);
    EXPECT_LT(Top(q[0]), Top(q[3]));
    EXPECT_LT(Top(q[3]), Top(q[6]));
    // The breaks are made for drawing only; the stored text keeps its spaces, so the next Draw can
    // wrap it at another width.
    EXPECT_STREQ(env.set.GetElementText(1), "aaa bbb ccc");
    // An explicit wrap width wins over the box.
    env.set.elements[0].wrapWidth = 1000;
    q = env.Draw();
    EXPECT_FLOAT_EQ(Top(q[0]), Top(q[8]));
}

TEST(PicsetRender, TextAlphaAndAdditiveBlend) {
    TextEnv env;
    env.set.alpha = 0.5;
    E::Element& e = env.Text("a", 0, 0, kUnset, kUnset);
    e.additive = 1;
    auto q = env.Draw();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(AlphaByte(q[0]), 128u);
    EXPECT_EQ(q[0].blend, 0);
    env.set.elements[0].additive = 0;
    EXPECT_EQ(env.Draw().at(0).blend, PYX_BLEND_ALPHABLEND);
}
