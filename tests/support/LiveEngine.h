// A live engine for the gl tests: real OpenGL on SDL's offscreen driver, frames of the render
// list read back from the device and saved as PNG files for a look by eye.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PYX;

// Creates and starts a windowed engine of w x h without splash or sound; null when it cannot
// start (the reason is on stderr).
PYX* StartLiveEngine(int w, int h);

// Draws the render list on black and reads the back buffer: w x h ARGB pixels, row 0 at the top
// (all 0 when the scene cannot begin).
std::vector<uint32_t> DrawRenderList(PYX* engine, int w, int h);

// Writes w x h ARGB pixels (row 0 at the top) as an RGB PNG. False when the file cannot be written.
bool SaveFramePng(const std::string& path, const uint32_t* argb, int w, int h);
// The same with the alpha channel kept (an RGBA PNG), for pictures a test makes for the engine.
bool SavePicturePng(const std::string& path, const uint32_t* argb, int w, int h);
