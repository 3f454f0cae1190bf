// "links.txt" on arbitrary bytes, read as the main menu reads it at its first start: at most
// nine links, each cut to its slot and always terminated, "NULL" lines skipped, Windows line
// ends taken off; never more links than lines counted.
#include "app/CMainMenu.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = memfd_create("links.txt", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, data, size) != (ssize_t)size) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::memset(&g_Links, 0x5A, sizeof g_Links);   // what a previous read left must not matter
    ReadLinks(path.c_str());
    if (g_Links.count < 0 || g_Links.count > LinksTable::MAX_LINKS) abort();
    int filled = 0;
    for (int i = 0; i < LinksTable::MAX_LINKS; ++i) {
        const char* link = g_Links.link[i];
        const size_t n = strnlen(link, LinksTable::LINK_SIZE);
        if (n == LinksTable::LINK_SIZE) abort();   // not terminated inside its slot
        if (std::strchr(link, '\r') || std::strchr(link, '\n')) abort();
        if (n > 0) ++filled;
        if (std::strcmp(link, "NULL") == 0) abort();
    }
    if (filled > g_Links.count) abort();
    ReadLinks(nullptr);   // no file: an empty table
    if (g_Links.count != 0) abort();
    close(fd);
    return 0;
}
