// The main menu's pictures under "graph\menu\": the town at dusk behind the menu, the title, the
// signboard that carries the menu buttons, the player plaque and its glow, and the dialog parts
// the interface kit lacks (checked box, radio boxes, slider groove, list rows).
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <string>

namespace {

using gen::Rgba;
namespace pal = gen::pal;

using gen::Canvas;

// Stacks five faint rounded boxes, the largest three pixels wider on each side and the smallest
// one pixel narrower. All are centred three pixels below the given box, and where they overlap the
// black adds up to about 0.27.
void Shadow(cairo_t* cr, double x, double y, double w, double h, double r) {
    for (int i = 5; i >= 1; --i) {
        gen::RoundedRect(cr, x - i + 2, y - i + 5, w + 2 * i - 4, h + 2 * i - 4, r + i);
        gen::SetColor(cr, gen::Hex(0x000000, 0.06));
        cairo_fill(cr);
    }
}

// The town at dusk: sky, two rows of hills, houses with lit windows and a few lanterns.
void MenuBack(gen::GenContext& ctx) {
    // Painted from back to front, so each later layer hides the parts of the earlier ones it
    // covers.
    Canvas c(1024, 768);
    cairo_t* cr = c.cr;
    cairo_rectangle(cr, 0, 0, 1024, 768);
    // The gradient ends at 560; below that its last colour simply continues, mostly behind the
    // hills.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 560);
    const Rgba top = gen::Darker(pal::Night, 0.35), mid = gen::Lighter(pal::Night, 0.15), low = gen::Mix(pal::Orange, pal::Purple, 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, low.r, low.g, low.b);
    gen::FillPattern(cr, sky);
    // The fixed seed repeats the same town on each run. Stars and houses draw from this one
    // generator in turn, so one more or one fewer call changes everything placed after it.
    gen::Rng rng(0x4D454E55);
    for (int i = 0; i < 110; ++i) {
        const double x = rng.Uniform(0, 1024), y = rng.Uniform(0, 330), r = rng.Uniform(0.5, 1.6);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.2, 0.75)));
        cairo_fill(cr);
    }
    // The moon with a soft halo.
    cairo_arc(cr, 850, 120, 110, 0, 2 * M_PI);
    cairo_pattern_t* halo = gen::RadialGradient(850, 120, 110, gen::Hex(0xFFF3C0, 0.35), gen::Hex(0xFFF3C0, 0.0));
    gen::FillPattern(cr, halo);
    cairo_arc(cr, 850, 120, 38, 0, 2 * M_PI);
    gen::FillVertical(cr, 82, 158, gen::Hex(0xFFFBEA), gen::Hex(0xF4E0A8));
    // The drawing code here strokes straight after FillVertical and counts on the path still being
    // there, so where no stroke follows the path has to be dropped by hand.
    cairo_new_path(cr);
    // Hills, far and near.
    const Rgba hills[2] = {gen::Mix(pal::Night, pal::Purple, 0.35), gen::Darker(pal::Night, 0.25)};
    // The two waves add up to at most 58, so the far crest stays between 462 and 578 and the near
    // one 60 lower. Steps of 8 end exactly on the right edge at 1024.
    for (int k = 0; k < 2; ++k) {
        const double base = 520 + k * 60;
        cairo_move_to(cr, 0, 768);
        for (int x = 0; x <= 1024; x += 8)
            cairo_line_to(cr, x, base - 40 * std::sin(x / (160.0 + 70 * k) + k * 1.7) - 18 * std::sin(x / 53.0 + k));
        cairo_line_to(cr, 1024, 768);
        cairo_close_path(cr);
        gen::SetColor(cr, hills[k]);
        cairo_fill(cr);
    }
    // Houses along the front, each with a roof, a chimney and warm windows.
    double x = -20;
    // Starting left of the picture and running past 1024 lets houses be cut off by both edges
    // instead of leaving bare ground there.
    while (x < 1040) {
        const double w = rng.Uniform(70, 130), h = rng.Uniform(80, 150), ground = 700 + rng.Uniform(-8, 8);
        const double topY = ground - h, roof = rng.Uniform(30, 60);
        const Rgba wall = gen::Mix(pal::WoodDark, pal::Night, rng.Uniform(0.3, 0.6));
        // The wall runs down to the bottom of the picture, past its own ground line; the street
        // painted later hides its foot.
        cairo_rectangle(cr, x, topY, w, 768 - topY);
        gen::FillVertical(cr, topY, 768, gen::Lighter(wall, 0.1), gen::Darker(wall, 0.5));
        cairo_new_path(cr);
        cairo_move_to(cr, x - 8, topY);
        cairo_line_to(cr, x + w / 2, topY - roof);
        cairo_line_to(cr, x + w + 8, topY);
        cairo_close_path(cr);
        gen::FillVertical(cr, topY - roof, topY, gen::Mix(pal::Red, pal::WoodDark, 0.55), gen::Darker(pal::WoodDark, 0.4));
        gen::SetColor(cr, gen::Darker(pal::Ink, 0.2));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The foot of the chimney lies within the roof and its top rises above the slope. For a
        // house 100 wide with a roof of 40, it reaches 36 above the wall, while the slope at its
        // left side is at about 26.
        cairo_rectangle(cr, x + w * 0.7, topY - roof * 0.9, 12, roof * 0.6);
        gen::SetColor(cr, gen::Darker(wall, 0.3));
        cairo_fill(cr);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                // The number is drawn before the fit test below, so even a window that would not
                // fit uses one up.
                if (rng.Int(3) == 0) continue;
                const double wx = x + w * (0.2 + 0.4 * col), wy = topY + 18 + row * 44;
                // A window needs 24 pixels above the ground line. In a wall 80 high the second row
                // would end at 86 and is left out; the first ends at 42 and fits even the lowest
                // wall.
                if (wy + 24 > ground) continue;
                cairo_rectangle(cr, wx - 16, wy - 10, 44, 46);
                cairo_pattern_t* glow = gen::RadialGradient(wx + 6, wy + 12, 30, gen::Hex(0xF7D44A, 0.28), gen::Hex(0xF7D44A, 0));
                gen::FillPattern(cr, glow);
                gen::RoundedRect(cr, wx, wy, 13, 22, 3);
                gen::FillVertical(cr, wy, wy + 22, gen::Hex(0xFFF3C0), pal::Gold);
                cairo_new_path(cr);
            }
        // The next house starts 4 to 20 pixels on, but each roof overhangs by 8 on both sides, so
        // close neighbours overlap and the later one lies on top.
        x += w + rng.Uniform(4, 20);
    }
    // Cobbled street.
    cairo_rectangle(cr, 0, 712, 1024, 56);
    gen::FillVertical(cr, 712, 768, gen::Mix(pal::Slate, pal::Night, 0.5), gen::Darker(pal::Night, 0.6));
    cairo_new_path(cr);
    c.Save(ctx, "graph\\menu\\menu_back.png");
}

