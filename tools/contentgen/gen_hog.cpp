// The hidden-object scenes: a painted street per layout with its findable pictures hidden in it
// (turned, tinted toward what lies around them, partly behind grass, leaves or planks painted
// into the scene; their alpha is exactly the visible part, since clicks are tested against it),
// the upright pictures shown when found, "hog\layouts.xml", and the pictures of the screen
// "dialogs\hog.xml": the list panel, the hint flask and the win banner.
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
// Pictures hide among the houses and on the street, not in the sky.
const double kTopY = 200, kStreetY = 430;

// One picture of a layout.
struct Placed {
    int kind;
    bool findable;
    double cx, cy, size, angle;
    int cover;      // 0 none, 1 grass, 2 leaves, 3 plank
    double coverSide;
    int xh = 0, yh = 0, x = 0, y = 0;
    std::string hidden, open;
};

// The grass, leaves or plank in front of a picture, as a path in scene pixels.
void CoverPath(cairo_t* cr, const Placed& p) {
    const double s = p.size;
    switch (p.cover) {
        case 1:   // a tuft of grass rising over the lower part
            for (int i = 0; i < 9; ++i) {
                const double bx = p.cx - s * 0.62 + i * s * 0.155;
                const double by = p.cy + s * 0.62;
                const double tx = bx + std::sin(i * 2.1 + p.coverSide) * s * 0.12;
                const double ty = p.cy + s * (0.02 + 0.18 * std::fabs(std::sin(i * 1.7 + p.coverSide)));
                cairo_move_to(cr, bx - s * 0.07, by);
                cairo_line_to(cr, tx, ty);
                cairo_line_to(cr, bx + s * 0.07, by);
                cairo_close_path(cr);
            }
            break;
        case 2: {   // leaves over one upper corner
            const double sx = p.coverSide > 0 ? 1 : -1;
            for (int i = 0; i < 3; ++i) {
                cairo_save(cr);
                cairo_translate(cr, p.cx + sx * s * (0.38 - i * 0.1), p.cy - s * (0.32 - i * 0.14));
                cairo_rotate(cr, sx * (0.6 + i * 0.5));
                cairo_scale(cr, s * 0.26, s * 0.11);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
            }
            break;
        }
        case 3: {   // a plank leaning across a lower corner
            cairo_save(cr);
            cairo_translate(cr, p.cx + p.coverSide * s * 0.25, p.cy + s * 0.3);
            cairo_rotate(cr, p.coverSide > 0 ? -0.5 : 0.5);
            gen::RoundedRect(cr, -s * 0.8, -s * 0.11, s * 1.6, s * 0.22, 4);
            cairo_restore(cr);
            break;
        }
        default:
            break;
    }
}

