// The shipped find-the-difference scenes: a layout for every entry of the level table, its
// differences on the left half with boxes that do not overlap; then looked at as a player compares
// the two halves: for each difference, the left half (its picture over the background) against
// the right half (the background alone) inside the difference's box. From the pixels alone it tells what kind of
// change it is (a colour, a shape, a position, something missing from the left or added to it),
// and whether it is subtle (a small change to look for) yet fair (plainly visible once found).
#include "tests/minigames/scene_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace scene_content;

enum Kind { COLOUR, SHAPE, POSITION, MISSING, ADDED, KIND_COUNT };
const char* const kKindNames[KIND_COUNT] = {"colour", "shape", "position", "missing", "added"};

// A pixel differs between the halves when a channel moves by more than this.
const int kSeen = 28;
// A subtle change differs in at most this many pixels (a thousandth of a half); a fair one in
// at least the other.
const int kSubtleMost = 300, kFairLeast = 15;

struct Rgb {
    int c[3];
};

int MostApart(const Rgb& a, const Rgb& b) {
    int most = 0;
    for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(a.c[k] - b.c[k]));
    return most;
}

// The two halves inside one difference's box, and a margin around it from the background.
struct Spot {
    int x0, y0, w, h;          // the box in scene pixels
    std::vector<Rgb> left, right;
    std::vector<char> differs;
    const Picture* back = nullptr;
    int Index(int x, int y) const { return y * w + x; }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb Back(int sx, int sy) const {
        sx = std::min(std::max(sx, 0), back->w - 1);
        sy = std::min(std::max(sy, 0), back->h - 1);
        return Rgb{{back->Channel(sx, sy, 0), back->Channel(sx, sy, 1), back->Channel(sx, sy, 2)}};
    }
};

Spot Compare(const Picture& back, const Picture& pic, int xh, int yh) {
    Spot s;
    s.x0 = xh;
    s.y0 = yh;
    s.w = pic.w;
    s.h = pic.h;
    s.back = &back;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const Rgb r = s.Back(xh + x, yh + y);
            const double a = pic.Alpha(x, y) / 255.0;
            Rgb l;
            for (int k = 0; k < 3; ++k) l.c[k] = (int)std::lround(a * pic.Channel(x, y, k) + (1 - a) * r.c[k]);
            s.left.push_back(l);
            s.right.push_back(r);
            s.differs.push_back(MostApart(l, r) > kSeen);
        }
    return s;
}

// How far each of a half's differing pixels is from what the pixels around it would give: the
// blend of the nearest unchanged pixels to its left and right in its row, or of those above and
// below it, whichever is closer; -1 where neither line has any. A half that shows only what lies around the
// spot (the sky, a wall, a roof) is close to it; a half that shows a thing of its own is not.
std::vector<double> Unexplained(const Spot& s, const std::vector<Rgb>& half) {
    std::vector<double> out((size_t)s.w * s.h, -1);
    // The error of the guess from the two nearest unchanged pixels along (dx, dy); -1 when the
    // line leaves the box first.
    auto along = [&](int x, int y, int dx, int dy) {
        int ax = x, ay = y, bx = x, by = y;
        while (s.In(ax, ay) && s.differs[(size_t)s.Index(ax, ay)]) ax -= dx, ay -= dy;
        while (s.In(bx, by) && s.differs[(size_t)s.Index(bx, by)]) bx += dx, by += dy;
        if (!s.In(ax, ay) || !s.In(bx, by)) return -1.0;
        const Rgb& a = half[(size_t)s.Index(ax, ay)];
        const Rgb& b = half[(size_t)s.Index(bx, by)];
        const double t = (double)(dx ? x - ax : y - ay) / (dx ? bx - ax : by - ay);
        double most = 0;
        for (int k = 0; k < 3; ++k) most = std::max(most, std::fabs(half[(size_t)s.Index(x, y)].c[k] - (a.c[k] + (b.c[k] - a.c[k]) * t)));
        return most;
    };
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            if (!s.differs[(size_t)s.Index(x, y)]) continue;
            const double row = along(x, y, 1, 0), column = along(x, y, 0, 1);
            out[(size_t)s.Index(x, y)] = row < 0 ? column : (column < 0 ? row : std::min(row, column));
        }
    return out;
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    int n = 0;
    for (double d : v)
        if (d >= 0) sum += d, ++n;
    return n ? sum / n : 0.0;
}

