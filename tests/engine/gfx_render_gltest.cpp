// The batch renderer on a live engine (real GL on the offscreen driver): pixels read back for
// the blend modes and colour operations, flush rules by draw-call counts, textures, targets,
// direct access, the lost device and snapshots.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"

#include "tests/support/FakePyx.h"

#include "tests/support/ScreenPixels.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

PYX* g_engine = nullptr;

PYX_Impl* E() { return g_pPyxImpl; }
PyxGfx* G() { return g_pPyxImpl->gfx; }

int g_restoreCalls = 0;
bool CountRestore() {
    ++g_restoreCalls;
    return true;
}

uint32_t ReadBack(int x, int y) { return ReadScreenPixel(x, y); }

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol = 2) {
    for (int s : {16, 8, 0})
        if (std::abs(Channel(got, s) - Channel(want, s)) > tol)
        {
            char buf[64];
            snprintf(buf, sizeof buf, "got 0x%08x, want 0x%08x", got, want);
            return ::testing::AssertionFailure() << buf;
        }
    return ::testing::AssertionSuccess();
}

pyxTexture Solid(uint32_t argb, int w = 1, int h = 1) {
    pyxTexture t = E()->Texture_Create(w, h);
    uint32_t* p = E()->Texture_Lock(t, false);
    int tw = E()->Texture_GetWidth(t), th = E()->Texture_GetHeight(t);
    for (int i = 0; i < tw * th; ++i) p[i] = argb;
    E()->Texture_Unlock(t);
    return t;
}

pyxQuad Quad(float x0, float y0, float x1, float y1, pyxTexture tex, int blend, uint32_t col = 0xFFFFFFFF,
             float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float z = 0.5f) {
    pyxQuad q;
    q.v[0] = {x0, y0, z, col, u0, v0};
    q.v[1] = {x1, y0, z, col, u1, v0};
    q.v[2] = {x1, y1, z, col, u1, v1};
    q.v[3] = {x0, y1, z, col, u0, v1};
    q.tex = tex;
    q.blend = blend;
    return q;
}

class GfxGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_engine = pyxCreate(PYX_VERSION);
        ASSERT_NE(g_engine, nullptr);
        g_engine->System_SetStateInt(PYX_SCREENWIDTH, 1024);
        g_engine->System_SetStateInt(PYX_SCREENHEIGHT, 768);
        g_engine->System_SetStateBool(PYX_WINDOWED, true);
        g_engine->System_SetStateBool(PYX_SHOWSPLASH, false);
        g_engine->System_SetStateBool(PYX_USESOUND, false);
        g_engine->System_SetStateBool(PYX_ZBUFFER, true);
        g_engine->System_SetStateBool(PYX_ZENABLE, false);
        g_engine->System_SetStateFunc(PYX_GFXRESTOREFUNC, CountRestore);
        ASSERT_TRUE(g_engine->System_Initiate()) << g_engine->System_GetErrorMessage();
    }
    static void TearDownTestSuite() {
        if (!g_engine) return;
        g_engine->System_Shutdown();
        g_engine->Release();
        g_engine = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(g_engine, nullptr);
        E()->bZEnable = false;
        g_GfxVideoModeRequest = nullptr;
    }
    void TearDown() override {
        if (E()->bSceneOpen) E()->Gfx_EndScene();
        G()->dev->SetFrameReuse(true);
        for (pyxTexture t : made_) E()->Texture_Free(t);
    }
    pyxTexture Keep(pyxTexture t) {
        made_.push_back(t);
        return t;
    }
    uint64_t Draws() const { return G()->dev->drawCalls; }

    std::vector<pyxTexture> made_;
};

}  // namespace

// ---- pixels ---------------------------------------------------------------------------------

