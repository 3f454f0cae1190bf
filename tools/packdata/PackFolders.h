// Collecting the files of packdata's input folders into pack entries (used by the tool and by
// the tests).
#pragma once

#include "engine/PackFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace packdata {

// Every regular file under the folders, named by its path below its folder with backslashes
// (case as on disk). A later folder's file replaces an earlier one of the same name. Entries come
// in byte order of their names. Empty files cannot be stored (the format has no empty entries):
// they are left out and listed in *skipped.
inline bool CollectFolders(const std::vector<std::string>& folders, std::vector<packfmt::WriterEntry>* out,
                           std::vector<std::string>* skipped, std::string* error) {
    namespace fs = std::filesystem;
    std::map<std::string, fs::path> files;
    for (const std::string& folder : folders) {
        fs::path root(folder);
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            *error = folder + " is not a folder";
            return false;
        }
        for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
            if (ec) {
                *error = "cannot read " + folder + ": " + ec.message();
                return false;
            }
            if (!it->is_regular_file()) continue;
            std::string name = fs::relative(it->path(), root).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            files[name] = it->path();
        }
        if (ec) {
            *error = "cannot read " + folder + ": " + ec.message();
            return false;
        }
    }
    out->clear();
    for (const auto& f : files) {
        std::ifstream in(f.second, std::ios::binary);
        if (!in) {
            *error = "cannot read " + f.second.string();
            return false;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        packfmt::WriterEntry e;
        e.name = f.first;
        e.data = ss.str();
        if (e.data.empty()) {
            if (skipped) skipped->push_back(f.second.string());
            continue;
        }
        out->push_back(std::move(e));
    }
    return true;
}

}  // namespace packdata
