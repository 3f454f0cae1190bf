// Wide-screen fitting: mode search, format ranking, projection and the mouse mapping back.
#include "engine/PyxGfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using plat::DisplayMode;

namespace {

DisplayMode M(int w, int h, int hz = 60, int fmt = plat::PF_X8R8G8B8) {
    DisplayMode m;
    m.width = w;
    m.height = h;
    m.refresh = hz;
    m.format = fmt;
    return m;
}

WideScreenData Fit(const DisplayMode& desktop, const std::vector<DisplayMode>& modes, bool skipExact = false) {
    WideScreenData wd;
    wd.bDesktopKnown = 1;
    wd.desktopWidth = desktop.width;
    wd.desktopHeight = desktop.height;
    wd.desktopAspect = double(desktop.width) / desktop.height;
    GfxFindWideScreenMode(&wd, desktop, modes, skipExact, 1024, 768);
    wd.bActive = wd.bModeFound;
    return wd;
}

// Where a logical point lands in the mode's pixels (+1 in clip space is the top row).
void ToPixel(const Matrix4& proj, const WideScreenData& wd, float x, float y, float* px, float* py) {
    float cx, cy;
    proj.TransformPoint(x, y, 0.0f, &cx, &cy);
    *px = (cx + 1.0f) * 0.5f * wd.modeWidth;
    *py = (1.0f - cy) * 0.5f * wd.modeHeight;
}

const std::vector<DisplayMode> kCommonModes = {
    M(640, 480), M(800, 600), M(1024, 768), M(1280, 720), M(1280, 1024), M(1366, 768), M(1920, 1080),
};

}  // namespace

struct FitCase {
    const char* name;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
    bool skipExact;
    int modeW, modeH, tx, ty, border;
};

TEST(GfxFitting, ModeSearchTable) {
    const FitCase cases[] = {
        // Pass A: the desktop's own mode.
        {"desktop 16:9", M(1920, 1080), kCommonModes, false, 1920, 1080, 170, 0, 175},
        {"desktop 5:4", M(1280, 1024), kCommonModes, false, 1280, 1024, 0, 25, -30},
        {"desktop 4:3", M(1024, 768), kCommonModes, false, 1024, 768, 0, 0, -5},
        // Pass B sweep 0: the desktop's refresh rate is not listed; a mode exactly 768 high of
        // the desktop's shape wins.
        {"768 high of the desktop's shape", M(1920, 1080, 75), kCommonModes, false, 1366, 768, 171, 0, 176},
        // The exact pass is skipped after a failed device creation.
        {"exact pass skipped", M(1920, 1080), kCommonModes, true, 1366, 768, 171, 0, 176},
        // Pass B sweep 1: nothing 768 high of the right shape; the least excess below 0.1 aspect
        // difference, scaled and centred (not cut off).
        {"taller mode of the desktop's shape", M(1680, 1050, 75),
         {M(1280, 1024), M(1440, 900), M(1680, 1050)}, false, 1440, 900, 102, 0, 107},
        // Sweep 1 keeps its first mode when nothing is closer in shape.
        {"only a square-ish mode", M(1920, 1080, 75), {M(1280, 1024)}, false, 1280, 1024, 0, 25, -30},
        // Pass C: nothing is 768 high; the tallest mode, the last of equal height.
        {"all modes too short", M(1280, 720, 50), {M(640, 480), M(1280, 720), M(800, 600)}, false, 1280, 720, 170,
         0, 175},
        {"tallest, last of equal height", M(1, 1, 1), {M(800, 600), M(720, 600)}, false, 720, 600, 0, 42, -47},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        WideScreenData wd = Fit(c.desktop, c.modes, c.skipExact);
        EXPECT_TRUE(wd.bModeFound);
        EXPECT_EQ(wd.modeWidth, c.modeW);
        EXPECT_EQ(wd.modeHeight, c.modeH);
        EXPECT_EQ(wd.translateX, c.tx);
        EXPECT_EQ(wd.translateY, c.ty);
        EXPECT_EQ(GfxWideScreenBorder(wd), c.border);
    }
}

TEST(GfxFitting, NoModesLeavesTheLogicalSize) {
    WideScreenData wd = Fit(M(1920, 1080), {});
    EXPECT_FALSE(wd.bModeFound);
    EXPECT_EQ(wd.modeWidth, 1024);
    EXPECT_EQ(wd.modeHeight, 768);
    wd.bActive = 0;
    EXPECT_EQ(GfxWideScreenBorder(wd), 0);
}

