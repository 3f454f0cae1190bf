// The interface pictures: pointer, wide-screen side borders, window icon and the widget kit
// (buttons, check box, slider, panels, progress bar, list parts) under "graph\iface\".
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <string>

namespace {

using gen::Rgba;
namespace pal = gen::pal;

using gen::Canvas;

// A glossy rounded slab: gradient body, dark rim, a soft highlight across the upper half.
void Slab(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& base, const Rgba& rim,
          double gloss) {
    // The outline built here serves twice: FillVertical leaves it in place, and the stroke then
    // draws the rim along it. The rim is 2 wide and centred on the edge, so it reaches 1 pixel
    // outside the given rectangle and callers must leave that margin.
    gen::RoundedRect(cr, x, y, w, h, r);
    gen::FillVertical(cr, y, y + h, gen::Lighter(base, 0.25), gen::Darker(base, 0.2));
    gen::SetColor(cr, rim);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    if (gloss > 0) {
        // The highlight sits 4 pixels in from the sides and covers 45% of the height. Its white
        // fades from 0.55 to 0.05 opacity, both scaled by gloss: the pressed button's 0.5 gives
        // 0.275 to 0.025.
        gen::RoundedRect(cr, x + 4, y + 3, w - 8, h * 0.45, r * 0.8);
        gen::FillVertical(cr, y + 3, y + 3 + h * 0.45, gen::Hex(0xFFFFFF, 0.55 * gloss), gen::Hex(0xFFFFFF, 0.05 * gloss));
        // The highlight's outline would otherwise stay on the context, and a following cairo_arc,
        // as in Icon, would join itself to it with a line. With or without gloss, the path is
        // empty on return.
        cairo_new_path(cr);
    }
}

// Builds a soft edge from four nested translucent layers, largest first. For i = 4 the layer spans
// x-2 to x+w+2 and y to y+h+4; for i = 1 it is 2 pixels smaller than the shape. All are centred 2
// pixels below it. Where all four overlap, the black adds up to about 25%, since 1 - 0.93^4 is
// 0.25. Draw it before the shape, and keep 2 pixels free at the sides and 4 below.
void Shadow(cairo_t* cr, double x, double y, double w, double h, double r) {
    for (int i = 4; i >= 1; --i) {
        gen::RoundedRect(cr, x - i + 2, y - i + 4, w + 2 * i - 4, h + 2 * i - 4, r + i);
        gen::SetColor(cr, gen::Hex(0x000000, 0.07));
        cairo_fill(cr);
    }
}

// Buttons: normal, glow (pointer over it), press and inactive share one shape.
void Button(gen::GenContext& ctx, const std::string& base, int w, int h) {
    // One row of looks per picture. The suffix becomes part of the file name, glow only switches
    // the halo on when above zero, and dy moves the shape down within an unchanged canvas.
    struct State {
        const char* suffix;
        Rgba body, rim;
        double gloss, glow, dy;
    };
    const State states[] = {
        {"normal", pal::Teal, pal::TealDark, 1.0, 0.0, 0},
        {"glow", gen::Lighter(pal::Teal, 0.2), pal::Gold, 1.0, 1.0, 0},
        {"press", gen::Darker(pal::Teal, 0.15), pal::TealDark, 0.5, 0.0, 2},
        {"inactive", pal::Grey, pal::Slate, 0.4, 0.0, 0},
    };
    for (const State& st : states) {
        Canvas c(w, h);
        // The margin holds the halo or shadow. The radius is half the remaining height, which
        // makes the ends full half circles: h = 64 leaves 48 and gives r = 24.
        const double m = 8, r = (h - 2 * m) / 2;
        if (st.glow > 0) {
            // Seven layers grow outwards from the button, the widest stopping 1 pixel short of the
            // canvas edge. Next to the button all seven overlap to about 48% gold, while the
            // outermost ring shows only 9%. A margin below 8 would cut the halo off.
            for (int i = 7; i >= 1; --i) {
                gen::RoundedRect(c.cr, m - i, m - i, w - 2 * m + 2 * i, h - 2 * m + 2 * i, r + i);
                gen::SetColor(c.cr, gen::Hex(0xF2B63D, 0.09));
                cairo_fill(c.cr);
            }
        } else {
            // The shadow moves down with the pressed slab. With dy = 2 its lowest layer ends at h
            // - 2, still inside the canvas; a dy above 4 would be clipped.
            Shadow(c.cr, m, m + st.dy, w - 2 * m, h - 2 * m, r);
        }
        Slab(c.cr, m, m + st.dy, w - 2 * m, h - 2 * m, r, st.body, st.rim, st.gloss);
        c.Save(ctx, base + "_" + st.suffix + ".png");
    }
}

void Cursor(gen::GenContext& ctx) {
    Canvas c(42, 55);
    // The tip is the hot spot (8, 0); the arrow leans right and down from it.
    auto path = [&](double dx, double dy) {
        cairo_new_path(c.cr);
        cairo_move_to(c.cr, 8.5 + dx, 1 + dy);
        cairo_line_to(c.cr, 8.5 + dx, 41 + dy);
        cairo_line_to(c.cr, 17 + dx, 33 + dy);
        cairo_line_to(c.cr, 23.5 + dx, 48 + dy);
        cairo_line_to(c.cr, 30 + dx, 45 + dy);
        cairo_line_to(c.cr, 23.5 + dx, 30.5 + dy);
        cairo_line_to(c.cr, 35 + dx, 30.5 + dy);
        cairo_close_path(c.cr);
    };
    // The shadow goes first so that the arrow covers it. Shifted by (2.5, 3), it reaches x = 37.5
    // and y = 51, which the 42 by 55 canvas still holds.
    path(2.5, 3);
    gen::SetColor(c.cr, gen::Hex(0x000000, 0.3));
    cairo_fill(c.cr);
    path(0, 0);
    cairo_pattern_t* p = gen::LinearGradient(8, 0, 30, 46, gen::Lighter(pal::Gold, 0.6), pal::GoldDark);
    // The path has to survive the fill because the ink outline below strokes the same arrow.
    gen::FillPatternPreserve(c.cr, p);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(c.cr, 2.0);
    gen::SetColor(c.cr, pal::Ink);
    cairo_stroke(c.cr);
    // A highlight along the left edge.
    cairo_move_to(c.cr, 11, 8);
    cairo_line_to(c.cr, 11, 33);
    gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.6));
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    c.Save(ctx, "graph\\cursor.png");
}

