/*
 * Tests how a picture set behaves over time and under input: fades, mouse handling, sliders,
 * position chains, texts, and the release of what its elements own. Time moves only through
 * Update, and the mouse handlers are called directly; the tests then read the element state and
 * the codes that a recording owner received. An element reports with its own id as the code, while
 * finished fades report with the PICSET_MSG codes. Sets are kept in a global list and the newest
 * one takes the clicks, so the lifetime of other sets matters. Memory rules are checked through
 * weak pointers and the fake's count of freed textures.
 */
#include "framework/scene/CPicturesSet.h"

#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "tests/framework/picset_runtime_support.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using E = CPicturesSet;

// ---- fades and their messages ----------------------------------------------------------------

TEST(PicsetRuntime, FadeInAndOutEachSendTheirMessageOnce) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    EXPECT_EQ(set.z, 100);
    EXPECT_EQ(set.alpha, 0.0);

    set.Show(0.5);
    set.Update(0.25f);
    EXPECT_TRUE(owner.codes.empty());
    // The second 0.25 s completes the fade of 0.5 s; the updates after it must not send SHOWN
    // again.
    set.Update(0.25f);
    set.Update(0.25f);
    set.Update(0.25f);
    EXPECT_EQ(set.alpha, 1.0);
    EXPECT_EQ(owner.codes, std::vector<int>{PICSET_MSG_SHOWN});

    owner.codes.clear();
    set.Hide(-1);   // the fade-out time, 0.5 s
    set.Update(0.3f);
    EXPECT_TRUE(owner.codes.empty());
    for (int i = 0; i < 4; ++i) set.Update(0.3f);
    EXPECT_EQ(set.alpha, 0.0);
    EXPECT_EQ(owner.codes, std::vector<int>{PICSET_MSG_HIDDEN});
}

TEST(PicsetRuntime, InstantShowAndHideSendNothing) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 5);
    set.Show(0);
    EXPECT_EQ(set.alpha, 1.0);
    set.Update(0.1f);
    set.Hide(0);
    EXPECT_EQ(set.alpha, 0.0);
    set.Update(0.1f);
    EXPECT_TRUE(owner.codes.empty());
    set.fadeInTime = 0;   // a file's "fadein" of 0
    // A negative time stands for the set's own fadeInTime; as that is 0 here, the set appears at
    // once.
    set.Show(-1);
    EXPECT_EQ(set.alpha, 1.0);
}

// The owner deletes the set from inside its HIDDEN message; under AddressSanitizer any touch of
// the set after the call shows up here.
TEST(PicsetRuntime, OwnerMayDeleteTheSetFromTheHiddenMessage) {
    GuiEnv env;
    RecordingOwner owner;
    auto* set = new CPicturesSet(&owner, 0);
    E::Element& t = Push(*set, E::ELEMENT_TEXT, 1);
    t.SetOwnedText("owned text that must be freed with the set");
    // The set takes over the sequence and deletes it with the element, so nothing here frees it.
    auto* seq = new E::Sequence;
    Push(*set, E::ELEMENT_SEQUENCE, 2).resource = seq;
    owner.hook = [&](int code, void* sender) {
        if (code == PICSET_MSG_HIDDEN) {
            EXPECT_EQ(sender, set);
            // The cast back from void* is valid only because the sender is passed as the set's own
            // pointer.
            delete static_cast<CPicturesSet*>(sender);
            set = nullptr;
        }
    };
    set->Show(0);
    set->Hide(0.2);
    set->Update(0.1f);
    // 0.1 + 0.15 s passes the fade of 0.2 s, so the message, and with it the delete, happens
    // inside this call. Update may not touch a member after sending it.
    set->Update(0.15f);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(owner.Count(PICSET_MSG_HIDDEN), 1);
    // The destructor has to take the set out of the global list, or the list would keep a dangling
    // pointer.
    EXPECT_TRUE(g_PicturesSets.empty());
}

