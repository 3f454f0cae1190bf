/*
 * Thin wrappers over SDL's mouse calls, taking the window as an untyped pointer that must be an
 * SDL_Window.
 */
#include "engine/platform/Mouse.h"

#include <SDL.h>

namespace plat {

void CaptureMouse(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

void WarpMouse(void* window, int x, int y) {
    if (window) SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x, y);
}

bool CursorInWindow(void* window, int* x, int* y) {
    int gx = 0, gy = 0;
    // Screen position minus window position also works with the cursor outside the window.
    SDL_GetGlobalMouseState(&gx, &gy);
    int wx = 0, wy = 0;
    if (window) SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &wx, &wy);
    if (x) *x = gx - wx;
    if (y) *y = gy - wy;
    return window && SDL_GetMouseFocus() == static_cast<SDL_Window*>(window);
}

int WheelNotches(int delta120) { return delta120 / 120; }

}  // namespace plat
