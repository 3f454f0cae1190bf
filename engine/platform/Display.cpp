/*
 * Reads the primary display's modes through SDL, turns them into DisplayMode records and moves a
 * window between its windowed and full-screen states. The two mode queries start SDL's video
 * subsystem on demand, while the window functions expect a window that already exists. A file-wide
 * override, once set, answers both queries in place of SDL and makes a full-screen request succeed
 * without touching the window. That override is plain global state without a lock.
 */
#include "engine/platform/Display.h"

#include "engine/platform/Platform.h"

#include <SDL.h>

#include <algorithm>

namespace plat {

namespace {

bool g_override = false;
DisplayMode g_overrideDesktop;
std::vector<DisplayMode> g_overrideModes;

int FromSdlFormat(uint32_t f) {
    switch (f) {
    case SDL_PIXELFORMAT_ARGB8888: return PF_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB888: return PF_X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB1555: return PF_A1R5G5B5;
    case SDL_PIXELFORMAT_RGB555: return PF_X1R5G5B5;
    case SDL_PIXELFORMAT_RGB565: return PF_R5G6B5;
    case SDL_PIXELFORMAT_UNKNOWN: return PF_UNKNOWN;
    // ABGR8888 carries alpha and becomes PF_A8R8G8B8, BGR888 has none and becomes PF_X8R8G8B8, and
    // an 8-bit palette format ends as PF_OTHER.
    default:
        // Other 32-bit layouts (e.g. XBGR) are as good as X8R8G8B8 for our back buffer.
        if (SDL_BITSPERPIXEL(f) == 24 || SDL_BITSPERPIXEL(f) == 32)
            return SDL_ISPIXELFORMAT_ALPHA(f) ? PF_A8R8G8B8 : PF_X8R8G8B8;
        return PF_OTHER;
    }
}

// Width decides first and format last, so 800x600 at 75 Hz sorts before 1024x768 at 60 Hz.
bool ModeLess(const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    if (a.refresh != b.refresh) return a.refresh < b.refresh;
    return a.format < b.format;
}

bool VideoReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

bool GetDesktopMode(DisplayMode* out) {
    if (g_override) {
        *out = g_overrideDesktop;
        return true;
    }
    if (!VideoReady()) return false;
    SDL_DisplayMode m;
    // The caller's record is written only after SDL has answered, so a failure leaves it as it
    // was.
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    out->width = m.w;
    out->height = m.h;
    out->refresh = m.refresh_rate;
    out->format = FromSdlFormat(m.format);
    // A desktop whose format SDL cannot name still has a usable 32-bit surface.
    if (out->format == PF_UNKNOWN && m.w > 0 && m.h > 0) out->format = PF_X8R8G8B8;
    return true;
}

std::vector<DisplayMode> ListDisplayModes() {
    if (g_override) {
        std::vector<DisplayMode> r = g_overrideModes;
        std::stable_sort(r.begin(), r.end(), ModeLess);
        return r;
    }
    std::vector<DisplayMode> r;
    if (!VideoReady()) return r;
    // SDL reports an error as a negative count, which skips the loop and leads to the desktop
    // fallback.
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        DisplayMode d;
        d.width = m.w;
        d.height = m.h;
        d.refresh = m.refresh_rate;
        d.format = FromSdlFormat(m.format);
        r.push_back(d);
    }
    // The list still comes back empty when the desktop mode cannot be read or has no size.
    if (r.empty()) {
        DisplayMode d;
        if (GetDesktopMode(&d) && d.width > 0 && d.height > 0) r.push_back(d);
    }
    std::stable_sort(r.begin(), r.end(), ModeLess);
    return r;
}

void SetDisplayOverride(const DisplayMode& desktop, const std::vector<DisplayMode>& modes) {
    g_override = true;
    g_overrideDesktop = desktop;
    g_overrideModes = modes;
}

void ClearDisplayOverride() {
    g_override = false;
    g_overrideModes.clear();
}

bool SetWindowed(void* window, int width, int height) {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w) return false;
    // SDL sizes a full-screen window by its display mode, so full screen is left before a size is
    // set.
    if (SDL_SetWindowFullscreen(w, 0) != 0) return false;
    SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
    SDL_SetWindowBordered(w, SDL_TRUE);
    ApplyWindowSizeOverride(&width, &height);
    SDL_SetWindowSize(w, width, height);
    // Centring follows the resize so that it works from the new size.
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return true;
}

bool SetFullScreen(void* window, const DisplayMode& mode, bool desktopMode) {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w) return false;
    // A made-up display (tests) has no mode to switch to: the window keeps the size it has,
    // as under a window manager that does not grant full screen.
    if (g_override) return true;
    if (desktopMode) return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_DisplayMode m;
    SDL_zero(m);
    m.w = mode.width;
    m.h = mode.height;
    m.refresh_rate = mode.refresh;
    SDL_DisplayMode closest;
    // When SDL finds no mode large enough, the window keeps its earlier display mode and full
    // screen is tried all the same.
    if (SDL_GetClosestDisplayMode(0, &m, &closest)) SDL_SetWindowDisplayMode(w, &closest);
    return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0;
}

void DrawableSize(void* window, int* w, int* h) {
    *w = *h = 0;
    if (window) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), w, h);
}

}  // namespace plat