// The side borders beside the 4:3 screen. The edge piece (01) stands right against the screen's
// left edge (the game mirrors it for the right side); the tile (02) repeats outwards from it.
void SidePatterns(gen::GenContext& ctx) {
    // Full height of the 1024 by 768 screen: both pieces repeat or mirror sideways only, so their
    // vertical gradients and studs need no vertical seam.
    const int H = 768;
    {
        const int w = 40;
        Canvas c(w, H);
        cairo_rectangle(c.cr, 0, 0, w, H);
        cairo_pattern_t* p = gen::LinearGradient(0, 0, w, 0, pal::WoodDark, pal::Wood);
        gen::FillPattern(c.cr, p);
        // Bevel towards the screen and a gold bead.
        cairo_rectangle(c.cr, w - 6, 0, 6, H);
        p = gen::LinearGradient(w - 6, 0, w, 0, gen::Lighter(pal::Wood, 0.3), gen::Darker(pal::WoodDark, 0.4));
        gen::FillPattern(c.cr, p);
        cairo_rectangle(c.cr, w - 14, 0, 4, H);
        p = gen::LinearGradient(w - 14, 0, w - 10, 0, gen::Lighter(pal::Gold, 0.4), pal::GoldDark);
        gen::FillPattern(c.cr, p);
        // Studs down the frame.
        for (int y = 32; y < H; y += 64) {
            cairo_arc(c.cr, 14, y, 5, 0, 2 * M_PI);
            gen::FillPattern(c.cr, gen::RadialGradient(12.5, y - 1.5, 6, gen::Lighter(pal::Gold, 0.6), pal::GoldDark));
        }
        c.Save(ctx, "graph\\iface\\IFACE_side_pattern_01.png");
    }
    {
        const int w = 64;  // tiles across without a seam: the lattice repeats every 64 pixels
        Canvas c(w, H);
        cairo_rectangle(c.cr, 0, 0, w, H);
        gen::FillVertical(c.cr, 0, H, gen::Lighter(pal::Night, 0.08), gen::Darker(pal::Night, 0.25));
        // FillVertical keeps the background rectangle as the current path; without this the
        // lattice stroke would also outline the tile and show a line at every repeat.
        cairo_new_path(c.cr);
        cairo_set_line_width(c.cr, 2);
        // Each step draws two chevrons that meet at (32, y + 32), forming an X whose arms end at
        // the corners of a 64 pixel cell. Arms leave at x = 0 and x = 64 at equal heights, which
        // is what joins neighbouring tiles. Running one cell past the top and bottom keeps line
        // ends out of the picture.
        for (int y = -64; y < H + 64; y += 64) {
            cairo_move_to(c.cr, 0, y);
            cairo_line_to(c.cr, 32, y + 32);
            cairo_line_to(c.cr, 64, y);
            cairo_move_to(c.cr, 0, y + 64);
            cairo_line_to(c.cr, 32, y + 32);
            cairo_line_to(c.cr, 64, y + 64);
        }
        gen::SetColor(c.cr, gen::Hex(0x6B72A8, 0.45));
        cairo_stroke(c.cr);
        // A gold diamond covers each crossing, with its centre at the same y + 32 as in the
        // lattice loop. Change both loops together.
        for (int y = 0; y < H + 64; y += 64) {
            const double cy = y + 32;
            cairo_move_to(c.cr, 32, cy - 7);
            cairo_line_to(c.cr, 39, cy);
            cairo_line_to(c.cr, 32, cy + 7);
            cairo_line_to(c.cr, 25, cy);
            cairo_close_path(c.cr);
            gen::SetColor(c.cr, gen::Hex(0xF2B63D, 0.55));
            cairo_fill(c.cr);
        }
        c.Save(ctx, "graph\\iface\\IFACE_side_pattern_02.png");
    }
}

