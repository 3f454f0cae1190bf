// Pictures of the loading screen, the help pages' frame and buttons (the pages themselves show the
// game's own pictures), the hint balloons and the story dialog.
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <string>

namespace {

using gen::Rgba;
namespace pal = gen::pal;

using gen::Canvas;

// Imitates a blur by stacking six black rounded rectangles of alpha 0.06. The first stands out 3
// units on each side, the last lies 2 units inside. Where all six overlap the alpha adds up to 1 -
// 0.94^6, about 0.31, and it thins to 0.06 at the rim. The stack is centred 3 units below the
// given rectangle and reaches 6 units under its bottom edge, so callers must leave that room on
// the canvas.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double r) {
    for (int i = 6; i >= 1; --i) {
        gen::RoundedRect(cr, x - i + 3, y - i + 6, w + 2 * i - 6, h + 2 * i - 6, r + i);
        gen::SetColor(cr, gen::Hex(0x000000, 0.06));
        cairo_fill(cr);
    }
}

// A parchment sheet in a wooden frame: the panel of every help page, hint and story.
void ParchmentPanel(cairo_t* cr, double x, double y, double w, double h, double frame) {
    // The shadow goes down first so that the frame covers its middle. The given rectangle is the
    // outer edge of the wood, and the sheet is inset by frame on every side.
    SoftShadow(cr, x, y, w, h, 22);
    gen::RoundedRect(cr, x, y, w, h, 22);
    // The stroke that follows outlines the same rectangle, so this counts on FillVertical leaving
    // the path in place.
    gen::FillVertical(cr, y, y + h, pal::Wood, pal::WoodDark);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    gen::RoundedRect(cr, x + frame, y + frame, w - 2 * frame, h - 2 * frame, 14);
    gen::FillVertical(cr, y + frame, y + h - frame, gen::Lighter(pal::Parchment, 0.35), gen::Darker(pal::Parchment, 0.08));
    gen::SetColor(cr, gen::Darker(pal::Wood, 0.1));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A soft sheen across the upper part of the sheet.
    gen::RoundedRect(cr, x + frame + 6, y + frame + 4, w - 2 * frame - 12, (h - 2 * frame) * 0.35, 12);
    // The sheen fades to nothing at its lower edge, so no line shows across the sheet.
    gen::FillVertical(cr, y + frame + 4, y + frame + 4 + (h - 2 * frame) * 0.35, gen::Hex(0xFFFFFF, 0.35), gen::Hex(0xFFFFFF, 0.0));
    // No stroke follows to use up the last path, so it is dropped here; otherwise it would join
    // whatever the caller draws next.
    cairo_new_path(cr);
}

void NightGround(cairo_t* cr, int w, int h) {
    cairo_rectangle(cr, 0, 0, w, h);
    // The radius reaches past the furthest corner: at 1024 by 768 it is about 717, and the lower
    // corners are about 689 from the centre.
    cairo_pattern_t* p = gen::RadialGradient(w / 2.0, h * 0.4, w * 0.7, gen::Lighter(pal::Night, 0.1), gen::Darker(pal::Night, 0.75));
    gen::FillPattern(cr, p);
}

// Place, size and brightness all come from one generator started with seed. x is tied to the
// 1024-pixel picture, and maxY keeps the stars off the roofs: Loading passes 520, while the
// highest ridge Roofs can draw is at 768 - 170 - 50 = 548.
void Stars(cairo_t* cr, uint64_t seed, int count, double maxY) {
    gen::Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        cairo_arc(cr, rng.Uniform(0, 1024), rng.Uniform(0, maxY), rng.Uniform(0.6, 1.7), 0, 2 * M_PI);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.2, 0.75)));
        cairo_fill(cr);
    }
}

