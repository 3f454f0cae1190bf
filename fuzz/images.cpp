// PNG and JPEG decoding (every picture of the game and the logo folder) on arbitrary bytes: a
// picture decodes whole, with its size inside the bound and one pixel per cell, or fails with
// a reason; nothing is read outside the input.
#include "engine/platform/Image.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = -1, h = -1;
    std::vector<uint32_t> argb(3, 0xDEADBEEF);
    std::string error;
    const bool ok = plat::DecodeImage(data, size, &w, &h, &argb, &error);
    if (ok) {
        if (w <= 0 || h <= 0 || w > plat::kMaxImageSide || h > plat::kMaxImageSide) abort();
        if (argb.size() != size_t(w) * size_t(h)) abort();
        if (!plat::IsPng(data, size) && !plat::IsJpeg(data, size)) abort();
    } else if (error.empty()) {
        abort();   // a failure always says why
    }
    return 0;
}
