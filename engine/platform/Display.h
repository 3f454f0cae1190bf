// Display modes, the desktop mode and switching the engine window between full screen and a
// window. Modes are listed in ascending order (width, then height, then refresh rate).
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// Back-buffer formats the device can be asked for (ranked by FormatRank in the engine).
enum PixelFormat {
    PF_UNKNOWN = 0,
    PF_R5G6B5,
    PF_X1R5G5B5,
    PF_A1R5G5B5,
    PF_X8R8G8B8,
    PF_A8R8G8B8,
    PF_OTHER,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refresh = 0;
    int format = PF_UNKNOWN;
};

// The primary display's own mode; false when it cannot be read.
bool GetDesktopMode(DisplayMode* out);
// Every mode of the primary display, ascending. A driver that lists none gives the desktop mode.
std::vector<DisplayMode> ListDisplayModes();

// Tests stand in for the display: a desktop and its mode list (cleared by ClearDisplayOverride).
void SetDisplayOverride(const DisplayMode& desktop, const std::vector<DisplayMode>& modes);
void ClearDisplayOverride();

// Window state of the engine window (an SDL_Window* behind the handle).
bool SetWindowed(void* window, int width, int height);
bool SetFullScreen(void* window, const DisplayMode& mode, bool desktopMode);
// Size of the window's drawable in pixels.
void DrawableSize(void* window, int* w, int* h);

}  // namespace plat
