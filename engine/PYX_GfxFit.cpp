// Wide-screen fitting: the mode search and the projection that fits the logical screen into it.
// Pure functions, no device needed.
#include "engine/PyxGfx.h"

#include <cmath>
#include <cstdlib>

// Ranks display formats, picks a full-screen mode and builds the matrices that fit a logical W x H
// picture into it. The search writes its chosen size into a WideScreenData, along with one
// centring offset in logical units. The pointer mapping and the projection read that size and
// offset back, so a mode has to be fitted before either is used with it. Wherever they compare
// scales, the larger of H / modeHeight and W / modeWidth decides which axis gets the bars.
int GfxFormatRank(int format) {
    switch (format) {
    case plat::PF_A8R8G8B8: return 5;
    case plat::PF_X8R8G8B8: return 4;
    case plat::PF_A1R5G5B5: return 3;
    case plat::PF_X1R5G5B5: return 2;
    case plat::PF_R5G6B5: return 1;
    default: return 0;
    }
}

// Returns PF_UNKNOWN if no mode of this size has a ranked format, since rank 0 never beats the
// starting bestRank. On equal ranks the first one listed stays.
int GfxChooseFullScreenFormat(const std::vector<plat::DisplayMode>& modes, int w, int h, bool only16) {
    int best = plat::PF_UNKNOWN, bestRank = 0;
    for (const plat::DisplayMode& m : modes) {
        if (m.width != w || m.height != h) continue;
        int rank = GfxFormatRank(m.format);
        if (only16 && rank > GfxFormatRank(plat::PF_A1R5G5B5)) continue;
        if (rank > bestRank) {
            bestRank = rank;
            best = m.format;
        }
    }
    return best;
}

void GfxFitInto(WideScreenData* wd, int modeW, int modeH, int W, int H) {
    wd->modeWidth = modeW;
    wd->modeHeight = modeH;
    double ky = double(H) / modeH;
    double kx = double(W) / modeW;
    if (ky > kx) {
        // Wider than the logical screen: scaled to the mode's height, bars at the sides.
        wd->translateY = 0;
        // Half the spare width, in logical units and truncated. For 1024x768 in 1920x1080, ky is
        // 0.711, the mode is 1365.3 units wide, and (1365.3 - 1024) / 2 gives 170.
        wd->translateX = int32_t((modeW - W / ky) * 0.5 * ky);
    } else {
        wd->translateX = 0;
        wd->translateY = int32_t((modeH - H / kx) * 0.5 * kx);
    }
}

void GfxFindWideScreenMode(WideScreenData* wd, const plat::DisplayMode& desktop,
                           const std::vector<plat::DisplayMode>& modes, bool skipExactDesktop, int W, int H) {
    // These defaults stand when the early return is taken; the translate fields are then left as
    // they were.
    wd->modeWidth = W;
    wd->modeHeight = H;
    wd->bModeFound = 0;
    if (modes.empty() || W <= 0 || H <= 0) return;

    // Pass A: the desktop's own mode.
    if (!skipExactDesktop) {
        const plat::DisplayMode* found = nullptr;
        for (const plat::DisplayMode& m : modes)
            if (m.width == desktop.width && m.height == desktop.height && m.refresh == desktop.refresh) found = &m;
        if (found) {
            wd->bModeFound = 1;
            GfxFitInto(wd, found->width, found->height, W, H);
            return;
        }
    }

    // Pass B: a mode at least H high, of the desktop's shape, as little taller than H as can be.
    const plat::DisplayMode* taken = nullptr;
    double takenDiff = 0.0;
    // The first sweep keeps the first mode that is high enough unless one exactly H high is closer
    // in shape, so list order matters. If the result is 0.12 or more off desktopAspect, the second
    // sweep starts afresh and also accepts less excess height, provided the shape is within 0.1.
    // Its result is used whatever its shape.
    for (int sweep = 0; sweep < 2; ++sweep) {
        taken = nullptr;
        int bestExcess = 0;
        double bestDiff = 0.0;
        for (const plat::DisplayMode& m : modes) {
            if (m.height < H) continue;
            int excess = m.height - H;
            double diff = std::fabs(double(m.width) / m.height - wd->desktopAspect);
            bool take;
            if (!taken)
                take = true;
            else if (sweep == 0)
                take = excess == 0 && diff < bestDiff;
            else
                take = (excess == 0 && diff < bestDiff) || (excess < bestExcess && diff < 0.1);
            if (take) {
                taken = &m;
                bestExcess = excess;
                bestDiff = diff;
            }
        }
        takenDiff = bestDiff;
        if (!taken) break;
        if (sweep == 0 && takenDiff < 0.12) break;
    }
    if (taken) {
        wd->bModeFound = 1;
        GfxFitInto(wd, taken->width, taken->height, W, H);
        return;
    }

    // Pass C: nothing is H high; the tallest mode (the last of equal height).
    const plat::DisplayMode* tallest = &modes[0];
    for (const plat::DisplayMode& m : modes)
        if (m.height >= tallest->height) tallest = &m;
    wd->bModeFound = 1;
    GfxFitInto(wd, tallest->width, tallest->height, W, H);
}

