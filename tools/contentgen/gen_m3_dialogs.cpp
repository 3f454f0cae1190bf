// The pictures of the board's HUD and its level dialogs under "graph\m3\hud\": the side panel,
// the coin, clock and moves badges, the limit bar, and the ribbon of the level-complete card.
#include "tools/contentgen/Gen.h"

#include <algorithm>
#include <cmath>

namespace {

using gen::Canvas;
using gen::Rgba;
namespace pal = gen::pal;

void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double r) {
    for (int i = 5; i >= 1; --i) {
        gen::RoundedRect(cr, x - i + 2, y - i + 5, w + 2 * i - 4, h + 2 * i - 4, r + i);
        gen::SetColor(cr, gen::Hex(0x000000, 0.07));
        cairo_fill(cr);
    }
}

void Rivet(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    gen::FillPatternPreserve(cr, gen::RadialGradient(x - r * 0.3, y - r * 0.3, r * 1.2, gen::Lighter(pal::Gold, 0.6),
                                                     pal::GoldDark));
    gen::SetColor(cr, pal::WoodDark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The HUD's panel: a wooden bar along the top of the screen around a parchment field, with
// recessed wells for the level, the coins and the goal or limit line, and room for the buttons on
// the right. Boards are centred on the screen and at most ten rows high, so the bar clears them.
void HudPanel(gen::GenContext& ctx) {
    const int w = 1024, h = 84;
    Canvas c(w, h);
    SoftShadow(c.cr, 8, 4, w - 16, h - 10, 14);
    gen::RoundedRect(c.cr, 6, 2, w - 12, h - 10, 14);
    gen::FillVertical(c.cr, 2, h - 8, gen::Lighter(pal::Wood, 0.18), pal::WoodDark);
    gen::SetColor(c.cr, pal::Ink);
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    gen::RoundedRect(c.cr, 16, 10, w - 32, h - 26, 9);
    gen::FillPatternPreserve(c.cr, gen::RadialGradient(w / 3.0, h / 2.0, w * 0.6, pal::Cream, pal::Parchment));
    gen::SetColor(c.cr, gen::Darker(pal::Parchment, 0.35));
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    // Wells behind the level number, the coins and the goal or limit line.
    const double wells[3][2] = {{26, 150}, {186, 190}, {386, 330}};
    for (const auto& well : wells) {
        gen::RoundedRect(c.cr, well[0], 14, well[1], h - 34, 8);
        gen::FillVertical(c.cr, 14, h - 20, gen::Darker(pal::Parchment, 0.12), gen::Darker(pal::Parchment, 0.03));
        gen::SetColor(c.cr, gen::Darker(pal::Parchment, 0.3));
        cairo_set_line_width(c.cr, 1.2);
        cairo_stroke(c.cr);
    }
    Rivet(c.cr, 16, 10, 5);
    Rivet(c.cr, w - 16.0, 10, 5);
    Rivet(c.cr, 16, h - 16.0, 5);
    Rivet(c.cr, w - 16.0, h - 16.0, 5);
    c.Save(ctx, "graph\\m3\\hud\\hud_panel.png");
}

// A gold coin with a raised rim and a star stamped in it.
void CoinBadge(gen::GenContext& ctx, const char* name, int size) {
    Canvas c(size, size);
    const double cx = size / 2.0, cy = size / 2.0, r = size / 2.0 - 3;
    cairo_arc(c.cr, cx + 1.5, cy + 2, r, 0, 2 * M_PI);
    gen::SetColor(c.cr, gen::Hex(0x000000, 0.25));
    cairo_fill(c.cr);
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    gen::FillPatternPreserve(c.cr, gen::RadialGradient(cx - r * 0.35, cy - r * 0.35, r * 1.3, gen::Lighter(pal::Gold, 0.55),
                                                       pal::GoldDark));
    gen::SetColor(c.cr, gen::Darker(pal::GoldDark, 0.3));
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    cairo_arc(c.cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    gen::SetColor(c.cr, gen::Hex(0x7A4E0E, 0.45));
    cairo_set_line_width(c.cr, 1.2);
    cairo_stroke(c.cr);
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2 == 0) ? r * 0.5 : r * 0.22;
        if (i == 0) cairo_move_to(c.cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(c.cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(c.cr);
    gen::SetColor(c.cr, gen::Lighter(pal::Gold, 0.35));
    cairo_fill(c.cr);
    c.Save(ctx, name);
}

// A clock face for timed mode.
void ClockBadge(gen::GenContext& ctx) {
    const int size = 40;
    Canvas c(size, size);
    const double cx = 20, cy = 20, r = 16;
    cairo_arc(c.cr, cx + 1.5, cy + 2, r, 0, 2 * M_PI);
    gen::SetColor(c.cr, gen::Hex(0x000000, 0.25));
    cairo_fill(c.cr);
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    gen::FillPatternPreserve(c.cr, gen::RadialGradient(cx - 5, cy - 5, r * 1.3, pal::Cream, pal::Parchment));
    gen::SetColor(c.cr, pal::TealDark);
    cairo_set_line_width(c.cr, 3);
    cairo_stroke(c.cr);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_move_to(c.cr, cx + 12 * std::cos(a), cy + 12 * std::sin(a));
        cairo_line_to(c.cr, cx + 14 * std::cos(a), cy + 14 * std::sin(a));
    }
    gen::SetColor(c.cr, pal::Ink);
    cairo_set_line_width(c.cr, 1.2);
    cairo_stroke(c.cr);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c.cr, cx, cy);
    cairo_line_to(c.cr, cx, cy - 10);
    cairo_move_to(c.cr, cx, cy);
    cairo_line_to(c.cr, cx + 7, cy + 3);
    cairo_set_line_width(c.cr, 2.2);
    cairo_stroke(c.cr);
    c.Save(ctx, "graph\\m3\\hud\\clock.png");
}

// Two curved arrows chasing each other: a swap, for moves mode.
void MovesBadge(gen::GenContext& ctx) {
    const int size = 40;
    Canvas c(size, size);
    const double cx = 20, cy = 20, r = 16;
    cairo_arc(c.cr, cx + 1.5, cy + 2, r, 0, 2 * M_PI);
    gen::SetColor(c.cr, gen::Hex(0x000000, 0.25));
    cairo_fill(c.cr);
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    gen::FillPatternPreserve(c.cr, gen::RadialGradient(cx - 5, cy - 5, r * 1.3, gen::Lighter(pal::Teal, 0.3), pal::TealDark));
    gen::SetColor(c.cr, gen::Darker(pal::TealDark, 0.3));
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < 2; ++k) {
        const double a0 = k * M_PI + 0.4, a1 = a0 + 2.3;
        cairo_new_path(c.cr);
        cairo_arc(c.cr, cx, cy, 9, a0, a1);
        gen::SetColor(c.cr, pal::Cream);
        cairo_set_line_width(c.cr, 2.6);
        cairo_stroke(c.cr);
        const double ex = cx + 9 * std::cos(a1), ey = cy + 9 * std::sin(a1);
        const double tx = -std::sin(a1), ty = std::cos(a1);
        cairo_move_to(c.cr, ex + tx * 4, ey + ty * 4);
        cairo_line_to(c.cr, ex - ty * 4, ey + tx * 4);
        cairo_line_to(c.cr, ex + ty * 4, ey - tx * 4);
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
    }
    c.Save(ctx, "graph\\m3\\hud\\moves.png");
}

// The limit bar: a dark groove and its fill (drawn from the left up to what is left).
void LimitBar(gen::GenContext& ctx) {
    const int w = 152, h = 22;
    {
        Canvas c(w, h);
        gen::RoundedRect(c.cr, 1, 1, w - 2, h - 2, 9);
        gen::FillVertical(c.cr, 1, h - 1, gen::Darker(pal::Night, 0.4), pal::Night);
        gen::SetColor(c.cr, pal::WoodDark);
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
        c.Save(ctx, "graph\\m3\\hud\\bar_bg.png");
    }
    {
        Canvas c(w, h);
        gen::RoundedRect(c.cr, 4, 4, w - 8, h - 8, 6);
        gen::FillVertical(c.cr, 4, h - 4, gen::Lighter(pal::Green, 0.45), gen::Darker(pal::Green, 0.2));
        gen::RoundedRect(c.cr, 6, 5, w - 12, 4, 2);
        gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.35));
        cairo_fill(c.cr);
        c.Save(ctx, "graph\\m3\\hud\\bar_fill.png");
    }
}

