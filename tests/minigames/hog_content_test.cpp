// The generated hidden-object layouts against what the scenes need: a layout for every entry of
// the level table, pictures that exist, decode and are cut tight to what they show (the hit tests
// read their alpha or their box), list names that match pictures, and the first scene's picture
// 14 clear of the intro balloon. Then the hidden pictures against the scene's own hit test: a click on a
// thing's ink finds it, a click in the clear part of its box (a crescent's hollow) does not,
// nothing faint is clickable, and nothing of a thing stays behind when it is found.
#include "minigames/hog/CHog.h"
#include "tests/minigames/hog_env.h"
#include "tests/minigames/scene_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace scene_content;

TEST(HogContent, EveryHiddenObjectEntryHasAPlayableLayout) {
    TiXmlDocument doc;
    ASSERT_TRUE(Parse(doc, GenPath("hog\\layouts.xml")));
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
            EXPECT_LE(y + 28, 756) << "list texts stand inside the list's window";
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

// ---- the hit areas of the shipped pictures --------------------------------------------------

// Distance (in pixels, Euclidean up to rounding) from every pixel to the nearest pixel where
// `inside` is false; pixels beyond the picture count as outside when `edgeIsOutside`.
template <class Inside>
std::vector<double> DistanceToOutside(const Picture& p, Inside inside, bool edgeIsOutside) {
    const double big = 1e9;
    std::vector<double> d((size_t)p.w * p.h, big);
    auto at = [&](int x, int y) -> double& { return d[(size_t)y * p.w + x]; };
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!inside(x, y)) at(x, y) = 0;
    // Two chamfer passes (1 and the square root of 2), outside the picture at distance 1.
    const double diag = std::sqrt(2.0);
    auto get = [&](int x, int y) { return x < 0 || y < 0 || x >= p.w || y >= p.h ? (edgeIsOutside ? 0.0 : big) : at(x, y); };
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            at(x, y) = std::min({at(x, y), get(x - 1, y) + 1, get(x, y - 1) + 1, get(x - 1, y - 1) + diag, get(x + 1, y - 1) + diag});
    for (int y = p.h - 1; y >= 0; --y)
        for (int x = p.w - 1; x >= 0; --x)
            at(x, y) = std::min({at(x, y), get(x + 1, y) + 1, get(x, y + 1) + 1, get(x + 1, y + 1) + diag, get(x - 1, y + 1) + diag});
    return d;
}

struct Point {
    int x, y;
};

struct ShippedPicture {
    std::string name;     // game name
    Picture pixels;
    std::string openName;
    int openW = 0, openH = 0;
    int xh = 0, yh = 0;
    bool findable = false;
    std::string key;
};

// One shipped layout: its background and its pictures in file order.
struct ShippedLayout {
    int level = 0;
    std::string back;
    Picture background;
    std::vector<ShippedPicture> pictures;
};

bool LoadShipped(int level, ShippedLayout* out) {
    TiXmlDocument doc;
    if (!Parse(doc, GenPath("hog\\layouts.xml"))) return false;
    const TiXmlElement* layout = LayoutFor(doc, level);
    if (!layout) return false;
    out->level = level;
    out->back = std::string("hog\\") + layout->Attribute("back");
    if (!Load(out->back, &out->background)) return false;
    const int dir = IntAttr(layout, "dir");
    for (const TiXmlElement* e = layout->FirstChildElement("picture"); e; e = e->NextSiblingElement("picture")) {
        ShippedPicture p;
        p.name = "hog\\" + std::to_string(dir) + "\\" + e->Attribute("hidden");
        p.xh = IntAttr(e, "xh");
        p.yh = IntAttr(e, "yh");
        p.findable = e->Attribute("hint") != nullptr;
        p.key = p.findable ? e->Attribute("hint") : "";
        if (!Load(p.name, &p.pixels)) return false;
        p.openName = e->Attribute("open") ? "hog\\" + std::to_string(dir) + "\\" + e->Attribute("open") : p.name;
        Picture open;
        if (!Load(p.openName, &open)) return false;
        p.openW = open.w;
        p.openH = open.h;
        out->pictures.push_back(std::move(p));
    }
    return true;
}

