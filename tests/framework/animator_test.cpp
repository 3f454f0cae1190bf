/*
 * Drives CPictureAnimator with hand-picked time steps and compares what it reports with values
 * worked out on paper. Fades and blinks change the public value field, while sway and drift
 * offsets, the spin angle and the flash are read through getters after Update. Nothing depends on
 * a real clock, so a start call followed by a known sum of steps gives one exact answer. The tests
 * also fix which start calls replace a running effect, which are ignored, and what zero periods or
 * amplitudes do.
 */
#include "framework/effects/CPictureAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979;

// One effect and its expected course. The step counts in expected must ascend, because RunTiming
// only moves forward; a count of 0 checks the state straight after setup.
struct TimingCase {
    std::string name;
    std::function<void(CPictureAnimator&)> setup;
    double dt;
    std::vector<std::pair<int, double>> expected;   // (steps taken so far, value)
};

// Steps the animator by dt and checks the value after the given numbers of steps.
void RunTiming(const TimingCase& c) {
    CPictureAnimator a;
    c.setup(a);
    int steps = 0;
    for (const auto& e : c.expected) {
        // The counter carries over between entries, so {1, ...}, {4, ...} takes one step and then
        // three more on the same animator.
        while (steps < e.first) {
            a.Update(c.dt);
            ++steps;
        }
        EXPECT_NEAR(a.value, e.second, 1e-9) << c.name << " after " << steps << " steps";
    }
}

TEST(Animator, ValueTimingTable) {
    // A fade's duration is for the full range, so a fade in of 1 s from 0.5 is done after 0.5 s.
    // The first blink covers 0.8 in half its period of 2 s, or 0.2 per step: the first Update
    // drops to the minimum 0.2 and moves on to 0.4.
    const std::vector<TimingCase> cases = {
        {"fade in 1 s from 0.5", [](CPictureAnimator& a) { a.value = 0.5; a.FadeIn(1.0); }, 0.25,
         {{1, 0.75}, {2, 1.0}, {3, 1.0}}},
        {"fade out 2 s from 0.25", [](CPictureAnimator& a) { a.value = 0.25; a.FadeOut(2.0); }, 0.25,
         {{1, 0.125}, {2, 0.0}, {3, 0.0}}},
        {"fade in of 0 s", [](CPictureAnimator& a) { a.value = 0.3; a.FadeIn(0.0); }, 0.0, {{1, 1.0}}},
        {"fade out of 0 s", [](CPictureAnimator& a) { a.value = 0.3; a.FadeOut(0.0); }, 0.0, {{1, 0.0}}},
        // Steps that land exactly on an end hold there for one more step before turning.
        {"blink 0.2..1 period 2", [](CPictureAnimator& a) { a.StartBlink(2.0, 0.2, 1.0); }, 0.25,
         {{0, 1.0}, {1, 0.4}, {2, 0.6}, {4, 1.0}, {5, 1.0}, {6, 0.8}, {9, 0.2}, {10, 0.2}, {11, 0.4}}},
        {"second blink ignored",
         [](CPictureAnimator& a) { a.StartBlink(2.0, 0.2, 1.0); a.StartBlink(0.5, 0.0, 0.5); }, 0.25,
         {{1, 0.4}, {4, 1.0}, {9, 0.2}}},
        {"blink stopped by fade in",
         [](CPictureAnimator& a) { a.value = 0.0; a.StartBlink(2.0, 0.2, 0.4); a.FadeIn(0.5); }, 0.25,
         {{2, 1.0}, {6, 1.0}}},
        {"blink period 0 holds its minimum", [](CPictureAnimator& a) { a.StartBlink(0.0, 0.3, 0.9); }, 0.25,
         {{1, 0.3}, {5, 0.3}}},
        {"blink holds after StopBlink",
         [](CPictureAnimator& a) { a.StartBlink(2.0, 0.0, 1.0); a.Update(0.5); a.StopBlink(); }, 0.25,
         {{0, 0.5}, {3, 0.5}}},
    };
    for (const auto& c : cases) RunTiming(c);
}

TEST(Animator, BlinkStartsAtMinimumAndOutputFollows) {
    CPictureAnimator a;
    double target = -1;
    a.output = &target;
    a.StartBlink(2.0, 0.2, 1.0);
    // A step of zero length is enough to put the value on the blink's minimum and to write it
    // through output.
    a.Update(0.0);
    EXPECT_DOUBLE_EQ(target, 0.2);
    a.StopBlink();
    a.value = 0.7;
    a.Update(0.1);   // nothing animates, the output still receives the value
    EXPECT_DOUBLE_EQ(target, 0.7);
}