// The sign tells the caller where the bars are: positive for the sides, negative otherwise. An
// offset of 170 gives 175; an exact fit gives -5.
int GfxWideScreenBorder(const WideScreenData& wd) {
    if (!wd.bActive) return 0;
    if (wd.translateX > 0) return wd.translateX + 5;
    return -5 - wd.translateY;
}

void GfxScreenToGame(const WideScreenData& wd, int W, int H, float* x, float* y) {
    if (!wd.bActive || wd.modeWidth <= 0 || wd.modeHeight <= 0) return;
    double ky = double(H) / wd.modeHeight;
    double kx = double(W) / wd.modeWidth;
    double k = ky > kx ? ky : kx;
    // At 1920x1080, x = 960 becomes 682.7 - 170 = 512.7. Points over the bars fall below 0 or
    // beyond W.
    if (x) *x = float(*x * k - wd.translateX);
    if (y) *y = float(*y * k - wd.translateY);
}

Matrix4 GfxScreenProjection(const WideScreenData& wd, int W, int H, bool fitted) {
    Matrix4 m = Matrix4::Scale(1.0f, -1.0f, 1.0f);
    float right = float(W), top = float(H);
    if (fitted && wd.modeWidth > 0 && wd.modeHeight > 0) {
        m = m * Matrix4::Translate(float(wd.translateX), float(-wd.translateY), 0.0f);
        double ky = double(H) / wd.modeHeight;
        double kx = double(W) / wd.modeWidth;
        if (ky > kx) {
            // Equals kx / ky, 0.75 for 1920x1080, and undoes the horizontal stretch of the wider
            // mode. The offset is multiplied in before it because it is in logical units.
            float s = float(wd.modeHeight / (H / kx));
            m = m * Matrix4::Scale(s, 1.0f, s);
        } else {
            m = m * Matrix4::Scale(1.0f, float(wd.modeWidth / (W / ky)), 1.0f);
        }
        right = 1024.0f;
        top = 768.0f;
    }
    // GL samples pixel centres at half-integers, so no half-pixel shift here.
    m = m * Matrix4::Translate(0.0f, float(H), 0.0f);
    return m * Matrix4::OrthoOffCenterLH(0.0f, right, 0.0f, top, 0.0f, 1.0f);
}

Matrix4 GfxClipProjection(int x, int y, int w, int h) {
    // The flip negates y, so the bounds are negated and swapped too.
    return Matrix4::Scale(1.0f, -1.0f, 1.0f) *
           Matrix4::OrthoOffCenterLH(float(x), float(x + w), float(-(y + h)), float(-y), 0.0f, 1.0f);
}

Matrix4 GfxToGLClip(bool rowsTopDown) {
    Matrix4 m = Matrix4::Scale(1.0f, rowsTopDown ? -1.0f : 1.0f, 2.0f);
    // With the scale of 2, depth 0..1 becomes GL's -1..1.
    m.m[3][2] = -1.0f;
    return m;
}
