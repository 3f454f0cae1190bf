/*
 * Tests the curved paths that effects fly along: how the builders place the four control points
 * and pick speeds, and how each update variant changes speed and distance until arrival. A path is
 * built first, then moved by calls with a time step; past its end the distance is clamped to the
 * length and arrived is set. Many cases overwrite speed, acceleration or distance between those
 * steps to reach one branch directly. The random builders draw from the game's generator, so their
 * results are checked as ranges or under a fixed seed.
 */
#include "framework/effects/CFlightPath.h"

#include "engine/GameRand.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const double kPi = 3.14159265358979;

// A path built by MakeShallowArc with a chosen speed and acceleration.
CFlightPath Arc(double speed, double accel)
{
    // The builder sets a speed and acceleration of its own, so the chosen values have to be
    // written after it. The ends are 600 pixels apart, which makes the path at least that long.
    CFlightPath f;
    f.MakeShallowArc(100, 300, 700, 300);
    f.speed = speed;
    f.acceleration = accel;
    return f;
}

// The start values lose against any real speed: -1 for the half and the maximum, 1e9 for the
// minimum. If no sample was taken they stay as they are.
struct Trace {
    double speedAtHalf = -1, minSpeedAfterHalf = 1e9, maxSpeedAfterHalf = -1;
    int steps = 0;
};

// Flies the path to its end with one update variant. Speeds are sampled after each step that ends
// in the second half, except the arriving one, so speedAtHalf is the speed after the step that
// crossed the half. The step limit ends the loop if a path never arrives.
Trace Fly(CFlightPath& f, void (CFlightPath::*update)(double), double dt = 0.01)
{
    Trace t;
    while (!f.arrived && t.steps < 100000) {
        (f.*update)(dt);
        ++t.steps;
        if (f.distance >= f.length / 2 && !f.arrived) {
            if (t.speedAtHalf < 0)
                t.speedAtHalf = f.speed;
            t.minSpeedAfterHalf = std::min(t.minSpeedAfterHalf, f.speed);
            t.maxSpeedAfterHalf = std::max(t.maxSpeedAfterHalf, f.speed);
        }
    }
    return t;
}

}  // namespace

TEST(FlightPath, BuildersSetEndsAndSpeedRanges)
{
    ScopedFakePyx pyx;
    struct Case {
        const char* name;
        void (CFlightPath::*make)(double, double, double, double);
        double speedLo, speedHi, accelLo, accelHi;
    } cases[] = {
        {"arc", &CFlightPath::MakeArc, 320, 350, 400, 500},
        {"shallow", &CFlightPath::MakeShallowArc, 320, 350, 400, 500},
        {"random", &CFlightPath::MakeRandomCurve, 50, 80, 600, 800},
        {"target", &CFlightPath::MakeCurveToTarget, 60, 80, 500, 700},
    };
    for (const Case& c : cases) {
        CFlightPath f;
        (f.*c.make)(10, 20, 500, 400);
        ASSERT_EQ(4u, f.path.points.size()) << c.name;
        EXPECT_EQ(vector2f(10, 20), f.path.points[0]) << c.name;
        EXPECT_EQ(vector2f(500, 400), f.path.points[3]) << c.name;
        EXPECT_EQ(10, f.currentX);
        EXPECT_EQ(20, f.currentY);
        // No curve is shorter than the straight line between its ends, here about 620 pixels.
        EXPECT_GE(f.length, std::hypot(490, 380) - 1e-3) << c.name;
        EXPECT_TRUE(f.speed >= c.speedLo && f.speed <= c.speedHi) << c.name << " " << f.speed;
        EXPECT_TRUE(f.acceleration >= c.accelLo && f.acceleration <= c.accelHi) << c.name;
    }
}