TEST_F(GfxGL, BlendModesAndColourOperations) {
    const uint32_t bg = 0xFF204060;
    const uint32_t texel = 0x80FF8040;  // alpha about one half
    const uint32_t col = 0xFF808080;
    pyxTexture t = Keep(Solid(texel));
    const double a = 0x80 / 255.0;
    auto mix = [&](int src, int dst, bool add) {
        double s = src / 255.0, d = dst / 255.0;
        double r = add ? s * a + d : s * a + d * (1 - a);
        return uint32_t(std::lround(std::min(r, 1.0) * 255));
    };
    auto expect = [&](int sr, int sg, int sb, bool add) {
        return 0xFF000000u | (mix(sr, 0x20, add) << 16) | (mix(sg, 0x40, add) << 8) | mix(sb, 0x60, add);
    };
    struct Case {
        const char* name;
        int blend;
        uint32_t want;
    };
    const Case cases[] = {
        // texture x vertex colour, normal blending
        {"modulate, alpha blend", PYX_BLEND_DEFAULT, expect(0x80, 0x40, 0x20, false)},
        // additive: the destination is kept whole
        {"modulate, additive", PYX_BLEND_ALPHAADD, expect(0x80, 0x40, 0x20, true)},
        // texture + vertex colour, clamped
        {"colour add", PYX_BLEND_COLORADD | PYX_BLEND_ALPHABLEND, expect(0xFF, 0xFF, 0xC0, false)},
        // vertex colour only; the texture's alpha still applies
        {"vertex colour", PYX_BLEND_VERTEXCOLOR | PYX_BLEND_ALPHABLEND, expect(0x80, 0x80, 0x80, false)},
        {"vertex colour, additive", PYX_BLEND_VERTEXCOLOR, expect(0x80, 0x80, 0x80, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(E()->Gfx_BeginScene());
        E()->Gfx_Clear(bg);
        pyxQuad q = Quad(100, 100, 200, 200, t, c.blend, col);
        E()->Gfx_RenderQuad(&q);
        E()->Gfx_EndScene();
        EXPECT_TRUE(Near(ReadBack(150, 150), c.want));
        EXPECT_TRUE(Near(ReadBack(50, 50), bg, 0));
    }
}

TEST_F(GfxGL, UntexturedQuadsLinesAndTrianglesUseTheVertexColour) {
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    pyxQuad q = Quad(10, 10, 60, 60, 0, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    pyxTriangle tr;
    tr.v[0] = {100, 10, 0.5f, 0xFF00FF00, 0, 0};
    tr.v[1] = {160, 10, 0.5f, 0xFF00FF00, 0, 0};
    tr.v[2] = {100, 70, 0.5f, 0xFF00FF00, 0, 0};
    tr.tex = 0;
    tr.blend = PYX_BLEND_DEFAULT;
    E()->Gfx_RenderTriangle(&tr);
    E()->Gfx_RenderLine(200, 20.5f, 260, 20.5f, 0xFFFF0000);
    // Vertex colour alone, its alpha included, whichever colour operation asks for it.
    pyxQuad half = Quad(300, 10, 360, 60, 0, PYX_BLEND_VERTEXCOLOR | PYX_BLEND_ALPHABLEND, 0x80FF0000);
    E()->Gfx_RenderQuad(&half);
    pyxQuad half2 = Quad(400, 10, 460, 60, 0, PYX_BLEND_DEFAULT, 0x80FF0000);
    E()->Gfx_RenderQuad(&half2);
    E()->Gfx_EndScene();
    EXPECT_TRUE(Near(ReadBack(30, 30), 0xFFFFFFFF, 0));
    EXPECT_TRUE(Near(ReadBack(330, 30), 0xFF800000));
    EXPECT_EQ(ReadBack(330, 30), ReadBack(430, 30));
    EXPECT_TRUE(Near(ReadBack(110, 20), 0xFF00FF00, 0));
    EXPECT_TRUE(Near(ReadBack(150, 60), 0xFF000000, 0));  // outside the triangle's hypotenuse
    EXPECT_TRUE(Near(ReadBack(230, 20), 0xFFFF0000, 0));
}

// With depth writes on, a pixel the alpha test drops leaves no depth behind.
TEST_F(GfxGL, AlphaTestDropsOnlyFullyTransparentPixels) {
    E()->bZEnable = true;  // the state is fixed once the engine runs
    pyxTexture clear = Keep(Solid(0x00FFFFFF));
    pyxTexture faint = Keep(Solid(0x01FFFFFF));
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    pyxQuad a = Quad(0, 0, 100, 100, clear, PYX_BLEND_DEFAULT | PYX_BLEND_ZWRITE, 0xFFFFFFFF, 0, 0, 1, 1, 0.1f);
    pyxQuad b = Quad(100, 0, 200, 100, faint, PYX_BLEND_DEFAULT | PYX_BLEND_ZWRITE, 0xFFFFFFFF, 0, 0, 1, 1, 0.1f);
    E()->Gfx_RenderQuad(&a);
    E()->Gfx_RenderQuad(&b);
    // Behind both (greater depth): shows only where nothing wrote depth.
    pyxQuad back = Quad(0, 0, 200, 100, 0, PYX_BLEND_DEFAULT, 0xFF0000FF, 0, 0, 1, 1, 0.9f);
    E()->Gfx_RenderQuad(&back);
    E()->Gfx_EndScene();
    EXPECT_TRUE(Near(ReadBack(50, 50), 0xFF0000FF, 0));
    EXPECT_TRUE(Near(ReadBack(150, 50), 0xFF000000, 2));
}

TEST_F(GfxGL, DualQuadCrossFadesAndLeavesNoStateBehind) {
    pyxTexture red = Keep(Solid(0xFFFF0000));
    pyxTexture blue = Keep(Solid(0xFF0000FF));
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    pyxDualQuad d;
    const float xs[4] = {100, 200, 200, 100}, ys[4] = {100, 100, 200, 200};
    for (int i = 0; i < 4; ++i) d.v[i] = {xs[i], ys[i], 0.5f, 0x40FFFFFF, xs[i] > 150 ? 1.0f : 0.0f, ys[i] > 150 ? 1.0f : 0.0f, xs[i] > 150 ? 1.0f : 0.0f, ys[i] > 150 ? 1.0f : 0.0f};
    d.tex0 = red;
    d.tex1 = blue;
    d.blend = PYX_BLEND_DEFAULT;
    E()->Gfx_RenderDualQuad(&d);
    // Drawn straight after: an untextured quad must come out white, not tinted by either texture.
    pyxQuad q = Quad(300, 100, 400, 200, 0, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    // A quarter of the way from red to blue.
    EXPECT_TRUE(Near(ReadBack(150, 150), 0xFFBF0040, 2));
    EXPECT_TRUE(Near(ReadBack(350, 150), 0xFFFFFFFF, 0));
    EXPECT_EQ(G()->curTexture, 0u);
}

TEST_F(GfxGL, TexelsMapOneToOneWithoutBlur) {
    // 4 x 4 checkerboard, drawn at its own size on whole pixels.
    pyxTexture t = Keep(E()->Texture_Create(4, 4));
    uint32_t* p = E()->Texture_Lock(t, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[y * 4 + x] = ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000;
    E()->Texture_Unlock(t);
    for (bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "linear" : "anisotropic");
        E()->System_SetStateBool(PYX_TEXTUREFILTER, filter);
        ASSERT_TRUE(E()->Gfx_BeginScene());
        E()->Gfx_Clear(0xFF808080);
        pyxQuad q = Quad(20, 30, 24, 34, t, PYX_BLEND_DEFAULT);
        E()->Gfx_RenderQuad(&q);
        E()->Gfx_EndScene();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(ReadBack(20 + x, 30 + y), ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
    E()->System_SetStateBool(PYX_TEXTUREFILTER, false);
}

// A picture drawn larger than itself blends neighbouring texels with the filter on (linear) and
// off (anisotropic, which magnifies as linear does): neither takes the nearest texel.
TEST_F(GfxGL, BothFilterSettingsBlendAMagnifiedPicture) {
    pyxTexture t = Keep(E()->Texture_Create(2, 1));
    uint32_t* p = E()->Texture_Lock(t, false);
    p[0] = 0xFF000000;
    p[1] = 0xFFFFFFFF;
    E()->Texture_Unlock(t);
    struct Case {
        bool filter;
        int grey90, grey110, tol;   // grey level at pixels 90 and 110 of a 200-pixel stretch
    };
    // Pixel 90 samples u = 90.5 / 200; the texel centres are at 0.25 and 0.75.
    const int lin90 = int(std::lround((90.5 / 200 - 0.25) / 0.5 * 255));
    const int lin110 = int(std::lround((110.5 / 200 - 0.25) / 0.5 * 255));
    const Case cases[] = {{true, lin90, lin110, 3}, {false, lin90, lin110, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter ? "linear" : "anisotropic");
        E()->System_SetStateBool(PYX_TEXTUREFILTER, c.filter);
        ASSERT_TRUE(E()->Gfx_BeginScene());
        E()->Gfx_Clear(0xFF0000FF);
        pyxQuad q = Quad(0, 0, 200, 10, t, PYX_BLEND_DEFAULT, 0xFFFFFFFF, 0, 0, 1, 1);
        E()->Gfx_RenderQuad(&q);
        E()->Gfx_EndScene();
        const uint32_t g90 = 0xFF000000u | uint32_t(c.grey90) * 0x010101u;
        const uint32_t g110 = 0xFF000000u | uint32_t(c.grey110) * 0x010101u;
        EXPECT_TRUE(Near(ReadBack(90, 5), g90, c.tol));
        EXPECT_TRUE(Near(ReadBack(110, 5), g110, c.tol));
        EXPECT_TRUE(Near(ReadBack(10, 5), 0xFF000000, 0));
        EXPECT_TRUE(Near(ReadBack(190, 5), 0xFFFFFFFF, 0));
    }
    E()->System_SetStateBool(PYX_TEXTUREFILTER, true);
}

TEST_F(GfxGL, RenderTargetKeepsRowZeroAtTheTop) {
    pyxTarget* target = E()->Target_Create(100, 60, false);
    ASSERT_NE(target, nullptr);
    pyxTexture tt = E()->Target_GetTexture(target);
    EXPECT_EQ(E()->Texture_GetWidth(tt), 128);
    EXPECT_EQ(E()->Texture_GetHeight(tt), 64);
    EXPECT_EQ(E()->Texture_Lock(tt), nullptr);

    ASSERT_TRUE(E()->Gfx_BeginScene(target));
    E()->Gfx_Clear(0xFF000000);
    pyxQuad top = Quad(0, 0, 128, 16, 0, PYX_BLEND_DEFAULT, 0xFFFF0000);
    E()->Gfx_RenderQuad(&top);
    E()->Gfx_EndScene();

    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF00FF00);
    pyxQuad q = Quad(0, 0, 128, 64, tt, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    EXPECT_TRUE(Near(ReadBack(10, 5), 0xFFFF0000, 0));
    EXPECT_TRUE(Near(ReadBack(10, 50), 0xFF000000, 0));

    E()->Target_Free(target);
    E()->Target_Free(target);  // no longer listed: ignored
    EXPECT_EQ(E()->Texture_GetWidth(tt), 0);
}

TEST_F(GfxGL, ClippingAndTransform) {
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    E()->Gfx_SetClipping(100, 100, 50, 50);
    pyxQuad q = Quad(0, 0, 400, 400, 0, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_SetClipping();
    // Moved by (300, 0) through the view transform.
    E()->Gfx_SetTransform(0, 0, 300, 0, 0, 1, 1);
    pyxQuad r = Quad(0, 0, 10, 10, 0, PYX_BLEND_DEFAULT, 0xFFFF0000);
    E()->Gfx_RenderQuad(&r);
    E()->Gfx_SetTransform(1, 2, 3, 4, 5, 6, 0);  // vscale 0: back to identity
    pyxQuad s = Quad(0, 0, 10, 10, 0, PYX_BLEND_DEFAULT, 0xFF0000FF);
    E()->Gfx_RenderQuad(&s);
    E()->Gfx_EndScene();
    EXPECT_TRUE(Near(ReadBack(120, 120), 0xFFFFFFFF, 0));
    EXPECT_TRUE(Near(ReadBack(99, 120), 0xFF000000, 0));
    EXPECT_TRUE(Near(ReadBack(160, 120), 0xFF000000, 0));
    EXPECT_TRUE(Near(ReadBack(305, 5), 0xFFFF0000, 0));
    EXPECT_TRUE(Near(ReadBack(5, 5), 0xFF0000FF, 0));
}

// ---- flush rules --------------------------------------------------------------------------

TEST_F(GfxGL, FlushRulesByDrawCalls) {
    pyxTexture a = Keep(Solid(0xFFFFFFFF)), b = Keep(Solid(0xFF000000));
    struct Step {
        const char* name;
        void (*draw)(pyxTexture, pyxTexture);
        uint64_t calls;
    };
    const Step steps[] = {
        {"1001 quads, one texture", [](pyxTexture a, pyxTexture) {
             pyxQuad q = Quad(0, 0, 1, 1, a, PYX_BLEND_DEFAULT);
             for (int i = 0; i < 1001; ++i) E()->Gfx_RenderQuad(&q);
         }, 2},
        {"alternating textures", [](pyxTexture a, pyxTexture b) {
             for (int i = 0; i < 10; ++i) {
                 pyxQuad q = Quad(0, 0, 1, 1, (i & 1) ? b : a, PYX_BLEND_DEFAULT);
                 E()->Gfx_RenderQuad(&q);
             }
         }, 10},
        {"blend change", [](pyxTexture a, pyxTexture) {
             pyxQuad q = Quad(0, 0, 1, 1, a, PYX_BLEND_DEFAULT), r = Quad(0, 0, 1, 1, a, PYX_BLEND_ALPHAADD);
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_RenderQuad(&r);
         }, 2},
        {"2001 lines", [](pyxTexture, pyxTexture) {
             for (int i = 0; i < 2001; ++i) E()->Gfx_RenderLine(0, 0, 1, 1);
         }, 2},
        {"1334 triangles", [](pyxTexture, pyxTexture) {
             pyxTriangle t{};
             t.blend = PYX_BLEND_DEFAULT;
             for (pyxVertex& v : t.v) v.col = 0xFFFFFFFF;
             for (int i = 0; i < 1334; ++i) E()->Gfx_RenderTriangle(&t);
         }, 2},
        {"quads, a line, a triangle", [](pyxTexture a, pyxTexture) {
             pyxQuad q = Quad(0, 0, 1, 1, a, PYX_BLEND_DEFAULT);
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_RenderLine(0, 0, 1, 1);
             pyxTriangle t{};
             t.blend = PYX_BLEND_DEFAULT;
             for (pyxVertex& v : t.v) v.col = 0xFFFFFFFF;
             E()->Gfx_RenderTriangle(&t);
         }, 3},
        // Fragments of alpha 0 blend to the pixels already there: such a batch is not drawn.
        {"a batch wholly of alpha 0, normal and additive", [](pyxTexture a, pyxTexture) {
             pyxQuad q = Quad(0, 0, 1, 1, a, PYX_BLEND_DEFAULT, 0x00FFFFFF), r = Quad(0, 0, 1, 1, a, 0, 0x00FFFFFF);
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_RenderQuad(&r);
         }, 0},
        {"transform and clipping flush", [](pyxTexture a, pyxTexture) {
             pyxQuad q = Quad(0, 0, 1, 1, a, PYX_BLEND_DEFAULT);
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_SetTransform();
             E()->Gfx_RenderQuad(&q);
             E()->Gfx_SetClipping();
             E()->Gfx_RenderQuad(&q);
         }, 3},
        {"nothing queued", [](pyxTexture, pyxTexture) {}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(E()->Gfx_BeginScene());
        uint64_t before = Draws();
        s.draw(a, b);
        E()->Gfx_EndScene();
        EXPECT_EQ(Draws() - before, s.calls);
    }
}

TEST_F(GfxGL, LineAfterQuadsUnsetsTheTexture) {
    pyxTexture a = Keep(Solid(0xFFFFFFFF));
    ASSERT_TRUE(E()->Gfx_BeginScene());
    pyxQuad q = Quad(0, 0, 1, 1, a, PYX_BLEND_ALPHAADD);
    E()->Gfx_RenderQuad(&q);
    uint64_t before = Draws();
    E()->Gfx_RenderLine(0, 0, 1, 1);
    EXPECT_EQ(Draws() - before, 1u);
    EXPECT_EQ(G()->curTexture, 0u);
    EXPECT_EQ(G()->curBlend, PYX_BLEND_DEFAULT);
    EXPECT_EQ(G()->curPrimType, PYX_PRIM_LINES);
    E()->Gfx_EndScene();
}

TEST_F(GfxGL, StartAndFinishBatch) {
    int cap = -1;
    EXPECT_EQ(E()->Gfx_StartBatch(PYX_PRIM_QUADS, 0, PYX_BLEND_DEFAULT, &cap), nullptr);  // no scene
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    const struct { int prim, cap; } caps[] = {{PYX_PRIM_LINES, 2000}, {PYX_PRIM_TRIANGLES, 1333}, {PYX_PRIM_QUADS, 1000}};
    for (auto c : caps) {
        cap = -1;
        EXPECT_NE(E()->Gfx_StartBatch(c.prim, 0, PYX_BLEND_DEFAULT, &cap), nullptr);
        EXPECT_EQ(cap, c.cap);
        E()->Gfx_FinishBatch(0);
    }
    for (int bad : {0, 1, 5, -4}) {
        cap = -1;
        EXPECT_EQ(E()->Gfx_StartBatch(bad, 0, PYX_BLEND_DEFAULT, &cap), nullptr) << bad;
        EXPECT_EQ(cap, -1);
    }
    // A count above the capacity draws what the array holds and no more.
    pyxVertex* v = E()->Gfx_StartBatch(PYX_PRIM_QUADS, 0, PYX_BLEND_DEFAULT, &cap);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < cap; ++i) {
        pyxQuad q = Quad(float(i % 40) * 10, 400, float(i % 40) * 10 + 10, 410, 0, PYX_BLEND_DEFAULT, 0xFF00FF00);
        memcpy(v + i * 4, q.v, sizeof q.v);
    }
    E()->Gfx_FinishBatch(cap + 500);
    EXPECT_EQ(G()->nPrim, cap);
    E()->Gfx_EndScene();
    EXPECT_TRUE(Near(ReadBack(5, 405), 0xFF00FF00, 0));
}

TEST_F(GfxGL, SceneRules) {
    pyxQuad q = Quad(0, 0, 10, 10, 0, PYX_BLEND_DEFAULT);
    uint64_t before = Draws();
    E()->Gfx_RenderQuad(&q);  // outside a scene: nothing
    E()->Gfx_RenderLine(0, 0, 1, 1);
    EXPECT_EQ(G()->nPrim, 0);
    ASSERT_TRUE(E()->Gfx_BeginScene());
    EXPECT_FALSE(E()->Gfx_BeginScene());
    EXPECT_STREQ(E()->System_GetErrorMessage(), "Gfx_BeginScene: Scene is already being rendered");
    E()->Gfx_EndScene();
    EXPECT_EQ(Draws(), before);

    pyxTarget bogus;
    EXPECT_FALSE(E()->Gfx_BeginScene(&bogus));
    EXPECT_STREQ(E()->System_GetErrorMessage(), "Gfx_BeginScene: Can't set render target");
}

// ---- direct access ------------------------------------------------------------------------

TEST_F(GfxGL, DirectAccessDrawsMeshesAndRestoresTheBatch) {
    pyxTexture t = Keep(Solid(0xFFFF0000));
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    pyxQuad q = Quad(0, 0, 10, 10, t, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    uint64_t before = Draws();
    pyxDirectDevice* dev = nullptr;
    ASSERT_TRUE(E()->Gfx_BeginDirectAccess(&dev, nullptr));
    EXPECT_EQ(Draws() - before, 1u);  // the queued quad went first
    ASSERT_NE(dev, nullptr);
    // Batch drawing is off while the device is lent out.
    E()->Gfx_RenderQuad(&q);
    EXPECT_EQ(G()->nPrim, 0);

    const pyxVertex verts[4] = {{0, 0, 0.5f, 0xFF00FF00, 0, 0}, {100, 0, 0.5f, 0xFF00FF00, 1, 0},
                                {100, 100, 0.5f, 0xFF00FF00, 1, 1}, {0, 100, 0.5f, 0xFF00FF00, 0, 1}};
    const uint16_t idx[6] = {0, 1, 2, 2, 3, 0};
    const uint16_t badIdx[3] = {0, 1, 7};
    pyxBuffer vb = dev->CreateVertexBuffer(verts, 4);
    pyxBuffer ib = dev->CreateIndexBuffer(idx, 6);
    pyxBuffer bad = dev->CreateIndexBuffer(badIdx, 3);
    ASSERT_NE(vb, 0u);
    ASSERT_NE(ib, 0u);
    dev->SaveState();
    pyxMatrix world = Matrix4::Translate(200, 100, 0).ToPyx();
    dev->SetTransform(PYX_TRANSFORM_WORLD, world);
    dev->SetTexture(t);
    dev->SetAlphaFactor(0.5f);
    before = Draws();
    dev->DrawIndexedTriangles(vb, 4, ib, 2);
    dev->DrawIndexedTriangles(vb, 4, bad, 1);   // index past the vertices: refused
    dev->DrawIndexedTriangles(vb, 4, ib, 3);    // more triangles than indices: refused
    EXPECT_EQ(Draws() - before, 1u);
    dev->RestoreState();
    pyxMatrix back;
    dev->GetTransform(PYX_TRANSFORM_WORLD, &back);
    EXPECT_EQ(back.m[3][0], 0.0f);
    dev->ReleaseBuffer(vb);
    dev->ReleaseBuffer(ib);
    dev->ReleaseBuffer(bad);
    E()->Gfx_EndDirectAccess();

    // The batch is back: a white quad after the block is white (no texture, no alpha factor).
    pyxQuad w = Quad(400, 100, 450, 150, 0, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&w);
    EXPECT_EQ(G()->nPrim, 1);
    E()->Gfx_EndScene();
    // Texture colour only (red), half its alpha over black.
    EXPECT_TRUE(Near(ReadBack(250, 150), 0xFF800000, 2));
    EXPECT_TRUE(Near(ReadBack(420, 120), 0xFFFFFFFF, 0));
}

// ---- textures -----------------------------------------------------------------------------

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

std::vector<uint8_t> MakeRgbaPng(int w, int h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = argb[size_t(y) * w + x];
            row[4 * x] = uint8_t(c >> 16);
            row[4 * x + 1] = uint8_t(c >> 8);
            row[4 * x + 2] = uint8_t(c);
            row[4 * x + 3] = uint8_t(c >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

TEST_F(GfxGL, TextureSizesLockAndFree) {
    std::vector<uint32_t> px(5 * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 0x10);
    std::vector<uint8_t> png = MakeRgbaPng(5, 3, px);
    pyxTexture t = Keep(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())));
    ASSERT_NE(t, 0u);
    EXPECT_EQ(E()->Texture_GetWidth(t, true), 5);
    EXPECT_EQ(E()->Texture_GetHeight(t, true), 3);
    EXPECT_EQ(E()->Texture_GetWidth(t), 8);
    EXPECT_EQ(E()->Texture_GetHeight(t), 4);

    // A rectangle lock points into rows that are the texture's width apart.
    uint32_t* p = E()->Texture_Lock(t, true, 1, 2, 3, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], px[2 * 5 + 1]);
    EXPECT_EQ(p[2], px[2 * 5 + 3]);
    EXPECT_EQ(E()->Texture_Lock(t), nullptr);  // already locked
    E()->Texture_Unlock(t);
    p = E()->Texture_Lock(t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[8 + 4], px[5 + 4]);
    EXPECT_EQ(p[8 + 5], 0u);  // padding beyond the picture is transparent
    E()->Texture_Unlock(t);

    const struct { int l, t, w, h; } outside[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1}, {0, 3, 1, 2}, {0, 0, 9, 1}};
    for (auto r : outside) EXPECT_EQ(E()->Texture_Lock(t, true, r.l, r.t, r.w, r.h), nullptr) << r.l << "," << r.t;

    pyxTexture c = Keep(E()->Texture_Create(100, 33));
    EXPECT_EQ(E()->Texture_GetWidth(c), 128);
    EXPECT_EQ(E()->Texture_GetHeight(c), 64);
    EXPECT_EQ(E()->Texture_GetWidth(c, true), 0);
    EXPECT_EQ(E()->Texture_Create(0, 10), 0u);

    E()->Texture_Free(0xDEADBEEF);  // unknown: ignored
    E()->Texture_Free(c);
    EXPECT_EQ(E()->Texture_GetWidth(c), 0);
    EXPECT_EQ(E()->Texture_Lock(c), nullptr);
}

// Every level of a mip chain the device makes, from the texels given at creation and again after
// an upload into part of level 0, holds the texels the driver's own glGenerateMipmap gives for the
// same level 0: square, long and narrow textures, sides of one, and texels of every alpha.
TEST_F(GfxGL, MipChainsHoldTheDriversOwnTexels) {
    plat::GLDevice* dev = G()->dev;
    auto levels = [](GLuint tex, int w, int h) {
        std::vector<std::vector<uint32_t>> out;
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (int level = 0;; ++level) {
            std::vector<uint32_t> px(size_t(w) * h, 0x12345678u);
            glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
            out.push_back(px);
            if (w == 1 && h == 1) break;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    };
    auto driverChain = [&levels](int w, int h, const std::vector<uint32_t>& px) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        auto out = levels(t, w, h);
        glDeleteTextures(1, &t);
        return out;
    };
    auto same = [](const std::vector<std::vector<uint32_t>>& got, const std::vector<std::vector<uint32_t>>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t l = 0; l < got.size(); ++l) {
            size_t differ = 0, first = 0;
            for (size_t i = got[l].size(); i-- > 0;)
                if (got[l][i] != want[l][i]) ++differ, first = i;
            EXPECT_EQ(differ, 0u) << "level " << l << ", first at texel " << first << std::hex << ": 0x" << got[l][first]
                                  << " against 0x" << want[l][first];
        }
    };
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    const struct { int w, h; } sizes[] = {{256, 256}, {64, 128}, {32, 8}, {1, 16}, {8, 1}, {2, 2}, {1, 1}};
    for (auto sz : sizes) {
        SCOPED_TRACE(testing::Message() << sz.w << " x " << sz.h);
        std::vector<uint32_t> px(size_t(sz.w) * sz.h);
        for (uint32_t& p : px) p = next();
        for (size_t i = 0; i < px.size(); i += 3) px[i] = (px[i] & 0xFFFFFF) | (i % 2 ? 0xFF000000u : 0u);
        const uint32_t t = dev->CreateTexture(sz.w, sz.h, true, px.data());
        ASSERT_NE(t, 0u);
        same(levels(t, sz.w, sz.h), driverChain(sz.w, sz.h, px));
        // New texels in the lower right quarter: the chain follows the whole of level 0.
        const int x0 = sz.w / 2, y0 = sz.h / 2, w = sz.w - x0, h = sz.h - y0;
        std::vector<uint32_t> patch(size_t(w) * h);
        for (uint32_t& p : patch) p = next();
        dev->UploadTexture(t, x0, y0, w, h, patch.data(), 0, true);
        for (int y = 0; y < h; ++y)
            std::copy(patch.begin() + size_t(y) * w, patch.begin() + size_t(y + 1) * w, px.begin() + size_t(y0 + y) * sz.w + x0);
        same(levels(t, sz.w, sz.h), driverChain(sz.w, sz.h, px));
        dev->DeleteTexture(t);
    }
}

// A picture whose size is not a power of two lives on the device at its own size, while callers
// go on addressing it inside the padded power-of-two texture (the size they read, 8 x 4 for a
// 5 x 3 picture, and coordinates up to 5/8 and 3/4 for the whole picture). Drawn whole at its own
// size, scaled, shifted by part of a pixel, turned, in part, and with coordinates running into the
// margin, it gives the pixels of the same picture padded with transparent black into a texture of
// the padded size, as pictures were kept before, under both filter settings: exactly where texels
// meet pixels one to one, and elsewhere within the rounding by which the rasteriser's filtering
// of a power-of-two texture differs from that of any other size (at most 2 of 255).
TEST_F(GfxGL, PictureAtItsOwnSizeDrawsAsItsPaddedTexture) {
    const int w = 5, h = 3;
    std::vector<uint32_t> px(size_t(w) * h);
    for (int i = 0; i < w * h; ++i)
        px[size_t(i)] = (i % 4 == 3 ? 0x80000000u : 0xFF000000u) | (uint32_t(i * 0x1137u * 97u) & 0xFFFFFFu);
    std::vector<uint8_t> png = MakeRgbaPng(w, h, px);
    pyxTexture own = Keep(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())));
    ASSERT_NE(own, 0u);
    ASSERT_EQ(E()->Texture_GetWidth(own), 8);
    ASSERT_EQ(E()->Texture_GetHeight(own), 4);
    EXPECT_EQ(G()->Find(own)->devW, 6);
    EXPECT_EQ(G()->Find(own)->devH, 4);
    // The padded texture, as it was: made empty at the padded size and filled through a lock.
    pyxTexture padded = Keep(E()->Texture_Create(8, 4));
    uint32_t* p = E()->Texture_Lock(padded, false);
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * 8 + x] = px[size_t(y) * w + x];
    E()->Texture_Unlock(padded);

    const float u1 = 5.0f / 8.0f, v1 = 3.0f / 4.0f;   // CSprite's coordinates of the whole picture
    struct Case {
        const char* name;
        float x0, y0, x1, y1, u0, v0, u1, v1;
        float turn;   // radians about the quad's first corner
        int tolerance;
    };
    const Case cases[] = {
        {"own size", 10, 10, 15, 13, 0, 0, u1, v1, 0, 0},
        {"own size, shifted by a third of a pixel", 10.33f, 10.66f, 15.33f, 13.66f, 0, 0, u1, v1, 0, 2},
        {"magnified 7 x 9", 10, 10, 45, 37, 0, 0, u1, v1, 0, 2},
        {"reduced to 0.6", 10, 10, 13, 11.8f, 0, 0, u1, v1, 0, 2},
        {"the whole padded texture", 10, 10, 58, 42, 0, 0, 1, 1, 0, 2},
        {"a part", 10, 10, 40, 30, 0.1f, 0.2f, 0.45f, 0.6f, 0, 2},
        {"turned", 30, 10, 70, 34, 0, 0, u1, v1, 0.6f, 2},
    };
    for (bool linear : {true, false}) {
        E()->System_SetStateBool(PYX_TEXTUREFILTER, linear);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (linear ? ", linear" : ", anisotropic"));
            std::vector<uint32_t> got[2];
            for (int k = 0; k < 2; ++k) {
                ASSERT_TRUE(E()->Gfx_BeginScene());
                E()->Gfx_Clear(0xFF306090);
                pyxQuad q = Quad(c.x0, c.y0, c.x1, c.y1, k ? padded : own, PYX_BLEND_DEFAULT, 0xFFFFFFFF, c.u0, c.v0,
                                 c.u1, c.v1);
                const float cs = std::cos(c.turn), sn = std::sin(c.turn);
                for (pyxVertex& v : q.v) {
                    const float dx = v.x - c.x0, dy = v.y - c.y0;
                    v.x = c.x0 + cs * dx - sn * dy;
                    v.y = c.y0 + sn * dx + cs * dy;
                }
                E()->Gfx_RenderQuad(&q);
                E()->Gfx_EndScene();
                got[k].resize(80 * 60);
                G()->dev->BindSurface(G()->dev->BackBuffer());
                G()->dev->ReadPixels(0, 0, 80, 60, got[k].data());
            }
            int worst = 0;
            for (size_t i = 0; i < got[0].size(); ++i)
                for (int s : {24, 16, 8, 0})
                    worst = std::max(worst, std::abs(Channel(got[0][i], s) - Channel(got[1][i], s)));
            EXPECT_LE(worst, c.tolerance);
        }
    }
    E()->System_SetStateBool(PYX_TEXTUREFILTER, true);
    // A lock still sees rows the padded width apart, the margin transparent, and an unlock
    // brings what was written inside the picture to the device.
    p = E()->Texture_Lock(own, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[8 + 4], px[5 + 4]);
    EXPECT_EQ(p[8 + 5], 0u);
    p[2 * 8 + 4] = 0xFF00FF00u;
    E()->Texture_Unlock(own);
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    pyxQuad q = Quad(0, 0, 5, 3, own, PYX_BLEND_DEFAULT, 0xFFFFFFFF, 0, 0, u1, v1);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    EXPECT_EQ(ReadBack(4, 2), 0xFF00FF00u);
}

