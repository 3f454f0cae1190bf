// The find-the-difference scenes: a street at dusk 512 pixels wide per layout, painted once as the
// right half shows it, and for each difference the street painted again with one thing changed:
// in colour, in shape, moved, taken away or added, every other one a small change to look for.
// The left half's picture of a difference is that second painting inside the box where the two
// differ (clicks are tested against the box alone), its edge fading into the background. Also a
// coin that stands on both halves, "ftd\layouts.xml", and the pictures of the screen
// "dialogs\ftd.xml": the panel, the divider and the hint bar.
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

const int kHalfW = 512, kSceneH = 610;
const int kLayouts = 7;
// The panel covers the scene from here down: nothing to find under it.
const int kPanelY = 600;
// A pixel differs when a channel moves by more than this; a difference's box keeps this margin
// and is at least this large, so a small change is still fair to click.
const int kDiffLevel = 3, kMargin = 3, kMinBox = 22, kMaxBox = 110;

enum Kind { COLOUR, SHAPE, POSITION, MISSING, ADDED, KIND_COUNT };

struct Box {
    int x0, y0, x1, y1;
    bool Overlaps(const Box& o, int gap) const { return x0 < o.x1 + gap && o.x0 < x1 + gap && y0 < o.y1 + gap && o.y0 < y1 + gap; }
};

// A prop of the type drawn at random: its index, -1 when the street has none.
int AnyOf(const art::Street& s, art::Prop::Type t, gen::Rng& rng) {
    std::vector<int> of;
    for (size_t i = 0; i < s.props.size(); ++i)
        if (s.props[i].type == t) of.push_back((int)i);
    return of.empty() ? -1 : of[(size_t)rng.Int((int)of.size())];
}

template <class T>
const T& Pick(const std::vector<T>& v, gen::Rng& rng) {
    return v[(size_t)rng.Int((int)v.size())];
}

// Another colour from the list than `from`.
Rgba OtherColour(const std::vector<Rgba>& list, const Rgba& from, gen::Rng& rng) {
    for (int tries = 0; tries < 20; ++tries) {
        const Rgba& c = Pick(list, rng);
        if (std::fabs(c.r - from.r) + std::fabs(c.g - from.g) + std::fabs(c.b - from.b) > 0.8) return c;
    }
    return gen::Mix(from, pal::Cream, 0.6);
}

// A star clear of the roofs, the moon and the other stars.
bool InOpenSky(const art::Street& s, const art::Prop& star) {
    const double cx = star.x + star.w / 2, cy = star.y + star.h / 2;
    if (cy + 14 > std::min(art::SkylineAt(s, cx - 8), art::SkylineAt(s, cx + 8))) return false;
    if (s.moon && std::hypot(cx - s.moonX, cy - s.moonY) < 48) return false;
    return cx > 12 && cx < s.w - 12 && cy > 10;
}

// True when the new prop would stand on something already there (or before the moon).
bool Crowded(const art::Street& s, const art::Prop& n) {
    using P = art::Prop;
    if (s.moon && n.x < s.moonX + 34 && s.moonX - 34 < n.x + n.w && n.y < s.moonY + 34 && s.moonY - 34 < n.y + n.h)
        return true;
    for (const P& q : s.props) {
        if (&q == &n) continue;
        double x0 = q.x, y0 = q.y, x1 = q.x + q.w, y1 = q.y + q.h;
        switch (q.type) {
            case P::LAMP: x0 = q.x - 16; x1 = q.x + 16; y0 = q.y - q.h - 26; y1 = q.y; break;
            case P::HOUSE: {   // its chimney (a bird may sit on it)
                if (n.type == P::BIRD) continue;
                const double cx = q.x + q.w * (0.2 + 0.6 * (q.detail % 5) / 4.0);
                x0 = cx - 15;
                x1 = cx + 15;
                y0 = q.y - q.roof - 8;
                y1 = q.y;
                break;
            }
            case P::DOOR:
                if (n.type != P::PLAQUE && n.type != P::CRATE) continue;
                break;
            case P::WINDOW: case P::BUSH:
                if (n.type != P::PLAQUE) continue;
                break;
            default: break;
        }
        if (n.x < x1 + 4 && x0 < n.x + n.w + 4 && n.y < y1 + 4 && y0 < n.y + n.h + 4) return true;
    }
    return false;
}

