/*
 * Runs the stock widgets through real dialog descriptions: a test writes the XML into the fake
 * file system, loads it as the main window, sends input events and checks widget state, sent
 * commands and recorded quads. GuiEnv supplies the globals and RecordingSink collects the
 * commands. Most tests are one continuous sequence, where each step starts from the state the
 * previous one left, so inserting or reordering steps changes what later ones expect. Time passes
 * only through explicit Update calls.
 */
#include "tests/framework/widget_env.h"

#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckBoxWidget.h"
#include "framework/gui/CEditBoxWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CSelectionListWidget.h"
#include "framework/gui/CSliderWidget.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CSprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StockWidgets : public ::testing::Test {
protected:
    GuiEnv env;
    RecordingSink sink;
    void SetUp() override {
        env.AddFont();
        // Every picture is 40 x 20. The sizes and centred positions expected below follow from
        // that where the XML gives no size.
        for (const char* p : {"n.png", "l.png", "p.png", "knob.png", "bar.png", "box.png", "mark.png", "thumb.png"})
            env.AddPicture(p, 40, 20);
    }
    // Stores the XML under one fixed name, so a second call overwrites the first and makes a new
    // main window. Widget pointers from an earlier Load must be fetched again. The window id 9
    // shows up in each recorded command.
    CWidgetMainWnd* Load(const std::string& widgetsXml) {
        env.pyx->files["dialogs\\t.txt"] = "<window w='1024' h='768' id='9'>" + widgetsXml + "</window>";
        EXPECT_TRUE(env.manager.LoadMainWindow("dialogs\\t.txt", &sink, nullptr));
        return env.manager.GetMainWindow();
    }
    // Needs a loaded window. The cast gives null when the widget found is of another type.
    template <class T> T* Get(int id) { return dynamic_cast<T*>(env.manager.GetMainWindow()->FindWidget(id)); }
    // Counts over everything recorded since the sink was last cleared, so the results in a test
    // are running totals.
    size_t Clicks(int code = WIDGET_CMD_CLICK) {
        size_t n = 0;
        for (auto& c : sink.cmds) n += c.code == code;
        return n;
    }
};

TEST_F(StockWidgets, ButtonStateMachine) {
    Load("<button x='100' y='100' w='80' h='40' id='3' normal='n.png' light='l.png' press='p.png'/>");
    auto* b = Get<CButtonWidget>(3);
    ASSERT_NE(b, nullptr);
    // (action, x, dt, active) -> (state, clicks so far)
    enum { MOVE, DOWN, UP, TICK };
    // x matters for the mouse actions, dt and active for TICK. The expected state and total are
    // those after the step.
    struct Step {
        int what;
        double x;
        float dt;
        bool active;
        int state;
        size_t clicks;
    };
    // Each fade lasts 0.18 s, so one tick of 0.1 s leaves the state alone and the second, at 0.2
    // s, ends it. The click is sent when the press fade ends, not on mouse up. RELEASING ends in
    // NORMAL even though the pointer was last at 120; it takes another MOVE to light the button
    // again.
    const Step steps[] = {
        {MOVE, 120, 0, true, CButtonWidget::LIGHTING, 0},
        {TICK, 0, 0.1f, true, CButtonWidget::LIGHTING, 0},
        {TICK, 0, 0.1f, true, CButtonWidget::LIT, 0},
        {MOVE, 10, 0, true, CButtonWidget::DIMMING, 0},
        {MOVE, 120, 0, true, CButtonWidget::LIGHTING, 0},   // reversed from a fresh dim
        {DOWN, 120, 0, true, CButtonWidget::PRESSING, 0},
        {UP, 120, 0, true, CButtonWidget::PRESSING, 0},      // release does not end the press
        {TICK, 0, 0.1f, true, CButtonWidget::PRESSING, 0},
        {TICK, 0, 0.1f, true, CButtonWidget::RELEASING, 1},  // the click, 0.18 s after the press
        {TICK, 0, 0.1f, true, CButtonWidget::RELEASING, 1},
        {TICK, 0, 0.1f, true, CButtonWidget::NORMAL, 1},
        {DOWN, 10, 0, true, CButtonWidget::NORMAL, 1},       // a press outside does nothing
        {MOVE, 120, 0, true, CButtonWidget::LIGHTING, 1},
        {TICK, 0, 0.2f, true, CButtonWidget::LIT, 1},
        {TICK, 0, 0.01f, false, CButtonWidget::DIMMING, 1},  // inactive dims a lit button
        {TICK, 0, 0.2f, false, CButtonWidget::NORMAL, 1},
        {DOWN, 120, 0, true, CButtonWidget::PRESSING, 1},
        {TICK, 0, 0.2f, false, CButtonWidget::PRESSED, 1},   // inactive: pressed but no click
        {TICK, 0, 0.01f, false, CButtonWidget::RELEASING, 1},
    };
    int i = 0;
    for (const Step& s : steps) {
        if (s.what == MOVE) env.Send(PYX_INPUT_MOUSEMOVE, 0, (float)s.x, 110);
        if (s.what == DOWN) env.Send(PYX_INPUT_MBUTTONDOWN, 1, (float)s.x, 110);
        if (s.what == UP) env.Send(PYX_INPUT_MBUTTONUP, 1, (float)s.x, 110);
        // Goes to the window directly rather than through the manager, because the step has to
        // choose the active flag itself.
        if (s.what == TICK) env.manager.GetMainWindow()->UpdateWidgets(s.dt, s.active);
        EXPECT_EQ(b->state, s.state) << "step " << i;
        EXPECT_EQ(Clicks(), s.clicks) << "step " << i;
        ++i;
    }
    ASSERT_FALSE(sink.cmds.empty());
    EXPECT_EQ(sink.cmds[0], (RecordingSink::Cmd{9, 3, WIDGET_CMD_CLICK}));
}

