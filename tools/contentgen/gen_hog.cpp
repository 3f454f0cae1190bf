// The hidden-object scenes: a street at dusk per layout with its findable pictures hidden where
// such things would be (on sills, by doors, hanging from signs and hooks, on or half behind
// barrels and bushes, on the cobbles, the moon and stars in the sky), tinted toward what lies
// around them, some under loose leaves that lie on them and go with them when they are found. A
// hidden picture's alpha is exactly what shows of it, since clicks are tested against it: what
// stands in front of it is cut out. Also the upright pictures shown when found,
// "hog\layouts.xml", and the pictures of the screen "dialogs\hog.xml": the list panel, the hint
// flask and the win banner.
#include "tools/contentgen/Gen.h"
#include "tools/contentgen/MiniGameArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using gen::Canvas;
using gen::Rgba;
namespace pal = gen::pal;
namespace art = minigame_art;

const double kPi = 3.14159265358979323846;
const int kSceneW = 1024, kSceneH = 610;
const int kLayouts = 7;
// The intro balloon of level 1 ("Hints\balloon.png" at 252, 330): picture 14 must lie clear of it.
const double kBalloonX0 = 252 - 30, kBalloonY0 = 330 - 30, kBalloonX1 = 772 + 30, kBalloonY1 = 570 + 30;
const int kIntroPicture = 14;

// What each kind of object is like: its size, where such a thing would be, and how it hangs.
struct KindRule {
    double size;         // the drawing's box
    unsigned perches;    // bits of art::Perch::Type
    double hang;         // turn when it hangs from a hook (its loop, bow or handle up)
};
constexpr unsigned Bit(art::Perch::Type t) { return 1u << t; }
constexpr unsigned kSill = Bit(art::Perch::SILL), kStep = Bit(art::Perch::DOORSTEP), kHook = Bit(art::Perch::HOOK),
                   kTop = Bit(art::Perch::TOP), kBehind = Bit(art::Perch::BEHIND), kStreet = Bit(art::Perch::STREET),
                   kSky = Bit(art::Perch::SKY), kWall = Bit(art::Perch::WALL);

KindRule RuleOf(int kind) {
    switch (kind) {
        case art::OBJ_KEY: return {36, kSill | kHook | kStreet | kTop, kPi / 2};
        case art::OBJ_MUG: return {30, kSill | kTop, 0};
        case art::OBJ_STAR: return {30, kSky | kHook, 0};
        case art::OBJ_APPLE: return {28, kSill | kTop | kStreet | kBehind, 0};
        case art::OBJ_BELL: return {34, kHook, 0};
        case art::OBJ_CANDLE: return {34, kSill | kTop, 0};
        case art::OBJ_BOOK: return {32, kSill | kTop | kStreet | kBehind, 0};
        case art::OBJ_UMBRELLA: return {44, kStep | kHook | kStreet | kBehind, kPi};
        case art::OBJ_HAT: return {36, kTop | kStep | kBehind | kStreet, 0};
        case art::OBJ_FEATHER: return {34, kSill | kStreet | kTop, 0};
        case art::OBJ_RING: return {28, kSill | kTop | kStreet, 0};
        case art::OBJ_MUSHROOM: return {30, kBehind | kStep, 0};
        case art::OBJ_FISH: return {36, kTop | kHook | kStreet, -kPi / 2};
        case art::OBJ_LEAF: return {28, kStreet | kSill | kTop | kBehind, 0};
        case art::OBJ_LANTERN: return {36, kHook | kSill | kStep | kTop, 0};
        case art::OBJ_BOTTLE: return {34, kSill | kStep | kTop | kBehind, 0};
        case art::OBJ_HEART: return {30, kHook | kWall, 0};
        case art::OBJ_MOON: return {44, kSky, 0};
        case art::OBJ_CLOCK: return {38, kWall | kHook, 0};
        case art::OBJ_BOOT: return {36, kStep | kBehind | kHook, 0};
        case art::OBJ_ANCHOR: return {40, kStep | kHook | kBehind, 0};
        case art::OBJ_FLOWER: return {32, kBehind | kSill | kStep, 0};
        case art::OBJ_SHELL: return {28, kSill | kStreet | kTop, 0};
        default: return {26, kStreet, 0};
    }
}