// A soft picture on a large transparent square is drawn cut down to the part where sampling can
// reach a texel of some alpha: the same pixels (a level of rounding at most, here and there),
// far fewer of its transparent texels shaded.
TEST_F(GfxGL, SoftPicturesAreCutToTheTexelsTheyShowWithTheSamePixels) {
    const int n = 64;
    std::vector<uint32_t> px(size_t(n) * n, 0u);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - 29.5, y - 33.5);
            if (d < 11.0) px[size_t(y) * n + x] = uint32_t(255 * (1.0 - d / 11.0)) << 24 | 0xE0A040u | uint32_t(x * 3);
        }
    std::vector<uint8_t> png = MakeRgbaPng(n, n, px);
    pyxTexture dot = Keep(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())));
    ASSERT_NE(dot, 0u);
    struct Case {
        const char* name;
        float x0, y0, x1, y1, u0, v0, u1, v1;
        float turn;   // radians about the quad's first corner
        int blend;
        uint32_t col;
    };
    const Case cases[] = {
        {"own size at a third of a pixel", 100.33f, 80.66f, 164.33f, 144.66f, 0, 0, 1, 1, 0, PYX_BLEND_DEFAULT, 0xFFFFFFFF},
        {"magnified, vertex alpha", 60, 50, 207, 190, 0, 0, 1, 1, 0, PYX_BLEND_DEFAULT, 0x90FFFFFF},
        {"reduced", 100, 80, 144.8f, 125.6f, 0, 0, 1, 1, 0, PYX_BLEND_DEFAULT, 0xFFFFFFFF},
        {"turned", 150, 40, 246, 136, 0, 0, 1, 1, 0.7f, PYX_BLEND_DEFAULT, 0xFFFFFFFF},
        {"mirrored both ways", 100, 80, 180, 150, 1, 1, 0, 0, 0, PYX_BLEND_DEFAULT, 0xFFFFFFFF},
        {"additive", 100, 80, 164, 144, 0, 0, 1, 1, 0, PYX_BLEND_COLORMUL | PYX_BLEND_ALPHAADD, 0xFFFFFFFF},
        {"colour added", 100, 80, 164, 144, 0, 0, 1, 1, 0, PYX_BLEND_COLORADD | PYX_BLEND_ALPHABLEND, 0xC0402010},
        {"a part around the dot", 100, 80, 140, 126, 0.25f, 0.3f, 0.7f, 0.8f, 0, PYX_BLEND_DEFAULT, 0xFFFFFFFF},
    };
    pyxTexture stripes = Keep(Solid(0xFF204060u, 4, 4));
    uint32_t* sp = E()->Texture_Lock(stripes, false);
    for (int i = 0; i < 16; ++i) sp[i] = (i % 3 ? 0xFF2050A0u : 0xFFC08030u) + uint32_t(i * 0x050301);
    E()->Texture_Unlock(stripes);
    // Every draw drawn as it comes (the tear-down turns reuse back on): over kept draws the census
    // would count only what the frame before left to draw, which depends on the frames before.
    G()->dev->SetFrameReuse(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cut, whole, and the background alone (the census counts its batch too).
        std::vector<uint32_t> got[3];
        uint64_t transparent[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            plat::GLCensus census;
            G()->dev->cutQuads = k != 1;
            ASSERT_TRUE(E()->Gfx_BeginScene());
            E()->Gfx_Clear(0xFF306090);
            G()->dev->SetCensus(&census);
            pyxQuad back = Quad(0, 0, 320, 240, stripes, PYX_BLEND_DEFAULT, 0xFFFFFFFF, 0, 0, 7.3f, 5.1f);
            E()->Gfx_RenderQuad(&back);
            pyxQuad q = Quad(c.x0, c.y0, c.x1, c.y1, dot, c.blend, c.col, c.u0, c.v0, c.u1, c.v1);
            const float cs = std::cos(c.turn), sn = std::sin(c.turn);
            for (pyxVertex& v : q.v) {
                const float dx = v.x - c.x0, dy = v.y - c.y0;
                v.x = c.x0 + cs * dx - sn * dy;
                v.y = c.y0 + sn * dx + cs * dy;
            }
            if (k < 2) E()->Gfx_RenderQuad(&q);
            E()->Gfx_EndScene();
            G()->dev->SetCensus(nullptr);
            transparent[k] = census.transparent;
            got[k].resize(320 * 240);
            G()->dev->BindSurface(G()->dev->BackBuffer());
            G()->dev->ReadPixels(0, 0, 320, 240, got[k].data());
        }
        G()->dev->cutQuads = true;
        int worst = 0;
        long long differing = 0, different = 0;
        for (size_t i = 0; i < got[0].size(); ++i) {
            differing += got[0][i] != got[1][i];
            different += got[1][i] != got[2][i];
            for (int s : {24, 16, 8, 0}) worst = std::max(worst, std::abs(Channel(got[0][i], s) - Channel(got[1][i], s)));
        }
        EXPECT_LE(worst, 1);
        EXPECT_LE(differing, 40);
        EXPECT_GT(different, 200) << "the picture shows";
        ASSERT_GE(transparent[0], transparent[2]);
        ASSERT_GE(transparent[1], transparent[2]);
        const uint64_t cut = transparent[0] - transparent[2], whole = transparent[1] - transparent[2];
        EXPECT_GT(whole, 100u);
        EXPECT_LT(cut * 2, whole) << cut << " of " << whole;
    }
}