TEST(PicsetRuntime, ElementAlphaSetByHandSurvivesUpdatesAndStartsFades) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    Push(set, E::ELEMENT_TEXTURE, 4);
    set.SetElementAlpha(4, 0.3);
    for (int i = 0; i < 3; ++i) set.Update(0.1f);
    EXPECT_DOUBLE_EQ(set.GetElementAlpha(4), 0.3);
    set.FadeOutElement(4, 1.0);
    set.Update(0.1f);
    // The fade runs at a fixed rate of 1 / 1.0 per second from the current alpha: 0.3 - 0.1 = 0.2.
    // Scaling from 0.3 would give 0.27, and restarting from 1 would give 0.9.
    EXPECT_NEAR(set.GetElementAlpha(4), 0.2, 1e-6);
    // Age counts all four updates of 0.1 s, although the set was never shown.
    EXPECT_NEAR(set.age, 0.4, 1e-6);
}

// ---- who gets the mouse ----------------------------------------------------------------------

TEST(PicsetRuntime, OnlyTheNewestFullyShownSetTakesClicks) {
    GuiEnv env;
    RecordingOwner lowOwner, topOwner;
    auto low = std::make_unique<CPicturesSet>(&lowOwner, 0);
    PushHit(*low, E::ELEMENT_TOUCH, 3, 0, 0, 100, 100);
    low->Show(0);

    auto top = std::make_unique<CPicturesSet>(&topOwner, 0);
    // The areas of the two sets do not overlap, so it is the order of the sets that blocks the
    // lower one, not what lies under the pointer.
    PushHit(*top, E::ELEMENT_TOUCH, 8, 500, 500, 600, 600);
    top->Show(0.5);

    // The top set is still fading in: nobody reacts, not even the fully shown set below.
    low->OnLButtonDown(50, 50);
    top->OnLButtonDown(550, 550);
    EXPECT_TRUE(lowOwner.codes.empty());
    EXPECT_TRUE(topOwner.codes.empty());

    top->Update(0.5f);
    // Finishing the fade sent SHOWN to this owner, which would mix with the click codes.
    topOwner.codes.clear();
    top->OnLButtonDown(550, 550);
    low->OnLButtonDown(50, 50);   // outside every element of the top set: still blocked
    EXPECT_EQ(topOwner.codes, std::vector<int>{8});
    EXPECT_TRUE(lowOwner.codes.empty());

    top.reset();
    low->OnLButtonDown(50, 50);
    EXPECT_EQ(lowOwner.codes, std::vector<int>{3});
}

TEST(PicsetRuntime, SlidingBlocksPressesButNotHovering) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    PushHit(set, E::ELEMENT_BUTTON, 2, 10, 10, 50, 50);
    // No Update runs, so the set is sliding throughout. The dropped press must leave mouseDown at
    // 0 too, or later moves would count as a drag.
    set.SlideIn(1.0);
    set.OnLButtonDown(20, 20);
    EXPECT_TRUE(owner.codes.empty());
    EXPECT_EQ(set.mouseDown, 0);
    set.OnMouseMove(20, 20);
    EXPECT_EQ(set.GetElement(2)->hovered, 1);
}

TEST(PicsetRuntime, PositionsAreRelativeToTheSetAndRectanglesInclusive) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    set.SetPosition(100, 200);
    PushHit(set, E::ELEMENT_TOUCH, 1, 0, 0, 10, 10);
    // On the screen the rectangle spans 100 to 110 and 200 to 210, and both end values belong to
    // it.
    struct Case { double x, y; bool hit; } cases[] = {
        {100, 200, true}, {110, 210, true}, {111, 205, false}, {99, 205, false}, {105, 211, false},
    };
    for (const Case& c : cases) {
        owner.codes.clear();
        set.OnLButtonDown(c.x, c.y);
        EXPECT_EQ(owner.codes.size(), c.hit ? 1u : 0u) << c.x << "," << c.y;
    }
}

// ---- buttons, touch areas, check boxes -------------------------------------------------------