// How far an object is turned where it rests.
double PoseAngle(int kind, art::Perch::Type at, gen::Rng& rng) {
    const double wobble = rng.Uniform(-0.06, 0.06);
    switch (at) {
        case art::Perch::HOOK: return RuleOf(kind).hang + wobble;
        case art::Perch::SKY: return kind == art::OBJ_MOON ? rng.Uniform(-0.5, 0.3) : rng.Uniform(-0.25, 0.25);
        case art::Perch::STREET:
            // Lying on the cobbles: long things lie along the street.
            if (kind == art::OBJ_FEATHER) return 0.6 + kPi / 2 + rng.Uniform(-0.25, 0.25);
            if (kind == art::OBJ_UMBRELLA) return (rng.Int(2) ? 1 : -1) * kPi / 2 + wobble;
            if (kind == art::OBJ_KEY || kind == art::OBJ_LEAF || kind == art::OBJ_FISH) return rng.Uniform(-0.5, 0.5);
            return wobble * 2;
        case art::Perch::SILL:
        case art::Perch::TOP:
            if (kind == art::OBJ_FEATHER) return 0.6 + kPi / 2 + rng.Uniform(-0.15, 0.15);
            if (kind == art::OBJ_LEAF || kind == art::OBJ_KEY) return rng.Uniform(-0.3, 0.3);
            return wobble;
        case art::Perch::DOORSTEP:
            // Long things lean against the wall.
            if (kind == art::OBJ_UMBRELLA || kind == art::OBJ_ANCHOR) return (rng.Int(2) ? 1 : -1) * rng.Uniform(0.1, 0.2);
            return wobble;
        default: return wobble;
    }
}

bool Rests(art::Perch::Type t) {
    return t == art::Perch::SILL || t == art::Perch::DOORSTEP || t == art::Perch::TOP || t == art::Perch::BEHIND ||
           t == art::Perch::STREET;
}

struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& o, double gap) const {
        return x0 < o.x1 + gap && o.x0 < x1 + gap && y0 < o.y1 + gap && o.y0 < y1 + gap;
    }
};

// One picture of a layout, as it will be cut.
struct Placed {
    int kind = 0;
    bool findable = false;
    double size = 0, angle = 0;
    art::Perch perch{art::Perch::STREET, 0, 0, 0, -1};
    double cx = 0, cy = 0;       // the drawing's centre in scene pixels
    double cordTop = 0;          // a hanging thing's hook (its cord runs down from it)
    double objTop = 0;           // the top of its drawing
    bool leaves = false;         // loose leaves lie over it (they go with it when it is found)
    double leafSide = 1;
    Box box{};                   // its painted box in scene pixels
    int xh = 0, yh = 0, x = 0, y = 0;
    std::string hidden, open;
};

// The painted box of an object drawn at the origin, turned by `angle`.
Box DrawnBox(int kind, double size, double angle) {
    const int n = (int)(size * 1.8);
    Canvas c(n, n);
    cairo_translate(c.cr, n / 2.0, n / 2.0);
    cairo_rotate(c.cr, angle);
    art::DrawObject(c.cr, kind, size, pal::Cream, 0.0);
    int x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    art::OpaqueBox(c.s, &x0, &y0, &x1, &y1);
    return Box{x0 - n / 2.0, y0 - n / 2.0, x1 - n / 2.0, y1 - n / 2.0};
}

// Puts the object at the perch: where its drawing's centre goes and the box it then covers.
void Settle(Placed& p, gen::Rng& rng) {
    const Box d = DrawnBox(p.kind, p.size, p.angle);
    const double w = d.x1 - d.x0;
    const double slack = std::max(0.0, (p.perch.room - w) / 2);
    const double x = p.perch.x + rng.Uniform(-slack, slack);
    p.cx = x - (d.x0 + d.x1) / 2;
    switch (p.perch.type) {
        case art::Perch::HOOK: {
            const double cord = rng.Uniform(5, 10);
            p.cx = p.perch.x - (d.x0 + d.x1) / 2;
            p.cy = p.perch.y + cord - d.y0;
            p.cordTop = p.perch.y;
            break;
        }
        case art::Perch::SKY:
        case art::Perch::WALL:
            p.cx = p.perch.x - (d.x0 + d.x1) / 2;
            p.cy = p.perch.y - (d.y0 + d.y1) / 2;
            break;
        case art::Perch::SILL:
        case art::Perch::TOP: p.cy = p.perch.y + 1 - d.y1; break;
        default: p.cy = p.perch.y - d.y1; break;
    }
    p.objTop = p.cy + d.y0;
    p.box = Box{p.cx + d.x0, std::min(p.cy + d.y0, p.perch.type == art::Perch::HOOK ? p.cordTop : 1e9), p.cx + d.x1,
                p.cy + d.y1};
}

