// The pictures of the demonstration picture set "dialogs\demo_picset.xml" (graph\demo\): a night
// backdrop, a framed window that the set punches open, a lantern, a star and the frames of a
// turning gem.
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <cstdio>

namespace {

namespace pal = gen::pal;

using gen::Canvas;

// The gradient ends at the radius of the circle with zero alpha, so the shadow has no visible rim.
// Call it before the shape that casts it, as it would otherwise darken that shape.
void SoftShadow(cairo_t* cr, double cx, double cy, double r) {
    cairo_pattern_t* p = gen::RadialGradient(cx, cy, r, gen::Hex(0x1E1B2E, 0.45), gen::Hex(0x1E1B2E, 0.0));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    gen::FillPattern(cr, p);
}

void Backdrop(gen::GenContext& ctx) {
    Canvas c(1024, 768);
    cairo_t* cr = c.cr;
    cairo_rectangle(cr, 0, 0, 1024, 768);
    gen::FillVertical(cr, 0, 768, gen::Darker(pal::Night, 0.55), gen::Lighter(pal::Night, 0.1));
    // FillVertical keeps the path, so the full-size rectangle has to be dropped here. Otherwise
    // the first star's fill would include it and cover the sky.
    cairo_new_path(cr);
    gen::Rng rng(0x9C5E7D);
    for (int i = 0; i < 120; ++i) {
        // Stars stop at y = 520, above the highest hill crest at 600 - 28 = 572. Position, radius
        // and brightness come from one fixed sequence, so an added draw changes the stars after
        // it.
        const double x = rng.Uniform(0, 1024), y = rng.Uniform(0, 520), r = rng.Uniform(0.6, 1.7);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.25, 0.8)));
        cairo_fill(cr);
    }
    // A low moon with a halo.
    cairo_pattern_t* halo = gen::RadialGradient(840, 150, 150, gen::Hex(0xFFF8E8, 0.25), gen::Hex(0xFFF8E8, 0.0));
    cairo_arc(cr, 840, 150, 150, 0, 2 * M_PI);
    gen::FillPattern(cr, halo);
    cairo_arc(cr, 840, 150, 46, 0, 2 * M_PI);
    // The gradient runs over the moon's own height, 150 - 46 = 104 to 150 + 46 = 196.
    gen::FillVertical(cr, 104, 196, pal::Cream, pal::Parchment);
    cairo_new_path(cr);
    // Two rows of rolling hills.
    for (int row = 0; row < 2; ++row) {
        const double base = row == 0 ? 600 : 680;
        cairo_move_to(cr, 0, 768);
        // Steps of 8 land exactly on 1024, so the crest reaches the right edge before the outline
        // drops to the corner.
        for (int x = 0; x <= 1024; x += 8)
            cairo_line_to(cr, x, base + 28 * std::sin(x / (row == 0 ? 140.0 : 95.0) + row * 1.7));
        cairo_line_to(cr, 1024, 768);
        cairo_close_path(cr);
        const gen::Rgba top = row == 0 ? pal::Slate : gen::Darker(pal::Night, 0.3);
        gen::FillVertical(cr, base - 30, 768, top, gen::Darker(top, 0.6));
        cairo_new_path(cr);
    }
    c.Save(ctx, "graph\\demo\\picset_backdrop.png");
}

// A wooden frame around a parchment pane; the set clears the pane so the sky shows through.
void Window(gen::GenContext& ctx) {
    const int w = 260, h = 180;
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    gen::RoundedRect(cr, 2, 2, w - 4, h - 4, 14);
    gen::FillVertical(cr, 2, h - 2, pal::Wood, pal::WoodDark);
    // The rounded rectangle is still the current path after the fill, so the same shape gets its
    // ink outline. The stroke then clears it for the pane.
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    gen::RoundedRect(cr, 16, 16, w - 32, h - 32, 6);
    gen::FillVertical(cr, 16, h - 16, pal::Cream, pal::Parchment);
    gen::SetColor(cr, pal::WoodDark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Highlight along the frame's upper edge.
    gen::RoundedRect(cr, 6, 5, w - 12, 8, 4);
    gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.25));
    cairo_fill(cr);
    c.Save(ctx, "graph\\demo\\picset_window.png");
}