void Icon(gen::GenContext& ctx) {
    Canvas c(64, 64);
    Slab(c.cr, 3, 3, 58, 58, 14, pal::Night, pal::Ink, 0.6);
    // A lantern: the town's light.
    cairo_arc(c.cr, 32, 35, 15, 0, 2 * M_PI);
    // The glow fades to nothing at radius 17, slightly beyond the circle of 15 that bounds it. The
    // lantern body is drawn over its middle.
    gen::FillPattern(c.cr, gen::RadialGradient(32, 35, 17, gen::Hex(0xFFF3C0), gen::Hex(0xF2B63D, 0.0)));
    gen::RoundedRect(c.cr, 24, 24, 16, 22, 4);
    gen::FillVertical(c.cr, 24, 46, gen::Lighter(pal::Gold, 0.6), pal::Gold);
    gen::SetColor(c.cr, pal::WoodDark);
    cairo_set_line_width(c.cr, 2.5);
    cairo_stroke(c.cr);
    cairo_rectangle(c.cr, 22, 19, 20, 5);
    gen::SetColor(c.cr, pal::WoodDark);
    cairo_fill(c.cr);
    cairo_rectangle(c.cr, 22, 46, 20, 5);
    cairo_fill(c.cr);
    // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle, which
    // forms the handle. Colour and line width carry over from the steps above.
    cairo_arc(c.cr, 32, 17, 4, M_PI, 2 * M_PI);
    cairo_stroke(c.cr);
    c.Save(ctx, "graph\\icon.png");
}

// A parchment dialog panel framed in wood, with gold corner studs.
void Panel(gen::GenContext& ctx, const std::string& name, int w, int h) {
    Canvas c(w, h);
    // The shadow's rectangle starts 2 pixels lower than the frame's, on top of the offset Shadow
    // itself adds, so more of it shows below the panel.
    Shadow(c.cr, 10, 10, w - 20, h - 20, 22);
    gen::RoundedRect(c.cr, 10, 8, w - 20, h - 20, 22);
    gen::FillVertical(c.cr, 8, h - 12, gen::Lighter(pal::Wood, 0.15), pal::WoodDark);
    gen::SetColor(c.cr, pal::Ink);
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    // The sheet is inset 16 pixels from the frame on every side, and that strip is the visible
    // wood. The speckles and studs below use numbers derived from these, so move them together.
    gen::RoundedRect(c.cr, 26, 24, w - 52, h - 52, 14);
    gen::FillPatternPreserve(c.cr, gen::RadialGradient(w / 2.0, h / 2.0 - 10, std::max(w, h) * 0.6,
                                                       pal::Cream, pal::Parchment));
    gen::SetColor(c.cr, gen::Darker(pal::Parchment, 0.35));
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    // Paper grain: faint deterministic speckles.
    gen::Rng rng(0xB1A5ull + w * 31 + h);
    // One speckle for every 400 pixels of canvas: 736 for 640 by 460, 336 for 480 by 280. The
    // ranges keep the centres 8 pixels inside the sheet, clear of its border.
    for (int i = 0; i < w * h / 400; ++i) {
        double x = rng.Uniform(34, w - 34), y = rng.Uniform(32, h - 36);
        cairo_arc(c.cr, x, y, rng.Uniform(0.5, 1.6), 0, 2 * M_PI);
        gen::SetColor(c.cr, gen::Hex(0x8A5A34, rng.Uniform(0.04, 0.1)));
        cairo_fill(c.cr);
    }
    // Stud centres lie 10 pixels inside the frame's edges; the frame ends at h - 12, hence h - 22
    // at the bottom.
    const double cx[2] = {20, w - 20.0}, cy[2] = {18, h - 22.0};
    for (double x : cx)
        for (double y : cy) {
            cairo_arc(c.cr, x, y, 7, 0, 2 * M_PI);
            gen::FillPatternPreserve(c.cr, gen::RadialGradient(x - 2, y - 2, 8,
                                                               gen::Lighter(pal::Gold, 0.6), pal::GoldDark));
            gen::SetColor(c.cr, pal::WoodDark);
            cairo_set_line_width(c.cr, 1.2);
            cairo_stroke(c.cr);
        }
    c.Save(ctx, name);
}