// Loose leaves over one corner of a thing: they lie on it and go with it.
void LeavesPath(cairo_t* cr, const Placed& p, int leaf) {
    const double s = p.size, side = p.leafSide;
    cairo_save(cr);
    cairo_translate(cr, p.cx + side * s * (0.28 - leaf * 0.12), p.box.y1 - s * (0.12 + leaf * 0.1));
    cairo_rotate(cr, side * (0.5 + leaf * 0.7));
    cairo_scale(cr, s * 0.17, s * 0.08);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void PaintLeaves(cairo_t* cr, const Placed& p, double night) {
    const Rgba colours[] = {gen::Mix(pal::Orange, pal::WoodDark, 0.3), gen::Mix(pal::Red, pal::WoodDark, 0.35),
                            gen::Mix(pal::Yellow, pal::Orange, 0.5)};
    for (int leaf = 0; leaf < 3; ++leaf) {
        LeavesPath(cr, p, leaf);
        const Rgba c = gen::Mix(colours[leaf], pal::Night, 0.35 + 0.2 * night);
        gen::FillVertical(cr, p.box.y1 - p.size * 0.4, p.box.y1, gen::Lighter(c, 0.15), gen::Darker(c, 0.2));
        gen::SetColor(cr, gen::Darker(c, 0.45));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

bool InBalloon(const Box& b) {
    return b.x1 > kBalloonX0 && b.x0 < kBalloonX1 && b.y1 > kBalloonY0 && b.y0 < kBalloonY1;
}

// The hidden picture of one thing: its contact shadow or cord, the thing tinted toward the scene
// around it, loose leaves over it, and nothing where scenery stands in front of it. Its alpha is
// exactly what shows, since clicks are tested against it. False when too little of it would show.
bool CutHidden(gen::GenContext& ctx, const art::Street& street, cairo_surface_t* back, Placed& p, int level,
               const std::string& file, gen::Rng& rng) {
    const int x0 = (int)std::floor(p.box.x0) - 8, y0 = (int)std::floor(p.box.y0) - 8;
    const int w = (int)std::ceil(p.box.x1) + 8 - x0, h = (int)std::ceil(p.box.y1) + 8 - y0;
    Canvas c(w, h);
    cairo_translate(c.cr, -x0, -y0);
    if (Rests(p.perch.type)) {
        art::Ellipse(c.cr, (p.box.x0 + p.box.x1) / 2, p.box.y1 - 1, (p.box.x1 - p.box.x0) * 0.42, 2.5);
        gen::SetColor(c.cr, gen::Hex(0x000000, 0.4));
        cairo_fill(c.cr);
    }
    if (p.perch.type == art::Perch::HOOK) {
        cairo_move_to(c.cr, p.perch.x, p.cordTop - 1);
        cairo_line_to(c.cr, p.perch.x, p.objTop + 4);
        gen::SetColor(c.cr, gen::Mix(pal::Ink, pal::Steel, 0.3));
        cairo_set_line_width(c.cr, 1.6);
        cairo_stroke(c.cr);
    }
    const Rgba around = art::AverageColour(back, p.box.x0 - 6, p.box.y0 - 6, p.box.x1 - p.box.x0 + 12, p.box.y1 - p.box.y0 + 12);
    cairo_save(c.cr);
    cairo_translate(c.cr, p.cx, p.cy);
    cairo_rotate(c.cr, p.angle);
    // Things in the sky keep their own light; the rest take on the dusk around them.
    const bool sky = p.perch.type == art::Perch::SKY;
    art::DrawObject(c.cr, p.kind, p.size, gen::Mix(around, pal::Night, sky ? 0.0 : 0.25),
                    sky ? rng.Uniform(0.12, 0.2) : rng.Uniform(0.32, 0.45));
    cairo_restore(c.cr);
    if (p.leaves) PaintLeaves(c.cr, p, street.night);
    const int before = art::CountOpaque(c.s);
    // Scenery in front of it: barrels, crates, bushes, lamp posts (not what it stands on).
    for (size_t i = 0; i < street.props.size(); ++i) {
        if ((int)i == p.perch.prop && p.perch.type == art::Perch::TOP) continue;
        const art::Prop& q = street.props[i];
        if (!art::FrontPath(c.cr, q)) continue;
        cairo_set_operator(c.cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(c.cr);
        cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
    }
    const int shown = art::CountOpaque(c.s);
    if (shown < before * 0.45) return false;
    int bx0, by0, bx1, by1, ox, oy;
    if (!art::OpaqueBox(c.s, &bx0, &by0, &bx1, &by1)) return false;
    cairo_surface_t* crop = art::Crop(c.s, bx0, by0, bx1, by1, 0, &ox, &oy);
    p.xh = x0 + ox;
    p.yh = y0 + oy;
    p.hidden = file;
    char name[128];
    std::snprintf(name, sizeof name, "hog\\%d\\%s", level, file.c_str());
    ctx.WritePng(name, crop);
    cairo_surface_destroy(crop);
    return true;
}

void XmlEscapeInto(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
}

// One layout: the scene, its pictures and its part of "hog\layouts.xml".
void GenLayout(gen::GenContext& ctx, int level, std::string& xml) {
    gen::Rng rng(0x486F67ull * 131 + level);
    art::Street street = art::MakeStreet(kSceneW, kSceneH, 100 + level);

    // What to find: a shuffled choice of kinds; the first name three times, the next two twice.
    std::vector<int> kinds;
    for (int k = 0; k < art::OBJ_KIND_COUNT; ++k)
        if (k != art::OBJ_COIN) kinds.push_back(k);
    for (size_t i = kinds.size(); i > 1; --i) std::swap(kinds[i - 1], kinds[(size_t)rng.Int((int)i)]);
    // Things that only hang or only fly are not asked for more than once: a street has few hooks
    // and one moon. The names asked for in threes and twos come first, so the list keeps to its
    // twelve places.
    auto scarce = [](int kind) { return (RuleOf(kind).perches & ~(kHook | kSky | kWall)) == 0; };
    std::stable_partition(kinds.begin(), kinds.begin() + 8, [&](int kind) { return !scarce(kind); });
    const int findable = level == 1 ? 15 : 12 + (level * 3) % 5;
    std::vector<int> listKinds, pictureKinds;
    int k = 0;
    while ((int)pictureKinds.size() < findable) {
        const int copies = scarce(kinds[(size_t)k]) ? 1 : (k == 0 ? 3 : (k <= 2 ? 2 : 1));
        listKinds.push_back(kinds[(size_t)k]);
        for (int c = 0; c < copies && (int)pictureKinds.size() < findable; ++c) pictureKinds.push_back(kinds[(size_t)k]);
        ++k;
    }
    const int decoys = 2 + level % 2;
    std::vector<Placed> placed((size_t)findable + decoys);
    for (int i = 0; i < (int)placed.size(); ++i) {
        Placed& p = placed[(size_t)i];
        p.findable = i < findable;
        p.kind = p.findable ? pictureKinds[(size_t)i] : kinds[(size_t)(k + (i - findable))];
        p.size = RuleOf(p.kind).size * rng.Uniform(0.92, 1.08);
    }
    // A moon to find is the moon of this sky.
    for (const Placed& p : placed)
        if (p.kind == art::OBJ_MOON) street.moon = false;
    Canvas bg(kSceneW, kSceneH);
    art::PaintStreet(bg.cr, street);

    // Places: picture 14 of level 1 first, clear of the intro balloon; then the things with the
    // fewest places to be.
    std::vector<int> order;
    for (int i = 0; i < (int)placed.size(); ++i) order.push_back(i);
    auto places = [&](int i) { return __builtin_popcount(RuleOf(placed[(size_t)i].kind).perches); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool ia = level == 1 && a == kIntroPicture, ib = level == 1 && b == kIntroPicture;
        if (ia != ib) return ia;
        return places(a) < places(b);
    });
    std::vector<art::Perch> perches = art::PerchesOf(street);
    std::vector<bool> perchUsed(perches.size(), false);
    std::vector<Box> taken;
    std::vector<int> seen(art::OBJ_KIND_COUNT, 0);
    std::vector<int> copyOf(placed.size(), 0);
    for (size_t i = 0; i < placed.size(); ++i) copyOf[i] = ++seen[(size_t)placed[i].kind];
    char name[128];
    for (int i : order) {
        Placed& p = placed[(size_t)i];
        const bool intro = level == 1 && i == kIntroPicture;
        std::vector<size_t> candidates;
        for (size_t c = 0; c < perches.size(); ++c)
            if (!perchUsed[c] && (RuleOf(p.kind).perches & Bit(perches[c].type))) candidates.push_back(c);
        for (size_t c = candidates.size(); c > 1; --c) std::swap(candidates[c - 1], candidates[(size_t)rng.Int((int)c)]);
        // Every kind of place in turn (the cobbles have many more places than the sills), so a
        // scene mixes sills, doorsteps, hooks, barrels and bushes.
        {
            std::vector<int> seenOfType(art::Perch::TYPE_COUNT, 0), turn(perches.size(), 0);
            for (size_t c : candidates) turn[c] = seenOfType[(size_t)perches[c].type]++;
            std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return turn[a] < turn[b]; });
        }
        std::snprintf(name, sizeof name, "%s%d_h.png", art::ObjectStem(p.kind), copyOf[(size_t)i]);
        bool done = false;
        for (size_t c : candidates) {
            p.perch = perches[c];
            p.angle = PoseAngle(p.kind, p.perch.type, rng);
            p.leaves = Rests(p.perch.type) && p.perch.type != art::Perch::TOP && rng.Int(4) == 0;
            p.leafSide = rng.Int(2) ? 1.0 : -1.0;
            Settle(p, rng);
            if (p.box.x0 < 4 || p.box.x1 > kSceneW - 4 || p.box.y0 < 4 || p.box.y1 > kSceneH - 4) continue;
            if (p.perch.type == art::Perch::SILL || p.perch.type == art::Perch::TOP) {
                if (p.box.x1 - p.box.x0 > p.perch.room + 12) continue;
            }
            const double gap = intro ? 40 : 6;
            if (std::any_of(taken.begin(), taken.end(), [&](const Box& b) { return p.box.Overlaps(b, gap); })) continue;
            if (intro && InBalloon(p.box)) continue;
            if (!CutHidden(ctx, street, bg.s, p, level, name, rng)) continue;
            perchUsed[c] = true;
            taken.push_back(p.box);
            if (intro) taken.back() = Box{p.box.x0 - 34, p.box.y0 - 34, p.box.x1 + 34, p.box.y1 + 34};
            done = true;
            break;
        }
        if (!done) {
            ctx.Fail(std::string("hog layout ") + std::to_string(level) + ": no place for a " + art::ObjectStem(p.kind));
            return;
        }
        // The open picture: upright, in its own colours, a little larger, with a soft glow.
        if (p.findable) {
            const int obox = (int)(p.size * 1.9);
            Canvas o(obox, obox);
            cairo_arc(o.cr, obox / 2.0, obox / 2.0, obox / 2.0 - 1, 0, 2 * kPi);
            gen::FillPattern(o.cr, gen::RadialGradient(obox / 2.0, obox / 2.0, obox / 2.0,
                                                       gen::Hex(0xFFF8E8, 0.55), gen::Hex(0xF2B63D, 0.0)));
            cairo_translate(o.cr, obox / 2.0, obox / 2.0);
            art::DrawObject(o.cr, p.kind, p.size * 1.2, pal::Cream, 0.0);
            std::snprintf(name, sizeof name, "%s%d_o.png", art::ObjectStem(p.kind), copyOf[(size_t)i]);
            p.open = name;
            const double mx = (p.box.x0 + p.box.x1) / 2, my = (p.box.y0 + p.box.y1) / 2;
            p.x = (int)(mx - obox / 2.0);
            p.y = (int)(my - obox / 2.0);
            std::snprintf(name, sizeof name, "hog\\%d\\%s", level, p.open.c_str());
            o.Save(ctx, name);
        }
    }
    std::snprintf(name, sizeof name, "hog\\scene%d.jpg", level);
    art::WriteJpeg(ctx, name, bg.s);

    std::snprintf(name, sizeof name, "  <layout level=\"%d\" back=\"scene%d.jpg\" dir=\"%d\">\n", level, level, level);
    xml += name;
    for (size_t j = 0; j < listKinds.size(); ++j) {
        const int col = (int)j % 4, row = (int)j / 4;
        std::snprintf(name, sizeof name, "    <Hint hint=\"%s\" x=\"%d\" y=\"%d\" display=\"", art::ObjectStem(listKinds[j]),
                      196 + col * 172, 630 + row * 38);
        xml += name;
        XmlEscapeInto(xml, art::ObjectName(listKinds[j]));
        xml += "\" />\n";
    }
    for (const Placed& p : placed) {
        xml += "    <picture hidden=\"" + p.hidden + "\"";
        if (p.findable) xml += " open=\"" + p.open + "\"";
        std::snprintf(name, sizeof name, " x=\"%d\" y=\"%d\" xh=\"%d\" yh=\"%d\"", p.findable ? p.x : p.xh,
                      p.findable ? p.y : p.yh, p.xh, p.yh);
        xml += name;
        if (p.findable) xml += std::string(" hint=\"") + art::ObjectStem(p.kind) + "\"";
        xml += " />\n";
    }
    xml += "  </layout>\n";
}

// ---- the screen's own pictures -----------------------------------------------------------------

void Panel(gen::GenContext& ctx) {
    Canvas c(1024, 168);
    art::HudPanel(c.cr, 180, 20, 704, 136);   // the list's window
    // Sockets of the leave button and of the hint flask.
    const double sockets[2][4] = {{14, 44, 156, 80}, {896, 14, 112, 150}};
    for (const auto& r : sockets) {
        gen::RoundedRect(c.cr, r[0], r[1], r[2], r[3], 14);
        gen::SetColor(c.cr, gen::Hex(0x000000, 0.25));
        cairo_fill(c.cr);
    }
    c.Save(ctx, "graph\\hog\\panel.png");
}

// The flask of the hint charge: 102 x 102, liquid between rows 10 and 87.
void Flask(gen::GenContext& ctx) {
    const double cx = 51, cy = 48.5, r = 38.5;
    {
        Canvas c(102, 102);
        cairo_arc(c.cr, cx, cy, r + 4, 0, 2 * kPi);
        gen::FillPattern(c.cr, gen::RadialGradient(cx, cy - 10, r + 10, gen::Lighter(pal::Night, 0.25), gen::Darker(pal::Night, 0.5)));
        c.Save(ctx, "graph\\hog\\flask_back.png");
    }
    {
        Canvas c(102, 102);
        cairo_arc(c.cr, cx, cy, r, 0, 2 * kPi);
        gen::FillVertical(c.cr, cy - r, cy + r, gen::Lighter(pal::Green, 0.45), gen::Darker(pal::Green, 0.35));
        cairo_fill(c.cr);
        c.Save(ctx, "graph\\hog\\flask_fill.png");
    }
    const struct {
        const char* name;
        Rgba rim;
        bool halo;
    } frames[] = {{"graph\\hog\\flask_frame.png", pal::Gold, false},
                  {"graph\\hog\\flask_glow.png", gen::Lighter(pal::Gold, 0.4), true},
                  {"graph\\hog\\flask_off.png", pal::Grey, false}};
    for (const auto& f : frames) {
        Canvas c(102, 102);
        if (f.halo) {
            cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_arc(c.cr, cx, cy, 51, 0, 2 * kPi);
            cairo_new_sub_path(c.cr);
            cairo_arc(c.cr, cx, cy, r, 0, 2 * kPi);
            gen::FillPattern(c.cr, gen::RadialGradient(cx, cy, 51, gen::Hex(0xF2B63D, 0.9), gen::Hex(0xF2B63D, 0.0)));
            cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
        }
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_arc(c.cr, cx, cy, r + 6, 0, 2 * kPi);
        cairo_new_sub_path(c.cr);
        cairo_arc(c.cr, cx, cy, r, 0, 2 * kPi);
        gen::FillVertical(c.cr, cy - r - 6, cy + r + 6, gen::Lighter(f.rim, 0.4), gen::Darker(f.rim, 0.35));
        cairo_fill(c.cr);
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
        cairo_arc(c.cr, cx, cy, r + 6, 0, 2 * kPi);
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
        // The glass sheen.
        cairo_save(c.cr);
        cairo_translate(c.cr, cx - 12, cy - 20);
        cairo_scale(c.cr, 14, 8);
        cairo_arc(c.cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(c.cr);
        gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.4));
        cairo_fill(c.cr);
        gen::CenteredText(c.cr, "?", cx, cy + 2, gen::DejaVuFace("DejaVuSans-Bold.ttf"), 34, gen::Hex(0xFFF8E8, 0.85));
        c.Save(ctx, f.name);
    }
}

