// Reading the live engine's screen back in gl tests.
#pragma once

#include <cstdint>

// The pixel at (x, y) of what the window shows (drawable pixels, row 0 at the top), as ARGB;
// binds the screen for reading.
uint32_t ReadScreenPixel(int x, int y);
