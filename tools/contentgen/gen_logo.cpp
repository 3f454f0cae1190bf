// The logo pictures: the maker's logo "graph\logo\maker_logo.png" (in the pack) and one extra
// logo in the game folder's "logo\" (read as a plain file, shown first).
#include "tools/contentgen/Gen.h"

#include <cmath>

namespace {

namespace pal = gen::pal;

void NightSky(cairo_t* cr, uint64_t seed) {
    cairo_rectangle(cr, 0, 0, 1024, 768);
    gen::FillPattern(cr, gen::RadialGradient(512, 330, 640,
                                             gen::Lighter(pal::Night, 0.12), gen::Darker(pal::Night, 0.7)));
    // A fixed seed gives the same stars on every run. Each star takes four draws in a set order,
    // so an extra draw would move all the stars after it.
    gen::Rng rng(seed);
    for (int i = 0; i < 140; ++i) {
        // Stars reach down to y = 560 while roof peaks can rise to 523, so the skyline has to be
        // painted afterwards to cover the overlap.
        const double x = rng.Uniform(0, 1024), y = rng.Uniform(0, 560), r = rng.Uniform(0.6, 1.8);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.25, 0.8)));
        cairo_fill(cr);
    }
}

// Rooftops along the bottom: the town being rebuilt, with a few lit windows.
void Skyline(cairo_t* cr, uint64_t seed) {
    gen::Rng rng(seed);
    double x = -10;
    // Houses run from just outside the left edge to past the right one. A width of at least 60
    // moves x on by 56 or more each time, so the loop ends.
    while (x < 1034) {
        const double w = rng.Uniform(60, 120), h = rng.Uniform(90, 190), top = 768 - h;
        cairo_move_to(cr, x, 768);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + w / 2, top - rng.Uniform(25, 55));
        cairo_line_to(cr, x + w, top);
        cairo_line_to(cr, x + w, 768);
        cairo_close_path(cr);
        gen::SetColor(cr, gen::Darker(pal::Night, 0.55));
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            // A dark window also skips the height draw below, so the number of draws per house
            // varies. Windows end at most 76 below the eaves, inside even the lowest wall of 90.
            if (rng.Int(2) == 0) continue;
            const double wx = x + 12 + k * (w - 30) / 3, wy = top + 20 + rng.Uniform(0, 40);
            cairo_rectangle(cr, wx, wy, 12, 16);
            gen::SetColor(cr, gen::Hex(0xF7D44A, 0.85));
            cairo_fill(cr);
        }
        // Neighbours overlap by 4 pixels, which leaves no sliver of sky between the walls.
        x += w - 4;
    }
}

void Lantern(cairo_t* cr, double cx, double cy, double s) {
    // Every length is multiplied by s and measured from (cx, cy), so the lantern scales as a
    // whole. It reaches 84 * s above the centre and 62 * s below, within a glow of radius 120 * s.
    // The path must be empty on entry, or the arc gets joined to it.
    cairo_arc(cr, cx, cy, 120 * s, 0, 2 * M_PI);
    gen::FillPattern(cr, gen::RadialGradient(cx, cy, 120 * s, gen::Hex(0xFFE9A0, 0.55), gen::Hex(0xF2B63D, 0.0)));
    gen::RoundedRect(cr, cx - 34 * s, cy - 46 * s, 68 * s, 92 * s, 14 * s);
    gen::FillVertical(cr, cy - 46 * s, cy + 46 * s, gen::Hex(0xFFF3C0), pal::Gold);
    gen::SetColor(cr, pal::WoodDark);
    cairo_set_line_width(cr, 6 * s);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - 46 * s);
    cairo_line_to(cr, cx, cy + 46 * s);
    cairo_set_line_width(cr, 4 * s);
    cairo_stroke(cr);
    gen::RoundedRect(cr, cx - 44 * s, cy - 62 * s, 88 * s, 16 * s, 5 * s);
    gen::FillVertical(cr, cy - 62 * s, cy - 46 * s, pal::Wood, pal::WoodDark);
    // FillVertical keeps the cap's outline; left there, it would be filled again with the base,
    // and the base's outline would be stroked with the handle.
    cairo_new_path(cr);
    gen::RoundedRect(cr, cx - 44 * s, cy + 46 * s, 88 * s, 16 * s, 5 * s);
    gen::FillVertical(cr, cy + 46 * s, cy + 62 * s, pal::Wood, pal::WoodDark);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - 70 * s, 14 * s, M_PI, 2 * M_PI);
    gen::SetColor(cr, pal::WoodDark);
    cairo_set_line_width(cr, 5 * s);
    cairo_stroke(cr);
}