void CheckBox(gen::GenContext& ctx) {
    {
        Canvas c(40, 40);
        Shadow(c.cr, 4, 4, 32, 32, 7);
        gen::RoundedRect(c.cr, 4, 4, 32, 32, 7);
        // Dark at the top and light at the bottom, the reverse of Slab, which makes the box look
        // sunken rather than raised.
        gen::FillVertical(c.cr, 4, 36, gen::Darker(pal::Parchment, 0.1), pal::Cream);
        gen::SetColor(c.cr, pal::WoodDark);
        cairo_set_line_width(c.cr, 2.5);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_checkbox_box.png");
    }
    {
        // Drawn over the box only while checked.
        Canvas c(40, 40);
        auto tick = [&]() {
            cairo_new_path(c.cr);
            cairo_move_to(c.cr, 9, 20);
            cairo_line_to(c.cr, 17, 29);
            cairo_line_to(c.cr, 33, 7);
        };
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
        // The tick is stroked twice: 8 wide in ink, then 5 wide in green, which leaves a 1.5 pixel
        // outline on each side. cairo_stroke uses up the path, so it is traced again.
        tick();
        cairo_set_line_width(c.cr, 8);
        gen::SetColor(c.cr, pal::Ink);
        cairo_stroke(c.cr);
        tick();
        cairo_set_line_width(c.cr, 5);
        cairo_pattern_t* p = gen::LinearGradient(0, 7, 0, 29, gen::Lighter(pal::Green, 0.4), gen::Darker(pal::Green, 0.15));
        cairo_set_source(c.cr, p);
        cairo_stroke(c.cr);
        // The pattern was set as source by hand, and the context holds its own reference, so the
        // one from LinearGradient is released here.
        cairo_pattern_destroy(p);
        c.Save(ctx, "graph\\iface\\IFACE_checkbox_tick.png");
    }
}

void Slider(gen::GenContext& ctx) {
    {
        Canvas c(320, 24);
        gen::RoundedRect(c.cr, 4, 7, 312, 10, 5);
        gen::FillVertical(c.cr, 7, 17, gen::Darker(pal::WoodDark, 0.4), pal::Wood);
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
        for (int i = 0; i <= 10; ++i) {
            // Eleven marks from x = 12 to x = 308, 12 pixels from either end of the picture. Marks
            // 0, 5 and 10 start 2 pixels higher and so come out longer.
            double x = 12 + i * 29.6;
            cairo_move_to(c.cr, x, i % 5 == 0 ? 2 : 4);
            cairo_line_to(c.cr, x, 6);
        }
        gen::SetColor(c.cr, pal::WoodDark);
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_slider_bar.png");
    }
    {
        Canvas c(32, 40);
        Shadow(c.cr, 5, 4, 22, 32, 8);
        Slab(c.cr, 5, 4, 22, 32, 8, pal::Gold, pal::WoodDark, 1.0);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(c.cr, 11, 15 + i * 5);
            cairo_line_to(c.cr, 21, 15 + i * 5);
        }
        gen::SetColor(c.cr, gen::Hex(0x5B3A22, 0.6));
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_slider_knob.png");
    }
}