// Starts left of the picture and goes on until x has passed its right edge, so the row has no open
// end whatever widths are drawn.
void Roofs(cairo_t* cr, uint64_t seed) {
    gen::Rng rng(seed);
    double x = -10;
    while (x < 1034) {
        const double w = rng.Uniform(70, 130), top = 768 - rng.Uniform(80, 170);
        cairo_move_to(cr, x, 768);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + w / 2, top - rng.Uniform(20, 50));
        cairo_line_to(cr, x + w, top);
        cairo_line_to(cr, x + w, 768);
        cairo_close_path(cr);
        gen::SetColor(cr, gen::Darker(pal::Night, 0.6));
        cairo_fill(cr);
        // The window's lower edge is 40 units below the eaves and the walls are at least 80 high,
        // so it always lies within the wall.
        if (rng.Int(2)) {
            cairo_rectangle(cr, x + w / 2 - 6, top + 24, 12, 16);
            gen::SetColor(cr, gen::Hex(0xF7D44A, 0.8));
            cairo_fill(cr);
        }
        // Four units less than the width, so neighbours overlap and no slit of sky shows between
        // them.
        x += w - 4;
    }
}

void Loading(gen::GenContext& ctx) {
    Canvas c(1024, 768);
    // Painted from back to front, each layer covering the one before, with the title last.
    NightGround(c.cr, 1024, 768);
    Stars(c.cr, 0x5C001, 120, 520);
    Roofs(c.cr, 0x5C002);
    gen::CenteredText(c.cr, "Brightmoor", 512, 250, gen::DejaVuFace("DejaVuSerif-Bold.ttf"), 84, pal::Gold);
    gen::CenteredText(c.cr, "a town to light again", 512, 320, gen::DejaVuFace("DejaVuSerif-Italic.ttf"), 28, pal::Cream);
    c.Save(ctx, "graph\\loading\\loading_back.png");
}

// Round teal buttons with a cream symbol; the glow copy adds a gold rim and halo.
enum Symbol { SYMBOL_PREVIOUS, SYMBOL_NEXT, SYMBOL_CLOSE };

// Only adds to the current path and paints nothing. The arrows are closed shapes to be filled; the
// cross is two open lines without area that must be stroked, which is why RoundButton treats it
// apart.
void SymbolPath(cairo_t* cr, Symbol s, double cx, double cy) {
    switch (s) {
        case SYMBOL_PREVIOUS:
            cairo_move_to(cr, cx + 10, cy - 16);
            cairo_line_to(cr, cx - 14, cy);
            cairo_line_to(cr, cx + 10, cy + 16);
            cairo_close_path(cr);
            break;
        case SYMBOL_NEXT:
            cairo_move_to(cr, cx - 10, cy - 16);
            cairo_line_to(cr, cx + 14, cy);
            cairo_line_to(cr, cx - 10, cy + 16);
            cairo_close_path(cr);
            break;
        case SYMBOL_CLOSE:
            cairo_move_to(cr, cx - 12, cy - 12);
            cairo_line_to(cr, cx + 12, cy + 12);
            cairo_move_to(cr, cx + 12, cy - 12);
            cairo_line_to(cr, cx - 12, cy + 12);
            break;
    }
}