TEST_F(StockWidgets, ButtonReversesAFadeAndDrawsCrossFades) {
    Load("<button x='0' y='0' id='3' normal='n.png' light='l.png' press='p.png'/>");
    auto* b = Get<CButtonWidget>(3);
    EXPECT_DOUBLE_EQ(b->right, 40);   // the normal picture's size
    env.Send(PYX_INPUT_MOUSEMOVE, 0, 10, 10);
    b->Update(0.05f, true);
    env.Send(PYX_INPUT_MOUSEMOVE, 0, 100, 100);
    EXPECT_EQ(b->state, CButtonWidget::DIMMING);
    // Lighting had run for 0.05 of 0.18 s. Reversing starts the dimming at the remainder, 0.18 -
    // 0.05 = 0.13, so the brightness carries on from where it was instead of jumping.
    EXPECT_NEAR(b->timer, 0.13, 1e-6);

    env.pyx->ResetDrawing();
    env.renderList.RenderAll();
    ASSERT_EQ(env.pyx->dualQuads.size(), 1u);
    const pyxDualQuad& q = env.pyx->dualQuads[0];
    // The progress of the fade is the alpha of the vertices: 0.13 / 0.18 * 255 + 0.5 is about
    // 184.7, cut to 184. While dimming, the first texture is the one being left and the second the
    // one being approached.
    EXPECT_EQ(q.v[0].col >> 24, (uint32_t)std::trunc(0.13 / 0.18 * 255 + 0.5));
    EXPECT_EQ(q.tex0, b->light->texture);
    EXPECT_EQ(q.tex1, b->normal->texture);
    EXPECT_FLOAT_EQ(q.v[2].x, 40);

    env.flags.crossFadeButtons = false;   // each state shows its target at once
    env.pyx->ResetDrawing();
    env.renderList.RenderAll();
    EXPECT_TRUE(env.pyx->dualQuads.empty());
    ASSERT_EQ(env.pyx->quads.size(), 1u);
    EXPECT_EQ(env.pyx->quads[0].tex, b->normal->texture);
}

// The press rectangle covers 100 to 120 both ways, a corner of the 100 x 100 widget. A press
// elsewhere in the widget neither toggles nor sends a command, which is why three presses give two
// clicks. No attribute sets the initial state, so the box starts checked.
TEST_F(StockWidgets, CheckBoxTogglesOnlyInsideItsPressRectangle) {
    Load("<checkbox x='100' y='100' w='100' h='100' id='4' tex='box.png' pressx='100' pressy='100' pressw='20' "
         "pressh='20'/>");
    auto* c = Get<CCheckBoxWidget>(4);
    EXPECT_TRUE(c->checked);
    // The picture is centred in the widget.
    EXPECT_FLOAT_EQ(c->quad.v[0].x, 130);
    // 100 + (100 - 20) / 2 = 140 down, as 100 + (100 - 40) / 2 = 130 across.
    EXPECT_FLOAT_EQ(c->quad.v[0].y, 140);
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 150, 150);   // in the widget, outside the press rectangle
    EXPECT_TRUE(c->checked);
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 110, 110);
    EXPECT_FALSE(c->checked);
    env.pyx->ResetDrawing();
    env.renderList.RenderAll();
    // Unchecked means no quad at all; there is no separate picture for the empty state.
    EXPECT_TRUE(env.pyx->quads.empty());
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 119, 119);
    EXPECT_TRUE(c->checked);
    EXPECT_EQ(Clicks(), 2u);
}