// The ribbon over the level-complete card.
void Ribbon(gen::GenContext& ctx) {
    const int w = 440, h = 84;
    Canvas c(w, h);
    cairo_move_to(c.cr, 0, 22);
    cairo_line_to(c.cr, 60, 22);
    cairo_line_to(c.cr, 60, 74);
    cairo_line_to(c.cr, 0, 74);
    cairo_line_to(c.cr, 18, 48);
    cairo_close_path(c.cr);
    cairo_move_to(c.cr, w, 22);
    cairo_line_to(c.cr, w - 60.0, 22);
    cairo_line_to(c.cr, w - 60.0, 74);
    cairo_line_to(c.cr, w, 74);
    cairo_line_to(c.cr, w - 18.0, 48);
    cairo_close_path(c.cr);
    gen::SetColor(c.cr, gen::Darker(pal::Red, 0.3));
    cairo_fill(c.cr);
    gen::RoundedRect(c.cr, 36, 8, w - 72, 56, 8);
    gen::FillVertical(c.cr, 8, 64, gen::Lighter(pal::Red, 0.2), gen::Darker(pal::Red, 0.15));
    gen::SetColor(c.cr, gen::Darker(pal::Red, 0.45));
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    gen::RoundedRect(c.cr, 44, 14, w - 88, 8, 4);
    gen::SetColor(c.cr, gen::Hex(0xFFFFFF, 0.25));
    cairo_fill(c.cr);
    c.Save(ctx, "graph\\m3\\hud\\ribbon.png");
}

void GenM3Dialogs(gen::GenContext& ctx) {
    HudPanel(ctx);
    CoinBadge(ctx, "graph\\m3\\hud\\coin.png", 40);
    CoinBadge(ctx, "graph\\m3\\hud\\coin_big.png", 64);
    ClockBadge(ctx);
    MovesBadge(ctx);
    LimitBar(ctx);
    Ribbon(ctx);
}

}  // namespace

BM_CONTENTGEN("m3_dialogs", GenM3Dialogs);
