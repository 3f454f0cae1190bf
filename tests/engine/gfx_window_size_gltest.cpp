// The picture and the mouse in a window of any size: the 1024 x 768 back buffer is drawn into
// the window's own framebuffer, scaled to fit and centred (black bars where the shapes differ),
// and mouse positions in window pixels come back as logical positions. The window manager's say
// over the size (maximised, tiled, no window manager) is played by the window-size override.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Platform.h"

#include "tests/support/FakePyx.h"

#include <SDL.h>
#include "tests/support/ScreenPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct WindowCase {
    const char* name;
    int w, h;
};

const WindowCase kWindows[] = {
    {"Exact", 1024, 768},
    {"Larger4x3", 1280, 960},
    {"Maximised16x9", 1920, 1080},
    {"Smaller", 800, 600},
    {"Tall", 1024, 1000},
};

uint32_t ReadBack(int x, int y) { return ReadScreenPixel(x, y); }

void FillQuad(PYX* p, float x0, float y0, float x1, float y1, uint32_t col) {
    pyxQuad q;
    q.v[0] = {x0, y0, 0.5f, col, 0, 0};
    q.v[1] = {x1, y0, 0.5f, col, 0, 0};
    q.v[2] = {x1, y1, 0.5f, col, 0, 0};
    q.v[3] = {x0, y1, 0.5f, col, 0, 0};
    q.tex = 0;
    q.blend = PYX_BLEND_DEFAULT;
    p->Gfx_RenderQuad(&q);
}

class WindowSizeGL : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        const WindowCase c = GetParam();
        plat::SetWindowSizeOverride(c.w, c.h);
        p_ = pyxCreate(PYX_VERSION);
        ASSERT_NE(p_, nullptr);
        p_->System_SetStateInt(PYX_SCREENWIDTH, 1024);
        p_->System_SetStateInt(PYX_SCREENHEIGHT, 768);
        p_->System_SetStateBool(PYX_WINDOWED, true);
        p_->System_SetStateBool(PYX_SHOWSPLASH, false);
        p_->System_SetStateBool(PYX_USESOUND, false);
        ASSERT_TRUE(p_->System_Initiate()) << p_->System_GetErrorMessage();
        g_pPyxImpl->bActive = true;
        // Where logical (x, y) should land in this window.
        s_ = std::min(c.w / 1024.0, c.h / 768.0);
        ox_ = (c.w - std::lround(1024 * s_)) / 2;
        oy_ = (c.h - std::lround(768 * s_)) / 2;
    }
    void TearDown() override {
        if (p_) {
            p_->System_Shutdown();
            p_->Release();
        }
        plat::SetWindowSizeOverride(0, 0);
    }
    int WinX(double x) const { return int(ox_ + x * s_); }
    // Colours expected at logical points, read where the window shows them.
    struct Probe {
        double x, y;
        uint32_t argb;
    };
    void ExpectPixels(std::initializer_list<Probe> probes) {
        for (const Probe& p : probes)
            EXPECT_EQ(ReadBack(WinX(p.x), WinY(p.y)), p.argb) << "at logical " << p.x << "," << p.y;
    }
    int WinY(double y) const { return int(oy_ + y * s_); }

    // A frame with a white top-left quarter and a red bottom-right corner on blue.
    void DrawFrame() {
        ASSERT_TRUE(p_->Gfx_BeginScene());
        p_->Gfx_Clear(0xFF0000FF);
        FillQuad(p_, 0, 0, 512, 384, 0xFFFFFFFF);
        FillQuad(p_, 768, 576, 1024, 768, 0xFFFF0000);
        p_->Gfx_EndScene();
    }

    pyxInputEvent Send(plat::EventType type, int x, int y, int button = 0) {
        plat::Event ev;
        ev.type = type;
        ev.x = x;
        ev.y = y;
        ev.button = button;
        ev.clicks = 1;
        g_pPyxImpl->_HandleEvent(ev);
        pyxInputEvent out{};
        EXPECT_TRUE(p_->Input_GetEvent(&out));
        return out;
    }

    PYX* p_ = nullptr;
    double s_ = 1.0;
    long ox_ = 0, oy_ = 0;
};

}  // namespace

TEST_P(WindowSizeGL, PictureIsFittedIntoTheWindow) {
    const WindowCase c = GetParam();
    DrawFrame();
    ExpectPixels({{256, 192, 0xFFFFFFFFu}, {4, 4, 0xFFFFFFFFu}, {508, 380, 0xFFFFFFFFu}, {516, 192, 0xFF0000FFu},
                  {768, 192, 0xFF0000FFu}, {896, 672, 0xFFFF0000u}, {1020, 764, 0xFFFF0000u}});
    // The bars, where the window's shape is not the picture's, stay black.
    if (ox_ > 0) {
        EXPECT_EQ(ReadBack(int(ox_) / 2, c.h / 2), 0xFF000000u);
        EXPECT_EQ(ReadBack(c.w - int(ox_) / 2, c.h / 2), 0xFF000000u);
    }
    if (oy_ > 0) {
        EXPECT_EQ(ReadBack(c.w / 2, int(oy_) / 2), 0xFF000000u);
        EXPECT_EQ(ReadBack(c.w / 2, c.h - int(oy_) / 2), 0xFF000000u);
    }
}

