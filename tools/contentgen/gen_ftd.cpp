// The find-the-difference scenes: a painted street 512 pixels wide per layout and the pictures
// that make its left half differ from the right (objects that stand only on the left, windows,
// doors and signs in another colour), each cut to a compact box since clicks are tested against
// the box alone; a coin that stands on both halves; "ftd\layouts.xml"; and the pictures of the
// screen "dialogs\ftd.xml": the panel, the divider and the hint bar.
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
// Objects and coins stand among the houses and on the street, not in the sky.
const double kTopY = 190;

struct Box {
    double x0, y0, x1, y1;
};

bool Hits(const std::vector<Box>& boxes, const Box& b, double gap) {
    for (const Box& o : boxes)
        if (b.x0 < o.x1 + gap && o.x0 < b.x1 + gap && b.y0 < o.y1 + gap && o.y0 < b.y1 + gap) return true;
    return false;
}

// Writes the opaque part of `s` (drawn at scene offset ox, oy) as a picture; its top-left in the
// scene comes back in xh, yh.
void SaveCropped(gen::GenContext& ctx, cairo_surface_t* s, double ox, double oy, const std::string& name, int* xh,
                 int* yh, Box* box) {
    int x0 = 0, y0 = 0, x1 = 1, y1 = 1, cx = 0, cy = 0;
    art::OpaqueBox(s, &x0, &y0, &x1, &y1);
    cairo_surface_t* crop = art::Crop(s, x0, y0, x1, y1, 0, &cx, &cy);
    *xh = (int)std::floor(ox) + cx;
    *yh = (int)std::floor(oy) + cy;
    *box = Box{(double)*xh, (double)*yh, (double)(*xh + cairo_image_surface_get_width(crop)),
               (double)(*yh + cairo_image_surface_get_height(crop))};
    ctx.WritePng(name, crop);
    cairo_surface_destroy(crop);
}