TEST(PicsetRuntime, ButtonsAndCheckBoxesReportTheirIds) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    PushHit(set, E::ELEMENT_BUTTON, 5, 0, 0, 100, 100);
    PushHit(set, E::ELEMENT_BUTTON, 5, 50, 50, 150, 150);
    PushHit(set, E::ELEMENT_BUTTON, 6, 0, 0, 100, 100).active = 0;
    PushHit(set, E::ELEMENT_GHOST, 7, 0, 0, 100, 100);
    // The point lies in both buttons with id 5 and each sends its own message, as a hit does not
    // end the search. The inactive button and the ghost lie under it too but stay silent.
    set.OnLButtonDown(60, 60);
    EXPECT_EQ(owner.codes, (std::vector<int>{5, 5}));
    EXPECT_EQ(set.GetElement(6)->hovered, 0);

    owner.codes.clear();
    set.OnLButtonDblClick(10, 10);
    EXPECT_EQ(owner.codes, std::vector<int>{5});
}

TEST(PicsetRuntime, CheckBoxFlipsBeforeTheOwnerHearsAndADoubleClickFlipsAgain) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    PushHit(set, E::ELEMENT_CHECKBOX, 9, 0, 0, 20, 20).checked = 1;
    std::vector<bool> seen;
    // Reading the state during the message shows that the flip comes first: the box starts checked
    // and the owner already sees false.
    owner.hook = [&](int code, void*) { if (code == 9) seen.push_back(set.IsElementChecked(9)); };
    set.OnLButtonDown(5, 5);
    EXPECT_EQ(seen, std::vector<bool>{false});
    // A double click arrives as a press followed by the double-click event: two flips.
    set.OnLButtonDblClick(5, 5);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(set.IsElementChecked(9));
}

TEST(PicsetRuntime, HoverDrivesTheGlowWithinZeroToOne) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    set.Show(0);
    E::Element& b = PushHit(set, E::ELEMENT_BUTTON, 1, 0, 0, 10, 10);
    b.glowSpeed = 2.0;
    // Moving only marks the button as hovered; Update then changes the glow by time x glowSpeed,
    // here 0.2 x 2 = 0.4.
    set.OnMouseMove(5, 5);
    set.Update(0.2f);
    EXPECT_NEAR(set.GetElement(1)->glow, 0.4, 1e-6);
    // 0.4 + 2.0 is cut to 1, so the way down starts from 1 and not from a surplus: 1 - 0.1 x 2 =
    // 0.8.
    set.Update(1.0f);
    EXPECT_EQ(set.GetElement(1)->glow, 1.0);
    set.OnMouseMove(50, 50);
    set.Update(0.1f);
    EXPECT_NEAR(set.GetElement(1)->glow, 0.8, 1e-6);
    set.Update(5.0f);
    EXPECT_EQ(set.GetElement(1)->glow, 0.0);
}

TEST(PicsetRuntime, MovingAButtonMovesItsHitRectangleAndTitle) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    E::Element& b = PushHit(set, E::ELEMENT_BUTTON, 1, 10, 10, 30, 30);
    b.x2 = 12;
    b.y2 = 14;
    PushHit(set, E::ELEMENT_TOUCH, 2, 10, 10, 30, 30);
    // The button moves by 100 across and 50 down, and its rectangle and title take the same step:
    // 30 + 50 = 80 and 12 + 100 = 112.
    set.SetElementPosition(1, 110, 60);
    set.SetElementPosition(2, 110, 60);
    const E::Element* moved = set.GetElement(1);
    EXPECT_EQ(moved->hitX1, 110);
    EXPECT_EQ(moved->hitY2, 80);
    EXPECT_EQ(moved->x2, 112);
    EXPECT_EQ(moved->y2, 64);
    set.OnLButtonDown(20, 20);
    EXPECT_EQ(owner.codes, std::vector<int>{2});   // the touch area kept its rectangle
}

// ---- sliders ---------------------------------------------------------------------------------

