// Small drawing helpers shared by the stock widgets and the cursor.
#pragma once

#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/scene/QuadBuilder.h"

// One quad from (l, t) to (r, b) at depth 0, all corners of one colour.
inline pyxQuad MakeGuiQuad(double l, double t, double r, double b, pyxTexture tex, float u0, float v0,
                           float u1, float v1, uint32_t col, int blend = PYX_BLEND_ALPHABLEND) {
    return MakeRectQuad(l, t, r, b, tex, u0, v0, u1, v1, col, blend);
}

inline void DrawGuiQuad(const pyxQuad& q) {
    if (g_pPyx) g_pPyx->Gfx_RenderQuad(&q);
}

// Colour attributes: hexadecimal, strtoul rules.
uint32_t ParseHexColour(const char* text, uint32_t fallback);
// "left"/"top" 0, "center" 1, "right"/"bottom" 2; anything else keeps value.
int ParseHAlign(const char* text, int value);
int ParseVAlign(const char* text, int value);
