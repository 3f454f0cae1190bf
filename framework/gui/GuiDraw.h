// Small drawing helpers shared by the stock widgets and the cursor.
#pragma once

#include "engine/pyx.h"
#include "framework/Globals.h"

// One quad from (l, t) to (r, b) at depth 0, all corners of one colour.
inline pyxQuad MakeGuiQuad(double l, double t, double r, double b, pyxTexture tex, float u0, float v0,
                           float u1, float v1, uint32_t col, int blend = PYX_BLEND_ALPHABLEND) {
    pyxQuad q;
    const float xs[4] = {(float)l, (float)r, (float)r, (float)l};
    const float ys[4] = {(float)t, (float)t, (float)b, (float)b};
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

inline void DrawGuiQuad(const pyxQuad& q) {
    if (g_pPyx) g_pPyx->Gfx_RenderQuad(&q);
}

// Colour attributes: hexadecimal, strtoul rules.
uint32_t ParseHexColour(const char* text, uint32_t fallback);
// "left"/"top" 0, "center" 1, "right"/"bottom" 2; anything else keeps value.
int ParseHAlign(const char* text, int value);
int ParseVAlign(const char* text, int value);