TEST(PicsetRuntime, SliderValueFollowsThePointerAlongItsTrack) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    CSprite bar = MakeSprite(200, 20), knob = MakeSprite(16, 16);
    PushSlider(set, 4, 0, 0, &bar, &knob, 10);
    // The track runs from 10 to 190, so the value is (x - 10) / 180, and 55 gives 45 / 180 = 0.25.
    // The points 5, -8 and 205 are inside the grown hit rectangle but off the track, so their
    // values are clamped.
    struct Case { double px, value; } cases[] = {
        {10, 0.0}, {190, 1.0}, {100, 0.5}, {55, 0.25}, {5, 0.0}, {-8, 0.0}, {205, 1.0},
    };
    for (const Case& c : cases) {
        owner.codes.clear();
        set.OnLButtonDown(c.px, 10);
        EXPECT_DOUBLE_EQ(set.GetElementValue(4), c.value) << c.px;
        // A press reports even if the value stays the same, as from 5 to -8.
        EXPECT_EQ(owner.codes, std::vector<int>{4});
        set.OnLButtonUp(c.px, 10);
    }
    // Outside the hit rectangle and off the knob: nothing happens.
    owner.codes.clear();
    // The hit rectangle ends at 20 + 10 = 30, so y = 40 misses it and the 1.0 of the last case
    // remains.
    set.OnLButtonDown(100, 40);
    EXPECT_DOUBLE_EQ(set.GetElementValue(4), 1.0);
    EXPECT_TRUE(owner.codes.empty());
}

TEST(PicsetRuntime, SliderDragsOnlyWhileTheButtonIsDown) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    CSprite bar = MakeSprite(200, 20), knob = MakeSprite(16, 16);
    PushSlider(set, 4, 100, 50, &bar, &knob, 10);
    set.OnMouseMove(200, 60);
    EXPECT_EQ(set.GetElementValue(4), 0.0);
    // Pressing at the track start, 100 + 10, gives 0 and the first message; dragging to 200 gives
    // 90 / 180 = 0.5 and the second. The moves after that send nothing.
    set.OnLButtonDown(110, 60);
    set.OnMouseMove(200, 60);
    EXPECT_DOUBLE_EQ(set.GetElementValue(4), 0.5);
    set.OnMouseMove(200, 200);   // off the slider: the value stays
    EXPECT_DOUBLE_EQ(set.GetElementValue(4), 0.5);
    set.OnLButtonUp(200, 60);
    set.OnMouseMove(290, 60);
    EXPECT_DOUBLE_EQ(set.GetElementValue(4), 0.5);
    EXPECT_EQ(owner.codes, (std::vector<int>{4, 4}));
}

TEST(PicsetRuntime, SliderWithoutTrackLengthStaysAtZero) {
    GuiEnv env;
    RecordingOwner owner;
    CPicturesSet set(&owner, 0);
    set.Show(0);
    CSprite bar = MakeSprite(20, 20), knob = MakeSprite(8, 8);
    // The margins use up the whole bar, 20 - 2 x 10 = 0. Dividing by that track length would give
    // infinity or NaN, so the value has to stay 0.
    PushSlider(set, 4, 0, 0, &bar, &knob, 10);
    for (double px : {0.0, 10.0, 25.0}) {
        set.OnLButtonDown(px, 10);
        EXPECT_EQ(set.GetElementValue(4), 0.0) << px;
    }
}

// ---- rel_id ----------------------------------------------------------------------------------

TEST(PicsetRuntime, PositionsResolveThroughRelIdChains) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    set.SetPosition(7, 9);
    Push(set, E::ELEMENT_GHOST, 1, 100, 100);
    Push(set, E::ELEMENT_TEXTURE, 2, 10, 5).relId = 1;
    Push(set, E::ELEMENT_TEXTURE, 3, 1, 2).relId = 2;
    Push(set, E::ELEMENT_TEXTURE, 4, 3, 4).relId = 99;   // names nothing
    Push(set, E::ELEMENT_TEXTURE, 1, 500, 500);          // a later element with id 1 is not used
    // Offsets add up along the chain: 1 + 10 + 100 = 111 for element 3. The set's own position is
    // left out of these results; id 0 asks for it.
    struct Case { int id; double x, y; } cases[] = {
        {1, 100, 100}, {2, 110, 105}, {3, 111, 107}, {4, 3, 4}, {0, 7, 9},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        EXPECT_TRUE(set.GetElementPosition(c.id, &x, &y)) << c.id;
        EXPECT_EQ(x, c.x) << c.id;
        EXPECT_EQ(y, c.y) << c.id;
    }
    double x = -1, y = -1;
    EXPECT_FALSE(set.GetElementPosition(42, &x, &y));
    // A failed lookup leaves the caller's variables as they were.
    EXPECT_EQ(x, -1);
}

