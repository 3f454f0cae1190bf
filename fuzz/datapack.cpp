// The data pack on arbitrary bytes: the directory reader must reject or accept without reading
// outside the buffer, every accepted entry must lie inside it, and a pack that opens serves each
// entry's bytes (unscrambled, zero-terminated) from beyond the directory, and nothing else.
#include "engine/CDataPack.h"
#include "engine/PackFormat.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDataPack::Directory dir;
    if (!CDataPack::ReadDirectory(data, size, &dir, nullptr)) return 0;
    for (const auto& e : dir) {
        if (e.second.size == 0 || uint64_t(e.second.offset) + e.second.size > size) Fail(__LINE__);
        if (e.first.empty() || e.first.size() > 999) Fail(__LINE__);
    }

    // The same bytes as a file, opened and read entry by entry as the game reads them.
    int fd = memfd_create("fuzz_pack", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, data, size) != (ssize_t)size) {
        close(fd);
        return 0;
    }
    CDataPack pack;
    if (!pack.OpenFile("/proc/self/fd/" + std::to_string(fd))) Fail(__LINE__);   // the directory was fine
    if (pack.GetDirectory().size() != dir.size()) Fail(__LINE__);
    for (const auto& e : pack.GetDirectory()) {
        // The game asks for entries by zero-terminated name: one with a zero byte in its name
        // can never be asked for (nor shadow another), so there is nothing to read back.
        if (e.first.find('\0') != std::string::npos) continue;
        uint32_t got = 0;
        uint8_t* bytes = static_cast<uint8_t*>(pack.Load(e.first.c_str(), &got));
        if (!bytes || got != e.second.size || bytes[got] != 0) Fail(__LINE__);
        std::vector<uint8_t> expected(data + e.second.offset, data + e.second.offset + e.second.size);
        packfmt::Scramble(expected.data(), expected.size());
        if (std::memcmp(bytes, expected.data(), got) != 0) Fail(__LINE__);
        free(bytes);
    }
    if (pack.Load("\x01 not in any pack", nullptr)) Fail(__LINE__);
    pack.Close();
    close(fd);
    return 0;
}
