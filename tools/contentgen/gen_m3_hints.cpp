// The hint balloon: a parchment sheet in a wooden frame, drawn so that a hint can cut it down to
// its text. A hint draws it from its four corners (CHint::FitBalloon), so across the middle of
// the picture, both ways, every row and every column is the same: the shading sits in bands along
// the edges and the corners, never across the sheet.
#include "tools/contentgen/Gen.h"

namespace {

namespace pal = gen::pal;

void GenM3Hints(gen::GenContext& ctx) {
    const double W = 520, H = 240;
    gen::Canvas c((int)W, (int)H);
    // A soft shadow, a little down and to the right.
    for (int i = 6; i >= 1; --i) {
        gen::RoundedRect(c.cr, 8 - i + 3, 6 - i + 6, W - 16 + 2 * i - 6, H - 16 + 2 * i - 6, 22 + i);
        gen::SetColor(c.cr, gen::Hex(0x000000, 0.06));
        cairo_fill(c.cr);
    }
    // The frame: flat wood with a lit top edge and a shaded bottom edge.
    gen::RoundedRect(c.cr, 8, 6, W - 16, H - 16, 22);
    gen::SetColor(c.cr, pal::Wood);
    cairo_fill_preserve(c.cr);
    gen::SetColor(c.cr, pal::Ink);
    cairo_set_line_width(c.cr, 2.5);
    cairo_stroke(c.cr);
    cairo_save(c.cr);
    gen::RoundedRect(c.cr, 8, 6, W - 16, H - 16, 22);
    cairo_clip(c.cr);
    cairo_rectangle(c.cr, 0, 7, W, 12);
    gen::FillVertical(c.cr, 7, 19, gen::Hex(0xFFFFFF, 0.22), gen::Hex(0xFFFFFF, 0.0));
    cairo_pattern_t* shade = gen::LinearGradient(0, H - 24, 0, H - 10, gen::Hex(0x000000, 0.0), gen::Hex(0x000000, 0.25));
    cairo_rectangle(c.cr, 0, H - 24, W, 14);
    gen::FillPattern(c.cr, shade);
    cairo_restore(c.cr);
    // The sheet: flat parchment, a sheen under its top edge and a shade above its bottom edge.
    const double sx = 18, sy = 16, sw = W - 36, sh = H - 36;
    gen::RoundedRect(c.cr, sx, sy, sw, sh, 14);
    gen::SetColor(c.cr, gen::Lighter(pal::Parchment, 0.3));
    cairo_fill_preserve(c.cr);
    gen::SetColor(c.cr, gen::Darker(pal::Wood, 0.1));
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    cairo_save(c.cr);
    gen::RoundedRect(c.cr, sx + 1, sy + 1, sw - 2, sh - 2, 13);
    cairo_clip(c.cr);
    cairo_pattern_t* sheen = gen::LinearGradient(0, sy, 0, sy + 26, gen::Hex(0xFFFFFF, 0.45), gen::Hex(0xFFFFFF, 0.0));
    cairo_rectangle(c.cr, 0, sy, W, 26);
    gen::FillPattern(c.cr, sheen);
    cairo_pattern_t* dusk = gen::LinearGradient(0, sy + sh - 22, 0, sy + sh, gen::Hex(0x8A5A34, 0.0), gen::Hex(0x8A5A34, 0.14));
    cairo_rectangle(c.cr, 0, sy + sh - 22, W, 22);
    gen::FillPattern(c.cr, dusk);
    cairo_restore(c.cr);
    c.Save(ctx, "Hints\\balloon.png");
}

}  // namespace

BM_CONTENTGEN("m3_hints", GenM3Hints);