// Pictures live on the device; a CPU copy exists only between Lock and Unlock, and what was
// written through it stays.
TEST_F(GfxGL, TexturesKeepNoCpuCopyOutsideALock) {
    std::vector<uint32_t> px(3 * 3, 0xFF336699u);
    std::vector<uint8_t> png = MakeRgbaPng(3, 3, px);
    pyxTexture t = Keep(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())));
    ASSERT_NE(t, 0u);
    auto copyBytes = [&] { return G()->Find(t)->shadow.capacity() * sizeof(uint32_t); };
    EXPECT_EQ(copyBytes(), 0u);
    uint32_t* p = E()->Texture_Lock(t, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(copyBytes(), 4u * 4u * 4u);
    EXPECT_EQ(p[4 + 1], 0xFF336699u);
    p[4 + 1] = 0xFFFF0000u;
    E()->Texture_Unlock(t);
    EXPECT_EQ(copyBytes(), 0u);
    p = E()->Texture_Lock(t, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[4 + 1], 0xFFFF0000u);
    EXPECT_EQ(p[4 + 2], 0xFF336699u);
    E()->Texture_Unlock(t);
    EXPECT_EQ(copyBytes(), 0u);
    // The sizes callers work with are the same as before.
    EXPECT_EQ(E()->Texture_GetWidth(t), 4);
    EXPECT_EQ(E()->Texture_GetWidth(t, true), 3);
    pyxTexture c = Keep(E()->Texture_Create(5, 5));
    EXPECT_EQ(G()->Find(c)->shadow.capacity(), 0u);
}