void RoundButton(gen::GenContext& ctx, const char* name, Symbol s, bool glow) {
    // Both versions share size and centre, so one can take the other's place without a shift. The
    // halo's radius of 38 is half of 76, so it just reaches the canvas edge.
    const double size = 76, cx = size / 2, cy = size / 2, r = 30;
    Canvas c((int)size, (int)size);
    if (glow) {
        cairo_arc(c.cr, cx, cy, r + 8, 0, 2 * M_PI);
        cairo_pattern_t* halo = gen::RadialGradient(cx, cy, r + 8, gen::Hex(0xF2B63D, 0.7), gen::Hex(0xF2B63D, 0.0));
        gen::FillPattern(c.cr, halo);
    }
    cairo_arc(c.cr, cx + 1, cy + 3, r, 0, 2 * M_PI);
    gen::SetColor(c.cr, gen::Hex(0x000000, 0.3));
    cairo_fill(c.cr);
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    gen::FillVertical(c.cr, cy - r, cy + r, gen::Lighter(pal::Teal, 0.3), pal::TealDark);
    gen::SetColor(c.cr, glow ? pal::Gold : pal::Ink);
    cairo_set_line_width(c.cr, glow ? 3.5 : 2.5);
    cairo_stroke(c.cr);
    // With y running down, the arc from pi to 2 pi is the upper half, and the fill closes it with
    // a straight line. Its top is 21 + 8 = 29 above the centre, just inside the rim at 30.
    cairo_arc(c.cr, cx, cy - 8, r * 0.7, M_PI, 2 * M_PI);
    gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.25));
    cairo_fill(c.cr);
    SymbolPath(c.cr, s, cx, cy);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    if (s == SYMBOL_CLOSE) {
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 9);
        // The path is kept for a second stroke: cream 5 wide over ink 9 leaves an ink edge of 2 on
        // each side.
        cairo_stroke_preserve(c.cr);
        gen::SetColor(c.cr, pal::Cream);
        cairo_set_line_width(c.cr, 5);
        cairo_stroke(c.cr);
    } else {
        gen::SetColor(c.cr, pal::Cream);
        cairo_fill_preserve(c.cr);
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
    }
    c.Save(ctx, name);
}

void Help(gen::GenContext& ctx) {
    {
        Canvas c(1024, 768);
        cairo_rectangle(c.cr, 0, 0, 1024, 768);
        // The dark layer is partly clear, so the screen beneath shows dimly around the panel.
        gen::SetColor(c.cr, gen::Hex(0x0B0D1E, 0.72));
        cairo_fill(c.cr);
        ParchmentPanel(c.cr, 72, 40, 880, 690, 18);
        c.Save(ctx, "helps\\help_back.png");
    }
    RoundButton(ctx, "helps\\help_prev.png", SYMBOL_PREVIOUS, false);
    RoundButton(ctx, "helps\\help_prev_glow.png", SYMBOL_PREVIOUS, true);
    RoundButton(ctx, "helps\\help_next.png", SYMBOL_NEXT, false);
    RoundButton(ctx, "helps\\help_next_glow.png", SYMBOL_NEXT, true);
    RoundButton(ctx, "helps\\help_close.png", SYMBOL_CLOSE, false);
    RoundButton(ctx, "helps\\help_close_glow.png", SYMBOL_CLOSE, true);
    {
        // The highlight behind a link line while the pointer is over it.
        Canvas c(520, 40);
        gen::RoundedRect(c.cr, 2, 2, 516, 36, 16);
        cairo_pattern_t* p = gen::LinearGradient(0, 0, 520, 0, gen::Hex(0xF2B63D, 0.0), gen::Hex(0xF2B63D, 0.45));
        cairo_pattern_add_color_stop_rgba(p, 1.0, 0.95, 0.71, 0.24, 0.0);
        gen::FillPattern(c.cr, p);
        c.Save(ctx, "helps\\help_link_glow.png");
    }
}

