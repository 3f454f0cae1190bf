// Row-major 4x4 matrices applied to row vectors: p' = p * M, translation in the last row.
// a * b applies a first, then b (the order the device code writes its transforms in).
#pragma once

#include "engine/pyx.h"

#include <cmath>

struct Matrix4 {
    float m[4][4];

    static Matrix4 Identity() {
        Matrix4 r{};
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
        return r;
    }
    static Matrix4 Scale(float x, float y, float z) {
        Matrix4 r = Identity();
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    static Matrix4 Translate(float x, float y, float z) {
        Matrix4 r = Identity();
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    // Rotation about z by a radians (x towards y for positive a, row vectors).
    static Matrix4 RotateZ(float a) {
        Matrix4 r = Identity();
        float c = std::cos(a), s = std::sin(a);
        r.m[0][0] = c;
        r.m[0][1] = s;
        r.m[1][0] = -s;
        r.m[1][1] = c;
        return r;
    }
    // Left-handed orthographic off-centre projection: x in [l, r] and y in [b, t] to [-1, 1],
    // z in [zn, zf] to [0, 1].
    static Matrix4 OrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
        Matrix4 o = Identity();
        o.m[0][0] = 2.0f / (r - l);
        o.m[1][1] = 2.0f / (t - b);
        o.m[2][2] = 1.0f / (zf - zn);
        o.m[3][0] = (l + r) / (l - r);
        o.m[3][1] = (t + b) / (b - t);
        o.m[3][2] = zn / (zn - zf);
        return o;
    }

    Matrix4 operator*(const Matrix4& b) const {
        Matrix4 r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += m[i][k] * b.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }

    // (x, y, z, 1) * M, divided by w.
    void TransformPoint(float x, float y, float z, float* ox, float* oy, float* oz = nullptr) const {
        float rx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        float ry = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        float rz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
        float rw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        if (rw != 0.0f && rw != 1.0f) {
            rx /= rw;
            ry /= rw;
            rz /= rw;
        }
        if (ox) *ox = rx;
        if (oy) *oy = ry;
        if (oz) *oz = rz;
    }

    pyxMatrix ToPyx() const {
        pyxMatrix p;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) p.m[i][j] = m[i][j];
        return p;
    }
    static Matrix4 FromPyx(const pyxMatrix& p) {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[i][j] = p.m[i][j];
        return r;
    }
};