void Lantern(gen::GenContext& ctx) {
    const int w = 56, h = 84;
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    // The glow comes first so that it lies behind the lantern. Its radius of 28 touches both sides
    // of the 56 pixel picture without being cut.
    cairo_pattern_t* glow = gen::RadialGradient(28, 48, 28, gen::Hex(0xF2B63D, 0.55), gen::Hex(0xF2B63D, 0.0));
    cairo_arc(cr, 28, 48, 28, 0, 2 * M_PI);
    gen::FillPattern(cr, glow);
    // Hook and cap.
    cairo_arc(cr, 28, 8, 5, 0, 2 * M_PI);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    gen::RoundedRect(cr, 16, 14, 24, 10, 4);
    gen::FillVertical(cr, 14, 24, pal::Wood, pal::WoodDark);
    cairo_new_path(cr);
    // The glass body.
    gen::RoundedRect(cr, 14, 24, 28, 40, 9);
    gen::FillVertical(cr, 24, 64, pal::Yellow, pal::GoldDark);
    gen::SetColor(cr, pal::WoodDark);
    // The line width is still the 2 set for the hook.
    cairo_stroke(cr);
    gen::RoundedRect(cr, 18, 28, 8, 16, 4);
    gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.55));
    cairo_fill(cr);
    gen::RoundedRect(cr, 16, 64, 24, 8, 3);
    gen::FillVertical(cr, 64, 72, pal::Wood, pal::WoodDark);
    cairo_new_path(cr);
    c.Save(ctx, "graph\\demo\\picset_lantern.png");
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart alternate between the outer and inner radius. Since y grows
        // downwards, starting at -90 degrees puts the first tip at the top: centre 24 and radius
        // 21 place it at y = 3.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Star(gen::GenContext& ctx) {
    Canvas c(48, 48);
    cairo_t* cr = c.cr;
    SoftShadow(cr, 25, 27, 22);
    StarPath(cr, 24, 24, 21, 9);
    gen::FillVertical(cr, 3, 45, pal::Yellow, pal::GoldDark);
    gen::SetColor(cr, gen::Darker(pal::GoldDark, 0.4));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A smaller pale star, shifted 4 up from the body's centre, reads as light falling from above.
    StarPath(cr, 24, 20, 10, 4);
    gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.45));
    cairo_fill(cr);
    c.Save(ctx, "graph\\demo\\picset_star.png");
}

// A hexagonal gem turning about its upright axis: each frame squeezes it across.
void GemFrames(gen::GenContext& ctx) {
    const int frames = 8;
    for (int f = 0; f < frames; ++f) {
        Canvas c(64, 64);
        cairo_t* cr = c.cr;
        const double turn = 2 * M_PI * f / frames;
        // The width is full at frame 0, about 0.78 at frame 1 and 0.25 at frame 2, the edge-on
        // view. The floor of 0.25 keeps the gem from shrinking to a line. The absolute value makes
        // the widths repeat after four frames.
        const double k = 0.25 + 0.75 * std::fabs(std::cos(turn));
        SoftShadow(cr, 33, 36, 26);
        // Cairo stores path points already transformed, so the squeeze survives the restore.
        // Restoring before the stroke keeps the outline 1.5 wide all round, where stroking under
        // the scale would thin its upright sides.
        cairo_save(cr);
        cairo_translate(cr, 32, 32);
        cairo_scale(cr, k, 1.0);
        for (int i = 0; i < 6; ++i) {
            // Starting at 30 degrees puts corners at the very top and bottom, y = 6 and 58, which
            // are the limits of the gradient below.
            const double a = M_PI / 6 + i * M_PI / 3;
            if (i == 0) cairo_move_to(cr, 26 * std::cos(a), 26 * std::sin(a));
            else cairo_line_to(cr, 26 * std::cos(a), 26 * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_restore(cr);
        // The face turned towards the light is brighter.
        const gen::Rgba body = gen::Mix(pal::TealDark, pal::Teal, 0.3 + 0.7 * std::fabs(std::cos(turn)));
        gen::FillVertical(cr, 6, 58, gen::Lighter(body, 0.25), gen::Darker(body, 0.35));
        gen::SetColor(cr, pal::Ink);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 32, 24);
        // The highlight is narrowed by the same k as the body, so it stays within the gem in the
        // thin frames.
        cairo_scale(cr, k, 0.6);
        cairo_arc(cr, 0, 0, 12, 0, 2 * M_PI);
        cairo_restore(cr);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.4));
        cairo_fill(cr);
        char name[64];
        std::snprintf(name, sizeof name, "graph\\demo\\picset_gem_%02d.png", f);
        c.Save(ctx, name);
    }
}

// The caption drawn over the demo's close button: cream text with a dark shadow.
void Caption(gen::GenContext& ctx) {
    Canvas c(200, 40);
    cairo_font_face_t* face = gen::DejaVuFace("DejaVuSans-Bold.ttf");
    // Without the font the failure is reported and no caption is written. The other pictures are
    // saved by then, because the caption is made last.
    if (!face) {
        ctx.Fail("gen_picset_demo: DejaVuSans-Bold.ttf not found");
        return;
    }
    // The shadow is drawn first, 1 to the right and 2 below the cream text that covers it.
    gen::CenteredText(c.cr, "Close", 101, 22, face, 22, gen::Hex(0x1E1B2E, 0.8));
    gen::CenteredText(c.cr, "Close", 100, 20, face, 22, pal::Cream);
    c.Save(ctx, "graph\\demo\\picset_caption_close.png");
}

void GenPicsetDemo(gen::GenContext& ctx) {
    Backdrop(ctx);
    Window(ctx);
    Lantern(ctx);
    Star(ctx);
    GemFrames(ctx);
    Caption(ctx);
}

}  // namespace

BM_CONTENTGEN("picset_demo", GenPicsetDemo);