// Normal blending of an opaque fragment is the fragment itself: such batches are drawn without
// blending (a software rasteriser copies them far faster), with the same pixels. Anything that
// could leave a fragment short of alpha 1 keeps blending.
TEST_F(GfxGL, OpaqueBatchesSkipBlendingWithTheSamePixels) {
    // A 3 x 3 opaque picture in a 4 x 4 texture (its margin is transparent), a translucent one,
    // and an opaque texture made empty and filled through a lock.
    std::vector<uint32_t> px(9, 0xFF4080C0u);
    std::vector<uint8_t> png = MakeRgbaPng(3, 3, px);
    pyxTexture opaque = Keep(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())));
    px[4] = 0xFE4080C0u;
    png = MakeRgbaPng(3, 3, px);
    pyxTexture translucent = Keep(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())));
    pyxTexture filled = Keep(Solid(0xFF4080C0u, 4, 4));
    struct Case {
        const char* name;
        pyxTexture tex;
        int blend;
        uint32_t col;
        float u1, v1;
        bool linear;
        bool unblended;
        uint32_t want;   // at the quad's middle, over a 0xFF204060 background
    };
    const uint32_t bg = 0xFF204060;
    const float in = 3.0f / 4.0f;       // the picture's edge in texture coordinates
    const float inside = 2.5f / 4.0f;   // half a texel inside it
    const Case cases[] = {
        {"opaque picture, half a texel inside its edge", opaque, PYX_BLEND_DEFAULT, 0xFFFFFFFF, inside, inside, true, true, 0xFF4080C0},
        {"into the transparent margin", opaque, PYX_BLEND_DEFAULT, 0xFFFFFFFF, 1.0f, 1.0f, true, false, 0xFF4080C0},
        {"linear up to the picture's edge", opaque, PYX_BLEND_DEFAULT, 0xFFFFFFFF, in, in, true, false, 0xFF4080C0},
        // Where the device samples anisotropically (not in software, which stays linear).
        {"anisotropic reaches further than half a texel", opaque, PYX_BLEND_DEFAULT, 0xFFFFFFFF, inside, inside, false, false, 0xFF4080C0},
        {"one translucent texel", translucent, PYX_BLEND_DEFAULT, 0xFFFFFFFF, inside, inside, true, false, 0xFF4080C0},
        {"vertex alpha below 255", opaque, PYX_BLEND_DEFAULT, 0x80FFFFFF, inside, inside, true, false, 0xFF306090},
        {"additive (no alpha-blend bit)", opaque, 0, 0xFFFFFFFF, inside, inside, true, false, 0xFF60C0FF},
        {"filled through a lock", filled, PYX_BLEND_DEFAULT, 0xFFFFFFFF, 1.0f, 1.0f, false, true, 0xFF4080C0},
        {"untextured, opaque colour", 0, PYX_BLEND_DEFAULT, 0xFF102030, 1.0f, 1.0f, false, true, 0xFF102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E()->System_SetStateBool(PYX_TEXTUREFILTER, c.linear);
        ASSERT_TRUE(E()->Gfx_BeginScene());
        E()->Gfx_Clear(bg);
        const uint64_t before = G()->dev->unblendedDraws;
        pyxQuad q = Quad(10, 10, 40, 40, c.tex, c.blend, c.col, 0, 0, c.u1, c.v1);
        E()->Gfx_RenderQuad(&q);
        E()->Gfx_EndScene();
        const bool anisotropicCase = !c.linear && c.tex == opaque && c.u1 < 1.0f;
        const bool unblended = anisotropicCase && !G()->dev->Anisotropic() && c.col == 0xFFFFFFFF && c.blend != 0 ? true : c.unblended;
        EXPECT_EQ(G()->dev->unblendedDraws - before, unblended ? 1u : 0u);
        EXPECT_TRUE(Near(ReadBack(25, 25), c.want, 2));
    }
    E()->System_SetStateBool(PYX_TEXTUREFILTER, true);
}

