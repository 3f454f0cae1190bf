#include "framework/effects/Spline2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Spline2D MakeSpline(std::initializer_list<vector2f> pts) {
    Spline2D s;
    s.points.assign(pts);
    s.Build();
    return s;
}

TEST(Spline, StraightLineLengthAndWalk) {
    // Evenly spaced handles on a line: a straight segment walked at uniform speed.
    Spline2D s = MakeSpline({{10, 20}, {40, 60}, {70, 100}, {100, 140}});
    ASSERT_GE(s.samples.size(), 2u);
    EXPECT_NEAR(s.GetLength(), 150.0f, 1e-3f);
    EXPECT_EQ(s.samples.front().t, 0.0f);
    EXPECT_EQ(s.samples.back().t, 1.0f);
    for (float d : {0.0f, 1.0f, 37.5f, 75.0f, 120.0f, 149.0f}) {
        vector2f p = s.Evaluate(d);
        EXPECT_NEAR(p.x, 10 + d * 0.6f, 1e-3f) << d;
        EXPECT_NEAR(p.y, 20 + d * 0.8f, 1e-3f) << d;
    }
    // Long straight stretches are still cut up (the halves of every kept interval are at most 50 px).
    EXPECT_GE(s.samples.size(), 3u);
    for (size_t i = 1; i < s.samples.size(); ++i)
        EXPECT_LE(s.samples[i].length - s.samples[i - 1].length, 100.0f + 1e-3f);
}

TEST(Spline, EvaluateClampsToTheEnds) {
    Spline2D s = MakeSpline({{0, 0}, {0, -100}, {100, -100}, {100, 0}});
    vector2f a = s.Evaluate(-5), b = s.Evaluate(s.GetLength() + 10), c = s.Evaluate(1e9f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(b.x, 100.0f);
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_EQ(c.x, 100.0f);
}

TEST(Spline, CurvedArcLengthAndSymmetry) {
    // A symmetric arch of arc length 200 (by numeric integration); the midpoint by distance is the
    // top of the arch.
    Spline2D s = MakeSpline({{0, 0}, {0, -100}, {100, -100}, {100, 0}});
    float len = s.GetLength();
    EXPECT_NEAR(len, 200.0f, 0.05f);
    vector2f mid = s.Evaluate(len / 2);
    EXPECT_NEAR(mid.x, 50.0f, 0.5f);
    EXPECT_NEAR(mid.y, -75.0f, 0.5f);
    for (size_t i = 1; i < s.samples.size(); ++i) {
        EXPECT_GE(s.samples[i].length, s.samples[i - 1].length);
        EXPECT_GT(s.samples[i].t, s.samples[i - 1].t);
    }
}

TEST(Spline, SegmentsShareEndPoints) {
    // Seven points: two segments joined at point 3, where t is one half.
    Spline2D s = MakeSpline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}});
    EXPECT_NEAR(s.GetLength(), 60.0f, 1e-3f);
    bool foundJoint = false;
    for (const auto& smp : s.samples)
        if (smp.t == 0.5f) {
            foundJoint = true;
            EXPECT_EQ(smp.x, 30.0f);
            EXPECT_EQ(smp.y, 0.0f);
            EXPECT_NEAR(smp.length, 30.0f, 1e-3f);
        }
    EXPECT_TRUE(foundJoint);
    vector2f p = s.Evaluate(45);
    EXPECT_NEAR(p.x, 30.0f, 1e-3f);
    EXPECT_NEAR(p.y, 15.0f, 1e-3f);
}

TEST(Spline, FindSampleTable) {
    Spline2D s;
    s.samples = {{0, 0, 0, 0}, {0.25f, 10, 0, 0}, {0.5f, 20, 0, 0}, {1, 40, 0, 0}};
    struct { float d; uint32_t index; } rows[] = {
        {-1, 0}, {0, 0}, {9.99f, 0}, {10, 1}, {15, 1}, {20, 2}, {39, 2}, {40, 3}, {100, 3},
    };
    for (const auto& r : rows) EXPECT_EQ(s.FindSample(r.d), r.index) << r.d;
    s.samples.resize(1);
    EXPECT_EQ(s.FindSample(5), 0u);
}

TEST(Spline, EvalBasisIsTheBezierCurve) {
    Spline2D s;
    EXPECT_EQ(s.EvalBasis(1, 5, 7, 3, 0), 1.0f);
    EXPECT_EQ(s.EvalBasis(1, 5, 7, 3, 1), 3.0f);
    // (1-u)^3 p0 + 3u(1-u)^2 p1 + 3u^2(1-u) p2 + u^3 p3 at u = 0.5
    EXPECT_FLOAT_EQ(s.EvalBasis(1, 5, 7, 3, 0.5f), (1 + 15 + 21 + 3) / 8.0f);
    s.basis = SPLINE_BASIS_CATMULL_ROM;
    EXPECT_FLOAT_EQ(s.EvalBasis(0, 2, 4, 6, 0), 2.0f);   // Catmull-Rom passes through p1..p2
    EXPECT_FLOAT_EQ(s.EvalBasis(0, 2, 4, 6, 1), 4.0f);
}

TEST(Spline, TooFewPointsGiveAnEmptyOrPointCurve) {
    Spline2D none;
    none.Build();
    EXPECT_TRUE(none.samples.empty());
    EXPECT_EQ(none.GetLength(), 0.0f);
    vector2f p = none.Evaluate(10);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);

    Spline2D one = MakeSpline({{5, 6}});
    vector2f q = one.Evaluate(3);
    EXPECT_EQ(q.x, 5.0f);
    EXPECT_EQ(q.y, 6.0f);
    EXPECT_EQ(one.GetLength(), 0.0f);

    Spline2D two = MakeSpline({{5, 6}, {8, 10}});   // no full segment: stays at the start
    EXPECT_EQ(two.GetLength(), 0.0f);
    EXPECT_EQ(two.Evaluate(1).x, 5.0f);
    EXPECT_FALSE(std::isnan(two.samples.front().t));
}

TEST(Spline, RebuildReplacesSamples) {
    Spline2D s = MakeSpline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    s.points = {{0, 0}, {0, 100}, {0, 200}, {0, 300}};
    s.Build();
    EXPECT_NEAR(s.GetLength(), 300.0f, 1e-3f);
    EXPECT_EQ(s.samples.front().length, 0.0f);
}

TEST(Spline, NonFinitePointsEndBuild) {
    Spline2D s = MakeSpline({{0, 0}, {NAN, 0}, {1e30f, 1e30f}, {3, 0}});
    EXPECT_LE(s.samples.size(), (1u << 17) + 2);
}

}  // namespace
