// Reading picture-set files and the element adders, against the recording fake engine so that
// every picture has a known size.
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/BoardCells.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "engine/platform/Platform.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Set = CPicturesSet;

// Each test starts with a font, four pictures of known size and an empty set. The expected
// rectangles and holes further down are worked out from these sizes, so changing one here changes
// the numbers there.
class PicsetLoad : public ::testing::Test {
protected:
    GuiEnv env;
    std::unique_ptr<CPicturesSet> set;

    void SetUp() override {
        env.AddFont();
        env.AddPicture("p\\a.png", 100, 40);
        env.AddPicture("p\\b.png", 30, 20);
        // 1024 by 768 is exactly the area an Exclude hole may name, so holes in this picture test
        // that limit and not the picture's own edge.
        env.AddPicture("p\\big.png", 1024, 768);
        env.AddPicture("p\\small.png", 100, 50);
        set = std::make_unique<CPicturesSet>(nullptr, 0);
    }
    void TearDown() override { set.reset(); }

    // Wraps the body in one ElementsList, stores it as a file of the fake engine and loads it.
    // Nothing is cleared first, so the elements add to those already in the set; tests that load
    // in a loop call Clear themselves. Attributes are written in single quotes, so the values
    // passed in must not contain one.
    bool Load(const std::string& body, const std::string& listAttrs = "") {
        env.pyx->files["dialogs\\t.xml"] = "<ElementsList " + listAttrs + ">" + body + "</ElementsList>";
        return set->Load("dialogs\\t.xml");
    }
    size_t Count() const { return set->elements.size(); }
    const Set::Element& At(size_t i) const { return set->elements.at(i); }
    CFont* Font() { return env.resources.FindFont("f"); }
};

// ---- the file as a whole ------------------------------------------------------------------

TEST_F(PicsetLoad, ReportsUnreadableFilesAndKeepsWhatItHad) {
    // One good element goes in first, so that the failing loads below have something they could
    // wrongly remove.
    ASSERT_TRUE(Load("<Ghost id='7'/>"));
    EXPECT_FALSE(set->Load("dialogs\\missing.xml"));
    // Ghost is never closed, so the closing tag does not match and the parser gives up.
    env.pyx->files["dialogs\\broken.xml"] = "<ElementsList><Ghost></ElementsList>";
    EXPECT_FALSE(set->Load("dialogs\\broken.xml"));
    // A comment alone is well-formed text but holds no root element, and that counts as a failure
    // too.
    env.pyx->files["dialogs\\empty.xml"] = "<!-- nothing -->";
    EXPECT_FALSE(set->Load("dialogs\\empty.xml"));
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).id, 7);
    // A file whose lists hold nothing usable still loads.
    env.pyx->files["dialogs\\other.xml"] = "<Something/><ElementsList><Unknown id='3'/></ElementsList>";
    // A true result means that the file could be read, not that it added anything: the unknown tag
    // is passed over and the count stays at 1.
    EXPECT_TRUE(set->Load("dialogs\\other.xml"));
    EXPECT_EQ(Count(), 1u);
}

// Lists in one file are read in order into the same set. Ghost 9 sits under another tag and is
// left out, while the second list changes only what it validly names: x goes from 10 to 30.
TEST_F(PicsetLoad, ListAttributesAndSeveralLists) {
    env.pyx->files["dialogs\\two.xml"] =
        "<ElementsList fadein='0' fadeout='2' x='10' y='20'><Ghost id='1'/></ElementsList>"
        "<Other><Ghost id='9'/></Other>"
        "<ElementsList fadein='-1' x='30'><Ghost id='2'/></ElementsList>";
    ASSERT_TRUE(set->Load("dialogs\\two.xml"));
    // The second list's -1 does not replace the 0 of the first: zero is a real fade time, a
    // negative one means no change.
    EXPECT_EQ(set->fadeInTime, 0.0);
    EXPECT_EQ(set->fadeOutTime, 2.0);
    EXPECT_EQ(set->posX, 30.0);
    EXPECT_EQ(set->posY, 20.0);   // unchanged by the second list
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(At(0).id, 1);
    EXPECT_EQ(At(1).id, 2);

    // A fade-in of 0 shows the set at once.
    set->Show(-1);
    EXPECT_EQ(set->alpha, 1.0);
}

TEST_F(PicsetLoad, DefaultFadesStay) {
    // Neither a negative number nor a word is taken as a fade time, so both stay at the half
    // second that the set starts with.
    ASSERT_TRUE(Load("", "fadein='-1' fadeout='abc'"));
    EXPECT_EQ(set->fadeInTime, 0.5);
    EXPECT_EQ(set->fadeOutTime, 0.5);
}

// Elements without an id count down from -1, and given ids use up no number. The z runs on from
// element to element: it starts at 1, becomes 5 with the second Texture, is inherited by the first
// Ghost, then becomes 2. The z of 9 on the Touch is not read, so Touch, Mask and the last Texture
// all get 2.
TEST_F(PicsetLoad, AutomaticIdsAndZ) {
    ASSERT_TRUE(Load("<Texture fname='p\\a.png'/>"
                     "<Texture fname='p\\a.png' z='5'/>"
                     "<Ghost/>"
                     "<Ghost id='4' z='2'/>"
                     "<Touch tx1='0' ty1='0' tx2='5' ty2='5' z='9'/>"
                     "<Mask/>"
                     "<Texture id='4'/>"));
    struct Want { int type, id, z; };
    const std::vector<Want> want = {
        {Set::ELEMENT_TEXTURE, -1, 1}, {Set::ELEMENT_TEXTURE, -2, 5}, {Set::ELEMENT_GHOST, -3, 5},
        {Set::ELEMENT_GHOST, 4, 2},    {Set::ELEMENT_TOUCH, -4, 2},   {Set::ELEMENT_MASK, -5, 2},
        {Set::ELEMENT_TEXTURE, 4, 2},
    };
    ASSERT_EQ(Count(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(i).type, want[i].type);
        EXPECT_EQ(At(i).id, want[i].id);
        EXPECT_EQ(At(i).z, want[i].z);
    }
    EXPECT_EQ(set->currentZ, 2);
    // Five of the seven elements had no id and took -1 to -5.
    EXPECT_EQ(set->nextAutoId, -6);
    // A Texture without a picture is still an element; it has no picture.
    EXPECT_EQ(At(6).resource, nullptr);
}