// The scene of a shipped layout on the fake engine, its textures holding the shipped pixels.
struct ShippedHog : MiniGameEnv {
    CHog* hog = nullptr;
    ShippedHog(const ShippedLayout& layout) {
        AddScreen("dialogs\\hog.xml");
        owner.onResult = [this] {
            delete hog;
            hog = nullptr;
        };
        pyx->files["hog\\layouts.xml"] = Read(GenPath("hog\\layouts.xml"));
        pyx->textureSizes[layout.back] = {layout.background.w, layout.background.h};
        for (const ShippedPicture& p : layout.pictures) {
            pyx->textureSizes[p.name] = {p.pixels.w, p.pixels.h};
            pyx->textureSizes[p.openName] = {p.openW, p.openH};
        }
        hog = new CHog();
        hog->Start(&owner, layout.level);
        for (auto& t : pyx->textures)
            for (const ShippedPicture& p : layout.pictures) {
                if (t.second.name != p.name) continue;
                for (int y = 0; y < p.pixels.h; ++y)
                    for (int x = 0; x < p.pixels.w; ++x) t.second.pixels[(size_t)y * t.second.texW + x] = p.pixels.At(x, y);
            }
    }
    ~ShippedHog() { delete hog; }
};

TEST(HogContent, ClickAreasFollowTheDrawnShapes) {
    const std::vector<int> entries = EntriesOf("Hog");
    ASSERT_FALSE(entries.empty());
    int moons = 0, hollowsTried = 0;
    for (int level : entries) {
        SCOPED_TRACE("hog layout " + std::to_string(level));
        ShippedLayout layout;
        ASSERT_TRUE(LoadShipped(level, &layout));
        ShippedHog env(layout);
        ASSERT_TRUE(env.hog);
        ASSERT_EQ(env.hog->pictureCount, (int)layout.pictures.size());
        for (size_t i = 0; i < layout.pictures.size(); ++i) {
            const ShippedPicture& sp = layout.pictures[i];
            if (!sp.findable) continue;
            SCOPED_TRACE(sp.name);
            const Picture& p = sp.pixels;
            // What takes a click is what shows: no faint halo or shadow reaches beyond the ink.
            int inked = 0, faint = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    if (!p.Opaque(x, y)) continue;
                    ++inked;
                    faint += p.Alpha(x, y) < 64;
                }
            ASSERT_GT(inked, 60) << "too little to click";
            EXPECT_LT(faint, inked / 4) << "faint pixels take clicks nobody sees";

            // A click on the clear part of its box beyond the reach of the hit test's rings (ten
            // pixels) does not find it: a crescent's hollow, the space under an umbrella.
            const std::vector<double> fromInk = DistanceToOutside(p, [&](int x, int y) { return !p.Opaque(x, y); }, false);
            std::vector<Point> hollows;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    if (fromInk[(size_t)y * p.w + x] > 11.5) hollows.push_back({x, y});
            if (sp.key == "moon") {
                ++moons;
                EXPECT_FALSE(hollows.empty()) << "a crescent has a hollow";
            }
            for (size_t h = 0; h < hollows.size(); h += std::max<size_t>(1, hollows.size() / 3)) {
                ++hollowsTried;
                env.hog->OnLButtonDown(sp.xh + hollows[h].x + 0.5, sp.yh + hollows[h].y + 0.5);
                EXPECT_EQ(env.hog->states[i].state, CHog::STATE_HIDDEN)
                    << "a click in the hollow at " << hollows[h].x << "," << hollows[h].y << " found it";
            }
            // A click in the middle of its ink finds it.
            const std::vector<double> inInk = DistanceToOutside(p, [&](int x, int y) { return p.Alpha(x, y) >= 128; }, true);
            const size_t deepest = (size_t)(std::max_element(inInk.begin(), inInk.end()) - inInk.begin());
            env.hog->OnLButtonDown(sp.xh + (int)(deepest % p.w) + 0.5, sp.yh + (int)(deepest / p.w) + 0.5);
            EXPECT_NE(env.hog->states[i].state, CHog::STATE_HIDDEN) << "a click on its ink missed it";
        }
    }
    EXPECT_GE(moons, 1) << "the table hides at least one crescent moon";
    EXPECT_GE(hollowsTried, moons);
}

