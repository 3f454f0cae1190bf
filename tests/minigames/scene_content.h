// Reading the generated hidden-object and find-the-difference content for the content tests: the
// level table's entries of a kind, a layout of a layouts file, and pictures decoded from the
// generated folder by their game names.
#pragma once

#include "engine/platform/Image.h"

#include <tinyxml.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scene_content {

inline const std::string& GenDir() {
    static const std::string dir = std::string(BM_BINARY_DIR) + "/content-gen/";
    return dir;
}

inline std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string GenPath(std::string gameName) {
    for (char& c : gameName)
        if (c == '\\') c = '/';
    return GenDir() + gameName;
}

inline bool Parse(TiXmlDocument& doc, const std::string& path) {
    const std::string text = Read(path);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !text.empty() && !doc.Error();
}

// The numbers of the entries of one kind ("Hog", "Ftd") in content/level/levels.xml.
inline std::vector<int> EntriesOf(const char* kind) {
    TiXmlDocument doc;
    std::vector<int> numbers;
    if (!Parse(doc, std::string(BM_TEST_SOURCE_DIR) + "/content/level/levels.xml")) return numbers;
    const TiXmlElement* root = doc.FirstChildElement("Levels");
    for (const TiXmlElement* e = root ? root->FirstChildElement(kind) : nullptr; e; e = e->NextSiblingElement(kind)) {
        int n = 0;
        e->QueryIntAttribute("number", &n);
        numbers.push_back(n);
    }
    return numbers;
}

inline const TiXmlElement* LayoutFor(const TiXmlDocument& doc, int level) {
    for (const TiXmlElement* l = doc.FirstChildElement("layout"); l; l = l->NextSiblingElement("layout")) {
        int n = 0;
        if (l->QueryIntAttribute("level", &n) == TIXML_SUCCESS && n == level) return l;
    }
    return nullptr;
}

inline int IntAttr(const TiXmlElement* e, const char* name, int fallback = 0) {
    int v = fallback;
    e->QueryIntAttribute(name, &v);
    return v;
}

// A decoded picture, ARGB, not premultiplied.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[(size_t)y * w + x]; }
    int Alpha(int x, int y) const { return (int)(At(x, y) >> 24); }
    bool Opaque(int x, int y) const { return Alpha(x, y) != 0; }
    int Channel(int x, int y, int c) const { return (int)((At(x, y) >> (16 - 8 * c)) & 0xFF); }
    // Some pixel within `margin` of each edge is not transparent.
    bool Tight(int margin) const {
        bool left = false, right = false, top = false, bottom = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!Opaque(x, y)) continue;
                left |= x <= margin;
                right |= x >= w - 1 - margin;
                top |= y <= margin;
                bottom |= y >= h - 1 - margin;
            }
        return left && right && top && bottom;
    }
};

inline bool Load(const std::string& gameName, Picture* p) {
    const std::string bytes = Read(GenPath(gameName));
    return !bytes.empty() && plat::DecodeImage(bytes.data(), bytes.size(), &p->w, &p->h, &p->argb);
}

// A find-the-difference layout of a level: its element, its folder of pictures ("ftd\\<level>\\")
// and its background. False when one of them is missing.
inline bool LoadFtdLayout(const TiXmlDocument& doc, int level, const TiXmlElement** layout, std::string* folder,
                          Picture* back) {
    *layout = LayoutFor(doc, level);
    *folder = "ftd\\" + std::to_string(level) + "\\";
    const char* name = *layout ? (*layout)->Attribute("back") : nullptr;
    return name && Load(*folder + name, back);
}

struct Box {
    int x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

}  // namespace scene_content
