// Building the engine's quads and colours the same way everywhere they are drawn.
#pragma once

#include "engine/pyx.h"

#include <cmath>
#include <cstdint>

// A quad through four corners (top-left, top-right, bottom-right, bottom-left) at depth 0, all of
// one colour; the texture rectangle (u0, v0)-(u1, v1) is laid on the corners in the same order.
inline pyxQuad MakeQuad(const float xs[4], const float ys[4], pyxTexture tex, float u0, float v0, float u1,
                        float v1, uint32_t col, int blend) {
    pyxQuad q;
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.0f;
        q.v[i].col = col;
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
    }
    q.tex = tex;
    q.blend = blend;
    return q;
}

// The axis-aligned quad from (l, t) to (r, b).
inline pyxQuad MakeRectQuad(double l, double t, double r, double b, pyxTexture tex, float u0, float v0, float u1,
                            float v1, uint32_t col, int blend) {
    const float xs[4] = {(float)l, (float)r, (float)r, (float)l};
    const float ys[4] = {(float)t, (float)t, (float)b, (float)b};
    return MakeQuad(xs, ys, tex, u0, v0, u1, v1, col, blend);
}

// Alpha 0..1 to a colour byte: rounded half up, clamped to 0..255, NaN as 0.
inline uint32_t AlphaToByte(double alpha) {
    const double v = std::trunc(alpha * 255.0 + 0.5);
    if (!(v > 0.0)) return 0;
    if (v > 255.0) return 255;
    return (uint32_t)v;
}

// White at the given alpha, the colour of untinted pictures and text.
inline uint32_t WhiteWithAlpha(double alpha) { return (AlphaToByte(alpha) << 24) | 0x00FFFFFFu; }