// True when, for some offset of at least four pixels, the differing pixels pair up: each one's
// look on one half is what the other half shows at the differing pixel that offset away. The
// thing is the same, moved.
bool Moved(const Spot& s) {
    // The differing pixels with the holes they close (a thing's plain middle differs from the same
    // thing moved only at its outline).
    std::vector<char> reach((size_t)s.w * s.h, 0);
    std::vector<std::pair<int, int>> stack;
    for (int x = 0; x < s.w; ++x) stack.push_back({x, 0}), stack.push_back({x, s.h - 1});
    for (int y = 0; y < s.h; ++y) stack.push_back({0, y}), stack.push_back({s.w - 1, y});
    while (!stack.empty()) {
        const auto q = stack.back();
        stack.pop_back();
        if (!s.In(q.first, q.second)) continue;
        const size_t i = (size_t)s.Index(q.first, q.second);
        if (reach[i] || s.differs[i]) continue;
        reach[i] = 1;
        stack.push_back({q.first + 1, q.second});
        stack.push_back({q.first - 1, q.second});
        stack.push_back({q.first, q.second + 1});
        stack.push_back({q.first, q.second - 1});
    }
    auto inside = [&](int x, int y) { return s.In(x, y) && !reach[(size_t)s.Index(x, y)]; };
    auto differs = [&](int x, int y) { return s.In(x, y) && s.differs[(size_t)s.Index(x, y)]; };
    // Every differing pixel, or every third of a large change.
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (differs(x, y)) pixels.push_back({x, y});
    if (pixels.size() > 300) {
        std::vector<std::pair<int, int>> some;
        for (size_t k = 0; k < pixels.size(); k += 3) some.push_back(pixels[k]);
        pixels.swap(some);
    }
    // A shift is given up as soon as too few pixels are left to pair up.
    const size_t n = pixels.size(), needed = (n * 3 + 3) / 4;
    for (int dy = -24; dy <= 24; ++dy)
        for (int dx = -48; dx <= 48; ++dx) {
            if (dx * dx + dy * dy < 16) continue;
            size_t paired = 0;
            for (size_t k = 0; k < n && paired + (n - k) >= needed; ++k) {
                const int x = pixels[k].first, y = pixels[k].second;
                const size_t i = (size_t)s.Index(x, y);
                // Within a pixel of the place: the right half's background is a compressed
                // picture whose finest edges blur a little.
                bool there = false, from = false;
                for (int v = -1; v <= 1; ++v)
                    for (int u = -1; u <= 1; ++u) {
                        const int tx = x + dx + u, ty = y + dy + v, fx = x - dx + u, fy = y - dy + v;
                        there = there || (inside(tx, ty) && MostApart(s.left[i], s.right[(size_t)s.Index(tx, ty)]) <= 16);
                        from = from || (inside(fx, fy) && MostApart(s.right[i], s.left[(size_t)s.Index(fx, fy)]) <= 16);
                    }
                paired += there || from;
            }
            if (n && paired >= needed) return true;
        }
    return false;
}

// Where a half has outlines: a large step of brightness across a pixel.
std::vector<char> Edges(const Spot& s, const std::vector<Rgb>& half) {
    std::vector<char> e((size_t)s.w * s.h, 0);
    auto lum = [&](int x, int y) {
        const Rgb& p = half[(size_t)s.Index(x, y)];
        return 0.3 * p.c[0] + 0.59 * p.c[1] + 0.11 * p.c[2];
    };
    for (int y = 1; y + 1 < s.h; ++y)
        for (int x = 1; x + 1 < s.w; ++x)
            e[(size_t)s.Index(x, y)] = std::fabs(lum(x + 1, y) - lum(x - 1, y)) + std::fabs(lum(x, y + 1) - lum(x, y - 1)) > 50;
    return e;
}

