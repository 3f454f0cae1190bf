// Frames read back from the GL device, saved as PNG files for a look by eye.
#pragma once

#include <cstdint>
#include <string>

// Writes w x h ARGB pixels (row 0 at the top) as an RGB PNG. False when the file cannot be written.
bool SaveFramePng(const std::string& path, const uint32_t* argb, int w, int h);