TEST(PicsetRuntime, RelIdCycleEndsWithAFinitePosition) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    // Elements 1 and 2 name each other and element 3 names itself, so the walk needs a limit or it
    // would never return. The exact sum is left open; a value above 1 shows that a parent was
    // added.
    Push(set, E::ELEMENT_TEXTURE, 1, 1, 0).relId = 2;
    Push(set, E::ELEMENT_TEXTURE, 2, 1, 0).relId = 1;
    Push(set, E::ELEMENT_TEXTURE, 3, 1, 0).relId = 3;
    double x = 0, y = 0;
    EXPECT_TRUE(set.GetElementPosition(1, &x, &y));
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_GT(x, 1);
    EXPECT_TRUE(set.GetElementPosition(3, &x, &y));
    EXPECT_TRUE(std::isfinite(x));
}

// ---- texts -----------------------------------------------------------------------------------

TEST(PicsetRuntime, SetElementTextWritesIntoTheElementsOwnStorage) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    Push(set, E::ELEMENT_TEXT, 1).SetOwnedText("start");
    char* before = set.GetElementText(1);
    set.SetElementText(1, "score 1200");
    EXPECT_EQ(set.GetElementText(1), before);   // copied into the existing storage
    EXPECT_STREQ(set.GetElementText(1), "score 1200");

    const std::string longText(6000, 'x');   // longer than any fixed buffer the game used
    set.SetElementText(1, longText.c_str());
    // Growing may move the storage, so the pointer is fetched again instead of using the earlier
    // one.
    EXPECT_EQ(std::string(set.GetElementText(1)), longText);

    Push(set, E::ELEMENT_TEXT, 2);   // no buffer: unchanged
    set.SetElementText(2, "ignored");
    EXPECT_EQ(set.GetElementText(2), nullptr);
}

TEST(PicsetRuntime, CallerBuffersAreNeverWrittenBySetElementText) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    char small[4] = "abc";
    Push(set, E::ELEMENT_TEXT, 1).text = small;
    // The element points at the caller's four bytes, which are already full. The new text goes
    // into storage of the element's own and the element switches to that.
    set.SetElementText(1, "a text much longer than the caller's buffer");
    EXPECT_STREQ(small, "abc");
    EXPECT_STREQ(set.GetElementText(1), "a text much longer than the caller's buffer");

    char other[] = "mine";
    // From here the element uses the caller's buffer at its own address, so the buffer must stay
    // alive while it is in use and the set must not free it.
    set.SetElementTextBuffer(1, other);   // drops the owned copy
    EXPECT_EQ(set.GetElementText(1), other);
    EXPECT_EQ(set.GetElement(1)->ownsResource, 0);
    EXPECT_FALSE(set.GetElement(1)->textStore);
}

// ---- order, removal, release -----------------------------------------------------------------

TEST(PicsetRuntime, SortByZKeepsTheOrderOfEqualZ) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    const int zs[] = {3, 1, 2, 1, 3, 1};
    for (int i = 0; i < 6; ++i) Push(set, E::ELEMENT_GHOST, i + 1).z = zs[i];
    // Needs a stable sort: z 1 holds ids 2, 4 and 6, z 2 holds 3, and z 3 holds 1 and 5, each
    // group in the order of insertion.
    set.SortByZ();
    std::vector<int> ids;
    for (const E::Element& e : set.elements) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 6, 3, 1, 5}));
}

