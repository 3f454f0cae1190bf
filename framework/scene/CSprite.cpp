/*
 * Turns a picture's place, scale, angle and alpha into the four corners of one textured quad.
 * Render sends hot-spot sprites through a matrix to RenderTransformed, cuts upright ones at the
 * left and right screen edges, and computes turned corners itself. The drawing paths end in
 * EmitQuad, which uses g_pPyx untested, so its callers check it first. Corners run top-left,
 * top-right, bottom-right, bottom-left. ClearRect instead changes the texture's pixels, which
 * shows in every sprite that shares the texture.
 */
#include "framework/scene/CSprite.h"

#include "framework/Globals.h"
#include "framework/effects/Math2D.h"
#include "framework/scene/QuadBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

const double kScreenWidth = 1024.0;   // the logical screen

}  // namespace

CSprite::CSprite() {}

CSprite::CSprite(pyxTexture tex) : texture(tex) {
    if (!g_pPyx || !tex) return;
    int iw = g_pPyx->Texture_GetWidth(tex, true);
    int ih = g_pPyx->Texture_GetHeight(tex, true);
    int tw = g_pPyx->Texture_GetWidth(tex, false);
    int th = g_pPyx->Texture_GetHeight(tex, false);
    width = iw;
    height = ih;
    // The image may fill only part of its texture: 100 pixels in a 128-pixel texture give tu1 =
    // 0.78125.
    tu1 = tw > 0 ? (float)iw / (float)tw : 0.0f;
    tv1 = th > 0 ? (float)ih / (float)th : 0.0f;
}

void CSprite::GetSize(double* w, double* h) const {
    if (w) *w = width;
    if (h) *h = height;
}

void CSprite::SetHotSpot(double fx, double fy) {
    hotX = (float)fx;
    hotY = (float)fy;
    // Even a hot spot of (0, 0) switches Render to the matrix path, where rotateAboutCentre no
    // longer counts.
    hasHotSpot = 1;
}

void CSprite::EmitQuad(const float xs[4], const float ys[4], float u0, float v0, float u1, float v1,
                       uint32_t col, int blend) const {
    const pyxQuad q = MakeQuad(xs, ys, texture, u0, v0, u1, v1, col, blend);
    g_pPyx->Gfx_RenderQuad(&q);
}

void CSprite::Render(double x, double y, double alpha, double scale, double angle, bool additive) const {
    if (alpha == 0.0 || !g_pPyx) return;
    const int blend = additive ? 0 : PYX_BLEND_ALPHABLEND;

    if (hasHotSpot) {
        // Turn about the hot spot, keeping the unrotated top-left at (x, y).
        const double hx = hotX * width, hy = hotY * height;
        const double c = std::cos(angle), s = std::sin(angle);
        const double m00 = scale * c, m01 = scale * s, m10 = -scale * s, m11 = scale * c;
        // The translation is solved so that the hot spot lands on (x + hx * scale, y + hy * scale)
        // at any angle. With width 100, hotX 0.5, scale 2 and x = 10 it stays at screen x 110.
        const double tx = -hx * m00 - hy * m10 + hx * scale + x;
        const double ty = -hx * m01 - hy * m11 + hy * scale + y;
        matrix3f m((float)m00, (float)m01, 0.0f, (float)m10, (float)m11, 0.0f, (float)tx, (float)ty, 1.0f);
        RenderTransformed(m, alpha, additive);
        return;
    }

    const uint32_t col = WhiteWithAlpha(alpha);
    const double w = width * scale, h = height * scale;

    if (angle == 0.0) {
        // A zero-width or wholly off-screen sprite has nothing to show (and would divide by zero).
        if (w == 0.0) return;
        if (w > 0.0 && (x >= kScreenWidth || x + w <= 0.0)) return;
        double left = x, right = x + w;
        float u0 = tu0, u1 = tu1;
        if (x < 0.0) {
            left = 0.0;
            // The texture is cut by the same share as the quad: x = -20 with w = 100 starts a
            // fifth of the way into tu0..tu1.
            u0 = (float)(tu0 + (-x / w) * (tu1 - tu0));
        }
        if (x + w > kScreenWidth) {
            right = kScreenWidth;
            // At x = 974 with w = 100, 50 pixels lie beyond 1024, so u1 stops halfway. Top and
            // bottom are not cut here.
            u1 = (float)(tu0 + (1.0 - (x + w - kScreenWidth) / w) * (tu1 - tu0));
        }
        const float xs[4] = {(float)left, (float)right, (float)right, (float)left};
        const float ys[4] = {(float)y, (float)y, (float)(y + h), (float)(y + h)};
        EmitQuad(xs, ys, u0, tv0, u1, tv1, col, blend);
        return;
    }

    const double c = std::cos(angle), s = std::sin(angle);
    float xs[4], ys[4];
    if (rotateAboutCentre) {
        const double cx = x + w / 2, cy = y + h / 2;
        const double px[4] = {x, x + w, x + w, x};
        const double py[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i) {
            // Screen y grows downwards, so a positive angle turns the picture clockwise.
            xs[i] = (float)(cx + c * (px[i] - cx) - s * (py[i] - cy));
            ys[i] = (float)(cy + s * (px[i] - cx) + c * (py[i] - cy));
        }
    } else {
        // The top-left corner stays put; the top edge runs along (c, s) and the left edge along
        // (-s, c). A quarter turn of a 100 by 50 sprite puts the top-right corner at (x, y + 100)
        // and the bottom-left at (x - 50, y).
        xs[0] = (float)x;                        ys[0] = (float)y;
        xs[1] = (float)(x + w * c);              ys[1] = (float)(y + w * s);
        xs[2] = (float)(x + w * c - h * s);      ys[2] = (float)(y + w * s + h * c);
        xs[3] = (float)(x - h * s);              ys[3] = (float)(y + h * c);
    }
    EmitQuad(xs, ys, tu0, tv0, tu1, tv1, col, blend);
}

