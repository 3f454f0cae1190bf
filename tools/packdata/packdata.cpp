// packdata <input folder>... <output file>
//
// Writes the game's data pack from every regular file under the input folders (see
// PackFolders.h for the naming and override rules). The same input gives the same bytes.
#include "tools/packdata/PackFolders.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: packdata <input folder>... <output file>\n");
        return 2;
    }
    std::vector<std::string> folders(argv + 1, argv + argc - 1);
    std::vector<packfmt::WriterEntry> entries;
    std::vector<std::string> skipped;
    std::string pack, error;
    if (!packdata::CollectFolders(folders, &entries, &skipped, &error)) {
        fprintf(stderr, "packdata: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& s : skipped) fprintf(stderr, "packdata: warning: skipping empty file %s\n", s.c_str());
    if (!packfmt::BuildPack(entries, &pack, &error)) {
        fprintf(stderr, "packdata: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::path out(argv[argc - 1]);
    std::filesystem::path tmp = out;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(pack.data(), std::streamsize(pack.size()));
        if (!o.flush()) {
            fprintf(stderr, "packdata: cannot write %s\n", tmp.string().c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        fprintf(stderr, "packdata: cannot write %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    printf("packdata: %zu entries, %zu bytes -> %s\n", entries.size(), pack.size(), out.string().c_str());
    return 0;
}