TEST(PicsetRuntime, RemoveElementFreesOwnedTextsAndSequences) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    Push(set, E::ELEMENT_TEXT, 1).SetOwnedText("gone");
    // A weak pointer watches the text without keeping it alive, so it expires when the element
    // lets go.
    std::weak_ptr<std::string> text = set.GetElement(1)->textStore;
    Push(set, E::ELEMENT_SEQUENCE, 2).resource = new E::Sequence;   // leak shows under ASan
    Push(set, E::ELEMENT_GHOST, 1);
    // Only the first element with the id goes; the ghost that shares id 1 is still there at the
    // end.
    set.RemoveElement(1);
    EXPECT_TRUE(text.expired());
    set.RemoveElement(2);
    ASSERT_EQ(set.elements.size(), 1u);
    EXPECT_EQ(set.elements[0].type, E::ELEMENT_GHOST);
}

TEST(PicsetRuntime, SequenceWithoutFramesStaysOnFrameZero) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    auto* seq = new E::Sequence;
    seq->frameTime = 0.01;
    Push(set, E::ELEMENT_SEQUENCE, 1).resource = seq;
    // Each update is longer than the frame time, so a step is always due, but there is no frame to
    // step to.
    for (int i = 0; i < 5; ++i) set.Update(0.05f);
    EXPECT_EQ(seq->currentFrame, 0);
    set.Render();   // draws nothing and must not index the empty frame list
    EXPECT_TRUE(env.pyx->quads.empty());
}

TEST(PicsetRuntime, SequenceAdvancesOneFrameAnUpdateAndWraps) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    CSprite f = MakeSprite(4, 4);
    auto* seq = new E::Sequence;
    seq->frames = {&f, &f, &f};
    seq->frameCount = 3;
    seq->frameTime = 0.1;
    Push(set, E::ELEMENT_SEQUENCE, 1).resource = seq;
    std::vector<int> frames;
    // Time beyond a step carries over, but an update moves one frame at most: 0.11 s gives frame
    // 1, another 0.5 s just frame 2, and the backlog lets even 0.01 s wrap to frame 0.
    for (float dt : {0.05f, 0.06f, 0.5f, 0.01f, 0.2f}) {
        set.Update(dt);
        frames.push_back(seq->currentFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST(PicsetRuntime, ClearGoesOnPastAnOwnedTextureWithoutPicture) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    // The element claims ownership but its resource is null; Clear must skip the release and still
    // reach the text behind it.
    Push(set, E::ELEMENT_TEXTURE, 1).ownsResource = 1;
    Push(set, E::ELEMENT_TEXT, 2).SetOwnedText("x");
    std::weak_ptr<std::string> text = set.GetElement(2)->textStore;
    set.Clear();
    EXPECT_TRUE(set.elements.empty());
    EXPECT_TRUE(text.expired());
}

// An auto-removed picture that another live set still shows stays cached until its last owner
// goes.
TEST(PicsetRuntime, SharedAutoRemovedPictureStaysCachedWhileInUse) {
    GuiEnv env;
    env.AddPicture("graph\\shared.png", 64, 32);
    CSprite* shared = env.resources.GetSprite("graph\\shared.png");
    ASSERT_NE(shared, nullptr);
    const size_t loads = env.pyx->loadedFiles.size();

    auto a = std::make_unique<CPicturesSet>(nullptr, 0);
    auto b = std::make_unique<CPicturesSet>(nullptr, 0);
    auto c = std::make_unique<CPicturesSet>(nullptr, 0);
    E::Element& ea = Push(*a, E::ELEMENT_TEXTURE, 1);
    ea.resource = shared;
    ea.ownsResource = 1;
    E::Element& eb = Push(*b, E::ELEMENT_BUTTON, 1);
    eb.resource = shared;
    eb.ownsResource = 1;
    // This set refers to the picture only through picture2, and that use has to count just like
    // one through resource.
    Push(*c, E::ELEMENT_CHECKBOX, 1).picture2 = shared;   // not owned

    a.reset();
    b.reset();
    // Getting the same pointer back shows that the cache entry outlived both owners.
    EXPECT_EQ(env.resources.GetSprite("graph\\shared.png"), shared);
    env.resources.ReleaseSprite(shared);   // the check's own hold
    EXPECT_EQ(env.pyx->texturesFreed, 0);

    // With the last user gone, the next owner to go releases it.
    c.reset();
    auto d = std::make_unique<CPicturesSet>(nullptr, 0);
    E::Element& ed = Push(*d, E::ELEMENT_TEXTURE, 1);
    ed.resource = shared;
    ed.ownsResource = 1;
    d.reset();
    EXPECT_EQ(env.pyx->texturesFreed, 1);
    // An unchanged load count shows that the picture was not dropped and read again on the way.
    EXPECT_EQ(env.pyx->loadedFiles.size(), loads);
}

TEST(PicsetRuntime, GettersOnMissingIdsGiveDefaults) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    EXPECT_EQ(set.GetElement(3), nullptr);
    EXPECT_EQ(set.GetElementAlpha(3), 0.0);
    EXPECT_EQ(set.GetElementValue(3), 0.0);
    EXPECT_FALSE(set.IsElementChecked(3));
    EXPECT_EQ(set.GetElementText(3), nullptr);
    EXPECT_EQ(set.GetElementResource(3), nullptr);
    E::Element& t = Push(set, E::ELEMENT_TOUCH, 3);
    // For a touch area the getter returns the element record itself.
    EXPECT_EQ(set.GetElementResource(3), &t);
    set.customValues["speed"] = "2.5";
    // Custom values are kept as text and turned into a number on reading.
    EXPECT_EQ(set.GetCustomValue("speed"), 2.5);
    EXPECT_EQ(set.GetCustomValue("none"), 0.0);
}