TEST(FlightPath, ArcBulgesToTheSideOfTheEnd)
{
    ScopedFakePyx pyx;
    struct Case {
        double x0, y0, x1, y1, h;
        double cx, cy;
    } cases[] = {
        {0, 0, 100, 400, 0.5, 250, 200},    // mostly vertical: pushed in x towards the end
        {100, 0, 0, 400, 0.5, -150, 200},
        {0, 0, 400, 100, 0.25, 200, 150},   // mostly horizontal: pushed in y
        {0, 100, 400, 0, 0.25, 200, -50},
    };
    for (const Case& c : cases) {
        double cx, cy;
        // The point is the middle of the line, pushed by h times the larger span. First case:
        // middle (50, 200), push 0.5 x 400 = 200 in x, which gives (250, 200). Fourth case: middle
        // (200, 50), push 0.25 x 400 = 100 upwards, as the end lies above the start, which gives
        // (200, -50).
        CFlightPath::ArcPoint(c.x0, c.y0, c.x1, c.y1, c.h, &cx, &cy);
        EXPECT_DOUBLE_EQ(c.cx, cx);
        EXPECT_DOUBLE_EQ(c.cy, cy);
    }
}

TEST(FlightPath, CurveToTargetLeavesTheEndTowardsTheScreenCentre)
{
    ScopedFakePyx pyx;
    // a2 by the end's side of (820, 384): the last handle points into the matching quadrant.
    struct Case {
        double x1, y1;
        int signX, signY;   // sign of P2 - P3 (screen y grows downwards)
    } cases[] = {
        {900, 500, -1, -1},
        {900, 200, -1, 1},
        {700, 200, 1, 1},
        {700, 500, 1, -1},
    };
    for (const Case& c : cases) {
        // The handle is random, so each quadrant is tried several times.
        for (int rep = 0; rep < 20; ++rep) {
            CFlightPath f;
            f.MakeCurveToTarget(400, 384, c.x1, c.y1);
            double dx = f.path.points[2].x - c.x1, dy = f.path.points[2].y - c.y1;
            // Multiplying by the expected sign turns all four quadrants into the same test; the
            // small tolerance admits a handle lying on an axis.
            EXPECT_GE(dx * c.signX, -1e-3) << c.x1 << "," << c.y1;
            EXPECT_GE(dy * c.signY, -1e-3) << c.x1 << "," << c.y1;
        }
    }
}

TEST(FlightPath, RandomCurveFollowsTheGameGenerator)
{
    ScopedFakePyx pyx;
    auto make = [&](unsigned seed) {
        // The engine's own seed is the same for every curve, so a and c can differ only through
        // GameSRand.
        pyx->seed = 7;
        GameSRand(seed);
        CFlightPath f;
        f.MakeRandomCurve(0, 0, 300, 600);
        return f.path.points;
    };
    std::vector<vector2f> a = make(1), b = make(1), c = make(12345);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Handles are 0.3 .. 1.0 of the larger span (600) away from their end points.
    for (const auto& pts : {a, c}) {
        double r1 = (pts[1] - pts[0]).Length(), r2 = (pts[2] - pts[3]).Length();
        EXPECT_TRUE(r1 >= 180 - 1e-2 && r1 <= 600 + 1e-2) << r1;
        EXPECT_TRUE(r2 >= 180 - 1e-2 && r2 <= 600 + 1e-2) << r2;
    }
}

TEST(FlightPath, SpeedProfiles)
{
    ScopedFakePyx pyx;
    {
        // Accelerates over the first half only.
        CFlightPath f = Arc(100, 400);
        Trace t = Fly(f, &CFlightPath::Update);
        EXPECT_GT(t.speedAtHalf, 100);
        // The step that crosses the half may still accelerate, so the speeds may spread by one
        // step's gain, 400 x 0.01 = 4.
        EXPECT_LT(t.maxSpeedAfterHalf - t.minSpeedAfterHalf, 400 * 0.01 + 1e-9);
    }
    {
        // Speeds up before the half, slows down after it, never below 10.
        CFlightPath f = Arc(50, 1000);
        f.UpdateEaseInOut(0.01);
        EXPECT_EQ(60, f.speed);
        // Moves the path into its second half, where the same step takes away the 10 it added
        // before: 60 back to 50.
        f.distance = 0.6 * f.length;
        f.UpdateEaseInOut(0.01);
        EXPECT_EQ(50, f.speed);
        // At least 240 pixels or so remain, and at the lowest speed of 10 they take about 2400
        // steps, far below the limit in Fly.
        Trace t = Fly(f, &CFlightPath::UpdateEaseInOut);
        EXPECT_EQ(10, t.minSpeedAfterHalf);
        EXPECT_EQ(10, f.speed);
    }
    {
        CFlightPath f = Arc(100, 300);
        // Ten steps add 300 x 0.1 = 30 each, from 100 to 400. In this one second the path covers
        // at most 400 of its 600 or more pixels, so it doesn't arrive and freeze the speed early.
        for (int i = 0; i < 10; ++i)
            f.UpdateAccelerating(0.1);
        EXPECT_NEAR(400, f.speed, 1e-9);
    }
    {
        // Braking takes the speed at the half as its deceleration and stays at 500 or more.
        CFlightPath f = Arc(100, 50);
        EXPECT_FALSE(f.brakingStarted);
        Trace t = Fly(f, &CFlightPath::UpdateBraking);
        EXPECT_TRUE(f.brakingStarted);
        EXPECT_GE(t.minSpeedAfterHalf, 500);
        EXPECT_EQ(500, f.speed);
        // Starting at 100 and gaining 50 a second over 300 pixels or more, the speed at the half
        // is about 200. That value becomes the deceleration, while the speed itself is lifted to
        // the minimum of 500.
        EXPECT_TRUE(f.acceleration > 100 && f.acceleration < 500) << f.acceleration;
    }
}

