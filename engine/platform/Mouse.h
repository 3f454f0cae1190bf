// Mouse services of the platform layer: capture, cursor warp, the cursor's window position.
#pragma once
namespace plat {
void CaptureMouse(bool on);
// Moves the cursor to a position in the window's pixels.
void WarpMouse(void* window, int x, int y);
// The cursor's position in the window's pixels; true when the cursor is over that window.
bool CursorInWindow(void* window, int* x, int* y);
// Wheel notches from a delta in 1/120ths of a notch, rounded toward zero (a half notch is none).
int WheelNotches(int delta120);
}
