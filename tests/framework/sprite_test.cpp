/*
 * Draws sprites into a fake pyx engine and compares the quads it records with hand-computed
 * corners, texture coordinates, colours and blend modes. Table-driven tests reset the drawing
 * record before each case, so that a case sees its own quad alone. The ClearRect tests bypass
 * drawing and read the fake texture's pixels directly. The shared texture holds a 100 x 50 picture
 * inside 128 x 64 texels, which keeps picture size and texture size distinguishable throughout.
 */
#include "framework/effects/Math2D.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

// Expected corners in the vertex order of a quad: top-left, top-right, bottom-right, bottom-left
// of the unturned picture. The x values come first, then the y values, so corner i is (x[i],
// y[i]).
struct Corners {
    float x[4], y[4];
};

// Checks position only, within 1e-3 because the turned cases go through floating-point
// trigonometry. The label and corner number identify the failing table row, which a bare failure
// inside the loop would not.
void ExpectCorners(const pyxQuad& q, const Corners& c, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.v[i].x, c.x[i], 1e-3) << what << " corner " << i;
        EXPECT_NEAR(q.v[i].y, c.y[i], 1e-3) << what << " corner " << i;
    }
}

// googletest builds a new fixture for each test, so every test starts with its own fake engine and
// its own texture.
class SpriteTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    pyxTexture tex = 0;
    void SetUp() override { tex = pyx->AddTexture(100, 50); }   // texture 128 x 64
};