// Most attributes are applied through the id once the element has been added, so those on the
// second Texture also reach the first one, which did not name them.
TEST_F(PicsetLoad, SharedAttributesReachEveryElementWithTheId) {
    ASSERT_TRUE(Load("<Texture id='3' fname='p\\a.png' x='5' y='6'/>"
                     "<Texture id='3' fname='p\\b.png' angle='90' scale='2' alpha='0.25'"
                     " alpha_multiplier='0.5' additive='1' autoremove='1' rel_id='8'"
                     " shift_x='-300' shift_y='4' shift_time1='0.1' shift_time2='0.5'"
                     " rotating='4' flash='2'/>"));
    ASSERT_EQ(Count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Set::Element& e = At(i);
        // 90 degrees in radians, in the precision of a float: half of pi as a double is
        // 1.5707963267948966, which EXPECT_DOUBLE_EQ would not accept here.
        EXPECT_DOUBLE_EQ(e.value, 1.5707963705062866);
        EXPECT_EQ(e.scale, 2.0);
        EXPECT_EQ(e.alpha, 0.25);
        // The alpha is held twice, in the element and as the animator's current value, and the
        // loader has to set both.
        EXPECT_EQ(e.animator.value, 0.25);
        EXPECT_EQ(e.alphaMultiplier, 0.5);
        EXPECT_EQ(e.additive, 1);
        EXPECT_EQ(e.ownsResource, 1);
        EXPECT_EQ(e.relId, 8);
        EXPECT_EQ(e.shiftX, -300.0);
        EXPECT_EQ(e.shiftY, 4.0);
        EXPECT_EQ(e.shiftStart, 0.1);
        EXPECT_EQ(e.shiftEnd, 0.5);
        EXPECT_EQ(e.animator.spinOn, 1);
        EXPECT_EQ(e.animator.blinkOn, 1);
        // The flash attribute gives no limits of its own, and the blink then runs over the full
        // range from 0 to 1.
        EXPECT_EQ(e.animator.blinkMin, 0.0);
        EXPECT_EQ(e.animator.blinkMax, 1.0);
    }
    // The position belongs to the single element and is not spread by id: the second Texture gives
    // no x or y, and the first keeps its own.
    EXPECT_EQ(At(0).x, 5.0);
    EXPECT_EQ(At(0).y, 6.0);
}

// The strtod family accepts "nan" and "inf" as numbers, so a reader has to turn away values that
// are not finite as well as words and empty strings.
TEST_F(PicsetLoad, UnreadableNumbersKeepTheirDefaults) {
    ASSERT_TRUE(Load("<Texture fname='p\\a.png' x='abc' y='nan' scale='inf' z='q' alpha=''/>"));
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).x, 0.0);
    EXPECT_EQ(At(0).y, 0.0);
    EXPECT_EQ(At(0).scale, 1.0);
    EXPECT_EQ(At(0).z, 1);
    EXPECT_EQ(At(0).alpha, 1.0);
}

// Sway needs a period and an amplitude on the same axis; either one alone starts nothing. Drift
// needs a period and a minimum other than 0, whatever the maximum is. When an element asks for
// both, drift wins and the amplitudes end at 0.
TEST_F(PicsetLoad, SwayAndDriftStartRules) {
    struct Case {
        const char* attrs;
        bool moving;
        bool drift;
    };
    const Case cases[] = {
        {"period_x='2' a_x='10'", true, false},
        {"period_y='2' a_y='10'", true, false},
        {"period_x='2'", false, false},
        {"a_x='10'", false, false},
        {"period_x='4' min_x='0' max_x='100'", false, false},   // a minimum of 0 starts no drift
        {"period_x='4' min_x='-50' max_x='100'", true, true},
        {"period_y='4' min_y='10' max_y='100'", true, true},
        {"period_y='4' min_y='0' max_y='100'", false, false},
        {"period_x='2' a_x='10' min_x='-50' max_x='100'", true, true},   // drift replaces sway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        set->Clear();
        ASSERT_TRUE(Load(std::string("<Texture fname='p\\a.png' x='20' y='30' ") + c.attrs + "/>"));
        ASSERT_EQ(Count(), 1u);
        const CPictureAnimator& a = At(0).animator;
        EXPECT_EQ(a.motionOn != 0, c.moving);
        if (!c.moving) continue;
        if (c.drift) {
            EXPECT_EQ(a.amplitudeX, 0.0);
            EXPECT_EQ(a.amplitudeY, 0.0);
        } else {
            // The two swaying cases each move along one axis only, so one amplitude of 10 is
            // enough.
            EXPECT_TRUE(a.amplitudeX == 10.0 || a.amplitudeY == 10.0);
        }
    }
    // The drift range is taken relative to the element's own position.
    set->Clear();
    ASSERT_TRUE(Load("<Ghost x='20' period_x='4' min_x='-50' max_x='100'/>"));
    // -50 - 20 = -70 and 100 - 20 = 80: the file gives places on the screen, the animator keeps
    // offsets from x.
    EXPECT_EQ(At(0).animator.driftXFrom, -70.0);
    EXPECT_EQ(At(0).animator.driftXTo, 80.0);
}