void PaintCover(cairo_t* cr, const Placed& p, double night) {
    if (p.cover == 0) return;
    CoverPath(cr, p);
    Rgba c = p.cover == 3 ? gen::Lighter(pal::Wood, 0.1) : gen::Darker(pal::Green, 0.1);
    c = gen::Darker(c, night);
    gen::FillVertical(cr, p.cy - p.size * 0.6, p.cy + p.size * 0.7, gen::Lighter(c, 0.25), gen::Darker(c, 0.3));
    cairo_fill_preserve(cr);
    gen::SetColor(cr, gen::Darker(c, 0.5));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

bool Overlaps(const std::vector<Placed>& placed, double cx, double cy, double r) {
    for (const Placed& q : placed)
        if (std::hypot(q.cx - cx, q.cy - cy) < r + q.size * 0.62) return true;
    return false;
}

bool InBalloon(double cx, double cy, double r) {
    return cx + r > kBalloonX0 && cx - r < kBalloonX1 && cy + r > kBalloonY0 && cy - r < kBalloonY1;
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
    Canvas bg(kSceneW, kSceneH);
    art::PaintStreet(bg.cr, kSceneW, kSceneH, 100 + level);
    const double night = (100 + level) % 3 == 2 ? 0.0 : 0.3;

    // What to find: a shuffled choice of kinds; the first name three times, the next two twice.
    std::vector<int> kinds;
    for (int k = 0; k < art::OBJ_KIND_COUNT; ++k)
        if (k != art::OBJ_COIN) kinds.push_back(k);
    for (size_t i = kinds.size(); i > 1; --i) std::swap(kinds[i - 1], kinds[(size_t)rng.Int((int)i)]);
    const int findable = level == 1 ? 15 : 12 + (level * 3) % 5;
    std::vector<int> listKinds, pictureKinds;
    int k = 0;
    while ((int)pictureKinds.size() < findable) {
        const int copies = k == 0 ? 3 : (k <= 2 ? 2 : 1);
        listKinds.push_back(kinds[(size_t)k]);
        for (int c = 0; c < copies && (int)pictureKinds.size() < findable; ++c) pictureKinds.push_back(kinds[(size_t)k]);
        ++k;
    }
    const int decoys = 2 + level % 2;

    // Places: picture 14 of level 1 first, clear of the intro balloon; then the rest anywhere.
    std::vector<Placed> placed((size_t)findable + decoys);
    std::vector<Placed> done;
    std::vector<int> order;
    if (level == 1) order.push_back(kIntroPicture);
    for (int i = 0; i < (int)placed.size(); ++i)
        if (!(level == 1 && i == kIntroPicture)) order.push_back(i);
    for (int i : order) {
        Placed& p = placed[(size_t)i];
        p.findable = i < findable;
        p.kind = p.findable ? pictureKinds[(size_t)i] : kinds[(size_t)(k + (i - findable))];
        p.size = rng.Uniform(46, 62);
        p.angle = (rng.Int(2) ? 1 : -1) * rng.Uniform(0.25, 1.0);
        p.coverSide = rng.Int(2) ? 1.0 : -1.0;
        for (int tries = 0; tries < 400; ++tries) {
            p.cx = rng.Uniform(50, kSceneW - 50);
            p.cy = rng.Uniform(kTopY, kSceneH - 40);
            if (Overlaps(done, p.cx, p.cy, p.size * 0.62)) continue;
            if (level == 1 && i == kIntroPicture && InBalloon(p.cx, p.cy, p.size)) continue;
            break;
        }
        // Ivy on the walls; grass and planks on the street.
        const int wallCovers[] = {0, 2, 2}, streetCovers[] = {0, 1, 3, 1};
        p.cover = p.cy < kStreetY ? wallCovers[rng.Int(3)] : streetCovers[rng.Int(4)];
        done.push_back(p);
        // Nothing else within reach of a click on the intro's picture.
        if (level == 1 && i == kIntroPicture) done.back().size *= 1.9;
    }

    char name[128];
    std::vector<int> seen(art::OBJ_KIND_COUNT, 0);
    for (size_t i = 0; i < placed.size(); ++i) {
        Placed& p = placed[i];
        const int copy = ++seen[(size_t)p.kind];
        // The hidden picture: turned, tinted toward its surroundings, cut where the cover stands.
        const int box = (int)(p.size * 1.7);
        const double ox = p.cx - box / 2.0, oy = p.cy - box / 2.0;
        const Rgba around = art::AverageColour(bg.s, p.cx - p.size, p.cy - p.size, 2 * p.size, 2 * p.size);
        {
            Canvas h(box, box);
            cairo_translate(h.cr, box / 2.0, box / 2.0);
            cairo_rotate(h.cr, p.angle);
            art::DrawObject(h.cr, p.kind, p.size, around, rng.Uniform(0.3, 0.45));
            cairo_identity_matrix(h.cr);
            cairo_translate(h.cr, -ox, -oy);
            CoverPath(h.cr, p);
            cairo_set_operator(h.cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(h.cr);
            int x0, y0, x1, y1, cx0, cy0;
            if (!art::OpaqueBox(h.s, &x0, &y0, &x1, &y1)) {
                x0 = y0 = 0;
                x1 = y1 = 1;
            }
            cairo_surface_t* crop = art::Crop(h.s, x0, y0, x1, y1, 1, &cx0, &cy0);
            std::snprintf(name, sizeof name, "%s%d_h.png", art::ObjectStem(p.kind), copy);
            p.hidden = name;
            p.xh = (int)std::floor(ox) + cx0;
            p.yh = (int)std::floor(oy) + cy0;
            std::snprintf(name, sizeof name, "hog\\%d\\%s", level, p.hidden.c_str());
            ctx.WritePng(name, crop);
            cairo_surface_destroy(crop);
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
            std::snprintf(name, sizeof name, "%s%d_o.png", art::ObjectStem(p.kind), copy);
            p.open = name;
            p.x = (int)(p.cx - obox / 2.0);
            p.y = (int)(p.cy - obox / 2.0);
            std::snprintf(name, sizeof name, "hog\\%d\\%s", level, p.open.c_str());
            o.Save(ctx, name);
        }
    }
    for (const Placed& p : placed) PaintCover(bg.cr, p, night);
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
