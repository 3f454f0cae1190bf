// The balloon of the board's positioned hint: smaller than the hint panels, so that it fits beside
// the cell it points at in every quarter of the screen (the board places it 180 px above or 60 px
// below the cell, 20 or 350 px to its left).
#include "tools/contentgen/Gen.h"

namespace {

namespace pal = gen::pal;

void GenM3Hints(gen::GenContext& ctx) {
    gen::Canvas c(360, 124);
    // A drop shadow, then the sheet with a gold rim.
    gen::RoundedRect(c.cr, 6, 8, 350, 112, 18);
    gen::SetColor(c.cr, gen::Hex(0x000000, 0.18));
    cairo_fill(c.cr);
    gen::RoundedRect(c.cr, 3, 3, 350, 112, 18);
    gen::FillVertical(c.cr, 3, 115, gen::Lighter(pal::Parchment, 0.4), gen::Darker(pal::Parchment, 0.1));
    gen::SetColor(c.cr, pal::GoldDark);
    cairo_set_line_width(c.cr, 3);
    cairo_stroke(c.cr);
    gen::RoundedRect(c.cr, 10, 10, 336, 98, 13);
    gen::SetColor(c.cr, gen::Hex(0xF2B63D, 0.55));
    cairo_set_line_width(c.cr, 1.2);
    cairo_stroke(c.cr);
    c.Save(ctx, "Hints\\pos_balloon.png");
}

}  // namespace

BM_CONTENTGEN("m3_hints", GenM3Hints);