TEST_F(GfxGL, UnlockUploadsTheLockedRows) {
    pyxTexture t = Keep(Solid(0xFF000000, 2, 2));
    uint32_t* p = E()->Texture_Lock(t, false, 1, 1, 1, 1);
    ASSERT_NE(p, nullptr);
    *p = 0xFFFFFF00;
    E()->Texture_Unlock(t);
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF0000FF);
    pyxQuad q = Quad(0, 0, 2, 2, t, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    EXPECT_EQ(ReadBack(1, 1), 0xFFFFFF00u);
    EXPECT_EQ(ReadBack(0, 0), 0xFF000000u);
}

TEST_F(GfxGL, TextureLoadFailures) {
    const char junk[] = "GIF89a not a picture we read";
    EXPECT_EQ(E()->Texture_Load(junk, sizeof junk), 0u);
    EXPECT_STREQ(E()->System_GetErrorMessage(), "Can't create texture");
    const char dds[] = "DDS \x7c\0\0\0";
    EXPECT_EQ(E()->Texture_Load(dds, sizeof dds), 0u);
    std::vector<uint32_t> px(4, 0xFFFFFFFF);
    std::vector<uint8_t> png = MakeRgbaPng(2, 2, px);
    png.resize(png.size() / 2);  // cut short
    EXPECT_EQ(E()->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())), 0u);
    EXPECT_STREQ(E()->System_GetErrorMessage(), "Can't create texture");
}