TEST(FlightPath, BrakingSlowsTimeNearTheEnd)
{
    ScopedFakePyx pyx;
    CFlightPath f = Arc(500, 0);
    // Marks braking as begun, so the update keeps the acceleration of 0 set below instead of
    // taking the speed for it; the speed then stays at 500 and only the factor k shortens the
    // step.
    f.brakingStarted = 1;
    f.acceleration = 0;
    f.distance = 0.9 * f.length;   // k = 1 - 0.1 x 4 = 0.6
    f.UpdateBraking(0.01);
    EXPECT_NEAR(0.9 * f.length + 500 * 0.01 * 0.6, f.distance, 1e-6);
}

TEST(FlightPath, ArrivalClampsAndStops)
{
    ScopedFakePyx pyx;
    using Update = void (CFlightPath::*)(double);
    for (Update u : {&CFlightPath::Update, &CFlightPath::UpdateEaseInOut, &CFlightPath::UpdateAccelerating,
                     &CFlightPath::UpdateBraking}) {
        CFlightPath f = Arc(300, 100);
        (f.*u)(100.0);
        EXPECT_TRUE(f.arrived);
        EXPECT_EQ(f.length, f.distance);
        EXPECT_NEAR(700, f.currentX, 1e-3);
        EXPECT_NEAR(300, f.currentY, 1e-3);
        double speed = f.speed;
        (f.*u)(1.0);
        EXPECT_EQ(speed, f.speed);
    }
    // A path of no length arrives at once, at its point, without NaN.
    CFlightPath z;
    z.MakeArc(5, 5, 5, 5);
    z.Update(0.0);
    EXPECT_TRUE(z.arrived);
    EXPECT_EQ(5, z.currentX);
    EXPECT_EQ(5, z.currentY);
    EXPECT_FALSE(std::isnan(z.GetAngle()));
}

TEST(FlightPath, AngleIsMeasuredWithYUp)
{
    ScopedFakePyx pyx;
    struct Case {
        double x1, y1, angle;
    } cases[] = {{500, 0, 0}, {0, -500, kPi / 2}, {-500, 0, kPi}, {0, 500, -kPi / 2}};
    for (const Case& c : cases) {
        CFlightPath f;
        // Straight: handles on the line.
        f.path.points = {vector2f(0, 0), vector2f(c.x1 / 3, c.y1 / 3), vector2f(2 * c.x1 / 3, 2 * c.y1 / 3),
                         vector2f(c.x1, c.y1)};
        f.path.Build();
        // The points are set by hand here, so the curve has to be built and its length copied,
        // which a Make call would otherwise have done.
        f.length = f.path.GetLength();
        // The remainder brings the difference into -pi to pi, so an angle that is a whole turn off
        // counts as equal.
        EXPECT_NEAR(c.angle, std::remainder(f.GetAngle() - c.angle, 2 * kPi) + c.angle, 1e-3);
        f.distance = f.length;   // at the end the heading looks back
        EXPECT_NEAR(c.angle, std::remainder(f.GetAngle() - c.angle, 2 * kPi) + c.angle, 1e-3);
    }
}