// The size reported is that of the picture, while the texture range is picture size over texture
// size: 100 / 128 and 50 / 64, both 0.78125. A range of 0 to 1 would also show the unused texels.
TEST_F(SpriteTest, WholeTextureSpriteCoversTheImagePart) {
    CSprite s(tex);
    double w = 0, h = 0;
    s.GetSize(&w, &h);
    EXPECT_EQ(w, 100.0);
    EXPECT_EQ(h, 50.0);
    EXPECT_FLOAT_EQ(s.tu0, 0.0f);
    EXPECT_FLOAT_EQ(s.tv0, 0.0f);
    EXPECT_FLOAT_EQ(s.tu1, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(s.tv1, 50.0f / 64.0f);
    EXPECT_EQ(s.srcX, -1.0);
    EXPECT_EQ(s.srcY, -1.0);
    EXPECT_EQ(s.rotateAboutCentre, 1);
    EXPECT_EQ(s.hasHotSpot, 0);
}

// Plain axis-aligned draws: position, horizontal clipping at the logical screen and texture range.
TEST_F(SpriteTest, PlainDrawGeometryAndClipping) {
    const float tu1 = 100.0f / 128.0f;
    // Clipping has to move the texture edge by the same fraction as the picture edge, or the
    // picture would be squeezed. From x = 1000, 24 of 100 pixels fit before 1024, so u1 becomes
    // 0.24 * tu1; from x = -50 half is cut, so u0 becomes 0.5 * tu1.
    struct Case {
        const char* what;
        double x, y, scale;
        float left, right, bottom, u0, u1;
    } cases[] = {
        {"inside", 10, 20, 1.0, 10, 110, 70, 0.0f, tu1},
        {"scaled", 10, 20, 2.0, 10, 210, 120, 0.0f, tu1},
        {"left half off", -50, 20, 1.0, 0, 50, 70, 0.5f * tu1, tu1},
        {"right part off", 1000, 20, 1.0, 1000, 1024, 70, 0.0f, 0.24f * tu1},
        // w = 1200: u0 moves 50/1200 into the range, u1 back by 126/1200 of it.
        {"both sides off", -50, 20, 12.0, 0, 1024, 620, (50.0f / 1200.0f) * tu1, (1.0f - 126.0f / 1200.0f) * tu1},
    };

    for (const Case& c : cases) {
        pyx->ResetDrawing();
        CSprite s(tex);
        s.Render(c.x, c.y, 1.0, c.scale);
        ASSERT_EQ(pyx->quads.size(), 1u) << c.what;
        const pyxQuad& q = pyx->quads[0];
        // The top stays at y and the bottom is y plus the scaled height: 20 + 50 * 12 = 620 in the
        // widest case. Cutting the sides leaves both untouched.
        ExpectCorners(q, {{c.left, c.right, c.right, c.left}, {(float)c.y, (float)c.y, c.bottom, c.bottom}}, c.what);
        EXPECT_NEAR(q.v[0].tx, c.u0, 1e-5) << c.what;
        EXPECT_NEAR(q.v[1].tx, c.u1, 1e-5) << c.what;
        EXPECT_NEAR(q.v[2].tx, c.u1, 1e-5) << c.what;
        EXPECT_NEAR(q.v[3].tx, c.u0, 1e-5) << c.what;
        EXPECT_FLOAT_EQ(q.v[0].ty, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(q.v[2].ty, 50.0f / 64.0f) << c.what;
        EXPECT_EQ(q.tex, tex) << c.what;
        EXPECT_EQ(q.v[0].z, 0.0f) << c.what;
    }
}

// Touching the border counts as outside: at x = 1024 the left edge lies on the right border, and
// at x = -100 the right edge lies exactly on 0. Neither may leave a zero-width quad behind.
TEST_F(SpriteTest, NothingToShowDrawsNothing) {
    struct Case {
        const char* what;
        double x, alpha, scale;
    } cases[] = {
        {"alpha 0", 10, 0.0, 1.0},
        {"wholly right of the screen", 1024, 1.0, 1.0},
        {"far right", 1500, 1.0, 1.0},
        {"wholly left of the screen", -100, 1.0, 1.0},
        {"far left", -400, 1.0, 1.0},
        {"zero width", 10, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        pyx->ResetDrawing();
        CSprite s(tex);
        s.Render(c.x, 0, c.alpha, c.scale);
        EXPECT_TRUE(pyx->quads.empty()) << c.what;
    }
    // Zero alpha must also stop the two other draw paths. No reset is needed here, since the last
    // case left the record empty.
    CSprite s(tex);
    s.RenderPart(0, 0, 0.0, 0, 1, 0, 1);
    s.RenderTransformed(matrix3f(), 0.0);
    EXPECT_TRUE(pyx->quads.empty());
}

// Alpha ends up in the top byte over white. 0.5 * 255 = 127.5 is expected as 0x80 and 0.25 * 255 =
// 63.75 as 0x40, so plain truncation would fail. Additive drawing is the blend value 0.
TEST_F(SpriteTest, ColourAndBlend) {
    struct Case {
        double alpha;
        bool additive;
        uint32_t col;
        int blend;
    } cases[] = {
        {1.0, false, 0xFFFFFFFFu, PYX_BLEND_ALPHABLEND},
        {0.5, false, 0x80FFFFFFu, PYX_BLEND_ALPHABLEND},
        {0.25, true, 0x40FFFFFFu, 0},
        {1.5, false, 0xFFFFFFFFu, PYX_BLEND_ALPHABLEND},   // never wraps past opaque
    };
    for (const Case& c : cases) {
        pyx->ResetDrawing();
        CSprite s(tex);
        s.Render(10, 10, c.alpha, 1.0, 0.0, c.additive);
        ASSERT_EQ(pyx->quads.size(), 1u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pyx->quads[0].v[i].col, c.col) << c.alpha;
        EXPECT_EQ(pyx->quads[0].blend, c.blend) << c.alpha;
    }
}

// With y pointing down, a positive quarter turn takes an offset (dx, dy) from the pivot to (-dy,
// dx). The top-left corner is (-50, -25) from the centre (60, 45), which becomes (25, -50) and
// lands on (85, -5). Hot spots are given as fractions of the picture, so 0.5, 0.5 is its middle at
// any scale.
TEST_F(SpriteTest, RotationModes) {
    struct Case {
        const char* what;
        bool aboutCentre;
        double hotX, hotY;   // < 0: no hot spot
        double x, y, scale, angle;
        Corners want;
    } cases[] = {
        // Quarter turn about the centre (60, 45) of the picture at (10, 20).
        {"about centre", true, -1, -1, 10, 20, 1.0, kPi / 2, {{85, 85, 35, 35}, {-5, 95, 95, -5}}},
        // Quarter turn about the top-left corner.
        {"about corner", false, -1, -1, 10, 20, 1.0, kPi / 2, {{10, 10, -40, -40}, {20, 120, 120, 20}}},
        // A hot spot in the middle turns like the centre rotation, whatever the flag says.
        {"hot spot centre", false, 0.5, 0.5, 10, 20, 1.0, kPi / 2, {{85, 85, 35, 35}, {-5, 95, 95, -5}}},
        // Hot spot at the top-left, scale 2, turned a quarter: about (x, y).
        {"hot spot corner scaled", true, 0.0, 0.0, 10, 20, 2.0, kPi / 2, {{10, 10, -90, -90}, {20, 220, 220, 20}}},
        // Unturned with a hot spot: the top-left stays at (x, y), and nothing is clipped.
        {"hot spot unturned", true, 0.25, 0.75, -50, 20, 2.0, 0.0, {{-50, 150, 150, -50}, {20, 20, 120, 120}}},
    };
    for (const Case& c : cases) {
        pyx->ResetDrawing();
        CSprite s(tex);
        s.rotateAboutCentre = c.aboutCentre;
        // Without this call the sprite keeps hasHotSpot at 0, and rotateAboutCentre alone picks
        // the pivot.
        if (c.hotX >= 0) s.SetHotSpot(c.hotX, c.hotY);
        s.Render(c.x, c.y, 1.0, c.scale, c.angle);
        ASSERT_EQ(pyx->quads.size(), 1u) << c.what;
        const pyxQuad& q = pyx->quads[0];
        ExpectCorners(q, c.want, c.what);
        // Texture corners follow the picture corners and are never clipped when turned.
        EXPECT_FLOAT_EQ(q.v[0].tx, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(q.v[1].tx, 100.0f / 128.0f) << c.what;
        EXPECT_FLOAT_EQ(q.v[2].ty, 50.0f / 64.0f) << c.what;
        EXPECT_EQ(q.v[0].col, 0xFFFFFFFFu) << c.what;
    }
}

// Points multiply from the left as (x, y, 1), so the translation sits in the third row. Corner
// (100, 0) gives (0 + 5, 100 + 7) = (5, 107). Column-vector use of the same matrix would lose the
// shift by 5 and 7.
TEST_F(SpriteTest, RenderTransformedMapsCornersAsRowVectors) {
    CSprite s(tex);
    // Swap axes and translate: (x, y) -> (y + 5, x + 7).
    matrix3f m(0, 1, 0, 1, 0, 0, 5, 7, 1);
    s.RenderTransformed(m, 0.5, true);
    ASSERT_EQ(pyx->quads.size(), 1u);
    const pyxQuad& q = pyx->quads[0];
    ExpectCorners(q, {{5, 5, 55, 55}, {7, 107, 107, 7}}, "transformed");
    EXPECT_EQ(q.v[0].col, 0x80FFFFFFu);
    EXPECT_EQ(q.blend, 0);
}

// The fractions choose a piece, and that piece is drawn where it lies in the whole picture, not
// moved to (x, y): left is 10 + 0.25 * 100 = 35, bottom is 20 + 0.5 * 50 = 45.
TEST_F(SpriteTest, RenderPartDrawsTheFraction) {
    CSprite s(tex);
    s.RenderPart(10, 20, 1.0, 0.25, 0.75, 0.0, 0.5);
    ASSERT_EQ(pyx->quads.size(), 1u);
    const pyxQuad& q = pyx->quads[0];
    ExpectCorners(q, {{35, 85, 85, 35}, {20, 20, 45, 45}}, "part");
    const float tu1 = 100.0f / 128.0f, tv1 = 50.0f / 64.0f;
    EXPECT_NEAR(q.v[0].tx, 0.25f * tu1, 1e-6);
    EXPECT_NEAR(q.v[1].tx, 0.75f * tu1, 1e-6);
    EXPECT_NEAR(q.v[0].ty, 0.0f, 1e-6);
    EXPECT_NEAR(q.v[2].ty, 0.5f * tv1, 1e-6);
    EXPECT_EQ(q.blend, PYX_BLEND_ALPHABLEND);

    // A sub-rectangle maps the fractions into its own texture range.
    pyx->ResetDrawing();
    // Filled in by hand to get a texture range that does not start at 0. The fraction 0.5 then
    // maps to 0.5 + 0.5 * (0.75 - 0.5) = 0.625 across and 0.25 + 0.5 * 0.25 = 0.375 down.
    CSprite sub;
    sub.texture = tex;
    sub.width = 40;
    sub.height = 40;
    sub.tu0 = 0.5f;
    sub.tu1 = 0.75f;
    sub.tv0 = 0.25f;
    sub.tv1 = 0.5f;
    sub.RenderPart(0, 0, 1.0, 0.5, 1.0, 0.5, 1.0);
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_NEAR(pyx->quads[0].v[0].tx, 0.625f, 1e-6);
    EXPECT_NEAR(pyx->quads[0].v[0].ty, 0.375f, 1e-6);
    EXPECT_NEAR(pyx->quads[0].v[2].tx, 0.75f, 1e-6);
}

TEST_F(SpriteTest, ClearRectUsesTheTextureRowsAndClips) {
    CSprite s(tex);
    FakePyx::FakeTexture& t = pyx->textures[tex];
    std::fill(t.pixels.begin(), t.pixels.end(), 0xFFFFFFFFu);
    // Rows are 128 texels apart although the picture is 100 wide. Stepping by the picture width
    // would put every row after the first in the wrong place.
    const int tw = t.texW;   // 128

    // Left and top are inclusive, right and bottom exclusive: columns 2 to 4 and rows 1 to 2,
    // which makes 3 * 2 = 6 pixels.
    s.ClearRect(2, 1, 5, 3);
    int cleared = 0;
    for (int y = 0; y < t.texH; ++y)
        for (int x = 0; x < tw; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            const uint32_t px = t.pixels[(size_t)y * tw + x];
            EXPECT_EQ(px, inside ? 0u : 0xFFFFFFFFu) << x << "," << y;
            cleared += px == 0;
        }
    EXPECT_EQ(cleared, 6);

    // A rectangle reaching past the texture is cut at its edges.
    std::fill(t.pixels.begin(), t.pixels.end(), 0xFFFFFFFFu);
    // The cut is at the texture's edges, not the picture's: columns 120 to 127 and rows 60 to 63
    // lie outside the 100 x 50 picture and are still cleared, 8 * 4 pixels. Row 59 just above must
    // survive.
    s.ClearRect(120, 60, 2000, 900);
    cleared = 0;
    for (uint32_t px : t.pixels) cleared += px == 0;
    EXPECT_EQ(cleared, 8 * 4);
    EXPECT_EQ(t.pixels[63 * tw + 127], 0u);
    EXPECT_EQ(t.pixels[59 * tw + 127], 0xFFFFFFFFu);

    std::fill(t.pixels.begin(), t.pixels.end(), 0xFFFFFFFFu);
    // Negative starts are raised to 0, leaving the single pixel (0, 0).
    s.ClearRect(-10, -10, 1, 1);
    EXPECT_EQ(t.pixels[0], 0u);
    EXPECT_EQ(t.pixels[1], 0xFFFFFFFFu);
}

TEST_F(SpriteTest, ClearRectWithoutALockChangesNothing) {
    CSprite s(tex);
    s.texture = 999;   // no such texture: the lock fails
    s.ClearRect(0, 0, 10, 10);
    for (uint32_t px : pyx->textures[tex].pixels) ASSERT_EQ(px, 0u);
    // The sprite names another handle, so the lock count of the real texture stays at 0.
    EXPECT_EQ(pyx->textures[tex].locks, 0);
}

}  // namespace
