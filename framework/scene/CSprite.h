// A drawable picture: a texture handle, the rectangle of it in use, its pixel size and an
// optional hot spot. Drawn as one textured quad through the engine's batch.
#pragma once

#include "engine/pyx.h"

#include <cstdint>

struct matrix3f;

class CSprite {
public:
    // A sprite with no texture (texture-pack sub-rectangles are filled in by the cache).
    CSprite();
    // A whole-texture sprite: tu1/tv1 cover the image part of the (power-of-two) texture.
    explicit CSprite(pyxTexture tex);

    void GetSize(double* w, double* h) const;
    void SetHotSpot(double fx, double fy);

    // Top-left at (x, y) in logical pixels; angle in radians; alpha 0..1.
    void Render(double x, double y, double alpha = 1.0, double scale = 1.0, double angle = 0.0,
                bool additive = false) const;
    // The corners (0,0)..(width,height) through m (row vectors, translation in the last row).
    void RenderTransformed(const matrix3f& m, double alpha = 1.0, bool additive = false) const;
    // The part between the fractions fx0..fx1 across and fy0..fy1 down.
    void RenderPart(double x, double y, double alpha, double fx0, double fx1, double fy0,
                    double fy1) const;
    // Makes the texture pixels of [x0, x1) x [y0, y1) fully transparent (clipped to the texture).
    void ClearRect(int x0, int y0, int x1, int y1);

    uint8_t subRect = 0;             // 1: a texture-pack sub-rectangle
    uint8_t rotateAboutCentre = 1;   // 0: a rotated plain draw turns about the top-left corner
    double srcX = -1.0, srcY = -1.0; // top-left in the atlas; -1 for a whole texture
    double width = 0.0, height = 0.0;
    float tu0 = 0.0f, tv0 = 0.0f, tu1 = 0.0f, tv1 = 0.0f;
    pyxTexture texture = 0;          // owned by the cache, never by the sprite
    uint8_t hasHotSpot = 0;
    float hotX = 0.0f, hotY = 0.0f;  // fractions of width and height

private:
    void EmitQuad(const float xs[4], const float ys[4], float u0, float v0, float u1, float v1,
                  uint32_t col, int blend) const;
};