// Changes one thing of the street in the given way: small things when subtle (a flower, a bird,
// a star, a door knob, a sign's symbol), larger ones otherwise (a door, a cat, a window's shape).
// False when the street has nothing to change that way.
bool Change(art::Street& s, Kind kind, bool subtle, gen::Rng& rng) {
    using P = art::Prop;
    const std::vector<Rgba> flowers = {pal::Red, pal::Cream, pal::Purple, pal::Orange, pal::Yellow, pal::Blue};
    const std::vector<Rgba> paints = {pal::Red, pal::Teal, pal::Blue, pal::Green, pal::Purple, pal::Orange};
    switch (kind) {
        case COLOUR: {
            // Small: the flowers in a pot or a house number's plate; large: a door or a sign.
            const int c = AnyOf(s, subtle ? (rng.Int(3) ? P::POT : P::PLAQUE) : (rng.Int(2) ? P::DOOR : P::SIGN), rng);
            if (c < 0) return false;
            P& p = s.props[(size_t)c];
            if (p.type == P::PLAQUE && p.variant != 1) return false;
            p.colour = OtherColour(p.type == P::POT ? flowers : paints, p.colour, rng);
            return true;
        }
        case SHAPE: {
            if (subtle) {
                if (rng.Int(2) == 0) {   // a round pot in place of a tapered one, or the other way
                    const int c = AnyOf(s, P::POT, rng);
                    if (c < 0) return false;
                    s.props[(size_t)c].detail ^= 1;
                } else {   // another number on a house
                    const int c = AnyOf(s, P::PLAQUE, rng);
                    if (c < 0) return false;
                    P& p = s.props[(size_t)c];
                    if (p.variant != 1) return false;
                    p.detail = (p.detail + 1 + rng.Int(7)) % 9;
                }
                return true;
            }
            // A window or a door with the other top, another symbol on a sign, a barrel with
            // another number of hoops.
            const int what = rng.Int(4);
            const int c = AnyOf(s, what == 0 ? P::WINDOW : (what == 1 ? P::DOOR : (what == 2 ? P::SIGN : P::BARREL)), rng);
            if (c < 0) return false;
            P& p = s.props[(size_t)c];
            if (p.type == P::SIGN) p.variant = (p.variant + 1 + rng.Int(6)) % 7;
            else p.variant ^= 1;
            return true;
        }
        case POSITION: {
            if (subtle) {
                if (rng.Int(2) == 0) {   // the knob on the other side of a door (no lamp post before it)
                    const int c = AnyOf(s, P::DOOR, rng);
                    if (c < 0) return false;
                    P& door = s.props[(size_t)c];
                    if (door.x < 4 || door.x + door.w > s.w - 4) return false;   // both places in sight
                    for (const P& q : s.props)
                        if (q.type == P::LAMP && q.x > door.x - 16 && q.x < door.x + door.w + 16) return false;
                    door.detail ^= 1;
                } else {   // a star a little further along, still in open sky
                    const int c = AnyOf(s, P::STAR, rng);
                    if (c < 0) return false;
                    P& p = s.props[(size_t)c];
                    p.x += (rng.Int(2) ? 1 : -1) * (14 + rng.Int(9));
                    p.y += rng.Int(13) - 6;
                    if (!InOpenSky(s, p)) return false;
                }
                return true;
            }
            // Moved by whole pixels, so the thing itself looks the same in its new place: a cat
            // along its roof, a crate or a barrel along the pavement, a pot to the other end of
            // its sill.
            const int what = rng.Int(4);
            const int c = AnyOf(s, what == 0 ? P::CAT : (what == 1 ? P::CRATE : (what == 2 ? P::BARREL : P::POT)), rng);
            if (c < 0) return false;
            P& p = s.props[(size_t)c];
            if (p.type == P::POT) {
                for (const P& w : s.props)
                    if (w.type == P::WINDOW && p.x + p.w > w.x && p.x < w.x + w.w && std::fabs(w.y + w.h - p.y - p.h) < 2)
                        p.x = p.x < w.x + w.w / 2 - p.w / 2 ? w.x + w.w - p.w - 1 : w.x + 1;
                return true;
            }
            p.x += (rng.Int(2) ? 1 : -1) * (22 + rng.Int(13));
            if (p.type == P::CAT) {
                // Along the ridge: the cat stays on its roof.
                for (const P& h : s.props) {
                    if (h.type != P::HOUSE || p.x + p.w / 2 < h.x || p.x + p.w / 2 > h.x + h.w) continue;
                    const double half = h.w / 2 + 12, off = std::fabs(p.x + p.w / 2 - (h.x + h.w / 2));
                    p.y += std::round(h.y + 4 - (h.roof + 4) * std::max(0.0, 1 - off / half) - p.h + 3 - p.y);
                }
            }
            return !Crowded(s, p);
        }
        case MISSING: {
            // Things that stand against open sky, a plain wall, a roof or the pavement, so the
            // half without them shows just what lies around them.
            const int c = AnyOf(s,
                                subtle ? (rng.Int(3) == 0 ? P::PLAQUE : (rng.Int(2) ? P::STAR : P::BIRD))
                                       : (rng.Int(3) == 0 ? P::CAT : (rng.Int(2) ? P::SIGN : (rng.Int(2) ? P::BARREL : P::CRATE))),
                                rng);
            if (c < 0) return false;
            s.props.erase(s.props.begin() + c);
            return true;
        }
        case ADDED: {
            const int what = subtle ? rng.Int(3) : 3 + rng.Int(2);
            art::Prop p{P::STAR};
            if (what == 0) {   // a star
                const double r = rng.Uniform(5, 7), x = rng.Uniform(20, kHalfW - 20), y = rng.Uniform(18, 100);
                p.x = x - r;
                p.y = y - r;
                p.w = p.h = 2 * r;
                if (!InOpenSky(s, p)) return false;
            } else if (what == 1) {   // a bird on a chimney
                const int house = AnyOf(s, P::HOUSE, rng);
                if (house < 0) return false;
                const P& h = s.props[(size_t)house];
                p = art::Prop(P::BIRD);
                p.w = 16;
                p.h = 11;
                p.x = h.x + h.w * (0.2 + 0.6 * (h.detail % 5) / 4.0) - p.w / 2 + rng.Uniform(-3, 3);
                p.y = h.y - h.roof - 6 - p.h;
                p.colour = gen::Mix(pal::Grey, pal::Cream, 0.4);
                p.detail = rng.Int(2);
            } else if (what == 2) {   // a horseshoe over a door
                const int door = AnyOf(s, P::DOOR, rng);
                if (door < 0) return false;
                const P& d = s.props[(size_t)door];
                p = art::Prop(P::PLAQUE);
                p.w = 22;
                p.h = 20;
                p.x = d.x + d.w / 2 - p.w / 2;
                p.y = d.y - 10 - p.h;
            } else if (what == 3) {   // a cat on a roof
                const int house = AnyOf(s, P::HOUSE, rng);
                if (house < 0) return false;
                const P& h = s.props[(size_t)house];
                p = art::Prop(P::CAT);
                p.w = 22;
                p.h = 26;
                const double off = rng.Uniform(20, 50) * (rng.Int(2) ? 1 : -1), half = h.w / 2 + 12;
                p.x = h.x + h.w / 2 + off - p.w / 2;
                p.y = h.y + 4 - (h.roof + 4) * (1 - std::fabs(off) / half) - p.h + 3;
                p.colour = rng.Int(2) ? pal::Orange : pal::Cream;
                p.detail = rng.Int(2);
            } else {   // a crate on the pavement
                p = art::Prop(P::CRATE);
                p.w = 50;
                p.h = 44;
                p.x = rng.Uniform(20, kHalfW - 80);
                p.y = s.ground + rng.Uniform(6, 16) - p.h;
            }
            if (Crowded(s, p)) return false;
            s.props.push_back(p);
            return true;
        }
        default: return false;
    }
}

