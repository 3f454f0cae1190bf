// Full screen on a 16:9 desktop: the logical screen is drawn scaled and centred into the
// desktop's own mode, with black bars at the sides.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/Display.h"
#include "engine/platform/GLDevice.h"

#include <gtest/gtest.h>

namespace {

uint32_t ReadBack(int x, int y) {
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    d->BindSurface(d->BackBuffer());
    uint32_t p = 0;
    d->ReadPixels(x, y, 1, 1, &p);
    return p;
}

plat::DisplayMode Mode(int w, int h) {
    plat::DisplayMode m;
    m.width = w;
    m.height = h;
    m.refresh = 60;
    m.format = plat::PF_X8R8G8B8;
    return m;
}

}  // namespace

TEST(GfxWideScreenGL, FittedModeHasBlackBarsAndMapsTheMouseBack) {
    plat::SetDisplayOverride(Mode(1920, 1080), {Mode(800, 600), Mode(1024, 768), Mode(1920, 1080)});
    PYX* p = pyxCreate(PYX_VERSION);
    ASSERT_NE(p, nullptr);
    p->System_SetStateInt(PYX_SCREENWIDTH, 1024);
    p->System_SetStateInt(PYX_SCREENHEIGHT, 768);
    p->System_SetStateBool(PYX_WINDOWED, false);
    p->System_SetStateBool(PYX_WIDESCREEN, true);
    p->System_SetStateBool(PYX_SHOWSPLASH, false);
    p->System_SetStateBool(PYX_USESOUND, false);
    ASSERT_TRUE(p->System_Initiate()) << p->System_GetErrorMessage();

    EXPECT_EQ(g_pPyxImpl->gfx->backW, 1920);
    EXPECT_EQ(g_pPyxImpl->gfx->backH, 1080);
    EXPECT_EQ(p->Gfx_GetWideScreenBorder(), 175);
    EXPECT_TRUE(p->Gfx_IsWideScreenMode(1024, 768));

    ASSERT_TRUE(p->Gfx_BeginScene());
    p->Gfx_Clear(0xFF000000);
    pyxQuad q;
    const float xs[4] = {0, 1024, 1024, 0}, ys[4] = {0, 0, 768, 768};
    for (int i = 0; i < 4; ++i) q.v[i] = {xs[i], ys[i], 0.5f, 0xFFFFFFFF, 0, 0};
    q.tex = 0;
    q.blend = PYX_BLEND_DEFAULT;
    p->Gfx_RenderQuad(&q);
    // A red mark in the logical top-left corner.
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i] / 64;
        q.v[i].y = ys[i] / 64;
        q.v[i].col = 0xFFFF0000;
    }
    p->Gfx_RenderQuad(&q);
    p->Gfx_EndScene();

    // Logical 0..1024 covers pixels 239..1679 of 1920, the full height.
    EXPECT_EQ(ReadBack(100, 540), 0xFF000000u);
    EXPECT_EQ(ReadBack(237, 540), 0xFF000000u);
    EXPECT_EQ(ReadBack(242, 1), 0xFFFF0000u);
    EXPECT_EQ(ReadBack(960, 540), 0xFFFFFFFFu);
    EXPECT_EQ(ReadBack(1676, 1078), 0xFFFFFFFFu);
    EXPECT_EQ(ReadBack(1682, 540), 0xFF000000u);
    EXPECT_EQ(ReadBack(1900, 10), 0xFF000000u);

    float x = 960, y = 540;
    p->Gfx_ScreenToGame(&x, &y);
    EXPECT_NEAR(x, 512.7f, 0.1f);
    EXPECT_NEAR(y, 384.0f, 0.1f);

    p->System_Shutdown();
    p->Release();
    plat::ClearDisplayOverride();
}