void Progress(gen::GenContext& ctx) {
    const int w = 520, h = 40;
    {
        Canvas c(w, h);
        Shadow(c.cr, 4, 4, w - 8, h - 8, 14);
        gen::RoundedRect(c.cr, 4, 4, w - 8, h - 8, 14);
        gen::FillVertical(c.cr, 4, h - 4, gen::Darker(pal::Night, 0.4), pal::Night);
        gen::SetColor(c.cr, pal::Gold);
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_progress_bg.png");
    }
    {
        // Drawn over the background from its left edge up to the progress.
        Canvas c(w, h);
        gen::RoundedRect(c.cr, 8, 8, w - 16, h - 16, 10);
        gen::FillVertical(c.cr, 8, h - 8, gen::Lighter(pal::Gold, 0.5), pal::GoldDark);
        cairo_new_path(c.cr);
        cairo_save(c.cr);
        gen::RoundedRect(c.cr, 8, 8, w - 16, h - 16, 10);
        // The clip holds stripes and highlight inside the rounded bar. It uses up the path, and
        // the cairo_restore below removes it again.
        cairo_clip(c.cr);
        // Each stripe is 12 wide with a gap of 12 and leans right: for x = 4 it runs from 4 to 16
        // at the bottom and 16 to 28 at the top. Starting at -20 covers the slanted left end.
        for (int x = -20; x < w; x += 24) {
            cairo_move_to(c.cr, x, h - 8);
            cairo_line_to(c.cr, x + 12, h - 8);
            cairo_line_to(c.cr, x + 24, 8);
            cairo_line_to(c.cr, x + 12, 8);
            cairo_close_path(c.cr);
        }
        gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.18));
        cairo_fill(c.cr);
        cairo_rectangle(c.cr, 8, 10, w - 16, 7);
        gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.3));
        cairo_fill(c.cr);
        cairo_restore(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_progress_fill.png");
    }
}

void ListParts(gen::GenContext& ctx) {
    {
        Canvas c(320, 34);
        gen::RoundedRect(c.cr, 2, 2, 316, 30, 8);
        // Both ends are translucent, from 15% on the left to 55% on the right, so whatever lies
        // beneath the marker stays readable.
        gen::FillPatternPreserve(c.cr, gen::LinearGradient(0, 0, 320, 0,
                                                           gen::Hex(0xF2B63D, 0.15), gen::Hex(0xF2B63D, 0.55)));
        gen::SetColor(c.cr, gen::Hex(0xB97A16, 0.9));
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_list_marker.png");
    }
    for (int dir = 0; dir < 2; ++dir) {
        Canvas c(36, 36);
        Shadow(c.cr, 3, 3, 30, 30, 9);
        Slab(c.cr, 3, 3, 30, 30, 9, pal::Teal, pal::TealDark, 1.0);
        // The sign flips one triangle about y = 18: for -1 the tip is at y = 11 and the base at
        // 23, for 1 the tip is at 25 and the base at 13.
        const double s = dir == 0 ? -1 : 1;  // up, then down
        cairo_move_to(c.cr, 18, 18 + 7 * s);
        cairo_line_to(c.cr, 10, 18 - 5 * s);
        cairo_line_to(c.cr, 26, 18 - 5 * s);
        cairo_close_path(c.cr);
        gen::SetColor(c.cr, pal::Cream);
        cairo_fill_preserve(c.cr);
        gen::SetColor(c.cr, pal::TealDark);
        cairo_set_line_width(c.cr, 1.2);
        cairo_stroke(c.cr);
        c.Save(ctx, dir == 0 ? "graph\\iface\\IFACE_list_up.png" : "graph\\iface\\IFACE_list_down.png");
    }
    {
        Canvas c(300, 44);
        gen::RoundedRect(c.cr, 3, 3, 294, 38, 10);
        gen::FillVertical(c.cr, 3, 41, gen::Darker(pal::Parchment, 0.12), pal::Cream);
        gen::SetColor(c.cr, pal::WoodDark);
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\iface\\IFACE_edit_field.png");
    }
}

// Every step draws on canvases of its own, and none reads what another drew. The sizes given here
// are the final pixel sizes, margins for shadow and halo included.
void GenIface(gen::GenContext& ctx) {
    Icon(ctx);
    Cursor(ctx);
    SidePatterns(ctx);
    Button(ctx, "graph\\iface\\IFACE_button", 260, 64);
    Button(ctx, "graph\\iface\\IFACE_button_small", 160, 52);
    Button(ctx, "graph\\iface\\IFACE_button_hud", 108, 52);
    CheckBox(ctx);
    Slider(ctx);
    Progress(ctx);
    ListParts(ctx);
    Panel(ctx, "graph\\iface\\IFACE_dialog_panel.png", 640, 460);
    Panel(ctx, "graph\\iface\\IFACE_dialog_small.png", 480, 280);
}

}  // namespace

// GenIface has internal linkage, so the line that registers it has to stay in this file.
BM_CONTENTGEN("iface", GenIface);