// The box where two paintings of the street differ, grown by the margin and to the least size;
// false when they do not differ.
bool DiffBox(cairo_surface_t* a, cairo_surface_t* b, Box* box) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* da = cairo_image_surface_get_data(a);
    const unsigned char* db = cairo_image_surface_get_data(b);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* ra = reinterpret_cast<const uint32_t*>(da + (size_t)y * stride);
        const uint32_t* rb = reinterpret_cast<const uint32_t*>(db + (size_t)y * stride);
        for (int x = 0; x < w; ++x) {
            if (ra[x] == rb[x]) continue;
            int most = 0;
            for (int sh = 0; sh < 24; sh += 8) most = std::max(most, std::abs((int)((ra[x] >> sh) & 0xFF) - (int)((rb[x] >> sh) & 0xFF)));
            if (most <= kDiffLevel) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 < 0) return false;
    x0 -= kMargin;
    y0 -= kMargin;
    x1 += kMargin;
    y1 += kMargin;
    for (int* lo : {&x0, &y0}) {
        int* hi = lo == &x0 ? &x1 : &y1;
        const int grow = kMinBox - (*hi - *lo);
        if (grow > 0) {
            *lo -= grow / 2;
            *hi += grow - grow / 2;
        }
    }
    *box = Box{std::max(0, x0), std::max(0, y0), std::min(w, x1), std::min(h, y1)};
    return true;
}