TEST(GfxFitting, FormatRanking) {
    const std::vector<DisplayMode> modes = {
        M(1024, 768, 60, plat::PF_R5G6B5), M(1024, 768, 60, plat::PF_X8R8G8B8),
        M(1024, 768, 60, plat::PF_A8R8G8B8), M(1024, 768, 60, plat::PF_A1R5G5B5),
        M(1024, 768, 60, plat::PF_X1R5G5B5), M(1920, 1080, 60, plat::PF_R5G6B5),
    };
    EXPECT_EQ(GfxChooseFullScreenFormat(modes, 1024, 768, false), plat::PF_A8R8G8B8);
    // 16-bit never picks a 32-bit format.
    EXPECT_EQ(GfxChooseFullScreenFormat(modes, 1024, 768, true), plat::PF_A1R5G5B5);
    EXPECT_EQ(GfxChooseFullScreenFormat(modes, 1920, 1080, false), plat::PF_R5G6B5);
    EXPECT_EQ(GfxChooseFullScreenFormat({M(1024, 768, 60, plat::PF_X8R8G8B8)}, 1024, 768, true), plat::PF_UNKNOWN);
    EXPECT_EQ(GfxChooseFullScreenFormat(modes, 1280, 1024, false), plat::PF_UNKNOWN);
    EXPECT_EQ(GfxChooseFullScreenFormat({M(1024, 768, 60, plat::PF_OTHER)}, 1024, 768, false), plat::PF_UNKNOWN);
}

// The fitted projection puts the logical screen scaled and centred inside the mode, and
// Gfx_ScreenToGame sends the pixels back to the logical corners.
TEST(GfxFitting, ProjectionAndInverseTable) {
    struct Case {
        const char* name;
        DisplayMode desktop;
        std::vector<DisplayMode> modes;
        float left, top, right, bottom;  // the logical screen in mode pixels
    };
    const Case cases[] = {
        {"16:9", M(1920, 1080), kCommonModes, 239.06f, 0.0f, 1679.06f, 1080.0f},
        {"5:4", M(1280, 1024), kCommonModes, 0.0f, 31.25f, 1280.0f, 991.25f},
        {"4:3", M(1024, 768), kCommonModes, 0.0f, 0.0f, 1024.0f, 768.0f},
        {"16:10 taller mode", M(1680, 1050, 75), {M(1280, 1024), M(1440, 900), M(1680, 1050)}, 119.53f, 0.0f,
         1319.53f, 900.0f},
        {"too short", M(1280, 720, 50), {M(1280, 720)}, 159.38f, 0.0f, 1119.38f, 720.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WideScreenData wd = Fit(c.desktop, c.modes);
        Matrix4 proj = GfxScreenProjection(wd, 1024, 768, true);
        float l, t, r, b;
        ToPixel(proj, wd, 0.0f, 0.0f, &l, &t);
        ToPixel(proj, wd, 1024.0f, 768.0f, &r, &b);
        EXPECT_NEAR(l, c.left, 0.05f);
        EXPECT_NEAR(t, c.top, 0.05f);
        EXPECT_NEAR(r, c.right, 0.05f);
        EXPECT_NEAR(b, c.bottom, 0.05f);
        // Never cut off: the whole logical screen lies inside the mode.
        EXPECT_GE(l, -0.01f);
        EXPECT_GE(t, -0.01f);
        EXPECT_LE(r, wd.modeWidth + 0.01f);
        EXPECT_LE(b, wd.modeHeight + 0.01f);
        // The aspect is kept.
        EXPECT_NEAR((r - l) / (b - t), 1024.0f / 768.0f, 0.001f);

        for (float lx : {0.0f, 512.0f, 1024.0f})
            for (float ly : {0.0f, 300.0f, 768.0f}) {
                float px, py;
                ToPixel(proj, wd, lx, ly, &px, &py);
                GfxScreenToGame(wd, 1024, 768, &px, &py);
                EXPECT_NEAR(px, lx, 0.02f);
                EXPECT_NEAR(py, ly, 0.02f);
            }
    }
}

TEST(GfxFitting, ScreenToGameSamples) {
    WideScreenData wd = Fit(M(1920, 1080), kCommonModes);
    float x = 240.0f, y = 540.0f;
    GfxScreenToGame(wd, 1024, 768, &x, &y);
    EXPECT_NEAR(x, 0.67f, 0.01f);
    EXPECT_NEAR(y, 384.0f, 0.01f);

    // Not fitted: unchanged.
    wd.bActive = 0;
    x = 240.0f;
    y = 540.0f;
    GfxScreenToGame(wd, 1024, 768, &x, &y);
    EXPECT_EQ(x, 240.0f);
    EXPECT_EQ(y, 540.0f);
}

TEST(GfxFitting, UnfittedProjectionIsOneToOne) {
    WideScreenData wd;
    wd.modeWidth = 800;
    wd.modeHeight = 600;
    Matrix4 proj = GfxScreenProjection(wd, 800, 600, false);
    for (float p : {0.0f, 100.0f, 600.0f}) {
        float px, py;
        ToPixel(proj, wd, p, p, &px, &py);
        EXPECT_NEAR(px, p, 1e-3f);
        EXPECT_NEAR(py, p, 1e-3f);
    }
    float z;
    proj.TransformPoint(0, 0, 0.25f, nullptr, nullptr, &z);
    EXPECT_NEAR(z, 0.25f, 1e-6f);
}

TEST(GfxFitting, ClipProjectionMapsTheRectangleToTheViewport) {
    Matrix4 p = GfxClipProjection(100, 50, 200, 100);
    float x, y;
    p.TransformPoint(100, 50, 0, &x, &y);
    EXPECT_NEAR(x, -1.0f, 1e-5f);
    EXPECT_NEAR(y, 1.0f, 1e-5f);
    p.TransformPoint(300, 150, 0, &x, &y);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_NEAR(y, -1.0f, 1e-5f);
}