void GenLayout(gen::GenContext& ctx, int level, std::string& xml) {
    gen::Rng rng(0x467464ull * 977 + level);
    Canvas bg(kHalfW, kSceneH);
    const art::Scene scene = art::PaintStreet(bg.cr, kHalfW, kSceneH, 200 + level);
    char name[160];
    std::snprintf(name, sizeof name, "ftd\\%d\\back.jpg", level);
    art::WriteJpeg(ctx, name, bg.s);

    std::snprintf(name, sizeof name, "  <layout level=\"%d\" back=\"back.jpg\">\n", level);
    xml += name;
    std::vector<Box> used;
    auto add = [&](const std::string& file, const std::string& open, int xh, int yh, bool coin) {
        if (coin)
            std::snprintf(name, sizeof name, "    <picture coin=\"1\" hidden=\"%s\" open=\"%s\" x=\"%d\" y=\"%d\" xh=\"%d\" yh=\"%d\" />\n",
                          file.c_str(), open.c_str(), xh, yh, xh, yh);
        else
            std::snprintf(name, sizeof name, "    <picture hidden=\"%s\" x=\"%d\" y=\"%d\" xh=\"%d\" yh=\"%d\" />\n",
                          file.c_str(), xh, yh, xh, yh);
        xml += name;
    };

    // Features to recolour, shuffled; the rest of the differences are objects set into the scene.
    std::vector<size_t> features;
    for (size_t i = 0; i < scene.features.size(); ++i) features.push_back(i);
    for (size_t i = features.size(); i > 1; --i) std::swap(features[i - 1], features[(size_t)rng.Int((int)i)]);
    const int count = 6 + (level * 2) % 5;
    const Rgba recolours[] = {pal::Red, pal::Green, pal::Purple, pal::Blue, pal::Orange, pal::Teal};
    std::vector<int> kinds;
    for (int k = 0; k < art::OBJ_KIND_COUNT; ++k)
        if (k != art::OBJ_COIN) kinds.push_back(k);
    for (size_t i = kinds.size(); i > 1; --i) std::swap(kinds[i - 1], kinds[(size_t)rng.Int((int)i)]);
    size_t nextFeature = 0, nextKind = 0;
    for (int d = 0; d < count; ++d) {
        std::snprintf(name, sizeof name, "d%02d.png", d + 1);
        const std::string file = name;
        std::snprintf(name, sizeof name, "ftd\\%d\\%s", level, file.c_str());
        const std::string path = name;
        int xh = 0, yh = 0;
        Box box{};
        bool made = false;
        // About half the differences change a window, door or sign.
        while (d % 2 == 1 && !made && nextFeature < features.size()) {
            const art::Feature& f = scene.features[features[nextFeature++]];
            const Box fb{f.x - 2, f.y - 2, f.x + f.w + 2, f.y + f.h + 2};
            if (fb.x0 < 4 || fb.x1 > kHalfW - 4 || Hits(used, fb, 4)) continue;
            Canvas c((int)(f.w + 8), (int)(f.h + 8));
            cairo_translate(c.cr, -(f.x - 4), -(f.y - 4));
            Rgba colour = recolours[rng.Int(6)];
            if (std::fabs(colour.r - f.colour.r) + std::fabs(colour.g - f.colour.g) + std::fabs(colour.b - f.colour.b) < 0.4)
                colour = gen::Mix(colour, pal::Cream, 0.5);
            art::DrawFeature(c.cr, f, colour);
            SaveCropped(ctx, c.s, f.x - 4, f.y - 4, path, &xh, &yh, &box);
            made = true;
        }
        if (!made) {
            const int kind = kinds[nextKind++ % kinds.size()];
            const double size = rng.Uniform(40, 58);
            double cx = 0, cy = 0;
            for (int tries = 0; tries < 400; ++tries) {
                cx = rng.Uniform(size, kHalfW - size);
                cy = rng.Uniform(kTopY, kSceneH - size);
                if (!Hits(used, Box{cx - size * 0.6, cy - size * 0.6, cx + size * 0.6, cy + size * 0.6}, 6)) break;
            }
            const int s = (int)(size * 1.4);
            Canvas c(s, s);
            cairo_translate(c.cr, s / 2.0, s / 2.0);
            cairo_rotate(c.cr, rng.Uniform(-0.35, 0.35));
            const Rgba around = art::AverageColour(bg.s, cx - size, cy - size, 2 * size, 2 * size);
            art::DrawObject(c.cr, kind, size, around, 0.15);
            SaveCropped(ctx, c.s, cx - s / 2.0, cy - s / 2.0, path, &xh, &yh, &box);
        }
        used.push_back(box);
        add(file, "", xh, yh, false);
    }
    // A coin on both halves: clickable, never counted.
    {
        const double size = 34;
        double cx = 0, cy = 0;
        for (int tries = 0; tries < 400; ++tries) {
            cx = rng.Uniform(40, kHalfW - 40);
            cy = rng.Uniform(kTopY, kSceneH - 40);
            if (!Hits(used, Box{cx - 20, cy - 20, cx + 20, cy + 20}, 6)) break;
        }
        for (int open = 0; open < 2; ++open) {
            Canvas c(44, 44);
            cairo_translate(c.cr, 22, 22);
            art::DrawObject(c.cr, art::OBJ_COIN, open ? size * 1.15 : size, pal::Cream, 0.0);
            std::snprintf(name, sizeof name, "ftd\\%d\\%s", level, open ? "coin_open.png" : "coin.png");
            c.Save(ctx, name);
        }
        add("coin.png", "coin_open.png", (int)(cx - 22), (int)(cy - 22), true);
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
        "     differ (shown on the left half only) or stand on both halves (coins). -->\n";
    for (int level = 1; level <= kLayouts; ++level) GenLayout(ctx, level, xml);
    ctx.WriteText("ftd\\layouts.xml", xml);
}

}  // namespace

BM_CONTENTGEN("ftd", GenFtd);