// The changed painting inside the box as a picture whose edge fades over three pixels into the
// background it lies on, so no seam shows.
void SavePatch(gen::GenContext& ctx, cairo_surface_t* b, const Box& box, const std::string& name) {
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    Canvas c(w, h);
    cairo_set_source_surface(c.cr, b, -box.x0, -box.y0);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c.cr);
    cairo_surface_flush(c.s);
    unsigned char* data = cairo_image_surface_get_data(c.s);
    const int stride = cairo_image_surface_get_stride(c.s);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + (size_t)y * stride);
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            if (edge >= 3) continue;
            const double a = 0.25 + 0.25 * edge;   // premultiplied: scale every channel
            uint32_t out = 0;
            for (int sh = 0; sh < 32; sh += 8) out |= (uint32_t)std::lround(((row[x] >> sh) & 0xFF) * a) << sh;
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(c.s);
    ctx.WritePng(name, c.s);
}

void GenLayout(gen::GenContext& ctx, int level, std::string& xml) {
    gen::Rng rng(0x467464ull * 977 + level);
    const art::Street street = art::MakeStreet(kHalfW, kSceneH, 200 + level);
    Canvas bg(kHalfW, kSceneH);
    art::PaintStreet(bg.cr, street);
    char name[200];
    std::snprintf(name, sizeof name, "ftd\\%d\\back.jpg", level);
    art::WriteJpeg(ctx, name, bg.s, 95);

    std::snprintf(name, sizeof name, "  <layout level=\"%d\" back=\"back.jpg\">\n", level);
    xml += name;
    // Every kind of change in turn, every other one small: a missing bird, a door in another
    // colour, an added star, a window of another shape, a cat further along its roof, ...
    const int count = 6 + (level * 2) % 5;
    std::vector<Box> used;
    Canvas changed(kHalfW, kSceneH);
    for (int d = 0; d < count; ++d) {
        const bool subtle = d % 2 == 0;
        bool made = false;
        for (int attempt = 0; attempt < 200 && !made; ++attempt) {
            const Kind kind = (Kind)((level + d + attempt / 40) % KIND_COUNT);
            art::Street b = street;
            if (!Change(b, kind, subtle, rng)) continue;
            cairo_set_operator(changed.cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(changed.cr);
            cairo_set_operator(changed.cr, CAIRO_OPERATOR_OVER);
            art::PaintStreet(changed.cr, b);
            Box box{};
            if (!DiffBox(bg.s, changed.s, &box)) continue;
            if (box.x1 > kHalfW - 8 || box.y1 > kPanelY - 4 || box.x0 < 4) continue;
            if (box.x1 - box.x0 > kMaxBox || box.y1 - box.y0 > kMaxBox) continue;
            if (std::any_of(used.begin(), used.end(), [&](const Box& o) { return box.Overlaps(o, 6); })) continue;
            std::snprintf(name, sizeof name, "d%02d.png", d + 1);
            const std::string file = name;
            std::snprintf(name, sizeof name, "ftd\\%d\\%s", level, file.c_str());
            SavePatch(ctx, changed.s, box, name);
            used.push_back(box);
            std::snprintf(name, sizeof name, "    <picture hidden=\"%s\" x=\"%d\" y=\"%d\" xh=\"%d\" yh=\"%d\" />\n", file.c_str(),
                          box.x0, box.y0, box.x0, box.y0);
            xml += name;
            made = true;
        }
        if (!made) {
            ctx.Fail("ftd layout " + std::to_string(level) + ": no room for difference " + std::to_string(d + 1));
            return;
        }
    }
    // A coin on both halves: clickable, never counted.
    {
        const double size = 30;
        int cx = 0, cy = 0;
        for (int tries = 0; tries < 400; ++tries) {
            cx = (int)rng.Uniform(40, kHalfW - 40);
            cy = (int)rng.Uniform(street.ground + 40, kPanelY - 30);
            if (!std::any_of(used.begin(), used.end(), [&](const Box& o) { return Box{cx - 22, cy - 22, cx + 22, cy + 22}.Overlaps(o, 6); }))
                break;
        }
        for (int open = 0; open < 2; ++open) {
            Canvas c(44, 44);
            cairo_translate(c.cr, 22, 22);
            art::DrawObject(c.cr, art::OBJ_COIN, open ? size * 1.15 : size, pal::Cream, open ? 0.0 : 0.15);
            std::snprintf(name, sizeof name, "ftd\\%d\\%s", level, open ? "coin_open.png" : "coin.png");
            c.Save(ctx, name);
        }
        std::snprintf(name, sizeof name, "    <picture coin=\"1\" hidden=\"coin.png\" open=\"coin_open.png\" x=\"%d\" y=\"%d\" xh=\"%d\" yh=\"%d\" />\n",
                      cx - 22, cy - 22, cx - 22, cy - 22);
        xml += name;
    }
    xml += "  </layout>\n";
}

void ScreenPictures(gen::GenContext& ctx) {
    {
        Canvas c(1024, 168);
        art::HudPanel(c.cr, 260, 46, 360, 80);   // the counter's window
        c.Save(ctx, "graph\\ftd\\panel.png");
    }
    {
        Canvas c(12, kSceneH);
        cairo_rectangle(c.cr, 0, 0, 12, kSceneH);
        cairo_pattern_t* p = gen::LinearGradient(0, 0, 12, 0, pal::WoodDark, pal::WoodDark);
        cairo_pattern_add_color_stop_rgb(p, 0.5, pal::Gold.r, pal::Gold.g, pal::Gold.b);
        gen::FillPattern(c.cr, p);
        c.Save(ctx, "graph\\ftd\\divider.png");
    }
    {
        Canvas c(194, 40);
        gen::RoundedRect(c.cr, 2, 2, 190, 36, 12);
        gen::FillVertical(c.cr, 2, 38, gen::Darker(pal::Night, 0.3), gen::Darker(pal::Night, 0.6));
        cairo_fill(c.cr);
        c.Save(ctx, "graph\\ftd\\bar_back.png");
    }
    {
        Canvas c(174, 20);
        gen::RoundedRect(c.cr, 0, 0, 174, 20, 8);
        gen::FillVertical(c.cr, 0, 20, gen::Lighter(pal::Green, 0.45), gen::Darker(pal::Green, 0.3));
        cairo_fill(c.cr);
        cairo_rectangle(c.cr, 4, 3, 166, 5);
        gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.3));
        cairo_fill(c.cr);
        c.Save(ctx, "graph\\ftd\\bar_fill.png");
    }
    const struct {
        const char* name;
        Rgba rim;
        bool halo;
    } frames[] = {{"graph\\ftd\\bar_frame.png", pal::Gold, false},
                  {"graph\\ftd\\bar_glow.png", gen::Lighter(pal::Gold, 0.45), true},
                  {"graph\\ftd\\bar_off.png", pal::Grey, false}};
    for (const auto& f : frames) {
        Canvas c(194, 40);
        if (f.halo) {
            gen::RoundedRect(c.cr, 0, 0, 194, 40, 14);
            gen::SetColor(c.cr, gen::Hex(0xF2B63D, 0.35));
            cairo_fill(c.cr);
        }
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
        gen::RoundedRect(c.cr, 2, 2, 190, 36, 12);
        gen::RoundedRect(c.cr, 9, 9, 176, 22, 8);
        gen::FillVertical(c.cr, 2, 38, gen::Lighter(f.rim, 0.4), gen::Darker(f.rim, 0.35));
        cairo_fill(c.cr);
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
        gen::RoundedRect(c.cr, 2, 2, 190, 36, 12);
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
        c.Save(ctx, f.name);
    }
}

void GenFtd(gen::GenContext& ctx) {
    ScreenPictures(ctx);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
        "<!-- The find-the-difference layouts: one per level, a background and the pictures that\n"
        "     differ (the left half's look of a changed spot) or stand on both halves (coins). -->\n";
    for (int level = 1; level <= kLayouts; ++level) GenLayout(ctx, level, xml);
    ctx.WriteText("ftd\\layouts.xml", xml);
}

}  // namespace

BM_CONTENTGEN("ftd", GenFtd);
