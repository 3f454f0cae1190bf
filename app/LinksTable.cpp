#include "app/LinksTable.h"

#include <cstdio>
#include <cstring>

LinksTable g_Links = {};

void ReadLinks(const char* path) {
    std::memset(&g_Links, 0, sizeof g_Links);
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return;
    char line[LinksTable::LINK_SIZE];
    for (int i = 0; i < LinksTable::MAX_LINKS && std::fgets(line, sizeof line, f); ++i) {
        // The file may come with Windows line ends: a text-mode read would drop the CR too.
        line[std::strcspn(line, "\r\n")] = '\0';
        if (std::strcmp(line, "NULL") == 0) continue;
        std::memcpy(g_Links.link[i], line, sizeof line);
        ++g_Links.count;
    }
    std::fclose(f);
}