TEST_F(PicsetLoad, KindsReadOnlyTheirOwnAttributes) {
    // A Sequence neither drifts nor takes an alpha multiplier; a Slider does not sway; a Touch
    // reads nothing but its place and rel_id.
    env.AddPicture("p\\f1.png", 10, 10);
    // Only frame 1 of the pattern exists, which is enough to make the Sequence an element.
    ASSERT_TRUE(Load("<Sequence fname='p\\f%d.png' period_x='4' min_x='-5' max_x='5'"
                     " alpha_multiplier='0.5'/>"
                     "<Slider bar='p\\a.png' slider='p\\b.png' period_x='2' a_x='3' alpha='0.5'/>"
                     "<Touch tx1='1' ty1='1' tx2='2' ty2='2' alpha='0.5' rel_id='3' active='0'/>"));
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(At(0).animator.motionOn, 0);
    EXPECT_EQ(At(0).alphaMultiplier, 1.0);
    EXPECT_EQ(At(1).animator.motionOn, 0);
    // The Slider does read alpha, unlike the Touch after it, whose alpha and active attributes
    // leave the defaults in place.
    EXPECT_EQ(At(1).alpha, 0.5);
    EXPECT_EQ(At(2).alpha, 1.0);
    EXPECT_EQ(At(2).active, 1);
    EXPECT_EQ(At(2).relId, 3);
}

// ---- controls -------------------------------------------------------------------------------

