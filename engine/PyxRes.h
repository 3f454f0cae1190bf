// Resources area state of PYX_Impl (path buffer, zip packs, file search).
#pragma once

#include "engine/platform/Files.h"

#include <string>
#include <vector>

struct PyxRes {
    std::string makePath;          // Resource_MakePath's result; the next call overwrites it
    struct ZipPack {
        std::string name;          // absolute path, upper-cased
        std::string password;
    };
    std::vector<ZipPack> packs;    // newest first
    plat::FileSearch search;       // Resource_EnumFiles / Resource_EnumFolders
    std::string found;             // the name handed out by the running search
};

// The file-system path for a data name: relative names are taken from `appFolder` (ending with
// '/'), absolute ones as they are; backslashes become '/', Windows-1252 becomes UTF-8, and a
// missing exact path falls back on a case-insensitive match per component.
std::string PyxDataPath(const std::string& appFolder, const char* name);

// Whether a zip archive opens when every byte read is unscrambled with the pack key.
bool PyxZipOpens(const std::string& path);