// Draws the word as an outline path, so it can be both stroked and filled with a gradient. Save
// and restore keep the font and line settings from reaching the caller.
void GoldWord(cairo_t* cr, const char* text, double cx, double baseline, double size) {
    cairo_save(cr);
    cairo_set_font_face(cr, gen::DejaVuFace("DejaVuSerif-Bold.ttf"));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text, &te);
    // Centres the visible ink, not the pen position. With a width of 200 and a bearing of 4 around
    // 310, the pen starts at 206 and the ink runs from 210 to 410.
    cairo_move_to(cr, cx - te.width / 2 - te.x_bearing, baseline);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 9);
    gen::SetColor(cr, pal::Ink);
    // The stroke comes first and the fill then covers its inner half, leaving a border of 4.5
    // pixels around the letters.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = gen::LinearGradient(0, baseline - size * 0.75, 0, baseline, gen::Hex(0xFFF3C0), pal::GoldDark);
    gen::FillPattern(cr, p);
    cairo_restore(cr);
}

// The ribbon spans 100 to 520, so its middle is the 310 on which both texts are centred. The
// word's baseline at 96 keeps it above the ribbon's top at 118.
void Title(gen::GenContext& ctx) {
    Canvas c(620, 170);
    cairo_t* cr = c.cr;
    // A ribbon under the word.
    cairo_move_to(cr, 120, 118);
    cairo_line_to(cr, 500, 118);
    cairo_line_to(cr, 520, 138);
    cairo_line_to(cr, 500, 158);
    cairo_line_to(cr, 120, 158);
    cairo_line_to(cr, 100, 138);
    cairo_close_path(cr);
    gen::FillVertical(cr, 118, 158, gen::Lighter(pal::Teal, 0.1), pal::TealDark);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    GoldWord(cr, "BRIGHTMOOR", 310, 96, 74);
    gen::CenteredText(cr, "light up the town again", 310, 138, gen::DejaVuFace("DejaVuSerif-Italic.ttf"), 20, pal::Cream);
    c.Save(ctx, "graph\\menu\\logo_title.png");
}

