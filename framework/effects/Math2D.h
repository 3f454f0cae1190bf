// Small 2D math shared by the effects and the sprites: points, 4x4 basis matrices and 2D affine
// transforms.
#pragma once

#include <cmath>

// A 2D point or direction.
struct vector2f {
    float x, y;
    vector2f() : x(0), y(0) {}
    vector2f(float ax, float ay) : x(ax), y(ay) {}
    vector2f operator+(const vector2f& o) const { return vector2f(x + o.x, y + o.y); }
    vector2f operator-(const vector2f& o) const { return vector2f(x - o.x, y - o.y); }
    vector2f operator*(float s) const { return vector2f(x * s, y * s); }
    bool operator==(const vector2f& o) const { return x == o.x && y == o.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

// A 4x4 matrix stored row by row (m[row][column]); holds a spline basis.
struct matrix4f {
    float m[4][4];
    constexpr matrix4f() : m{} {}
    constexpr matrix4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}
    constexpr matrix4f(const matrix4f& o) : m{} {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] = o.m[r][c];
    }
    constexpr matrix4f& operator=(const matrix4f& o) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] = o.m[r][c];
        return *this;
    }
};

// A 2D affine transform for row vectors: (x, y) becomes (x m[0][0] + y m[1][0] + m[2][0],
// x m[0][1] + y m[1][1] + m[2][1]). The translation sits in the last row; m[0][2] and m[1][2]
// stay 0 and m[2][2] stays 1. a * b is the transform that applies b first, then a.
struct matrix3f {
    float m[3][3];

    // The identity.
    matrix3f() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    matrix3f(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
             float a22)
        : m{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}} {}

    float& at(int r, int c) { return m[r][c]; }
    float at(int r, int c) const { return m[r][c]; }

    static void Scale(matrix3f* out, float sx, float sy);
    static void Translation(matrix3f* out, float tx, float ty);
    static void Rotation(matrix3f* out, float angle);
    static void RotationAround(matrix3f* out, float angle, float px, float py);

    matrix3f operator*(const matrix3f& b) const;

    // The point p transformed.
    vector2f Transform(const vector2f& p) const {
        return vector2f(p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]);
    }
};