TEST_F(StockWidgets, SliderMarginKnobAndValue) {
    struct Case {
        int w, margin, wantMargin;
    };
    // A margin of 60 is cut to 50, a quarter of the width, while 20 and 0 pass unchanged. The zero
    // case comes last on purpose for the checks below: without margins the value runs over the
    // whole bar, x = 100 to 300.
    for (const Case& c : {Case{200, 60, 50}, Case{200, 20, 20}, Case{200, 0, 0}}) {
        Load("<slider x='100' y='100' w='" + std::to_string(c.w) + "' h='20' id='5' btntex='knob.png' btnw='60' "
             "btnh='20' bartex='bar.png' sidemarginw='" + std::to_string(c.margin) + "'/>");
        // Load has replaced the previous main window; this deletes the replaced one before the new
        // slider is looked up.
        env.manager.DeleteRetiredWindows();
        auto* s = Get<CSliderWidget>(5);
        EXPECT_EQ(s->scaledMargin, c.wantMargin);
        EXPECT_EQ(s->scaledKnobW, 40);   // at most a fifth of the bar
        EXPECT_DOUBLE_EQ(s->value, 0.5);
    }
    auto* s = Get<CSliderWidget>(5);
    sink.cmds.clear();
    // The knob is still around x = 200, covering 180 to 220. A press beside it sets the value to
    // (150 - 100) / 200 = 0.25 but does not grab, so later mouse moves would not drag it.
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 150, 105);   // on the bar, away from the knob
    EXPECT_DOUBLE_EQ(s->value, 0.25);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_FALSE(s->grabbed);
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 150, 110);   // on the knob (centre 150)
    EXPECT_TRUE(s->grabbed);
    // A held knob tolerates the pointer leaving the bar by up to 100 to the right of 300 and 40
    // below 120. The value is clamped, not taken from the raw position.
    env.Send(PYX_INPUT_MOUSEMOVE, 0, 400, 160);     // right + 100, bottom + 40: still held, clamped
    EXPECT_DOUBLE_EQ(s->value, 1.0);
    env.Send(PYX_INPUT_MOUSEMOVE, 0, 401, 110);     // 101 past the bar: released
    EXPECT_FALSE(s->grabbed);
    EXPECT_DOUBLE_EQ(s->value, 1.0);

    env.pyx->ResetDrawing();
    s->value = 0.5;
    s->Render();
    ASSERT_EQ(env.pyx->quads.size(), 2u);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[1].x, 200);   // the bar fills to the value
    // The texture is cut by the same fraction as the bar, so the picture is uncovered rather than
    // stretched as the value grows.
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[1].tx, 0.5f * s->bar->tu1);
    EXPECT_FLOAT_EQ(env.pyx->quads[1].v[0].x, 180);   // knob 40 wide around 200
    EXPECT_FLOAT_EQ(env.pyx->quads[1].v[0].y, 102);
}