// Text with a dark outline under a gold gradient.
void GoldText(cairo_t* cr, const char* text, double cx, double baseline, const char* face, double size, double outline) {
    cairo_save(cr);
    cairo_set_font_face(cr, gen::DejaVuFace(face));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text, &te);
    // Centres the visible ink rather than the pen position. With a width of 600 and a bearing of
    // 5, the pen starts at 207 and the ink runs from 212 to 812, centred on 512. The font must be
    // set before measuring.
    cairo_move_to(cr, cx - te.width / 2 - te.x_bearing, baseline);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outline);
    gen::SetColor(cr, pal::Ink);
    // The outline goes first and the fill then covers its inner half, so an outline of 8 shows as
    // 4 pixels around the letters.
    cairo_stroke_preserve(cr);
    gen::FillPattern(cr, gen::LinearGradient(0, baseline - size * 0.75, 0, baseline,
                                             gen::Hex(0xFFF3C0), pal::GoldDark));
    cairo_restore(cr);
}

void GenLogo(gen::GenContext& ctx) {
    {
        cairo_surface_t* s = gen::NewSurface(1024, 768);
        cairo_t* cr = cairo_create(s);
        NightSky(cr, 0x10601);
        Skyline(cr, 0x10602);
        Lantern(cr, 512, 250, 1.3);
        GoldText(cr, "BRIGHTMOOR", 512, 480, "DejaVuSerif-Bold.ttf", 96, 8);
        gen::CenteredText(cr, "G A M E S", 512, 528, gen::DejaVuFace("DejaVuSans-Bold.ttf"), 30, pal::Cream);
        // The drawing context is finished before the picture is written. The surface has its own
        // reference and stays valid until it is destroyed after the write.
        cairo_destroy(cr);
        ctx.WritePng("graph\\logo\\maker_logo.png", s);
        cairo_surface_destroy(s);
    }
    {
        cairo_surface_t* s = gen::NewSurface(1024, 768);
        cairo_t* cr = cairo_create(s);
        cairo_rectangle(cr, 0, 0, 1024, 768);
        gen::FillVertical(cr, 0, 768, gen::Darker(pal::Night, 0.5), gen::Darker(pal::Night, 0.85));
        // Drops the background rectangle that FillVertical leaves behind; otherwise the first
        // piece's fill and stroke would include it.
        cairo_new_path(cr);
        // A ring of the six piece colours, each with its own shape.
        const gen::Rgba colors[6] = {pal::Red, pal::Orange, pal::Yellow, pal::Green, pal::Blue, pal::Purple};
        for (int i = 0; i < 6; ++i) {
            // The first piece sits at the top, at (512, 160), and the others follow clockwise in
            // steps of 60 degrees. Centres are 170 apart and the shapes have radius 42, so they
            // never touch.
            const double a = -M_PI / 2 + i * M_PI / 3, x = 512 + 170 * std::cos(a), y = 330 + 170 * std::sin(a);
            const int sides = 3 + i;  // triangle, square, pentagon, ... octagon
            for (int k = 0; k < sides; ++k) {
                // Starting at minus 90 degrees puts a corner straight up in every shape, so the
                // square stands on its tip.
                const double b = -M_PI / 2 + k * 2 * M_PI / sides;
                const double px = x + 42 * std::cos(b), py = y + 42 * std::sin(b);
                if (k == 0) cairo_move_to(cr, px, py);
                else cairo_line_to(cr, px, py);
            }
            cairo_close_path(cr);
            gen::FillPatternPreserve(cr, gen::RadialGradient(x - 12, y - 14, 60,
                                                             gen::Lighter(colors[i], 0.55),
                                                             gen::Darker(colors[i], 0.2)));
            gen::SetColor(cr, pal::Ink);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        // At this scale the glow's radius is 96, which fits the 128 pixels left free inside the
        // ring.
        Lantern(cr, 512, 330, 0.8);
        gen::CenteredText(cr, "Brightmoor presents", 512, 600, gen::DejaVuFace("DejaVuSerif-Italic.ttf"), 44, pal::Cream);
        cairo_destroy(cr);
        ctx.WritePlainPng("logo\\01_presents.png", s);
        cairo_surface_destroy(s);
    }
}

}  // namespace

BM_CONTENTGEN("logo", GenLogo);
