// The generated hidden-object and find-the-difference layouts against what the scenes need: a
// layout for every entry of the level table, pictures that exist, decode and are cut tight to
// what they show (the hit tests read their alpha or their box), list names that match pictures,
// the first scene's picture 14 clear of the intro balloon, and differences on the left half whose
// boxes do not overlap.
#include "engine/platform/Image.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kGen = std::string(BM_BINARY_DIR) + "/content-gen/";

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool Parse(TiXmlDocument& doc, const std::string& path) {
    const std::string text = Read(path);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !text.empty() && !doc.Error();
}

std::vector<int> EntriesOf(const char* kind) {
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

const TiXmlElement* LayoutFor(const TiXmlDocument& doc, int level) {
    for (const TiXmlElement* l = doc.FirstChildElement("layout"); l; l = l->NextSiblingElement("layout")) {
        int n = 0;
        if (l->QueryIntAttribute("level", &n) == TIXML_SUCCESS && n == level) return l;
    }
    return nullptr;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    bool Opaque(int x, int y) const { return (argb[(size_t)y * w + x] >> 24) != 0; }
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

bool Load(const std::string& gameName, Picture* p) {
    std::string path = kGen + gameName;
    for (char& c : path)
        if (c == '\\') c = '/';
    const std::string bytes = Read(path);
    return !bytes.empty() && plat::DecodeImage(bytes.data(), bytes.size(), &p->w, &p->h, &p->argb);
}

struct Box {
    int x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

TEST(HogContent, EveryHiddenObjectEntryHasAPlayableLayout) {
    TiXmlDocument doc;
    ASSERT_TRUE(Parse(doc, kGen + "hog/layouts.xml"));
    const std::vector<int> entries = EntriesOf("Hog");
    ASSERT_FALSE(entries.empty());
    for (int level : entries) {
        SCOPED_TRACE("hog layout " + std::to_string(level));
        const TiXmlElement* layout = LayoutFor(doc, level);
        ASSERT_NE(layout, nullptr);
        Picture back;
        ASSERT_TRUE(Load(std::string("hog\\") + layout->Attribute("back"), &back));
        EXPECT_EQ(back.w, 1024);
        EXPECT_GE(back.h, 600);
        int dir = 0;
        layout->QueryIntAttribute("dir", &dir);

        std::set<std::string> listed;
        int entriesCount = 0;
        for (const TiXmlElement* e = layout->FirstChildElement("Hint"); e; e = e->NextSiblingElement("Hint")) {
            listed.insert(e->Attribute("hint"));
            ++entriesCount;
            int y = 0;
            e->QueryIntAttribute("y", &y);
            EXPECT_GE(y, 610) << "list texts stand on the panel";
        }
        EXPECT_LE(entriesCount, 20);
        std::map<std::string, int> perKey;
        int index = 0, pictures = 0, decoys = 0;
        for (const TiXmlElement* p = layout->FirstChildElement("picture"); p; p = p->NextSiblingElement("picture"), ++index) {
            ++pictures;
            Picture hidden;
            ASSERT_TRUE(Load("hog\\" + std::to_string(dir) + "\\" + p->Attribute("hidden"), &hidden));
            EXPECT_TRUE(hidden.Tight(1)) << p->Attribute("hidden");
            int xh = -1, yh = -1;
            p->QueryIntAttribute("xh", &xh);
            p->QueryIntAttribute("yh", &yh);
            EXPECT_GE(xh, 0);
            EXPECT_GE(yh, 0);
            EXPECT_LE(xh + hidden.w, 1024);
            EXPECT_LE(yh + hidden.h, 610);
            const char* key = p->Attribute("hint");
            if (!key) {
                ++decoys;
                continue;
            }
            ++perKey[key];
            EXPECT_TRUE(listed.count(key)) << key << " has no list entry";
            Picture open;
            EXPECT_TRUE(Load("hog\\" + std::to_string(dir) + "\\" + p->Attribute("open"), &open));
            if (level == 1 && index == 14) {
                // Clear of the intro balloon, which covers (252, 330)..(772, 570).
                const Box balloon{252, 330, 772, 570};
                EXPECT_FALSE((Box{xh - 10, yh - 10, xh + hidden.w + 10, yh + hidden.h + 10}).Overlaps(balloon));
            }
        }
        int findable = 0, shared = 0;
        for (const auto& k : perKey) {
            findable += k.second;
            if (k.second >= 2) ++shared;
            EXPECT_LE(k.second, 3);
        }
        for (const std::string& k : listed) EXPECT_TRUE(perKey.count(k)) << k << " lists nothing to find";
        EXPECT_GE(findable, 12);
        EXPECT_LE(findable, 16);
        EXPECT_GE(shared, 1);
        EXPECT_GE(decoys, 1);
        if (level == 1) {
            EXPECT_GE(pictures, 15);
        }
        EXPECT_LE(pictures, 30);
    }
}

TEST(FtdContent, EveryDifferenceEntryHasCompactDifferencesOnTheLeftHalf) {
    TiXmlDocument doc;
    ASSERT_TRUE(Parse(doc, kGen + "ftd/layouts.xml"));
    const std::vector<int> entries = EntriesOf("Ftd");
    ASSERT_FALSE(entries.empty());
    for (int level : entries) {
        SCOPED_TRACE("ftd layout " + std::to_string(level));
        const TiXmlElement* layout = LayoutFor(doc, level);
        ASSERT_NE(layout, nullptr);
        const std::string folder = "ftd\\" + std::to_string(level) + "\\";
        Picture back;
        ASSERT_TRUE(Load(folder + layout->Attribute("back"), &back));
        EXPECT_EQ(back.w, 512);
        std::vector<Box> boxes;
        int differences = 0;
        for (const TiXmlElement* p = layout->FirstChildElement("picture"); p; p = p->NextSiblingElement("picture")) {
            Picture pic;
            ASSERT_TRUE(Load(folder + p->Attribute("hidden"), &pic));
            int xh = -1, yh = -1, coin = 0;
            p->QueryIntAttribute("xh", &xh);
            p->QueryIntAttribute("yh", &yh);
            p->QueryIntAttribute("coin", &coin);
            const Box box{xh, yh, xh + pic.w, yh + pic.h};
            EXPECT_GE(box.x0, 0);
            EXPECT_GE(box.y0, 0);
            EXPECT_LE(box.x1, 512) << "a difference must stay on the left half";
            EXPECT_LE(box.y1, 610);
            for (const Box& o : boxes) EXPECT_FALSE(box.Overlaps(o)) << p->Attribute("hidden");
            boxes.push_back(box);
            if (coin) {
                Picture open;
                EXPECT_TRUE(Load(folder + p->Attribute("open"), &open));
                continue;
            }
            ++differences;
            EXPECT_TRUE(pic.Tight(0)) << "the box is all that is tested: " << p->Attribute("hidden");
        }
        EXPECT_GE(differences, 6);
        EXPECT_LE(differences, 10);
    }
}

}  // namespace