// A wooden signboard of planks with a gold rim; the buttons sit on it.
void Board(gen::GenContext& ctx) {
    const int W = 340, H = 372;
    Canvas c(W, H);
    cairo_t* cr = c.cr;
    // The board is inset to leave room for its shadow, which reaches from 3 to 337 across and down
    // to 370, just inside the 340 by 372 picture.
    Shadow(cr, 6, 6, W - 12, H - 14, 20);
    gen::RoundedRect(cr, 6, 6, W - 12, H - 14, 20);
    gen::FillVertical(cr, 6, H - 8, gen::Lighter(pal::Wood, 0.1), pal::WoodDark);
    cairo_save(cr);
    // The clip stops the seams at the rounded corners. The preserved outline is stroked together
    // with them, but the wider gold rim covers that line afterwards.
    cairo_clip_preserve(cr);
    // Five seams divide the height of 358 into six planks of nearly 60 pixels each.
    for (int i = 1; i < 6; ++i) {
        const double y = 6 + i * (H - 14) / 6.0;
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, W - 6, y);
    }
    gen::SetColor(cr, gen::Hex(0x000000, 0.18));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The clip must be gone before the rim is drawn, or the outer half of its stroke would be cut
    // away.
    cairo_restore(cr);
    gen::RoundedRect(cr, 6, 6, W - 12, H - 14, 20);
    gen::SetColor(cr, pal::GoldDark);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    gen::RoundedRect(cr, 14, 14, W - 28, H - 30, 14);
    gen::SetColor(cr, gen::Hex(0xFFF3C0, 0.25));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double nails[4][2] = {{26, 26}, {W - 26.0, 26}, {26, H - 30.0}, {W - 26.0, H - 30.0}};
    for (const auto& n : nails) {
        cairo_arc(cr, n[0], n[1], 5, 0, 2 * M_PI);
        gen::FillVertical(cr, n[1] - 5, n[1] + 5, gen::Lighter(pal::Gold, 0.4), pal::GoldDark);
        cairo_new_path(cr);
    }
    c.Save(ctx, "graph\\menu\\menu_board.png");
}