TEST_F(StockWidgets, SliderWithoutLengthBetweenItsMarginsKeepsItsValue) {
    // With zero width there is no travel, and turning a position into a value would divide by
    // zero. The value has to stay at 0.5 and no command may go out.
    Load("<slider x='100' y='100' w='0' h='20' id='5' btntex='knob.png' btnw='60' btnh='20'/>");
    auto* s = Get<CSliderWidget>(5);
    // Set by hand so that the move below takes the dragging path without a press first.
    s->grabbed = 1;
    env.Send(PYX_INPUT_MOUSEMOVE, 0, 100, 110);
    EXPECT_DOUBLE_EQ(s->value, 0.5);
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(StockWidgets, ListScrollsOneRowAfterAQuarterSecond) {
    // 100 high with step 20: 5 rows, 3 visible.
    Load("<list x='0' y='0' w='200' h='100' id='6' font='f' btntex='thumb.png' markertex='mark.png' btn_x='210' "
         "btn_y1='0' btn_y2='80' btn_w='10' btn_h='20' step='20'/>");
    auto* l = Get<CSelectionListWidget>(6);
    // Two of the five rows are not used for items: row 0 at the top and row 4 at the bottom. A
    // click in row r therefore means item first + r - 1.
    EXPECT_EQ(l->visibleRows, 3);
    l->SetItems({"a", "b", "c", "d", "e"});
    EXPECT_DOUBLE_EQ(l->ThumbTop(), 0);
    // The size of the wheel step is ignored beyond its direction: three notches start a scroll by
    // a single row.
    env.Send(PYX_INPUT_MOUSEWHEEL, 0, 0, 0, 0, 0, -3);   // three notches down
    EXPECT_TRUE(l->Scrolling());
    EXPECT_EQ(l->selected, 1);                            // the first row was selected: it moves along
    EXPECT_EQ(Clicks(), 1u);
    env.Send(PYX_INPUT_MOUSEWHEEL, 0, 0, 0, 0, 0, -3);   // ignored while scrolling
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 10, 30);           // ignored while scrolling
    EXPECT_EQ(Clicks(), 1u);
    env.manager.Update(0.2f);
    EXPECT_EQ(l->first, 0);
    // The thumb slides along with the animation. Five items with three visible leave two scroll
    // positions, so one row is half of the 80 pixel track; after 0.2 of 0.25 s that is 80 * 0.5 *
    // 0.8 = 32.
    EXPECT_DOUBLE_EQ(l->ThumbTop(), std::floor(80 * (0.2 * 0.5) * 4));
    env.manager.Update(0.05f);
    EXPECT_EQ(l->first, 1);
    EXPECT_FALSE(l->Scrolling());
    EXPECT_DOUBLE_EQ(l->ThumbTop(), 40);
    // y = 65 is row 65 / 20 = 3, and with first = 1 that is item 1 + 3 - 1 = 3.
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 10, 65);           // row 3 -> item 3
    EXPECT_EQ(l->selected, 3);
    // The repeat flag marks the second press of a double click. Here it must be ignored, so the
    // count of one below comes from the press at y = 45, row 2 and item 2.
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 10, 85, 0, PYX_INP_REPEAT);   // row 4 is below the visible rows
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 10, 45, 0, PYX_INP_REPEAT);
    EXPECT_EQ(l->selected, 2);
    EXPECT_EQ(Clicks(WIDGET_CMD_DBLCLICK), 1u);
    env.pyx->ResetDrawing();
    l->Render();
    // Marker, three one-letter rows and the thumb.
    EXPECT_EQ(env.pyx->quads.size(), 5u);
}

TEST_F(StockWidgets, ListWithAZeroStepStillLaysOut) {
    Load("<list x='0' y='0' w='200' h='100' id='6' font='f' btntex='thumb.png' markertex='mark.png' btn_x='0' "
         "btn_y1='0' btn_y2='80' btn_w='10' btn_h='20' step='0'/>");
    auto* l = Get<CSelectionListWidget>(6);
    // A step of 0 is raised to 1, which keeps the row divisions valid: 100 rows, less the two
    // unused ones, leaves 98. A click at y = 1 then falls in row 1, the first item.
    EXPECT_EQ(l->step, 1);
    EXPECT_EQ(l->visibleRows, 98);
    l->SetItems({"a"});
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 10, 1);
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(StockWidgets, EditBoxFilter) {
    Load("<edit x='0' y='0' w='300' h='40' id='7' font='f' cursorrgb2='00FF00'/>");
    auto* e = Get<CEditBoxWidget>(7);
    EXPECT_EQ(e->caretColours[0], 0xFF0000u);
    EXPECT_EQ(e->caretColours[1], 0x00FF00u);
    EXPECT_EQ(e->caretColours[3], 0x00FF00u);
    // The text and the running click total expected after the key. A key that changes the text
    // sends one click; a refused one sends none.
    struct Key {
        int key, chr;
        bool shift;
        const char* text;
        size_t clicks;
    };
    // The character of the event wins over the key code: 65 with 'J' types J. With no character
    // the code is translated, so 65 gives a and 66 with Shift gives B. The rows build on one
    // another up to the limit of 12 characters, where x is refused and Backspace still works.
    const Key keys[] = {
        {8, 0, false, "", 0},         // Backspace on an empty box sends nothing
        {32, ' ', false, "", 0},      // no leading space
        {65, 'J', false, "J", 1},
        {65, 0, false, "Ja", 2},      // from the key code: lower case
        {66, 0, true, "JaB", 3},      // upper case with Shift
        {189, 0, false, "JaB-", 4},
        {190, 0, false, "JaB-.", 5},
        {32, ' ', false, "JaB-. ", 6},
        {0, 233, false, "JaB-. ", 6}, // outside ASCII: not classified
        {0, '#', false, "JaB-. ", 6},
        {0, '7', false, "JaB-. 7", 7},
        {46, 0, false, "JaB-. ", 8},  // Delete removes the last character
        {0, '@', false, "JaB-. @", 9},
        {0, '&', false, "JaB-. @&", 10},
        {0, '*', false, "JaB-. @&*", 11},
        {0, '+', false, "JaB-. @&*+", 12},
        {0, '!', false, "JaB-. @&*+!", 13},
        {0, '$', false, "JaB-. @&*+!$", 14},
        {0, 'x', false, "JaB-. @&*+!$", 14},   // 12 characters: full
        {8, 0, false, "JaB-. @&*+!", 15},
    };
    int i = 0;
    for (const Key& k : keys) {
        // Shift is read from the engine's key state, not from the event, and has to be written for
        // every row or it would stay down for the next one.
        env.pyx->keyState[16] = k.shift;
        env.Send(PYX_INPUT_KEYDOWN, k.key, 0, 0, k.chr);
        EXPECT_STREQ(e->GetText(), k.text) << "key " << i;
        EXPECT_EQ(Clicks(), k.clicks) << "key " << i;
        ++i;
    }
}

