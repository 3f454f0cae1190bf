/*
 * Pushes single points through the 2D affine matrix: each kind of constructed matrix is tried
 * alone, then products in both orders, including results stored back over an operand.
 */
#include "framework/effects/Math2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kHalfPi = 1.57079632679f;

// The tolerance of 1e-4 absorbs the rounding that a float quarter turn brings in; `what` names the
// failing case.
void ExpectPoint(const matrix3f& m, vector2f in, vector2f out, const char* what) {
    vector2f p = m.Transform(in);
    EXPECT_NEAR(p.x, out.x, 1e-4f) << what;
    EXPECT_NEAR(p.y, out.y, 1e-4f) << what;
}

TEST(Matrix3f, Constructions) {
    matrix3f s, t, r;
    matrix3f::Scale(&s, 2, 3);
    matrix3f::Translation(&t, 5, -7);
    matrix3f::RotationAround(&r, kHalfPi, 10, 20);
    ExpectPoint(s, {4, 5}, {8, 15}, "scale");
    ExpectPoint(t, {4, 5}, {9, -2}, "translation");
    // A quarter turn clockwise on screen about (10, 20).
    ExpectPoint(r, {11, 20}, {10, 21}, "rotation around");
    ExpectPoint(r, {10, 20}, {10, 20}, "pivot stays");
    // The offsets sit in the third row, while the third column stays (0, 0, 1) in all three
    // matrices.
    EXPECT_FLOAT_EQ(t.m[2][0], 5);
    EXPECT_FLOAT_EQ(t.m[2][1], -7);
    for (const matrix3f* m : {&s, &t, &r}) {
        EXPECT_EQ(m->m[0][2], 0.0f);
        EXPECT_EQ(m->m[1][2], 0.0f);
        EXPECT_EQ(m->m[2][2], 1.0f);
    }
}

TEST(Matrix3f, ProductAppliesRightOperandFirst) {
    matrix3f s, t;
    matrix3f::Scale(&s, 2, 2);
    matrix3f::Translation(&t, 10, 0);
    // (1, 1) moves to (11, 1) and doubles to (22, 2); the other order gives (2, 2), then (12, 2).
    ExpectPoint(s * t, {1, 1}, {22, 2}, "translate then scale");
    ExpectPoint(t * s, {1, 1}, {12, 2}, "scale then translate");
    matrix3f a = t;
    a = a * s;   // the result may overwrite an operand
    ExpectPoint(a, {1, 1}, {12, 2}, "stored into the left operand");
    matrix3f b = s;
    b = t * b;
    ExpectPoint(b, {1, 1}, {12, 2}, "stored into the right operand");
}

}  // namespace