TEST_F(GfxGL, TextureLoadByNameGoesThroughResources) {
    std::string dir = TestTempDir("gfx_texload");
    std::vector<uint32_t> px(3 * 2, 0xFF336699);
    std::vector<uint8_t> png = MakeRgbaPng(3, 2, px);
    std::string path = dir + "/pic.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Names are data names, relative to the program folder.
    const std::string savedApp = E()->szAppPath;
    E()->szAppPath = dir + "/";
    pyxTexture t = Keep(E()->Texture_Load("pic.png"));
    const pyxTexture missing = E()->Texture_Load("missing.png");
    E()->szAppPath = savedApp;
    ASSERT_NE(t, 0u) << E()->System_GetErrorMessage();
    EXPECT_EQ(E()->Texture_GetWidth(t, true), 3);
    EXPECT_EQ(missing, 0u);
}

// A picture asked for ahead loads as it would have without: the same sizes and texels, also when
// loads come in another order than the prefetches, with a mip chain, broken or missing.
TEST_F(GfxGL, PrefetchedPicturesLoadAsTheyWouldWithout) {
    const std::string dir = TestTempDir("gfx_prefetch");
    auto write = [&dir](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    std::vector<uint32_t> a(5 * 3), b(4 * 4);
    for (size_t i = 0; i < a.size(); ++i) a[i] = (i % 3 ? 0xFF000000u : 0x40000000u) | uint32_t(i * 0x0B0D07);
    for (size_t i = 0; i < b.size(); ++i) b[i] = 0xFF000000u | uint32_t(i * 0x110305);
    write("a.png", MakeRgbaPng(5, 3, a));
    write("b.png", MakeRgbaPng(4, 4, b));
    std::vector<uint8_t> broken = MakeRgbaPng(4, 4, b);
    broken.resize(broken.size() - 20);
    write("broken.png", broken);
    const std::string savedApp = E()->szAppPath;
    E()->szAppPath = dir + "/";
    struct Seen {
        int w, h, tw, th;
        std::vector<uint32_t> texels;
    };
    auto seen = [](pyxTexture t) {
        Seen s{E()->Texture_GetWidth(t, true), E()->Texture_GetHeight(t, true), E()->Texture_GetWidth(t), E()->Texture_GetHeight(t), {}};
        const uint32_t* p = E()->Texture_Lock(t);
        if (p) s.texels.assign(p, p + size_t(s.tw) * s.th);
        E()->Texture_Unlock(t);
        return s;
    };
    auto expectSame = [](const Seen& got, const Seen& want) {
        EXPECT_EQ(got.w, want.w);
        EXPECT_EQ(got.h, want.h);
        EXPECT_EQ(got.tw, want.tw);
        EXPECT_EQ(got.th, want.th);
        EXPECT_EQ(got.texels, want.texels);
    };
    const Seen wantA = seen(Keep(E()->Texture_Load("a.png"))), wantB = seen(Keep(E()->Texture_Load("b.png")));
    ASSERT_EQ(wantA.w, 5);
    for (const char* n : {"a.png", "b.png", "broken.png", "missing.png"}) E()->Texture_Prefetch(n);
    {
        SCOPED_TRACE("b first, a passed over");
        expectSame(seen(Keep(E()->Texture_Load("b.png"))), wantB);
        expectSame(seen(Keep(E()->Texture_Load("a.png"))), wantA);
    }
    EXPECT_EQ(E()->Texture_Load("broken.png"), 0u);
    EXPECT_EQ(E()->Texture_Load("missing.png"), 0u);
    E()->Texture_Prefetch("a.png");
    {
        SCOPED_TRACE("with a mip chain");
        expectSame(seen(Keep(E()->Texture_Load("a.png", 0, true))), wantA);
    }
    ASSERT_NE(G()->prefetch, nullptr);
    EXPECT_EQ(G()->prefetch->Waiting(), 0u);
    E()->Texture_Prefetch("b.png");   // never loaded: dropped with the engine
    E()->szAppPath = savedApp;
}

// ---- lost device and reset ----------------------------------------------------------------

namespace {
int g_requests = 0;
bool g_requestFull = false, g_requestWide = false;
void RecordRequest(int w, int h, bool full, bool wide) {
    ++g_requests;
    g_requestFull = full;
    g_requestWide = wide && w == 1024 && h == 768;
}
}  // namespace

TEST_F(GfxGL, LostDeviceDrawsNothingAndRecoversThroughTheRestoreCallback) {
    uint64_t before = Draws();
    int restores = g_restoreCalls;
    G()->forcedState = GFX_DEVICE_LOST;
    EXPECT_FALSE(E()->Gfx_BeginScene());
    pyxQuad q = Quad(0, 0, 10, 10, 0, PYX_BLEND_DEFAULT);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    EXPECT_EQ(Draws(), before);
    EXPECT_FALSE(E()->bSceneOpen);

    // Resettable, with the game's settings hook: the request goes there and nothing draws.
    g_requests = 0;   // counted from this test alone, whatever ran before it
    g_GfxVideoModeRequest = RecordRequest;
    G()->forcedState = GFX_DEVICE_NOTRESET;
    EXPECT_FALSE(E()->Gfx_BeginScene());
    EXPECT_EQ(g_requests, 1);
    EXPECT_EQ(g_requestFull, !E()->bWindowed);
    EXPECT_TRUE(g_requestWide);
    EXPECT_TRUE(E()->ResetDevice());  // what the settings do next frame
    EXPECT_EQ(g_restoreCalls, restores + 1);
    EXPECT_EQ(G()->forcedState, GFX_DEVICE_OK);
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_EndScene();

    // Without the hook the engine resets by itself.
    g_GfxVideoModeRequest = nullptr;
    G()->forcedState = GFX_DEVICE_NOTRESET;
    EXPECT_FALSE(E()->Gfx_BeginScene());
    EXPECT_EQ(g_restoreCalls, restores + 2);
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    EXPECT_TRUE(Near(ReadBack(5, 5), 0xFFFFFFFF, 0));
}

TEST_F(GfxGL, WindowedStateAndNoFitting) {
    EXPECT_TRUE(E()->bWindowed);
    EXPECT_EQ(G()->backW, 1024);
    EXPECT_EQ(G()->backH, 768);
    EXPECT_EQ(E()->Gfx_GetWideScreenBorder(), 0);
    float x = 240, y = 100;
    E()->Gfx_ScreenToGame(&x, &y);
    EXPECT_EQ(x, 240.0f);
    EXPECT_EQ(y, 100.0f);
    EXPECT_EQ(E()->System_GetStateInt(PYX_SCREENBPP), 32);
}

// ---- snapshots ----------------------------------------------------------------------------

TEST_F(GfxGL, SnapshotWritesTheFirstUnusedNumber) {
    ASSERT_TRUE(E()->Gfx_BeginScene());
    E()->Gfx_Clear(0xFF000000);
    pyxQuad q = Quad(0, 0, 1, 1, 0, PYX_BLEND_DEFAULT, 0xFF112233);
    E()->Gfx_RenderQuad(&q);
    E()->Gfx_EndScene();
    std::string dir = TestTempDir("gfx_snapshot") + "/";
    std::string savedPath = E()->szAppPath;
    E()->szAppPath = dir;
    std::ofstream(dir + "shot000.bmp") << "taken";
    E()->System_Snapshot();
    E()->szAppPath = savedPath;
    std::ifstream f(dir + "shot001.bmp", std::ios::binary);
    ASSERT_TRUE(f.good());
    std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bmp.size(), 54u + 1024u * 768u * 3u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Bottom-up rows: the top-left pixel is in the last row.
    size_t topLeft = 54 + size_t(767) * 1024 * 3;
    EXPECT_EQ(bmp[topLeft], 0x33);
    EXPECT_EQ(bmp[topLeft + 1], 0x22);
    EXPECT_EQ(bmp[topLeft + 2], 0x11);
    std::ifstream old(dir + "shot000.bmp");
    std::string word;
    old >> word;
    EXPECT_EQ(word, "taken");
}
