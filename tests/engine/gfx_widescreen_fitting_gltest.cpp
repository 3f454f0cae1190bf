// Full screen on a 16:9 desktop: the logical screen is drawn scaled and centred into the
// desktop's own mode, with black bars at the sides. The window either gets the whole mode (the
// window manager granted full screen) or keeps its old size (it did not): the picture then sits
// fitted inside the window, and the mouse maps back either way.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/Display.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Platform.h"

#include "tests/support/ScreenPixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

uint32_t ReadBack(int x, int y) { return ReadScreenPixel(x, y); }

plat::DisplayMode Mode(int w, int h) {
    plat::DisplayMode m;
    m.width = w;
    m.height = h;
    m.refresh = 60;
    m.format = plat::PF_X8R8G8B8;
    return m;
}

struct WindowCase {
    const char* name;
    int windowW, windowH;   // what the window ends up as
};

class GfxWideScreenGL : public ::testing::TestWithParam<WindowCase> {};

}  // namespace

TEST_P(GfxWideScreenGL, FittedModeHasBlackBarsAndMapsTheMouseBack) {
    const WindowCase c = GetParam();
    plat::SetDisplayOverride(Mode(1920, 1080), {Mode(800, 600), Mode(1024, 768), Mode(1920, 1080)});
    plat::SetWindowSizeOverride(c.windowW, c.windowH);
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

    // In the 1920 x 1080 back buffer logical 0..1024 covers pixels 239..1679, the full height.
    // The window shows the back buffer scaled by s and moved down by top (its own bars).
    const double s = std::min(c.windowW / 1920.0, c.windowH / 1080.0);
    const double top = (c.windowH - 1080 * s) / 2;
    auto at = [&](double bx, double by) { return ReadBack(int(bx * s), int(top + by * s)); };
    EXPECT_EQ(at(100, 540), 0xFF000000u);
    EXPECT_EQ(at(234, 540), 0xFF000000u);
    EXPECT_EQ(at(246, 4), 0xFFFF0000u);
    EXPECT_EQ(at(960, 540), 0xFFFFFFFFu);
    EXPECT_EQ(at(1672, 1072), 0xFFFFFFFFu);
    EXPECT_EQ(at(1686, 540), 0xFF000000u);
    EXPECT_EQ(at(1900, 10), 0xFF000000u);
    if (top >= 2) {
        EXPECT_EQ(ReadBack(c.windowW / 2, int(top) - 2), 0xFF000000u);           // above the picture
        EXPECT_EQ(ReadBack(c.windowW / 2, c.windowH - int(top) + 1), 0xFF000000u);  // below it
    }

    // The middle of the window is the middle of the logical screen, through the input events
    // and Gfx_ScreenToGame as the widgets see it.
    plat::Event move;
    move.type = plat::EV_MOUSE_MOVE;
    move.x = int(std::lround(960 * s));
    move.y = int(std::lround(top + 540 * s));
    g_pPyxImpl->_HandleEvent(move);
    pyxInputEvent ev;
    ASSERT_TRUE(p->Input_GetEvent(&ev));
    float x = ev.x, y = ev.y;
    p->Gfx_ScreenToGame(&x, &y);
    EXPECT_NEAR(x, 512.0f, 2.0f);
    EXPECT_NEAR(y, 384.0f, 2.0f);

    p->System_Shutdown();
    p->Release();
    plat::SetWindowSizeOverride(0, 0);
    plat::ClearDisplayOverride();
}

INSTANTIATE_TEST_SUITE_P(Windows, GfxWideScreenGL,
                         ::testing::Values(WindowCase{"FullScreenGranted", 1920, 1080},
                                           WindowCase{"FullScreenRefused", 1024, 768}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });
