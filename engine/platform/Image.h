// PNG and JPEG decoding to 32-bit ARGB pixels (0xAARRGGBB, row 0 at the top, rows packed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Pictures larger than this on either side are refused (nothing the game draws comes close).
const int kMaxImageSide = 8192;

bool IsPng(const void* data, size_t size);
bool IsJpeg(const void* data, size_t size);

// Decodes a PNG (palette, grey, 16-bit, tRNS, interlaced) or a baseline/progressive JPEG.
// On failure returns false and, when error is given, a short reason.
bool DecodeImage(const void* data, size_t size, int* width, int* height, std::vector<uint32_t>* argb,
                 std::string* error = nullptr);

}  // namespace plat