TEST(Animator, SwayThenDriftReplacesIt) {
    CPictureAnimator a;
    double dx = 0, dy = 0;
    EXPECT_FALSE(a.GetSwayOffset(&dx, &dy));
    // The arguments are period and amplitude for x, then for y. After 0.5 s of a 2 s period the
    // sine is at its peak, hence the full 10.
    a.StartSway(2.0, 10, 0, 0);
    a.Update(0.5);
    ASSERT_TRUE(a.GetSwayOffset(&dx, &dy));
    EXPECT_NEAR(dx, 10.0, 1e-5);
    EXPECT_EQ(dy, 0.0);
    a.StartSway(1.0, 50, 1.0, 50);   // ignored while swaying
    a.Update(0.25);
    a.GetSwayOffset(&dx, &dy);
    EXPECT_NEAR(dx, 10 * std::sin(kPi * 0.75), 1e-5);
    EXPECT_EQ(dy, 0.0);

    // The offset is the drift's position less its origin, here 25. It starts at 0 and moves 100
    // per 4 s, so after 3 s the position is 100 and the offset 75, just at the maximum.
    a.StartDrift(4.0, 0, 100, 0, 0, 0, 25, 0);
    a.GetSwayOffset(&dx, &dy);
    EXPECT_NEAR(dx, 0.0, 1e-9);
    for (int i = 0; i < 12; ++i) a.Update(0.25);   // 3 s
    a.GetSwayOffset(&dx, &dy);
    EXPECT_NEAR(dx, 75.0, 1e-9);
    a.Update(0.25);   // past the maximum: back to the minimum
    a.GetSwayOffset(&dx, &dy);
    // The wrap puts the position on the minimum, 0 - 25 = -25, and the step of 0.25 / 4 = 0.0625
    // of the range is then taken from there, giving -18.75.
    EXPECT_NEAR(dx, -25.0 + 100 * 0.0625, 1e-9);
    EXPECT_EQ(dy, 0.0);
}

TEST(Animator, DegenerateMotionStaysFinite) {
    double dx = 1, dy = 1;
    {
        // A drift whose minimum equals its maximum sits at its one offset.
        CPictureAnimator a;
        // With minimum and maximum equal there is no range to cross, so the offsets are simply 40
        // - 30 = 10 and 10 - 15 = -5.
        a.StartDrift(2.0, 40, 40, 3.0, 10, 10, 30, 15);
        a.Update(0.5);
        ASSERT_TRUE(a.GetSwayOffset(&dx, &dy));
        EXPECT_DOUBLE_EQ(dx, 10.0);
        EXPECT_DOUBLE_EQ(dy, -5.0);
    }
    {
        // A sway without amplitude is no motion at all.
        CPictureAnimator a;
        a.StartSway(2.0, 0, 3.0, 0);
        a.Update(0.5);
        EXPECT_FALSE(a.GetSwayOffset(&dx, &dy));
        a.StartSway(2.0, 5, 0, 0);   // a real sway may still start afterwards
        a.Update(0.5);
        EXPECT_TRUE(a.GetSwayOffset(&dx, &dy));
        EXPECT_NEAR(dx, 5.0, 1e-5);
    }
}

TEST(Animator, Spin) {
    CPictureAnimator a;
    double angle = -1;
    EXPECT_FALSE(a.GetSpinAngle(&angle));
    a.StartSpin(0.0);
    a.Update(1.0);
    ASSERT_TRUE(a.GetSpinAngle(&angle));
    EXPECT_EQ(angle, 0.0);
    // Unlike a second sway or blink, a new spin takes over from the running one. The earlier
    // second adds nothing: 1.5 s of a 2 s turn is three quarters, or 1.5 pi.
    a.StartSpin(2.0);
    a.Update(1.5);
    a.GetSpinAngle(&angle);
    EXPECT_NEAR(angle, 1.5 * kPi, 1e-5);
}

TEST(Animator, FlashTable) {
    struct { double t; double value; int id; } rows[] = {
        {0.05, 0.5, 7}, {0.1, 1.0, 7}, {0.25, 0.5, 7}, {0.4, 0.0, 7}, {0.41, 0.0, 0},
    };
    // Each time counts from the start of the flash, so every row needs a fresh animator. With a
    // rise of 0.1 and a fall of 0.3, t = 0.25 is halfway down; the id survives at exactly 0.4 and
    // is 0 after that.
    for (const auto& r : rows) {
        CPictureAnimator a;
        a.value = 0;
        a.FadeInFlash(1.0, 0.1, 0.3, 7);
        a.Update(r.t);
        EXPECT_NEAR(a.GetFlashValue(), r.value, 1e-9) << "t=" << r.t;
        EXPECT_EQ(a.GetFlashId(), r.id) << "t=" << r.t;
        EXPECT_NEAR(a.value, r.t, 1e-9);   // the fade runs beside the flash
    }
    CPictureAnimator out;
    out.value = 1;
    out.FadeOutFlash(1.0, 0.0, 0.2, 3);
    out.Update(0.0);
    EXPECT_EQ(out.GetFlashValue(), 1.0);   // no rise: at full intensity at once
    EXPECT_EQ(out.GetFlashId(), 3);
}

}  // namespace