// The player plaque (night glass with a gold rim) and the glow drawn over it.
void Plaque(gen::GenContext& ctx) {
    // Both pictures share one size and one inset, so the glow fits the plaque when drawn at the
    // same position.
    const int W = 500, H = 100;
    {
        Canvas c(W, H);
        cairo_t* cr = c.cr;
        Shadow(cr, 6, 6, W - 12, H - 14, 18);
        gen::RoundedRect(cr, 6, 6, W - 12, H - 14, 18);
        gen::FillVertical(cr, 6, H - 8, gen::Lighter(pal::Night, 0.15), gen::Darker(pal::Night, 0.45));
        gen::SetColor(cr, pal::Gold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // A white sheen over the upper 42 percent, fading to nothing at its lower edge, gives the
        // glass look.
        gen::RoundedRect(cr, 12, 10, W - 24, (H - 14) * 0.42, 12);
        gen::FillVertical(cr, 10, 10 + (H - 14) * 0.42, gen::Hex(0xFFFFFF, 0.16), gen::Hex(0xFFFFFF, 0.0));
        cairo_new_path(cr);
        c.Save(ctx, "graph\\menu\\player_plaque.png");
    }
    {
        Canvas c(W, H);
        cairo_t* cr = c.cr;
        // Each pass is wider than the next and lies half a pixel further out, from 9.6 down to
        // 1.6. The faint strokes pile up at the rim and thin out away from it.
        for (int i = 6; i >= 1; --i) {
            gen::RoundedRect(cr, 6 - i * 0.5, 6 - i * 0.5, W - 12 + i, H - 14 + i, 18 + i * 0.5);
            gen::SetColor(cr, gen::Hex(0xF2B63D, 0.12));
            cairo_set_line_width(cr, i * 1.6);
            cairo_stroke(cr);
        }
        c.Save(ctx, "graph\\menu\\plaque_glow.png");
    }
}

// Draws only the empty box, so the tick in Controls has to come after it.
void CheckBox(cairo_t* cr) {
    gen::RoundedRect(cr, 4, 4, 32, 32, 7);
    gen::FillVertical(cr, 4, 36, pal::Cream, pal::Parchment);
    gen::SetColor(cr, pal::WoodDark);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// Checked box, radio boxes, the slider groove and the list rows.
void Controls(gen::GenContext& ctx) {
    {
        Canvas c(40, 40);
        CheckBox(c.cr);
        cairo_move_to(c.cr, 10, 21);
        cairo_line_to(c.cr, 17, 29);
        cairo_line_to(c.cr, 31, 10);
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
        gen::SetColor(c.cr, pal::Ink);
        cairo_set_line_width(c.cr, 7);
        // The same tick is stroked twice, 7 wide in ink and 4 wide in green, which leaves a dark
        // edge of 1.5 on each side.
        cairo_stroke_preserve(c.cr);
        gen::SetColor(c.cr, pal::Green);
        cairo_set_line_width(c.cr, 4);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\menu\\check_on.png");
    }
    // Both states share the ring code, so switching between the two pictures changes the dot and
    // nothing else.
    for (int on = 0; on < 2; ++on) {
        Canvas c(40, 40);
        cairo_arc(c.cr, 20, 20, 15, 0, 2 * M_PI);
        gen::FillVertical(c.cr, 5, 35, pal::Cream, pal::Parchment);
        gen::SetColor(c.cr, pal::WoodDark);
        cairo_set_line_width(c.cr, 2.5);
        cairo_stroke(c.cr);
        if (on) {
            cairo_arc(c.cr, 20, 20, 8, 0, 2 * M_PI);
            // The centre of the gradient lies three pixels up and left of the dot's centre, which
            // puts the highlight on that side.
            cairo_pattern_t* p = gen::RadialGradient(17, 17, 10, gen::Lighter(pal::Teal, 0.5), pal::TealDark);
            gen::FillPattern(c.cr, p);
        }
        c.Save(ctx, on ? "graph\\menu\\radio_on.png" : "graph\\menu\\radio_off.png");
    }
    {
        Canvas c(320, 24);
        gen::RoundedRect(c.cr, 2, 7, 316, 10, 5);
        // Darker at the top than at the bottom, the reverse of the raised parts, so that the
        // groove looks sunken.
        gen::FillVertical(c.cr, 7, 17, gen::Darker(pal::Parchment, 0.35), gen::Darker(pal::Parchment, 0.15));
        gen::SetColor(c.cr, gen::Hex(0x5B3A22, 0.6));
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\menu\\slider_track.png");
    }
    // The width is that of the rim line; the rows themselves are all the same size, so one can
    // replace another in place.
    struct Row {
        const char* name;
        Rgba body;
        Rgba rim;
        double width;
    };
    const Row rows[3] = {{"graph\\menu\\row_normal.png", gen::Hex(0xFFF8E8, 0.55), gen::Hex(0x8A5A34, 0.5), 1.5},
                         {"graph\\menu\\row_glow.png", gen::Hex(0xFFF3C0, 0.9), pal::Gold, 3},
                         {"graph\\menu\\row_selected.png", gen::Lighter(pal::Teal, 0.2), pal::TealDark, 2.5}};
    for (const Row& r : rows) {
        Canvas c(360, 38);
        gen::RoundedRect(c.cr, 2, 2, 356, 34, 10);
        gen::SetColor(c.cr, r.body);
        // Keeps the outline for the rim, whose inner half then lies over the body; with the
        // half-transparent colours of the normal row the two blend there.
        cairo_fill_preserve(c.cr);
        gen::SetColor(c.cr, r.rim);
        cairo_set_line_width(c.cr, r.width);
        cairo_stroke(c.cr);
        c.Save(ctx, r.name);
    }
}

// The steps share nothing but the context and write different files, so their order does not
// matter.
void GenMenu(gen::GenContext& ctx) {
    MenuBack(ctx);
    Title(ctx);
    Board(ctx);
    Plaque(ctx);
    Controls(ctx);
}

}  // namespace

BM_CONTENTGEN("menu", GenMenu);