// The win banner, 16 frames: the ribbon swells in and its stars turn; and the glow behind it.
void WinBanner(gen::GenContext& ctx) {
    cairo_font_face_t* face = gen::DejaVuFace("DejaVuSerif-Bold.ttf");
    if (!face) face = gen::DejaVuFace("DejaVuSans-Bold.ttf");
    for (int f = 0; f < 16; ++f) {
        Canvas c(480, 200);
        const double s = f < 3 ? 0.85 + f * 0.06 : 1.0 + 0.02 * std::sin(f * 0.8);
        cairo_translate(c.cr, 240, 100);
        cairo_scale(c.cr, s, s);
        cairo_move_to(c.cr, -220, -40);
        cairo_line_to(c.cr, 220, -40);
        cairo_line_to(c.cr, 196, 0);
        cairo_line_to(c.cr, 220, 40);
        cairo_line_to(c.cr, -220, 40);
        cairo_line_to(c.cr, -196, 0);
        cairo_close_path(c.cr);
        gen::FillVertical(c.cr, -40, 40, gen::Lighter(pal::Red, 0.2), gen::Darker(pal::Red, 0.35));
        cairo_fill_preserve(c.cr);
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
        gen::CenteredText(c.cr, "Well done!", 2, 3, face, 46, gen::Hex(0x000000, 0.45));
        gen::CenteredText(c.cr, "Well done!", 0, 0, face, 46, pal::Cream);
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * kPi / 5 + f * 0.25;
            const double px = 190 * std::cos(a), py = 70 * std::sin(a);
            cairo_save(c.cr);
            cairo_translate(c.cr, px, py);
            cairo_rotate(c.cr, f * 0.3 + k);
            art::DrawObject(c.cr, art::OBJ_STAR, 26, pal::Cream, 0.0);
            cairo_restore(c.cr);
        }
        char name[64];
        std::snprintf(name, sizeof name, "graph\\hog\\win_%02d.png", f);
        c.Save(ctx, name);
    }
    Canvas g(420, 420);
    for (int k = 0; k < 16; ++k) {
        const double a = k * 2 * kPi / 16;
        cairo_move_to(g.cr, 210, 210);
        cairo_line_to(g.cr, 210 + 210 * std::cos(a - 0.08), 210 + 210 * std::sin(a - 0.08));
        cairo_line_to(g.cr, 210 + 210 * std::cos(a + 0.08), 210 + 210 * std::sin(a + 0.08));
        cairo_close_path(g.cr);
    }
    gen::FillPattern(g.cr, gen::RadialGradient(210, 210, 210, gen::Hex(0xFFF8E8, 0.9), gen::Hex(0xF2B63D, 0.0)));
    g.Save(ctx, "graph\\hog\\win_glow.png");
}

void GenHog(gen::GenContext& ctx) {
    Panel(ctx);
    Flask(ctx);
    WinBanner(ctx);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
        "<!-- The hidden-object layouts: one per level, a background, the list and the pictures. -->\n";
    for (int level = 1; level <= kLayouts; ++level) GenLayout(ctx, level, xml);
    ctx.WriteText("hog\\layouts.xml", xml);
}

}  // namespace

BM_CONTENTGEN("hog", GenHog);