TEST_F(PicsetLoad, HitRectangles) {
    struct Case {
        const char* element;
        int x1, y1, x2, y2;
    };
    // p\a.png is 100 x 40.
    const Case cases[] = {
        {"<Button fname='p\\a.png' x='50.7' y='60.2'/>", 50, 60, 150, 100},
        {"<Button fname='p\\a.png' x='50' y='60' tx1='1' ty1='2' tx2='3' ty2='4'/>", 1, 2, 3, 4},
        {"<Button fname='p\\a.png' x='50' y='60' tx1='5' ty1='6'/>", 5, 6, 105, 46},
        {"<Button fname='p\\a.png' x='50' y='60' tx2='70' ty2='80'/>", 50, 60, 70, 80},
        {"<Button fname='p\\a.png' x='50' y='60' tx1='5' ty1='6' width='20' height='10'/>", 5, 6, 25, 16},
        // Either corner negative: the element's position is the corner.
        {"<Button fname='p\\a.png' x='50' y='60' tx1='5' width='20' height='10'/>", 50, 60, 70, 70},
        // Without both sizes the four values go to the adder as they are.
        {"<Button fname='p\\a.png' x='50' y='60' tx1='5' ty1='6' width='20'/>", 5, 6, 105, 46},
        {"<Checkbox fname='p\\b.png' x='10' y='20'/>", 10, 20, 40, 40},
        {"<Checkbox fname='p\\b.png' x='10' y='20' width='5' height='6'/>", 10, 20, 15, 26},
        {"<Touch tx1='1' ty1='2' tx2='30' ty2='40'/>", 1, 2, 30, 40},
        {"<Touch x='7' y='8' width='10' height='20'/>", 7, 8, 17, 28},
        {"<Touch/>", -1, -1, -1, -1},
        {"<Slider bar='p\\a.png' slider='p\\b.png' x='100' y='200'/>", 90, 190, 210, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        set->Clear();
        ASSERT_TRUE(Load(c.element));
        ASSERT_EQ(Count(), 1u);
        EXPECT_EQ(At(0).hitX1, c.x1);
        EXPECT_EQ(At(0).hitY1, c.y1);
        EXPECT_EQ(At(0).hitX2, c.x2);
        EXPECT_EQ(At(0).hitY2, c.y2);
    }
}

TEST_F(PicsetLoad, ButtonsCheckboxesAndSliders) {
    env.AddPicture("p\\glow.png", 100, 40);
    env.AddPicture("p\\title.png", 80, 20);
    env.AddPicture("p\\off.png", 100, 40);
    ASSERT_TRUE(Load("<Button id='5' fname='p\\a.png' glow='p\\glow.png' title='p\\title.png'"
                     " title_x='12' title_y='14' fname_d='p\\off.png' x='3' y='4' active='0'"
                     " glow_speed='0.25'/>"
                     "<Button id='6' fname='p\\a.png' title='p\\title.png' title_x='12' x='3' y='4'/>"
                     "<Checkbox id='7' fname='p\\a.png' fname_off='p\\off.png' checked='0'/>"
                     "<Checkbox id='8' fname='p\\a.png'/>"
                     "<Slider id='9' bar='p\\a.png' slider='p\\b.png' slider_offset_x='-3'"
                     " slider_offset_y='2' sidemarginw='10.9' active='0'/>"
                     "<Button id='10' fname='p\\missing.png'/>"
                     "<Checkbox id='11'/>"
                     "<Slider id='12' bar='p\\a.png' slider='p\\missing.png'/>"
                     "<Slider id='13' slider='p\\b.png'/>"));
    // The last four controls are left out: a Button or Checkbox needs its main picture, and a
    // Slider needs both the bar and the knob.
    ASSERT_EQ(Count(), 5u);
    CResourceManager& res = env.resources;
    const Set::Element& b = At(0);
    EXPECT_EQ(b.type, Set::ELEMENT_BUTTON);
    // These compare pointers: the element refers to the resource manager's own sprite and not to a
    // copy.
    EXPECT_EQ(b.resource, res.GetSprite("p\\a.png"));
    EXPECT_EQ(b.picture2, res.GetSprite("p\\off.png"));
    EXPECT_EQ(b.picture3, res.GetSprite("p\\glow.png"));
    EXPECT_EQ(b.picture4, res.GetSprite("p\\title.png"));
    EXPECT_EQ(b.x2, 12.0);
    EXPECT_EQ(b.y2, 14.0);
    EXPECT_EQ(b.active, 0);
    // What is stored is the reciprocal, 1 / 0.25 = 4. The button below without a glow_speed has 2.
    EXPECT_EQ(b.glowSpeed, 4.0);
    // A title position needs both coordinates; otherwise the title sits at the button.
    EXPECT_EQ(At(1).x2, 3.0);
    EXPECT_EQ(At(1).y2, 4.0);
    EXPECT_EQ(At(1).glowSpeed, 2.0);
    EXPECT_EQ(At(1).picture2, nullptr);

    EXPECT_EQ(At(2).picture2, res.GetSprite("p\\off.png"));
    EXPECT_EQ(At(2).checked, 0);
    // A Checkbox without the attribute starts checked.
    EXPECT_EQ(At(3).checked, 1);

    const Set::Element& s = At(4);
    EXPECT_EQ(s.type, Set::ELEMENT_SLIDER);
    EXPECT_EQ(s.resource, res.GetSprite("p\\a.png"));
    // A Slider uses the common fields in its own way: the knob is in picture4, its offset in x2
    // and y2, and the side margin in glow.
    EXPECT_EQ(s.picture4, res.GetSprite("p\\b.png"));
    EXPECT_EQ(s.x2, -3.0);
    EXPECT_EQ(s.y2, 2.0);
    // The margin is cut to a whole number, not rounded: 10.9 becomes 10.
    EXPECT_EQ(s.glow, 10.0);
    EXPECT_EQ(s.value, 0.0);
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(s.clickSound, nullptr);
}

// ---- texts ----------------------------------------------------------------------------------

TEST_F(PicsetLoad, TextsKeepTheirWholeText) {
    // Long enough to show up a text buffer of some modest fixed size anywhere on the way from the
    // file to the element.
    const std::string longText(3000, 'w');
    ASSERT_TRUE(Load("<Text id='2' font='f' txt='" + longText + "' x='5' x1='7' y='9' x2='300'"
                     " wrap='1' width='120' line_space='3' scale='0.5' z='4'/>"
                     "<Text font='f'/>"
                     "<Text font='nofont' txt='x'/>"
                     "<Text txt='no font'/>"));
    // The last two Texts are dropped, one for an unknown font and one for having none. A missing
    // txt alone does not drop an element.
    ASSERT_EQ(Count(), 2u);
    const Set::Element& t = At(0);
    EXPECT_EQ(t.type, Set::ELEMENT_TEXT);
    EXPECT_EQ(t.resource, Font());
    ASSERT_NE(t.text, nullptr);
    EXPECT_EQ(std::string(t.text), longText);
    // For a text this flag stands for the character buffer, which was copied from the file and
    // belongs to the set. The font remains the resource manager's.
    EXPECT_EQ(t.ownsResource, 1);
    // x1 takes precedence over x when both are given.
    EXPECT_EQ(t.x, 7.0);
    EXPECT_EQ(t.y, 9.0);
    EXPECT_EQ(t.x2, 300.0);
    // -20000 marks a coordinate that was not given, since 0 and small negative numbers are usable
    // positions.
    EXPECT_EQ(t.y2, -20000.0);
    EXPECT_EQ(t.wrap, 1);
    EXPECT_EQ(t.wrapWidth, 120);
    EXPECT_EQ(t.lineSpace, 3);
    EXPECT_EQ(t.scale, 0.5);
    EXPECT_EQ(t.z, 4);
    // Without "txt" the element has no text and draws nothing.
    EXPECT_EQ(At(1).text, nullptr);
    EXPECT_EQ(At(1).x, -20000.0);
    EXPECT_EQ(At(1).y, -20000.0);
}

// With line='n' a text becomes one element per line. A line ends at the last space that leaves at
// most n characters before it, and that space is dropped: n = 10 sees "abc defg h" and keeps "abc
// defg". With no space to use, the word is cut after n characters, so n = 5 gives "abcde", "fghij"
// and then "kl mn", which just fits.
TEST_F(PicsetLoad, TextCutIntoLines) {
    struct Case {
        int n;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {10, "abc defg hij klmno", {"abc defg", "hij klmno"}},
        {8, "abc defg hij", {"abc defg", "hij"}},          // a space right after n characters
        {20, "short", {"short"}},
        {4, "abcd", {"abcd"}},
        {5, "abcdefghijkl mn", {"abcde", "fghij", "kl mn"}},   // a word longer than a line
        {3, "ab abcdefg", {"ab", "abc", "def", "g"}},
        {1, "a b", {"a", "b"}},
    };
    const double lineHeight = Font()->GetLineHeight(1.0);
    // With a height of 0 the lines would all share one y, and the position check below would prove
    // nothing about the step.
    ASSERT_GT(lineHeight, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set->Clear();
        ASSERT_TRUE(Load("<Text font='f' line='" + std::to_string(c.n) + "' txt='" + c.text +
                         "' x='10' y='50.8' x2='300' alpha='0.5'/>"));
        ASSERT_EQ(Count(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const Set::Element& e = At(i);
            ASSERT_NE(e.text, nullptr);
            EXPECT_EQ(std::string(e.text), c.lines[i]);
            // The lines share one automatic id, which is how an attribute applied by id, like the
            // alpha below, reaches all of them.
            EXPECT_EQ(e.id, At(0).id);
            EXPECT_LT(e.id, 0);
            EXPECT_EQ(e.x, 10.0);
            EXPECT_EQ(e.x2, 300.0);
            // The start and the step are each cut to whole pixels before they are combined: 50.8
            // counts as 50.
            EXPECT_EQ(e.y, 50.0 + (double)i * (int)lineHeight);
            EXPECT_EQ(e.alpha, 0.5);
        }
    }
    // Lines step by the scaled line height; an empty text adds nothing.
    set->Clear();
    ASSERT_TRUE(Load("<Text font='f' line='3' txt='ab cd' y='0' scale='1.5'/>"
                     "<Text font='f' line='3' txt=''/><Text font='f' line='3'/>"));
    ASSERT_EQ(Count(), 2u);
    // The scale is applied before the cut to whole pixels: a height of 15 would step by 22. The
    // loader therefore has to know the scale before it places the second line.
    EXPECT_EQ(At(1).y, (double)(int)(lineHeight * 1.5));
}

// ---- holes in pictures ----------------------------------------------------------------------

struct FakeBoard : BoardCells {
    // Steps and offsets differ between the axes, so a mix-up of column and row shows in the
    // result. Cell (1, 2) has its corner at 160, 120.
    void CellToScreen(int col, int row, double* x, double* y) const override {
        *x = 60.0 * col + 100.0;
        *y = 50.0 * row + 20.0;
    }
    // Width and height equal the step from cell to cell, so neighbouring cells touch and a range
    // of them makes one rectangle without gaps.
    int CellWidth() const override { return 60; }
    int CellHeight() const override { return 50; }
};

// Adds the means to see holes: paint a picture's texture solid before the load, then look for
// pixels that have become 0.
class PicsetExclude : public PicsetLoad {
protected:
    // The cleared pixels of the picture as one bounding rectangle (x0, y0, x1, y1 exclusive),
    // checking that everything inside it is clear; all -1 when nothing was cleared.
    std::vector<int> Cleared(const char* picture) {
        const CSprite* s = env.resources.GetSprite(picture);
        const FakePyx::FakeTexture& t = env.pyx->textures.at(s->texture);
        // The minimum starts at the far edge and the maximum at -1, so the first clear pixel found
        // sets all four. If x1 is still -1 after the scan, nothing was cleared.
        int x0 = t.texW, y0 = t.texH, x1 = -1, y1 = -1;
        for (int y = 0; y < t.texH; ++y)
            for (int x = 0; x < t.texW; ++x)
                if (t.pixels[(size_t)y * t.texW + x] == 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                }
        if (x1 < 0) return {-1, -1, -1, -1};
        // The bounding rectangle alone would look the same for two separate holes or a ragged one,
        // hence the second pass.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                EXPECT_EQ(t.pixels[(size_t)y * t.texW + x], 0u) << x << "," << y;
        return {x0, y0, x1, y1};
    }
    // Fetches the sprite, so that its texture exists, and makes each pixel non-zero. It must come
    // before Load, because painting afterwards would cover the holes again. The ASSERT leaves only
    // this function, not the calling test.
    void Paint(const char* picture) {
        CSprite* s = env.resources.GetSprite(picture);
        ASSERT_NE(s, nullptr);
        auto& px = env.pyx->textures.at(s->texture).pixels;
        std::fill(px.begin(), px.end(), 0xFFFFFFFFu);
    }
    void TearDown() override {
        // The pointer refers to a board that is local to the test body and gone by now. It is
        // cleared before the set is destroyed, and this runs even if an ASSERT ended the test
        // early.
        g_pBoardCells = nullptr;
        PicsetLoad::TearDown();
    }
};

// The corners are checked against 1024 x 768 first, and a hole naming a point beyond that is
// dropped whole. Only then is the space added on all sides and the result clipped, so the
// full-size hole with space='20' is still accepted and comes out as 0, 0, 1024, 768.
TEST_F(PicsetExclude, Rectangles) {
    FakeBoard board;
    struct Case {
        const char* exclude;
        bool board;
        std::vector<int> cleared;
    };
    // With space, 10 - 5 = 5 and 10 + 30 + 5 = 45. A negative x counts as absent and x1 is used.
    // Cell (1, 2) covers 160 to 220 across and is cleared from 161 to 221. For columns 1 to 2 with
    // space 1 the left edge is 160 + 1 - 1 = 160 and the right edge 220 + 60 + 1 + 1 = 282.
    const Case cases[] = {
        {"x='10' y='20' width='30' height='40' space='5'", false, {5, 15, 45, 65}},
        {"x='10' y='20' x2='1100' y2='40'", false, {-1, -1, -1, -1}},
        {"x='10' y='20' x2='50' y2='769'", false, {-1, -1, -1, -1}},
        {"x1='10' y1='20' x2='50' y2='40'", false, {10, 20, 50, 40}},
        {"x='-1' x1='3' y='4' x2='8' y2='9'", false, {3, 4, 8, 9}},
        {"y='20' x2='50' y2='40'", false, {-1, -1, -1, -1}},   // no left edge
        {"x='0' y='0' x2='1024' y2='768' space='20'", false, {0, 0, 1024, 768}},
        {"x='2' y='3' x2='6' y2='7' space='5'", false, {0, 0, 11, 12}},
        // Cells: one cell, then a range; the hole reaches one pixel beyond the cells' edges.
        {"cx='1' cy='2'", true, {161, 121, 221, 171}},
        {"cx='1-2' cy='0-1' space='1'", true, {160, 20, 282, 122}},
        {"cx='1' cy='2'", false, {-1, -1, -1, -1}},     // no board alive
        {"cx='1' x='1' y='1' x2='4' y2='4'", true, {1, 1, 4, 4}},   // cells need both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exclude);
        set->Clear();
        env.resources.ClearSprites();
        Paint("p\\big.png");
        g_pBoardCells = c.board ? &board : nullptr;
        ASSERT_TRUE(Load(std::string("<Texture fname='p\\big.png'><Exclude ") + c.exclude +
                         "/></Texture>"));
        EXPECT_EQ(Cleared("p\\big.png"), c.cleared);
    }
}

TEST_F(PicsetExclude, HolesStayInsideASmallPicture) {
    // 100 x 50 in a 128 x 64 texture: the hole is cut at the texture's edge.
    Paint("p\\small.png");
    // 1000 and 700 are within the 1024 x 768 that a hole may name, so the hole is accepted and
    // then cut to the texture. The last Texture has no picture to cut, yet still becomes an
    // element.
    ASSERT_TRUE(Load("<Texture fname='p\\small.png'><Exclude x='90' y='40' x2='1000' y2='700'/>"
                     "<Exclude x='5' y='5' x2='10' y2='10'/></Texture>"
                     "<Texture><Exclude x='1' y='1' x2='3' y2='3'/></Texture>"));
    const CSprite* s = env.resources.GetSprite("p\\small.png");
    const FakePyx::FakeTexture& t = env.pyx->textures.at(s->texture);
    ASSERT_EQ(t.pixels.size(), 128u * 64u);
    int clear = 0;
    for (uint32_t p : t.pixels) clear += p == 0;
    // The first hole clears 38 x 24 = 912 pixels and the second 5 x 5 = 25. They do not overlap,
    // so the sum is exact.
    EXPECT_EQ(clear, (128 - 90) * (64 - 40) + 25);
    EXPECT_EQ(t.pixels[39 * 128 + 90], 0xFFFFFFFFu);
    // The last column is cleared as well, although the picture itself is only 100 wide: the
    // texture sets the limit.
    EXPECT_EQ(t.pixels[40 * 128 + 127], 0u);
    EXPECT_EQ(Count(), 2u);
}

// ---- frame sequences ------------------------------------------------------------------------

TEST_F(PicsetLoad, SequenceFrames) {
    struct Case {
        std::vector<int> present;
        const char* pattern;
        int frames;   // 0: no element
    };
    // The pattern is filled in with a single int. By printf's rules %s and %n would take that int
    // for a pointer, %ld expects another size, and %*d or a second %d asks for an argument more. A
    // pattern without any conversion would name the same picture for each frame, and the huge
    // width of %9999d is refused too.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "s\\f%d.png", 12},
        {{0, 1, 2, 3, 5}, "s\\f%d.png", 4},
        {{0}, "s\\f%d.png", 1},
        {{2, 3}, "s\\f%d.png", 0},
        {{}, "s\\f%d.png", 0},
        {{0, 1, 2}, "s\\f%03d.png", 3},
        {{0, 1}, "s\\%%f%i.png", 2},
        // Only one int conversion is accepted.
        {{0, 1}, "s\\f%s.png", 0},
        {{0, 1}, "s\\f%d%d.png", 0},
        {{0, 1}, "s\\f%n.png", 0},
        {{0, 1}, "s\\f%ld.png", 0},
        {{0, 1}, "s\\f%*d.png", 0},
        {{0, 1}, "s\\f.png", 0},
        {{0, 1}, "s\\f%", 0},
        {{0, 1}, "s\\f%9999d.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        set->Clear();
        env.resources.ClearSprites();
        // Pictures of earlier cases must be gone, or their frames would fill the gaps that this
        // case is about.
        env.pyx->textureSizes.clear();
        char name[64];
        // Each frame is added under three spellings, so one list of numbers serves the plain, the
        // zero-padded and the literal-percent patterns.
        for (int i : c.present) {
            std::snprintf(name, sizeof name, "s\\f%d.png", i);
            env.AddPicture(name, 8, 8);
            std::snprintf(name, sizeof name, "s\\f%03d.png", i);
            env.AddPicture(name, 8, 8);
            std::snprintf(name, sizeof name, "s\\%%f%d.png", i);
            env.AddPicture(name, 8, 8);
        }
        ASSERT_TRUE(Load(std::string("<Sequence fname='") + c.pattern + "' fps='20'/>"));
        // A refused pattern costs only its element; the load before this has still returned true.
        if (c.frames == 0) {
            EXPECT_EQ(Count(), 0u);
            continue;
        }
        ASSERT_EQ(Count(), 1u);
        // The resource pointer carries a different type for each kind of element, so this cast is
        // right only because the file holds nothing but a Sequence.
        auto* seq = static_cast<Set::Sequence*>(At(0).resource);
        ASSERT_NE(seq, nullptr);
        EXPECT_EQ(seq->frameCount, c.frames);
        EXPECT_EQ(seq->frames.size(), (size_t)c.frames);
        // 20 frames a second are kept as the time of one frame, 1 / 20 = 0.05 seconds.
        EXPECT_DOUBLE_EQ(seq->frameTime, 0.05);
    }
}

TEST_F(PicsetLoad, SequenceFrameNamesAreBounded) {
    // A name longer than 299 characters is never asked for.
    const std::string dir(296, 'd');
    env.AddPicture(dir + "\\0.png", 8, 8);
    // 296 characters of folder and 6 of "\0.png" make 302, over the limit, so the picture is not
    // found although it exists. With 290 the name has 296 characters and passes.
    ASSERT_TRUE(Load("<Sequence fname='" + dir + "\\%d.png'/>"));
    EXPECT_EQ(Count(), 0u);
    const std::string shorter(290, 'd');
    env.AddPicture(shorter + "\\0.png", 8, 8);
    ASSERT_TRUE(Load("<Sequence fname='" + shorter + "\\%d.png'/>"));
    EXPECT_EQ(Count(), 1u);
}

// ---- effects and the rest ---------------------------------------------------------------------

int g_boxes = 0;
void CountBox(const char*, const char*) { ++g_boxes; }

TEST_F(PicsetLoad, EffectsScenesAndCustomValues) {
    // The hook is in place while the missing effect files are asked for and is taken out right
    // after the load, so that it does not stay on for other tests.
    plat::SetMessageBoxHook(CountBox);
    std::string ps = "<ps Tex='p\\b.png'";
    // Gives every field in this list a value, so that the particle file is a full description and
    // not one that leans on defaults.
    for (const char* f : {"Lifetime", "ParticleLifeMin", "ParticleLifeMax", "Direction", "Spread",
                          "SpeedMin", "SpeedMax", "GravityMin", "GravityMax", "RadialAccelMin",
                          "RadialAccelMax", "TangentialAccelMin", "TangentialAccelMax", "SizeStart",
                          "SizeEnd", "SizeVar", "SpinStart", "SpinEnd", "SpinVar", "ColorVar",
                          "AlphaVar", "ColorStartR", "ColorStartG", "ColorStartB", "ColorStartA",
                          "ColorEndR", "ColorEndG", "ColorEndB", "ColorEndA"})
        ps += std::string(" ") + f + "='1'";
    env.pyx->files["particles\\t.psi"] = ps + " nEmission='10'/>";
    ASSERT_TRUE(Load("<Custom key='speed' value='2.5'/><Custom key='speed' value='9'/>"
                     "<Custom key='novalue'/>"
                     "<Ps id='3' fname='particles\\t.psi' x='40' y='50' fire='1' z='6'"
                     " period_x='4' min_x='-5' max_x='5'/>"
                     "<Ps fname='particles\\none.psi'/><Ps/>"
                     "<Psb fname='particles\\none.psb'/>"
                     "<Scn fname='graph\\none.scn'/><Scn/>"
                     "<Mask alpha='0.5' flash='3' id='4'/>"));
    plat::SetMessageBoxHook(nullptr);
    // The first value of a key stands; the later 9 is ignored.
    EXPECT_EQ(set->GetCustomValue("speed"), 2.5);
    EXPECT_EQ(set->customValues.count("novalue"), 0u);
    // Only the Ps with a readable file and the Mask remain. Effects and scenes whose file is
    // missing or not named add no element.
    ASSERT_EQ(Count(), 2u);
    const Set::Element& p = At(0);
    EXPECT_EQ(p.type, Set::ELEMENT_PS);
    EXPECT_EQ(p.ownsResource, 1);
    EXPECT_EQ(p.z, 6);
    EXPECT_EQ(p.animator.motionOn, 1);
    auto* sys = static_cast<CParticleSystem*>(p.resource);
    ASSERT_NE(sys, nullptr);
    // The position is handed on to the particle system itself, which keeps it as a float.
    EXPECT_EQ(sys->GetX(), 40.0f);
    const Set::Element& m = At(1);
    EXPECT_EQ(m.type, Set::ELEMENT_MASK);
    EXPECT_EQ(m.alpha, 0.5);
    EXPECT_EQ(m.animator.value, 0.5);
    EXPECT_EQ(m.animator.blinkOn, 1);
    // The Mask names no z and inherits the 6 of the Ps before it.
    EXPECT_EQ(m.z, 6);
}

// ---- the adders called from code ------------------------------------------------------------

TEST_F(PicsetLoad, AddersFromCode) {
    char caller[] = "mine";
    // An id of 0 asks for an automatic one, which the adder returns; the last argument is the z.
    const int t = set->AddText(Font(), caller, 0, 1, 2, 3, 4, 7);
    // This compares addresses: AddText keeps the caller's buffer, which must stay alive as long as
    // the element uses it, and which the set does not own.
    EXPECT_EQ(set->GetElementText(t), caller);
    EXPECT_EQ(set->GetElement(t)->ownsResource, 0);

    std::string source = "copied";
    const int c = set->AddTextCopy(Font(), source.c_str(), 0, 1, 2, 3, 4, 0);
    // Changing the source after the call shows that the set works on its own characters.
    source[0] = 'X';
    EXPECT_STREQ(set->GetElementText(c), "copied");
    EXPECT_EQ(set->GetElement(c)->ownsResource, 1);
    // A z of 0 keeps the current one, here the 7 that the first text set.
    EXPECT_EQ(set->GetElement(c)->z, 7);
    // Even without a text the copy has a buffer of its own.
    const int e = set->AddTextCopy(Font(), nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(set->GetElementText(e), nullptr);
    EXPECT_STREQ(set->GetElementText(e), "");

    const int touch = set->AddTouch(0, 1, 2, 3, 4);
    EXPECT_EQ(set->GetElement(touch)->z, 7);
    EXPECT_EQ(set->GetElement(touch)->glowSpeed, 2.0);
    const int g = set->AddGhost(17, 9, 5, 6, 3);
    EXPECT_EQ(g, 9);
    EXPECT_EQ(set->GetElement(g)->ghostNumber, 17);
    EXPECT_EQ(set->currentZ, 3);

    // Controls built in code without pictures take their corners from the position.
    const int b = set->AddButton(10.5, 20.5, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, -1, -1, -1,
                                 -1, 0);
    const Set::Element* be = set->GetElement(b);
    // 10.5 is cut to 10, and without a picture the width and height are 0, so both corners fall on
    // the same point.
    EXPECT_EQ(be->hitX1, 10);
    EXPECT_EQ(be->hitX2, 10);
    EXPECT_EQ(be->hitY2, 20);
    const int s = set->AddSlider(0, 0, nullptr, 0, 0, nullptr, 0, 0, 0);
    // The slider's 10 pixel margin applies even without a bar: 0 + 0 + 10.
    EXPECT_EQ(set->GetElement(s)->hitX2, 10);
    // Six of the adders were called without an id and took -1 to -6. The ghost brought its own 9.
    EXPECT_EQ(set->nextAutoId, -7);
}

// The result tells whether a dash was found. Without one, both outputs get the same number. A side
// with no digits reads as 0, so "-4" is the range 0 to 4 and not minus four. Anything after the
// second number is ignored, leading zeros may be as long as they like, and a number too large for
// an int stops at 2147483647.
TEST(PicsetParseIntRange, Table) {
    struct Case {
        const char* text;
        int a, b;
        bool range;
    };
    const Case cases[] = {
        {"3", 3, 3, false},
        {"2-5", 2, 5, true},
        {"-4", 0, 4, true},
        {"7-", 7, 0, true},
        {"", 0, 0, false},
        {"12abc", 12, 12, false},
        {"1-2-3", 1, 2, true},
        {"000000000000000000000000000000000000000007-9", 7, 9, true},
        {"99999999999999999999-1", 2147483647, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from -99 shows that both outputs are written in each case, even for an empty
        // text.
        int a = -99, b = -99;
        EXPECT_EQ(ParseIntRange(&a, &b, c.text), c.range);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

// ---- large and hostile files ------------------------------------------------------------------

// Every element applies several attributes by id, so a reader that walked the whole list for each
// of them would take time growing with the square of the elements (minutes over 40000); one that
// visits only the element's own id grows in step with them. The counts say every element got
// every attribute; the growth from a quarter of the elements to all of them tells the two apart
// (four times the work against sixteen), in the thread's own processor time, the best of three,
// so that a busy machine or a sanitizer build slows both sides alike.
TEST_F(PicsetLoad, FortyThousandElementsLoadInTimeLinearInTheirNumber) {
    // No element names an id, so each gets its own automatic one, and its attributes then have to
    // be applied by looking up that id.
    auto body = [](int n) {
        std::string text;
        text.reserve((size_t)n * 140);
        for (int i = 0; i < n; ++i)
            text += "<Texture fname='p\\b.png' x='" + std::to_string(i % 1000) +
                    "' alpha='0.5' scale='2' period_x='2' a_x='3' rotating='4' shift_x='7' shift_time2='1'/>";
        return text;
    };
    const int n = 40000;
    ASSERT_TRUE(Load(body(n)));
    ASSERT_EQ(Count(), (size_t)n);
    int complete = 0;
    for (const Set::Element& e : set->elements)
        complete += e.alpha == 0.5 && e.scale == 2.0 && e.animator.motionOn && e.animator.spinOn && e.shiftX == 7.0;
    EXPECT_EQ(complete, n);
    EXPECT_EQ(At(n - 1).id, -n);
    // x repeats after 1000 elements: 1234 % 1000 = 234.
    EXPECT_EQ(At(1234).x, 234.0);

    auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    };
    // Both texts are built before the clock starts, so that making them is not counted as loading.
    const std::string quarter = body(n / 4), whole = body(n);
    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 2; ++k) {
            // Each run needs an empty set: elements of earlier runs would count toward the bound
            // of 65536, which two loads of 40000 already exceed. Destroying the old set also stays
            // outside the measured time.
            set = std::make_unique<CPicturesSet>(nullptr, 0);
            const double start = cpuSeconds();
            ASSERT_TRUE(Load(k == 0 ? quarter : whole));
            best[k] = std::min(best[k], cpuSeconds() - start);
        }
    }
    // 8 lies midway, as a ratio, between the 4 of linear growth and the 16 of quadratic growth,
    // which leaves a factor of two for noise on either side.
    EXPECT_LT(best[1], 8.0 * best[0]) << "a quarter " << best[0] << " s, all " << best[1] << " s";
}

// Elements already in the set count toward its bound; a file can add only what is left, and says
// so once.
TEST_F(PicsetLoad, AFileCannotGrowTheSetPastItsBound) {
    // Leaves exactly three places free, for the two ghosts and one line of text.
    for (size_t i = 0; i + 3 < Set::kMaxElements; ++i) set->AddGhost(0, 0, 0, 0, 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Load("<Ghost id='1'/><Ghost id='2'/><Text font='f' line='2' txt='aa bb cc dd'/>"
                     "<Ghost id='3'/><Ghost id='4'/>"));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Count(), Set::kMaxElements);
    EXPECT_EQ(At(Count() - 3).id, 1);
    EXPECT_EQ(At(Count() - 2).id, 2);
    EXPECT_EQ(At(Count() - 1).type, Set::ELEMENT_TEXT);   // the first line of four only
    // The whole output is compared, so a second message for any of the further lines or ghosts
    // would fail the test.
    EXPECT_EQ(said, "dialogs\\t.xml: more than 65536 elements; the rest are left out\n");
}

// One id may name many elements, but not without end: each of them is reached by every later
// element of the id. Other ids go on loading.
TEST_F(PicsetLoad, ElementsSharingAnIdAreBounded) {
    std::string body;
    // Five ghosts more than one id may have, followed by three lines of text with the same id,
    // which are refused in the same way.
    for (size_t i = 0; i < Set::kMaxSharedId + 5; ++i) body += "<Ghost id='7' alpha='0.25'/>";
    body += "<Text id='7' font='f' line='1' txt='a b c'/><Ghost id='8'/>";
    for (int i = 0; i < 70; ++i) body += "<Custom key='k" + std::to_string(i) + "' value='1'/>";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Load(body));
    const std::string said = testing::internal::GetCapturedStderr();
    // The full share of id 7 and the one ghost with id 8, which shows that loading went on.
    EXPECT_EQ(Count(), Set::kMaxSharedId + 1);
    EXPECT_EQ(At(Count() - 1).id, 8);
    EXPECT_EQ(At(0).alpha, 0.25);
    // Custom values are not elements and are not touched by the bound on a shared id.
    EXPECT_EQ(set->customValues.size(), 70u);
    EXPECT_EQ(said, "dialogs\\t.xml: more than 256 elements with one id (7); the rest of them are left out\n");
}

TEST_F(PicsetExclude, HolesInOnePictureAreBounded) {
    std::string holes;
    // The holes are all the same rectangle, so the pixels cannot show how many were cut. The
    // number of times the texture was locked can.
    for (int i = 0; i < Set::kMaxExcludes + 10; ++i) holes += "<Exclude x='1' y='1' x2='3' y2='3'/>";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Load("<Texture fname='p\\big.png'>" + holes + "</Texture>"));
    const std::string said = testing::internal::GetCapturedStderr();
    const CSprite* s = env.resources.GetSprite("p\\big.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(env.pyx->textures.at(s->texture).locks, Set::kMaxExcludes);   // each hole rewrites the picture
    EXPECT_NE(said.find("more than 64 Exclude holes"), std::string::npos) << said;
}

TEST_F(PicsetLoad, CustomValuesAreBounded) {
    std::string body;
    // Writes the keys k0 to k1026, of which the first 1024 fit. Each value equals its number, so a
    // value read back shows which entry it came from.
    for (size_t i = 0; i < Set::kMaxCustomValues + 3; ++i)
        body += "<Custom key='k" + std::to_string(i) + "' value='" + std::to_string(i) + "'/>";
    body += "<Custom key='k0' value='99'/><Ghost id='5'/>";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Load(body));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(set->customValues.size(), Set::kMaxCustomValues);
    // The late 99 does not replace the first value of k0. A key that is not there reads as 0 too,
    // as k1024 does below, so the size check above is needed as well.
    EXPECT_EQ(set->GetCustomValue("k0"), 0.0);
    EXPECT_EQ(set->GetCustomValue("k1023"), 1023.0);
    EXPECT_EQ(set->GetCustomValue("k1024"), 0.0);
    // Only further values are refused; the Ghost after them still loads.
    ASSERT_EQ(Count(), 1u);
    EXPECT_NE(said.find("more than 1024 Custom values"), std::string::npos) << said;
}

}  // namespace