TEST(PicsetRuntime, ByIdSettersReachEveryElementWithTheId) {
    GuiEnv env;
    CPicturesSet set(nullptr, 0);
    Push(set, E::ELEMENT_TEXTURE, 2);
    Push(set, E::ELEMENT_TEXTURE, 3);
    Push(set, E::ELEMENT_TEXTURE, 2);
    set.SetElementScale(2, 0.5);
    set.SetElementGlowSpeed(2, 0.25);
    set.SetElementActive(2, false);
    for (const E::Element& e : set.elements) {
        const bool hit = e.id == 2;
        EXPECT_EQ(e.scale, hit ? 0.5 : 1.0);
        // The setter takes the seconds for a full glow and stores the rate, 1 / 0.25 = 4. A time
        // of 0, tried below, is stored as 0 instead of being divided by.
        EXPECT_EQ(e.glowSpeed, hit ? 4.0 : 0.0);
        EXPECT_EQ(e.active, hit ? 0 : 1);
    }
    set.SetElementGlowSpeed(3, 0);
    EXPECT_EQ(set.GetElement(3)->glowSpeed, 0.0);
}

// An auto-removed element gives back only its own hold: a widget (or the cursor, a scene, the
// board) that asked the cache for the same picture keeps drawing it.
TEST(PicsetRuntime, AutoRemovedPictureStaysForHoldersOutsideThePictureSets) {
    GuiEnv env;
    env.AddPicture("graph\\shared.png", 64, 32);
    CSprite* widgetsPicture = env.resources.GetSprite("graph\\shared.png");   // a widget's hold
    ASSERT_NE(widgetsPicture, nullptr);
    {
        CPicturesSet set(nullptr, 0);
        // This second lookup takes a second hold, which the auto-remove flag hands to the element.
        // RemoveElement gives it back, and the set's destructor must not give back another.
        set.AddTexture(env.resources.GetSprite("graph\\shared.png"), 5, 0, 0, 0);
        set.SetElementAutoRemove(5);
        set.RemoveElement(5);
    }
    EXPECT_EQ(env.pyx->texturesFreed, 0);
    widgetsPicture->Render(0, 0);
    ASSERT_EQ(env.pyx->quads.size(), 1u);
    // The texture id in the quad must still be alive in the fake's table.
    EXPECT_EQ(env.pyx->textures.count(env.pyx->quads[0].tex), 1u);
    env.resources.ReleaseSprite(widgetsPicture);
    EXPECT_EQ(env.pyx->texturesFreed, 1);
}