// What kind of change a spot is. Something missing from the left half leaves the left half showing
// just what lies around it, while the right half shows a thing of its own (and the other way for
// something added); a thing moved pairs up with itself; a thing in another colour shows on both
// halves over every pixel that differs and keeps its outlines, while a thing of another shape
// leaves pixels where one half shows what lies around it, or moves its outlines.
Kind Classify(const Spot& s) {
    const std::vector<double> left = Unexplained(s, s.left), right = Unexplained(s, s.right);
    const double l = Mean(left), r = Mean(right);
    if (r > 20 && l < 9) return MISSING;
    if (l > 20 && r < 9) return ADDED;
    if (Moved(s)) return POSITION;
    int n = 0, around = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (!s.differs[i]) continue;
        ++n;
        around += (left[i] >= 0 && left[i] <= 14) || (right[i] >= 0 && right[i] <= 14);
    }
    const std::vector<char> el = Edges(s, s.left), er = Edges(s, s.right);
    int both = 0, either = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            bool near = false;
            for (int v = std::max(0, y - 2); v <= std::min(s.h - 1, y + 2) && !near; ++v)
                for (int u = std::max(0, x - 2); u <= std::min(s.w - 1, x + 2) && !near; ++u) near = s.differs[(size_t)s.Index(u, v)];
            if (!near) continue;
            const size_t i = (size_t)s.Index(x, y);
            both += el[i] && er[i];
            either += el[i] || er[i];
        }
    return around * 100 < n * 42 && both * 10 >= either * 4 ? COLOUR : SHAPE;
}

// Every find-the-difference layout of the level table with its folder and background, loaded
// once for each test below.
class FtdContent : public ::testing::Test {
protected:
    struct Layout {
        int level = 0;
        const TiXmlElement* element = nullptr;
        std::string folder;
        Picture back;
    };
    void SetUp() override {
        ASSERT_TRUE(Parse(doc, GenPath("ftd\\layouts.xml")));
        const std::vector<int> entries = EntriesOf("Ftd");
        ASSERT_FALSE(entries.empty());
        for (int level : entries) {
            Layout l;
            l.level = level;
            ASSERT_TRUE(LoadFtdLayout(doc, level, &l.element, &l.folder, &l.back)) << "ftd layout " << level;
            layouts.push_back(std::move(l));
        }
    }
    TiXmlDocument doc;
    std::vector<Layout> layouts;
};

// Differences on the left half, cut tight to what they show, whose boxes do not overlap.
TEST_F(FtdContent, EveryDifferenceEntryHasCompactDifferencesOnTheLeftHalf) {
    for (const Layout& l : layouts) {
        SCOPED_TRACE("ftd layout " + std::to_string(l.level));
        EXPECT_EQ(l.back.w, 512);
        std::vector<Box> boxes;
        int differences = 0;
        for (const TiXmlElement* p = l.element->FirstChildElement("picture"); p; p = p->NextSiblingElement("picture")) {
            Picture pic;
            ASSERT_TRUE(Load(l.folder + p->Attribute("hidden"), &pic));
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
                EXPECT_TRUE(Load(l.folder + p->Attribute("open"), &open));
                continue;
            }
            ++differences;
            EXPECT_TRUE(pic.Tight(0)) << "the box is all that is tested: " << p->Attribute("hidden");
        }
        EXPECT_GE(differences, 6);
        EXPECT_LE(differences, 10);
    }
}

TEST_F(FtdContent, EveryScenesDifferencesAreOfSeveralKindsAndHalfOfThemSubtle) {
    std::set<int> kindsInTable;
    for (const Layout& l : layouts) {
        SCOPED_TRACE("ftd layout " + std::to_string(l.level));
        int count[KIND_COUNT] = {}, differences = 0, subtle = 0;
        std::string seen;
        for (const TiXmlElement* e = l.element->FirstChildElement("picture"); e; e = e->NextSiblingElement("picture")) {
            if (IntAttr(e, "coin")) continue;
            SCOPED_TRACE(e->Attribute("hidden"));
            Picture pic;
            ASSERT_TRUE(Load(l.folder + e->Attribute("hidden"), &pic));
            const Spot s = Compare(l.back, pic, IntAttr(e, "xh"), IntAttr(e, "yh"));
            const int shown = (int)std::count(s.differs.begin(), s.differs.end(), 1);
            EXPECT_GE(shown, kFairLeast) << "too little to see";
            EXPECT_GE(std::min(pic.w, pic.h), 20) << "too small a box to click";
            const Kind k = Classify(s);
            ++count[k];
            ++differences;
            subtle += shown <= kSubtleMost;
            kindsInTable.insert(k);
            seen += std::string(kKindNames[k]) + (shown <= kSubtleMost ? " (subtle) " : " ");
        }
        int kinds = 0;
        for (int c : count) kinds += c > 0;
        EXPECT_GE(kinds, 4) << seen;
        EXPECT_GE(subtle * 2, differences) << seen;
        EXPECT_LT(subtle, differences) << "some changes catch the eye at once: " << seen;
    }
    EXPECT_EQ(kindsInTable.size(), (size_t)KIND_COUNT) << "every kind of change is somewhere in the table";
}

}  // namespace