TEST_P(WindowSizeGL, ClicksLandOnTheLogicalPosition) {
    const struct { int x, y; } points[] = {{0, 0}, {512, 384}, {100, 700}, {1023, 767}, {77, 3}};
    // A window at least as large as the picture has a window pixel inside every logical pixel;
    // a smaller one can be off by one logical pixel.
    const double tol = s_ >= 1.0 ? 0.0 : 1.0;
    for (auto pt : points) {
        SCOPED_TRACE(testing::Message() << pt.x << "," << pt.y);
        // The window pixel under the centre of the logical pixel.
        const int wx = WinX(pt.x + 0.5), wy = WinY(pt.y + 0.5);
        pyxInputEvent down = Send(plat::EV_MOUSE_DOWN, wx, wy, 1);
        EXPECT_EQ(down.type, PYX_INPUT_MBUTTONDOWN);
        float x = down.x, y = down.y;
        p_->Gfx_ScreenToGame(&x, &y);
        EXPECT_NEAR(x, pt.x, tol);
        EXPECT_NEAR(y, pt.y, tol);
        Send(plat::EV_MOUSE_UP, wx, wy, 1);
        g_pPyxImpl->_ClearQueue();
    }
    // A position in a bar is held to the picture's edge.
    if (ox_ > 0) {
        pyxInputEvent move = Send(plat::EV_MOUSE_MOVE, 0, WinY(300.5));
        EXPECT_EQ(move.x, 0.0f);
        EXPECT_NEAR(move.y, 300.0f, tol);
    }
}

// Released outside the window while captured: reported where the mouse was last seen inside,
// and the system pointer is put back there, in window pixels.
TEST_P(WindowSizeGL, ButtonUpWarpsThePointerBackInWindowPixels) {
    const int wx = WinX(600.5), wy = WinY(400.5);
    const double tol = s_ >= 1.0 ? 0.0 : 1.0;
    Send(plat::EV_MOUSE_MOVE, wx, wy);
    Send(plat::EV_MOUSE_DOWN, wx, wy, 1);
    pyxInputEvent up = Send(plat::EV_MOUSE_UP, -300, -300, 1);
    EXPECT_NEAR(up.x, 600.0f, tol);
    EXPECT_NEAR(up.y, 400.0f, tol);
    int mx = -1, my = -1;
    SDL_PumpEvents();
    SDL_GetMouseState(&mx, &my);
    EXPECT_NEAR(mx, wx, 2);
    EXPECT_NEAR(my, wy, 2);
}

TEST_P(WindowSizeGL, SnapshotIsWhatTheWindowShows) {
    const WindowCase c = GetParam();
    DrawFrame();
    const std::string path = TestTempDir("gfx_window_snapshot") + "/" + c.name + ".bmp";
    p_->System_Snapshot(path.c_str());
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good());
    std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t rowBytes = (size_t(c.w) * 3 + 3) & ~size_t(3);
    ASSERT_EQ(bmp.size(), 54u + rowBytes * c.h);
    auto pixel = [&](int x, int y) {   // rows bottom-up, BGR
        const uint8_t* b = &bmp[54 + size_t(c.h - 1 - y) * rowBytes + size_t(x) * 3];
        return 0xFF000000u | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    };
    EXPECT_EQ(pixel(WinX(256), WinY(192)), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(WinX(896), WinY(672)), 0xFFFF0000u);
    EXPECT_EQ(pixel(WinX(768), WinY(192)), 0xFF0000FFu);
}

// A clipping rectangle is in logical pixels whatever the window's size.
TEST_P(WindowSizeGL, ClippingFollowsTheFit) {
    ASSERT_TRUE(p_->Gfx_BeginScene());
    p_->Gfx_Clear(0xFF0000FF);
    p_->Gfx_SetClipping(200, 100, 300, 200);
    FillQuad(p_, 0, 0, 1024, 768, 0xFFFFFFFF);
    p_->Gfx_SetClipping(0, 0, 0, 0);
    FillQuad(p_, 900, 700, 1000, 760, 0xFFFF0000);   // the whole screen again
    p_->Gfx_EndScene();
    ExpectPixels({{204, 104, 0xFFFFFFFFu}, {496, 296, 0xFFFFFFFFu}, {196, 150, 0xFF0000FFu}, {350, 304, 0xFF0000FFu},
                  {504, 150, 0xFF0000FFu}, {950, 730, 0xFFFF0000u}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeGL, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// Over the active window only the game's own cursor shows when PYX_HIDEMOUSE is on; the system
// pointer comes back when the window loses the focus or the game turns its cursor off.
TEST(WindowCursorGL, SystemPointerHiddenWhileActiveWithHideMouse) {
    PYX* p = pyxCreate(PYX_VERSION);
    ASSERT_NE(p, nullptr);
    p->System_SetStateInt(PYX_SCREENWIDTH, 1024);
    p->System_SetStateInt(PYX_SCREENHEIGHT, 768);
    p->System_SetStateBool(PYX_WINDOWED, true);
    p->System_SetStateBool(PYX_SHOWSPLASH, false);
    p->System_SetStateBool(PYX_USESOUND, false);
    ASSERT_TRUE(p->System_Initiate()) << p->System_GetErrorMessage();
    plat::Event ev;
    ev.type = plat::EV_FOCUS_GAINED;
    g_pPyxImpl->_HandleEvent(ev);
    p->System_SetStateBool(PYX_HIDEMOUSE, true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ev.type = plat::EV_FOCUS_LOST;
    g_pPyxImpl->_HandleEvent(ev);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    ev.type = plat::EV_FOCUS_GAINED;
    g_pPyxImpl->_HandleEvent(ev);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    p->System_SetStateBool(PYX_HIDEMOUSE, false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    p->System_Shutdown();
    p->Release();
}
