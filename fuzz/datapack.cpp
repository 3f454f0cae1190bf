// The data pack's directory reader on arbitrary bytes: it must reject or accept without
// reading outside the buffer, and every accepted entry must lie inside it.
#include "engine/CDataPack.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDataPack::Directory dir;
    if (CDataPack::ReadDirectory(data, size, &dir, nullptr)) {
        for (const auto& e : dir) {
            if (e.second.size == 0 || uint64_t(e.second.offset) + e.second.size > size) abort();
            if (e.first.empty() || e.first.size() > 999) abort();
        }
    }
    return 0;
}
