// Small helpers shared by the profile tests.
#pragma once

#include "app/CProfiles.h"

#include <fstream>
#include <sstream>
#include <string>

namespace profiles_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string FixturePath(const std::string& name) {
    return std::string(BM_TEST_SOURCE_DIR) + "/tests/app/fixtures/profiles/" + name;
}

// A level table from a compact description: 'L' match-3, 'S' solitaire, 'H' hidden-object,
// 'F' find-the-difference, 'M' mahjong; every entry numbered by its position.
inline std::string TableXml(const std::string& kinds) {
    std::string xml = "<Levels>\n";
    int n = 0;
    for (char k : kinds) {
        ++n;
        const char* tag = k == 'L' ? "Level" : k == 'S' ? "Solitaire" : k == 'H' ? "Hog" : k == 'F' ? "Ftd" : "Mahjong";
        xml += std::string("  <") + tag + " number=\"" + std::to_string(n) + "\" />\n";
    }
    return xml + "</Levels>\n";
}

}  // namespace profiles_test