void Hints(gen::GenContext& ctx) {
    {
        // With its shadow the panel reaches x = 513 and y = 234, which this canvas still holds.
        Canvas c(520, 240);
        ParchmentPanel(c.cr, 10, 8, 500, 220, 12);
        c.Save(ctx, "Hints\\balloon.png");
    }
    {
        // The pointer of the positioned hint, one per corner of the balloon.
        const struct {
            const char* name;
            double dx, dy;
        } arrows[] = {{"Hints\\pointer_ul.png", -1, -1}, {"Hints\\pointer_dl.png", -1, 1},
                      {"Hints\\pointer_ur.png", 1, -1}, {"Hints\\pointer_dr.png", 1, 1}};
        for (const auto& a : arrows) {
            Canvas c(64, 64);
            // (dx, dy) is the diagonal the arrow points along, with y running down. For (-1, -1)
            // the tip is at (6, 6).
            const double tipX = 32 + a.dx * 26, tipY = 32 + a.dy * 26;
            cairo_move_to(c.cr, tipX, tipY);
            // The base lies 8 units behind the middle in x and y, and its corners are 14 to either
            // side along the perpendicular (dy, -dx). For (-1, -1) they are (26, 54) and (54, 26).
            cairo_line_to(c.cr, 32 - a.dx * 8 + a.dy * 14, 32 - a.dy * 8 - a.dx * 14);
            cairo_line_to(c.cr, 32 - a.dx * 8 - a.dy * 14, 32 - a.dy * 8 + a.dx * 14);
            cairo_close_path(c.cr);
            gen::FillVertical(c.cr, 0, 64, gen::Lighter(pal::Gold, 0.4), pal::GoldDark);
            gen::SetColor(c.cr, pal::Ink);
            cairo_set_line_width(c.cr, 2.5);
            cairo_stroke(c.cr);
            c.Save(ctx, a.name);
        }
    }
    {
        Canvas c(1024, 768);
        cairo_rectangle(c.cr, 0, 0, 1024, 768);
        gen::SetColor(c.cr, gen::Hex(0x0B0D1E, 0.45));
        cairo_fill(c.cr);
        c.Save(ctx, "Hints\\dim.png");
        // The same picture for the hints that cut holes in it around the cells they speak of. The
        // holes go into the loaded picture itself, so these hints use one that the loading screen
        // does not keep: it is read afresh for each of them and the holes go when it closes.
        c.Save(ctx, "Hints\\dim_cut.png");
    }
}

// The story dialog: the parchment panel, and apart from it the storyteller's portrait, a
// lantern-keeper's badge that "dialogs\personage.xml" places on the parchment left of the texts.
void Story(gen::GenContext& ctx) {
    {
        Canvas c(760, 320);
        ParchmentPanel(c.cr, 10, 10, 740, 300, 16);
        // Centred on x = 500 and not on the panel's middle at 380, which leaves the left side to
        // the portrait.
        gen::CenteredText(c.cr, "click to go on", 500, 274, gen::DejaVuFace("DejaVuSerif-Italic.ttf"), 15, pal::WoodDark);
        c.Save(ctx, "graph\\city\\personage_panel.png");
    }
    // The disc and the outer half of its 5-wide rim reach 56.5 from the centre, within the 60 the
    // canvas has.
    const double size = 120, cx = size / 2, cy = size / 2, r = 54;
    Canvas c((int)size, (int)size);
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    gen::FillVertical(c.cr, cy - r, cy + r, gen::Lighter(pal::Night, 0.2), gen::Darker(pal::Night, 0.4));
    gen::SetColor(c.cr, pal::GoldDark);
    cairo_set_line_width(c.cr, 5);
    cairo_stroke(c.cr);
    cairo_arc(c.cr, cx, cy, r * 0.64, 0, 2 * M_PI);
    // The glow fades to clear at its own edge, so no ring shows on the disc. The lantern is
    // painted over its bright middle afterwards.
    cairo_pattern_t* glow = gen::RadialGradient(cx, cy, r * 0.64, gen::Hex(0xFFE9A0, 0.8), gen::Hex(0xF2B63D, 0.0));
    gen::FillPattern(c.cr, glow);
    gen::RoundedRect(c.cr, cx - 14, cy - 20, 28, 40, 7);
    gen::FillVertical(c.cr, cy - 20, cy + 20, gen::Hex(0xFFF3C0), pal::Gold);
    gen::SetColor(c.cr, pal::WoodDark);
    cairo_set_line_width(c.cr, 3.5);
    cairo_stroke(c.cr);
    c.Save(ctx, "graph\\city\\personage_portrait.png");
}

// The four groups share nothing but ctx: each draws on its own canvases and saves them, so their
// order is free.
void GenScreens(gen::GenContext& ctx) {
    Loading(ctx);
    Help(ctx);
    Hints(ctx);
    Story(ctx);
}

}  // namespace

// Stands after the unnamed namespace but in the same source file, the only place where GenScreens
// can be named.
BM_CONTENTGEN("screens", GenScreens);