// Everything that lies on a thing (loose leaves, its cord) is part of its own picture, so it goes
// when the thing is found; what stands in front of it is scenery of the background, cut out of
// the picture. So no other picture lies over a findable one, and through a hole in a thing the
// background shows only what is also seen around the thing.
TEST(HogContent, NothingOfAFoundPictureStaysBehind) {
    for (int level : EntriesOf("Hog")) {
        SCOPED_TRACE("hog layout " + std::to_string(level));
        ShippedLayout layout;
        ASSERT_TRUE(LoadShipped(level, &layout));
        const Picture& back = layout.background;
        for (size_t i = 0; i < layout.pictures.size(); ++i) {
            const ShippedPicture& a = layout.pictures[i];
            if (!a.findable) continue;
            SCOPED_TRACE(a.name);
            const Picture& p = a.pixels;
            for (size_t j = 0; j < layout.pictures.size(); ++j) {
                const ShippedPicture& b = layout.pictures[j];
                if (j == i) continue;
                int shared = 0;
                for (int y = 0; y < p.h; ++y)
                    for (int x = 0; x < p.w; ++x) {
                        const int bx = a.xh + x - b.xh, by = a.yh + y - b.yh;
                        if (bx < 0 || by < 0 || bx >= b.pixels.w || by >= b.pixels.h) continue;
                        shared += p.Opaque(x, y) && b.pixels.Opaque(bx, by);
                    }
                EXPECT_EQ(shared, 0) << b.name << " lies over it";
            }
            // Seen with a margin of the scene around its box: the clear pixels that the margin's
            // edge reaches are around the thing, the others are holes in it. Each hole pixel's
            // background must match the background seen around, near it.
            const int m = 12, gw = p.w + 2 * m, gh = p.h + 2 * m;
            auto inked = [&](int gx, int gy) {
                const int x = gx - m, y = gy - m;
                return x >= 0 && y >= 0 && x < p.w && y < p.h && p.Opaque(x, y);
            };
            auto inScene = [&](int gx, int gy) {
                const int sx = a.xh + gx - m, sy = a.yh + gy - m;
                return sx >= 0 && sy >= 0 && sx < back.w && sy < back.h;
            };
            std::vector<char> around((size_t)gw * gh, 0);
            std::vector<Point> stack;
            for (int x = 0; x < gw; ++x) stack.push_back({x, 0}), stack.push_back({x, gh - 1});
            for (int y = 0; y < gh; ++y) stack.push_back({0, y}), stack.push_back({gw - 1, y});
            while (!stack.empty()) {
                const Point q = stack.back();
                stack.pop_back();
                if (q.x < 0 || q.y < 0 || q.x >= gw || q.y >= gh) continue;
                char& seen = around[(size_t)q.y * gw + q.x];
                if (seen || inked(q.x, q.y)) continue;
                seen = 1;
                stack.push_back({q.x + 1, q.y});
                stack.push_back({q.x - 1, q.y});
                stack.push_back({q.x, q.y + 1});
                stack.push_back({q.x, q.y - 1});
            }
            auto backAt = [&](int gx, int gy, int c) { return back.Channel(a.xh + gx - m, a.yh + gy - m, c); };
            int holes = 0, unmatched = 0;
            for (int y = m; y < m + p.h; ++y)
                for (int x = m; x < m + p.w; ++x) {
                    if (inked(x, y) || around[(size_t)y * gw + x]) continue;
                    ++holes;
                    bool matched = false;
                    for (int v = y - m; v <= y + m && !matched; ++v)
                        for (int u = x - m; u <= x + m && !matched; ++u) {
                            if (u < 0 || v < 0 || u >= gw || v >= gh || !around[(size_t)v * gw + u] || !inScene(u, v)) continue;
                            int most = 0;
                            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(backAt(x, y, c) - backAt(u, v, c)));
                            matched = most <= 40;
                        }
                    unmatched += !matched;
                }
            EXPECT_LE(unmatched, std::max(2, holes / 10)) << "something painted into the scene shows through its holes";
        }
    }
}

}  // namespace