TEST_F(StockWidgets, EditBoxCaretBlinksAndFollowsTheText) {
    Load("<edit x='0' y='0' w='300' h='40' id='7' font='f' halign='left' valign='top'/>");
    auto* e = Get<CEditBoxWidget>(7);
    e->SetText("abc");
    // Each pair is a time step and the alpha after it. The alpha climbs to 255 at 0.5 s and falls
    // again over the next half second. The last step reaches 1.05 s, which wraps to 0.05: 0.05 * 2
    // * 255 = 25.5, expected as 26.
    const std::pair<float, int> blink[] = {{0.0f, 0}, {0.25f, 128}, {0.25f, 255}, {0.25f, 127}, {0.3f, 26}};
    for (auto [dt, alpha] : blink) {
        e->Update(dt, true);
        EXPECT_EQ(e->CaretAlpha(), alpha) << e->caretTimer;
    }
    e->Update(1.0f, false);                  // inactive: the caret stands still
    EXPECT_NEAR(e->caretTimer, 0.05, 1e-6);
    env.pyx->ResetDrawing();
    e->Render();
    ASSERT_EQ(env.pyx->quads.size(), 4u);    // three glyphs and the caret
    const pyxQuad& caret = env.pyx->quads.back();
    EXPECT_EQ(caret.tex, 0u);
    // The right edge of the third glyph is the pen position; the caret starts one pixel before it
    // and is 3 wide. It is drawn last, so back() finds it.
    EXPECT_FLOAT_EQ(caret.v[0].x, env.pyx->quads[2].v[1].x - 1);   // where the pen stopped
    EXPECT_FLOAT_EQ(caret.v[1].x, caret.v[0].x + 3);
    EXPECT_FLOAT_EQ(caret.v[2].y, 20);
    EXPECT_EQ(caret.v[3].col & 0xFFFFFF, 0xFF00FFu);
}

TEST_F(StockWidgets, ImageColourAndPicture) {
    Load("<image x='0' y='0' id='1' r='10' g='20' b='30' a='40'/>"
         "<image x='0' y='0' id='2' r='10' color='80FF0000'/>"
         "<image x='0' y='0' id='3' a='7' color='0xFF'/>"
         "<image x='5' y='5' id='4' tex='box.png'/>");
    // The parts are packed as alpha, red, green, blue: 40, 10, 20, 30 are 28, 0A, 14, 1E in
    // hexadecimal. A valid color attribute replaces them all, as in image 2, where r has no
    // effect.
    EXPECT_EQ(Get<CImageWidget>(1)->colour, 0x280A141Eu);
    EXPECT_EQ(Get<CImageWidget>(2)->colour, 0x80FF0000u);
    // The x makes the color attribute unusable, so the single parts apply: the given alpha 7, and
    // 255 for the three that are missing.
    EXPECT_EQ(Get<CImageWidget>(3)->colour, 0x07FFFFFFu);   // not all hexadecimal digits
    auto* pic = Get<CImageWidget>(4);
    // No size is given, so the picture's own counts: 5 + 40 = 45.
    EXPECT_FLOAT_EQ(pic->quad.v[2].x, 45);
    EXPECT_EQ(pic->quad.tex, pic->picture->texture);
}

}  // namespace