void CSprite::RenderTransformed(const matrix3f& m, double alpha, bool additive) const {
    if (alpha == 0.0 || !g_pPyx) return;
    const float w = (float)width, h = (float)height;
    const float px[4] = {0.0f, w, w, 0.0f};
    const float py[4] = {0.0f, 0.0f, h, h};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        // The corners go in at unscaled pixel size, so any scale must already be in m.
        const vector2f q = m.Transform(vector2f(px[i], py[i]));
        xs[i] = q.x;
        ys[i] = q.y;
    }
    EmitQuad(xs, ys, tu0, tv0, tu1, tv1, WhiteWithAlpha(alpha), additive ? 0 : PYX_BLEND_ALPHABLEND);
}

void CSprite::RenderPart(double x, double y, double alpha, double fx0, double fx1, double fy0,
                         double fy1) const {
    if (alpha == 0.0 || !g_pPyx) return;
    const float l = (float)(x + width * fx0), r = (float)(x + width * fx1);
    const float t = (float)(y + height * fy0), b = (float)(y + height * fy1);
    const float xs[4] = {l, r, r, l};
    const float ys[4] = {t, t, b, b};
    // The same fractions cut the quad and the texture, so the part keeps its size and place within
    // the whole: 0.25..0.5 of a 200-pixel sprite covers x + 50 to x + 100.
    const float u0 = (float)(tu0 + (tu1 - tu0) * fx0), u1 = (float)(tu0 + (tu1 - tu0) * fx1);
    const float v0 = (float)(tv0 + (tv1 - tv0) * fy0), v1 = (float)(tv0 + (tv1 - tv0) * fy1);
    EmitQuad(xs, ys, u0, v0, u1, v1, WhiteWithAlpha(alpha), PYX_BLEND_ALPHABLEND);
}

void CSprite::ClearRect(int x0, int y0, int x1, int y1) {
    if (!g_pPyx || !texture) return;
    // Rows are as long as the texture, whatever the picture's size; clip to the texture.
    const int tw = g_pPyx->Texture_GetWidth(texture, false);
    const int th = g_pPyx->Texture_GetHeight(texture, false);
    if (tw <= 0 || th <= 0) return;
    uint32_t* pixels = g_pPyx->Texture_Lock(texture, false);
    if (!pixels) return;
    // An inverted or wholly outside rectangle leaves an empty range, so the loops write nothing,
    // yet the lock is still paired with its unlock.
    const int cx0 = std::max(x0, 0), cx1 = std::min(x1, tw);
    const int cy0 = std::max(y0, 0), cy1 = std::min(y1, th);
    for (int y = cy0; y < cy1; ++y)
        for (int x = cx0; x < cx1; ++x) pixels[(size_t)y * tw + x] = 0;
    g_pPyx->Texture_Unlock(texture);
}
