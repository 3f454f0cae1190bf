#include "tools/contentgen/MiniGameArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace minigame_art {

using gen::Rgba;
namespace pal = gen::pal;

namespace {

const double kPi = 3.14159265358979323846;

struct ObjectInfo {
    const char* name;
    const char* stem;
};
const ObjectInfo kObjects[OBJ_KIND_COUNT] = {
    {"Key", "key"},         {"Mug", "mug"},           {"Star", "star"},       {"Apple", "apple"},
    {"Bell", "bell"},       {"Candle", "candle"},     {"Book", "book"},       {"Umbrella", "umbrella"},
    {"Top hat", "hat"},     {"Feather", "feather"},   {"Ring", "ring"},       {"Mushroom", "mushroom"},
    {"Fish", "fish"},       {"Leaf", "leaf"},         {"Lantern", "lantern"}, {"Bottle", "bottle"},
    {"Heart", "heart"},     {"Moon", "moon"},         {"Clock", "clock"},     {"Boot", "boot"},
    {"Anchor", "anchor"},   {"Flower", "flower"},     {"Shell", "shell"},     {"Coin", "coin"},
};

// Colours of one object drawing, all pulled toward the tint.
struct Painter {
    cairo_t* cr;
    Rgba tint;
    double amount;
    Rgba C(const Rgba& c) const { return gen::Mix(c, Rgba{tint.r, tint.g, tint.b, c.a}, amount); }
    // Fills the current path with the body gradient of `c` and rims it in ink; the path is used up.
    void Body(const Rgba& c, double y0 = -50, double y1 = 50, double rim = 3.0) const {
        gen::FillVertical(cr, y0, y1, C(gen::Lighter(c, 0.35)), C(gen::Darker(c, 0.3)));
        gen::SetColor(cr, C(pal::Ink));
        cairo_set_line_width(cr, rim);
        cairo_stroke(cr);
    }
    // A soft highlight ellipse on the upper part of a body.
    void Shine(double cx, double cy, double rx, double ry) const {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        gen::SetColor(cr, Rgba{1, 1, 1, 0.35 * (1 - amount)});
        cairo_fill(cr);
    }
    void Stroke(const Rgba& c, double width) const {
        gen::SetColor(cr, C(c));
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    void Fill(const Rgba& c) const {
        gen::SetColor(cr, C(c));
        cairo_fill(cr);
    }
};

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double r0, double r1, int points, double turn) {
    for (int i = 0; i < points * 2; ++i) {
        const double a = turn + i * kPi / points - kPi / 2;
        const double r = (i % 2) ? r1 : r0;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void HeartPath(cairo_t* cr, double s) {
    cairo_move_to(cr, 0, 40 * s);
    cairo_curve_to(cr, -55 * s, 5 * s, -40 * s, -45 * s, 0, -20 * s);
    cairo_curve_to(cr, 40 * s, -45 * s, 55 * s, 5 * s, 0, 40 * s);
    cairo_close_path(cr);
}

void DrawKind(const Painter& p, int kind) {
    cairo_t* cr = p.cr;
    switch (kind) {
        case OBJ_KEY:
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_arc(cr, -24, 0, 18, 0, 2 * kPi);
            cairo_new_sub_path(cr);
            cairo_arc(cr, -24, 0, 8, 0, 2 * kPi);
            cairo_move_to(cr, -7, -6);
            cairo_line_to(cr, 44, -6);
            cairo_line_to(cr, 44, 6);
            cairo_line_to(cr, 40, 6);
            cairo_line_to(cr, 40, 18);
            cairo_line_to(cr, 32, 18);
            cairo_line_to(cr, 32, 6);
            cairo_line_to(cr, 26, 6);
            cairo_line_to(cr, 26, 14);
            cairo_line_to(cr, 19, 14);
            cairo_line_to(cr, 19, 6);
            cairo_line_to(cr, -7, 6);
            cairo_close_path(cr);
            p.Body(pal::Gold, -20, 20);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            p.Shine(-28, -8, 6, 3);
            break;
        case OBJ_MUG:
            cairo_arc(cr, 26, 4, 14, -kPi / 2, kPi / 2);
            p.Stroke(pal::Ink, 11);
            cairo_arc(cr, 26, 4, 14, -kPi / 2, kPi / 2);
            p.Stroke(gen::Darker(pal::Blue, 0.1), 6);
            gen::RoundedRect(cr, -30, -26, 54, 62, 8);
            p.Body(pal::Blue);
            Ellipse(cr, -3, -26, 27, 7);
            p.Body(pal::Cream, -34, -18, 2);
            p.Shine(-14, -6, 6, 14);
            break;
        case OBJ_STAR:
            StarPath(cr, 0, 2, 46, 20, 5, 0);
            p.Body(pal::Yellow);
            p.Shine(-6, -10, 10, 6);
            break;
        case OBJ_APPLE:
            cairo_move_to(cr, 2, -28);
            cairo_curve_to(cr, 6, -38, 10, -42, 14, -46);
            p.Stroke(pal::WoodDark, 5);
            cairo_move_to(cr, 0, -24);
            cairo_curve_to(cr, -30, -40, -44, -10, -36, 12);
            cairo_curve_to(cr, -28, 36, -10, 42, 0, 36);
            cairo_curve_to(cr, 10, 42, 28, 36, 36, 12);
            cairo_curve_to(cr, 44, -10, 30, -40, 0, -24);
            cairo_close_path(cr);
            p.Body(pal::Red, -40, 40);
            Ellipse(cr, 20, -38, 12, 5);
            p.Body(pal::Green, -44, -32, 2);
            p.Shine(-16, -12, 8, 11);
            break;
        case OBJ_BELL:
            cairo_arc(cr, 0, 30, 8, 0, 2 * kPi);
            p.Body(pal::GoldDark, 22, 38, 2);
            cairo_move_to(cr, -36, 26);
            cairo_curve_to(cr, -28, 18, -28, -8, -22, -24);
            cairo_curve_to(cr, -14, -44, 14, -44, 22, -24);
            cairo_curve_to(cr, 28, -8, 28, 18, 36, 26);
            cairo_close_path(cr);
            p.Body(pal::Gold, -44, 28);
            cairo_arc(cr, 0, -44, 6, 0, 2 * kPi);
            p.Body(pal::GoldDark, -50, -38, 2);
            p.Shine(-10, -18, 5, 12);
            break;
        case OBJ_CANDLE:
            Ellipse(cr, 0, 38, 30, 9);
            p.Body(pal::Wood, 28, 48);
            gen::RoundedRect(cr, -12, -16, 24, 54, 4);
            p.Body(pal::Cream, -16, 38);
            cairo_move_to(cr, 0, -48);
            cairo_curve_to(cr, 12, -34, 10, -22, 0, -20);
            cairo_curve_to(cr, -10, -22, -12, -34, 0, -48);
            cairo_close_path(cr);
            gen::FillVertical(cr, -48, -20, p.C(pal::Yellow), p.C(pal::Orange));
            cairo_fill(cr);
            break;
        case OBJ_BOOK:
            gen::RoundedRect(cr, -34, -26, 68, 52, 5);
            p.Body(pal::Red, -26, 26);
            cairo_rectangle(cr, 24, -22, 8, 44);
            p.Fill(pal::Cream);
            cairo_rectangle(cr, -34, -26, 10, 52);
            p.Fill(gen::Darker(pal::Red, 0.35));
            cairo_rectangle(cr, -20, -8, 38, 6);
            p.Fill(pal::Gold);
            p.Shine(0, -16, 18, 4);
            break;
        case OBJ_UMBRELLA:
            cairo_move_to(cr, 0, -6);
            cairo_line_to(cr, 0, 34);
            cairo_arc_negative(cr, 8, 34, 8, kPi, 0);
            p.Stroke(pal::WoodDark, 5);
            cairo_move_to(cr, -44, -2);
            cairo_arc(cr, 0, -2, 44, kPi, 2 * kPi);
            for (int i = 3; i >= 0; --i) {
                const double x1 = -44 + 22 * i, x0 = x1 + 22;
                cairo_curve_to(cr, x0 - 4, -10, x1 + 4, -10, x1, -2);
            }
            cairo_close_path(cr);
            p.Body(pal::Purple, -46, 0);
            p.Shine(-14, -30, 12, 6);
            break;
        case OBJ_HAT:
            Ellipse(cr, 0, 28, 46, 10);
            p.Body(pal::Slate, 18, 38);
            gen::RoundedRect(cr, -24, -40, 48, 68, 5);
            p.Body(pal::Slate, -40, 28);
            cairo_rectangle(cr, -24, 12, 48, 10);
            p.Fill(pal::Red);
            p.Shine(-12, -20, 5, 14);
            break;
        case OBJ_FEATHER:
            cairo_save(cr);
            cairo_rotate(cr, -0.6);
            cairo_move_to(cr, 0, -48);
            cairo_curve_to(cr, 22, -30, 20, 20, 0, 40);
            cairo_curve_to(cr, -20, 20, -22, -30, 0, -48);
            cairo_close_path(cr);
            p.Body(pal::Teal, -48, 40);
            cairo_move_to(cr, 0, -44);
            cairo_line_to(cr, 0, 50);
            p.Stroke(pal::Cream, 3);
            cairo_restore(cr);
            break;
        case OBJ_RING:
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_arc(cr, 0, 8, 32, 0, 2 * kPi);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 8, 22, 0, 2 * kPi);
            p.Body(pal::Gold, -24, 40);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_move_to(cr, 0, -44);
            cairo_line_to(cr, 14, -30);
            cairo_line_to(cr, 0, -16);
            cairo_line_to(cr, -14, -30);
            cairo_close_path(cr);
            p.Body(pal::Blue, -44, -16, 2);
            break;
        case OBJ_MUSHROOM: {
            gen::RoundedRect(cr, -12, -6, 24, 44, 8);
            p.Body(pal::Cream, -6, 38);
            cairo_move_to(cr, -44, 0);
            cairo_curve_to(cr, -44, -50, 44, -50, 44, 0);
            cairo_close_path(cr);
            p.Body(pal::Red, -38, 0);
            const double dots[3][3] = {{-20, -14, 6}, {6, -26, 7}, {24, -10, 5}};
            for (const auto& d : dots) {
                cairo_arc(cr, d[0], d[1], d[2], 0, 2 * kPi);
                p.Fill(pal::Cream);
            }
            break;
        }
        case OBJ_FISH:
            cairo_move_to(cr, 26, 0);
            cairo_line_to(cr, 48, -18);
            cairo_line_to(cr, 48, 18);
            cairo_close_path(cr);
            p.Body(pal::Orange, -18, 18);
            Ellipse(cr, -6, 0, 36, 20);
            p.Body(pal::Orange, -20, 20);
            cairo_arc(cr, -26, -4, 4, 0, 2 * kPi);
            p.Fill(pal::Ink);
            p.Shine(-8, -8, 14, 5);
            break;
        case OBJ_LEAF:
            cairo_save(cr);
            cairo_rotate(cr, 0.5);
            cairo_move_to(cr, 0, -46);
            cairo_curve_to(cr, 34, -20, 30, 26, 0, 40);
            cairo_curve_to(cr, -30, 26, -34, -20, 0, -46);
            cairo_close_path(cr);
            p.Body(pal::Green, -46, 40);
            cairo_move_to(cr, 0, -40);
            cairo_line_to(cr, 0, 48);
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, 0, -18 + i * 18);
                cairo_line_to(cr, -14, -28 + i * 18);
                cairo_move_to(cr, 0, -18 + i * 18);
                cairo_line_to(cr, 14, -28 + i * 18);
            }
            p.Stroke(gen::Darker(pal::Green, 0.4), 2);
            cairo_restore(cr);
            break;
        case OBJ_LANTERN:
            cairo_arc(cr, 0, -38, 10, kPi, 2 * kPi);
            p.Stroke(pal::Ink, 4);
            gen::RoundedRect(cr, -20, -30, 40, 62, 6);
            p.Body(pal::Yellow, -30, 32);
            cairo_rectangle(cr, -24, -34, 48, 8);
            p.Body(pal::WoodDark, -34, -26, 2);
            cairo_rectangle(cr, -24, 30, 48, 8);
            p.Body(pal::WoodDark, 30, 38, 2);
            cairo_move_to(cr, 0, -26);
            cairo_line_to(cr, 0, 30);
            p.Stroke(pal::WoodDark, 3);
            p.Shine(-8, -8, 4, 12);
            break;
        case OBJ_BOTTLE:
            cairo_move_to(cr, -8, -46);
            cairo_line_to(cr, 8, -46);
            cairo_line_to(cr, 8, -22);
            cairo_curve_to(cr, 22, -14, 22, -8, 22, 0);
            cairo_line_to(cr, 22, 40);
            cairo_line_to(cr, -22, 40);
            cairo_line_to(cr, -22, 0);
            cairo_curve_to(cr, -22, -8, -22, -14, -8, -22);
            cairo_close_path(cr);
            p.Body(pal::Green, -46, 40);
            cairo_rectangle(cr, -7, -52, 14, 10);
            p.Body(pal::Wood, -52, -42, 2);
            cairo_rectangle(cr, -16, 6, 32, 20);
            p.Fill(pal::Parchment);
            p.Shine(-10, 0, 4, 14);
            break;
        case OBJ_HEART:
            HeartPath(cr, 1.0);
            p.Body(pal::Red, -40, 40);
            p.Shine(-16, -16, 8, 6);
            break;
        case OBJ_MOON:
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_arc(cr, 0, 0, 42, 0, 2 * kPi);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 18, -10, 36, 0, 2 * kPi);
            cairo_clip_preserve(cr);
            p.Body(pal::Cream, -42, 42);
            cairo_reset_clip(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        case OBJ_CLOCK:
            cairo_arc(cr, 0, 0, 42, 0, 2 * kPi);
            p.Body(pal::Wood, -42, 42);
            cairo_arc(cr, 0, 0, 32, 0, 2 * kPi);
            p.Body(pal::Cream, -32, 32, 2);
            for (int i = 0; i < 12; ++i) {
                const double a = i * kPi / 6;
                cairo_move_to(cr, 26 * std::cos(a), 26 * std::sin(a));
                cairo_line_to(cr, 30 * std::cos(a), 30 * std::sin(a));
            }
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 0, -22);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 16, 6);
            p.Stroke(pal::Ink, 3);
            break;
        case OBJ_BOOT:
            cairo_move_to(cr, -20, -44);
            cairo_line_to(cr, 10, -44);
            cairo_line_to(cr, 10, 10);
            cairo_curve_to(cr, 30, 12, 44, 18, 44, 32);
            cairo_line_to(cr, 44, 40);
            cairo_line_to(cr, -24, 40);
            cairo_line_to(cr, -24, 0);
            cairo_close_path(cr);
            p.Body(pal::Wood, -44, 40);
            cairo_rectangle(cr, -24, 32, 68, 8);
            p.Fill(pal::WoodDark);
            p.Shine(-10, -24, 5, 12);
            break;
        case OBJ_ANCHOR:
            // Drawn twice along one path: a wide ink line, then the metal on it.
            for (int pass = 0; pass < 2; ++pass) {
                cairo_arc(cr, 0, -38, 8, 0, 2 * kPi);
                cairo_move_to(cr, 0, -30);
                cairo_line_to(cr, 0, 40);
                cairo_move_to(cr, -18, -18);
                cairo_line_to(cr, 18, -18);
                cairo_move_to(cr, -36, 14);
                cairo_curve_to(cr, -30, 38, 30, 38, 36, 14);
                p.Stroke(pass == 0 ? pal::Ink : pal::Grey, pass == 0 ? 12 : 7);
            }
            break;
        case OBJ_FLOWER:
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 4, 20, -4, 34, 0, 50);
            p.Stroke(pal::Green, 5);
            for (int i = 0; i < 5; ++i) {
                const double a = i * 2 * kPi / 5 - kPi / 2;
                cairo_arc(cr, 18 * std::cos(a), -8 + 18 * std::sin(a), 14, 0, 2 * kPi);
                p.Body(pal::Purple, -44, 28, 2);
            }
            cairo_arc(cr, 0, -8, 10, 0, 2 * kPi);
            p.Body(pal::Yellow, -18, 2, 2);
            break;
        case OBJ_SHELL:
            cairo_move_to(cr, 0, 36);
            cairo_line_to(cr, -42, -6);
            cairo_curve_to(cr, -36, -48, 36, -48, 42, -6);
            cairo_close_path(cr);
            p.Body(pal::Orange, -40, 36);
            for (int i = -2; i <= 2; ++i) {
                cairo_move_to(cr, 0, 34);
                cairo_line_to(cr, i * 15, -34 + std::abs(i) * 6);
            }
            p.Stroke(gen::Darker(pal::Orange, 0.4), 2);
            break;
        case OBJ_COIN:
        default:
            cairo_arc(cr, 0, 0, 42, 0, 2 * kPi);
            p.Body(pal::Gold, -42, 42);
            cairo_arc(cr, 0, 0, 32, 0, 2 * kPi);
            p.Stroke(pal::GoldDark, 3);
            StarPath(cr, 0, 2, 20, 9, 5, 0);
            p.Fill(gen::Lighter(pal::Gold, 0.4));
            p.Shine(-14, -18, 10, 5);
            break;
    }
}

uint8_t Channel(uint32_t px, int shift) { return (uint8_t)((px >> shift) & 0xFF); }

}  // namespace

const char* ObjectName(int kind) { return kObjects[std::min(std::max(kind, 0), OBJ_KIND_COUNT - 1)].name; }
const char* ObjectStem(int kind) { return kObjects[std::min(std::max(kind, 0), OBJ_KIND_COUNT - 1)].stem; }

void DrawObject(cairo_t* cr, int kind, double size, const Rgba& tint, double amount) {
    cairo_save(cr);
    cairo_scale(cr, size / 100.0, size / 100.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Painter p{cr, tint, amount};
    DrawKind(p, kind);
    cairo_restore(cr);
}

void DrawFeature(cairo_t* cr, const Feature& f, const Rgba& colour) {
    switch (f.type) {
        case Feature::WINDOW: {
            gen::RoundedRect(cr, f.x, f.y, f.w, f.h, 3);
            gen::SetColor(cr, pal::WoodDark);
            cairo_fill(cr);
            gen::RoundedRect(cr, f.x + 3, f.y + 3, f.w - 6, f.h - 6, 2);
            gen::FillVertical(cr, f.y, f.y + f.h, gen::Lighter(colour, 0.3), gen::Darker(colour, 0.15));
            cairo_fill(cr);
            cairo_move_to(cr, f.x + f.w / 2, f.y + 3);
            cairo_line_to(cr, f.x + f.w / 2, f.y + f.h - 3);
            cairo_move_to(cr, f.x + 3, f.y + f.h / 2);
            cairo_line_to(cr, f.x + f.w - 3, f.y + f.h / 2);
            gen::SetColor(cr, pal::WoodDark);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            break;
        }
        case Feature::DOOR: {
            cairo_move_to(cr, f.x, f.y + f.h);
            cairo_line_to(cr, f.x, f.y + f.w / 2);
            cairo_arc(cr, f.x + f.w / 2, f.y + f.w / 2, f.w / 2, kPi, 2 * kPi);
            cairo_line_to(cr, f.x + f.w, f.y + f.h);
            cairo_close_path(cr);
            gen::FillVertical(cr, f.y, f.y + f.h, gen::Lighter(colour, 0.2), gen::Darker(colour, 0.3));
            cairo_fill_preserve(cr);
            gen::SetColor(cr, pal::Ink);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, f.x + f.w / 2, f.y + 6);
            cairo_line_to(cr, f.x + f.w / 2, f.y + f.h);
            gen::SetColor(cr, gen::Darker(colour, 0.45));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            cairo_arc(cr, f.x + f.w * 0.78, f.y + f.h * 0.6, 2.5, 0, 2 * kPi);
            gen::SetColor(cr, pal::Gold);
            cairo_fill(cr);
            break;
        }
        case Feature::SIGN: {
            gen::RoundedRect(cr, f.x, f.y, f.w, f.h, 5);
            gen::FillVertical(cr, f.y, f.y + f.h, gen::Lighter(colour, 0.3), gen::Darker(colour, 0.25));
            cairo_fill_preserve(cr);
            gen::SetColor(cr, pal::Ink);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_save(cr);
            cairo_translate(cr, f.x + f.w / 2, f.y + f.h / 2);
            const int symbol[3] = {OBJ_MUG, OBJ_KEY, OBJ_BOOT};
            DrawObject(cr, symbol[f.variant % 3], f.h * 0.8, pal::Cream, 0.0);
            cairo_restore(cr);
            break;
        }
    }
}

Scene PaintStreet(cairo_t* cr, int w, int h, uint64_t seed) {
    gen::Rng rng(seed * 7919 + 17);
    Scene scene;
    scene.w = w;
    scene.h = h;
    const int variant = (int)(seed % 3);   // 0 dusk, 1 evening, 2 day
    const double ground = h * 0.70;

    // Sky.
    cairo_rectangle(cr, 0, 0, w, ground);
    Rgba top = pal::Night, bottom = gen::Mix(pal::Purple, pal::Orange, 0.55);
    if (variant == 1) bottom = gen::Mix(pal::Night, pal::Teal, 0.45);
    if (variant == 2) {
        top = gen::Mix(pal::Blue, pal::Night, 0.2);
        bottom = gen::Mix(pal::Cream, pal::Blue, 0.25);
    }
    gen::FillVertical(cr, 0, ground, top, bottom);
    cairo_fill(cr);
    if (variant != 2) {
        for (int i = 0; i < w / 6; ++i) {
            cairo_arc(cr, rng.Uniform(0, w), rng.Uniform(0, ground * 0.6), rng.Uniform(0.6, 1.6), 0, 2 * kPi);
            gen::SetColor(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.2, 0.7)));
            cairo_fill(cr);
        }
    }
    {
        const double cx = rng.Uniform(w * 0.15, w * 0.85), cy = rng.Uniform(40, 90);
        cairo_arc(cr, cx, cy, 70, 0, 2 * kPi);
        gen::FillPattern(cr, gen::RadialGradient(cx, cy, 70, gen::Hex(0xFFF8E8, 0.45), gen::Hex(0xFFF8E8, 0.0)));
        cairo_arc(cr, cx, cy, 26, 0, 2 * kPi);
        gen::SetColor(cr, variant == 2 ? gen::Lighter(pal::Yellow, 0.4) : pal::Cream);
        cairo_fill(cr);
    }
    // Hills, far and near.
    for (int layer = 0; layer < 2; ++layer) {
        const double base = ground - 90 + layer * 40;
        const double amp = 30 - layer * 8, phase = rng.Uniform(0, 6.28), freq = rng.Uniform(0.006, 0.012);
        cairo_move_to(cr, 0, ground);
        for (int x = 0; x <= w; x += 8)
            cairo_line_to(cr, x, base - amp * std::sin(x * freq + phase) - amp * 0.4 * std::sin(x * freq * 2.7 + phase));
        cairo_line_to(cr, w, ground);
        cairo_close_path(cr);
        Rgba hill = variant == 2 ? gen::Mix(pal::Green, pal::Blue, 0.45 - layer * 0.2) : gen::Mix(pal::Night, pal::Slate, 0.4 + layer * 0.3);
        gen::FillVertical(cr, base - amp, ground, gen::Lighter(hill, 0.1), gen::Darker(hill, 0.2));
        cairo_fill(cr);
    }
    // Houses.
    const Rgba walls[] = {gen::Darker(pal::Parchment, 0.1), gen::Lighter(pal::Wood, 0.25), gen::Mix(pal::Red, pal::Parchment, 0.45),
                          gen::Mix(pal::Teal, pal::Parchment, 0.4), gen::Mix(pal::Orange, pal::Parchment, 0.4),
                          gen::Mix(pal::Purple, pal::Parchment, 0.5)};
    const Rgba roofs[] = {pal::WoodDark, gen::Darker(pal::Red, 0.35), pal::Slate, gen::Darker(pal::Teal, 0.4)};
    const double night = variant == 2 ? 0.0 : (variant == 0 ? 0.25 : 0.4);
    double x = rng.Uniform(-30, 0);
    int signs = 0;
    while (x < w) {
        const double hw = rng.Uniform(130, 200), hh = rng.Uniform(150, 230);
        const double top = ground - hh;
        const Rgba wall = gen::Darker(walls[rng.Int(6)], night);
        const Rgba roof = gen::Darker(roofs[rng.Int(4)], night * 0.5);
        // Chimney, roof, wall.
        cairo_rectangle(cr, x + hw * 0.7, top - 60, 18, 50);
        gen::FillVertical(cr, top - 60, top, gen::Darker(pal::Red, 0.3 + night), gen::Darker(pal::Red, 0.5 + night * 0.5));
        cairo_fill(cr);
        cairo_move_to(cr, x - 10, top + 4);
        cairo_line_to(cr, x + hw / 2, top - rng.Uniform(50, 80));
        cairo_line_to(cr, x + hw + 10, top + 4);
        cairo_close_path(cr);
        gen::FillVertical(cr, top - 80, top, gen::Lighter(roof, 0.15), gen::Darker(roof, 0.25));
        cairo_fill_preserve(cr);
        gen::SetColor(cr, pal::Ink);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_rectangle(cr, x, top, hw, hh);
        gen::FillVertical(cr, top, ground, gen::Lighter(wall, 0.1), gen::Darker(wall, 0.2));
        cairo_fill_preserve(cr);
        gen::SetColor(cr, gen::Darker(wall, 0.45));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Windows in rows, a door, sometimes a sign.
        const int cols = hw > 165 ? 3 : 2;
        const int rows = hh > 190 ? 2 : 1;
        const double ww = 26, wh = 32;
        const double doorCol = rng.Int(cols);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (r == rows - 1 && c == doorCol) continue;
                Feature f{Feature::WINDOW, x + (c + 0.5) * hw / cols - ww / 2, top + 24 + r * 70, ww, wh, pal::Gold, 0};
                if (variant == 2 || rng.Int(4) == 0) f.colour = gen::Mix(pal::Blue, pal::Cream, 0.35);
                DrawFeature(cr, f, f.colour);
                scene.features.push_back(f);
            }
        }
        const double dw = 34, dh = 56;
        Feature door{Feature::DOOR, x + (doorCol + 0.5) * hw / cols - dw / 2, ground - dh, dw, dh,
                     gen::Darker(roofs[rng.Int(4)], 0.1), 0};
        DrawFeature(cr, door, door.colour);
        scene.features.push_back(door);
        if (rng.Int(2) == 0 || signs == 0) {
            Feature sign{Feature::SIGN, door.x + dw + 8, ground - dh - 10, 44, 28, gen::Darker(pal::Teal, 0.1), signs++};
            if (sign.x + sign.w < x + hw - 4 && sign.x + sign.w < w) {
                cairo_move_to(cr, sign.x + 8, sign.y - 8);
                cairo_line_to(cr, sign.x + 8, sign.y);
                cairo_move_to(cr, sign.x + sign.w - 8, sign.y - 8);
                cairo_line_to(cr, sign.x + sign.w - 8, sign.y);
                gen::SetColor(cr, pal::Ink);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                DrawFeature(cr, sign, sign.colour);
                scene.features.push_back(sign);
            }
        }
        x += hw + rng.Uniform(6, 30);
    }
    // The street.
    cairo_rectangle(cr, 0, ground, w, h - ground);
    const Rgba stone = variant == 2 ? gen::Mix(pal::Grey, pal::Parchment, 0.3) : gen::Mix(pal::Slate, pal::Grey, 0.4);
    gen::FillVertical(cr, ground, h, gen::Darker(stone, 0.1), gen::Darker(stone, 0.45));
    cairo_fill(cr);
    for (double y = ground + 8; y < h; y += 16 + (y - ground) * 0.08) {
        for (double sx = rng.Uniform(-20, 0); sx < w; sx += rng.Uniform(26, 44)) {
            Ellipse(cr, sx, y, 12 + (y - ground) * 0.05, 5 + (y - ground) * 0.02);
            gen::SetColor(cr, gen::Hex(0xFFFFFF, rng.Uniform(0.03, 0.09)));
            cairo_fill(cr);
        }
    }
    // Lamp posts with their glow.
    for (double lx = rng.Uniform(60, 200); lx < w - 20; lx += rng.Uniform(260, 380)) {
        cairo_rectangle(cr, lx - 3, ground - 120, 6, 150);
        gen::SetColor(cr, pal::Ink);
        cairo_fill(cr);
        cairo_arc(cr, lx, ground - 126, 60, 0, 2 * kPi);
        gen::FillPattern(cr, gen::RadialGradient(lx, ground - 126, 60, gen::Hex(0xF2B63D, 0.35), gen::Hex(0xF2B63D, 0.0)));
        gen::RoundedRect(cr, lx - 9, ground - 140, 18, 24, 4);
        gen::FillVertical(cr, ground - 140, ground - 116, gen::Lighter(pal::Yellow, 0.5), pal::Orange);
        cairo_fill(cr);
    }
    // Bushes along the front.
    for (double bx = rng.Uniform(-40, 0); bx < w; bx += rng.Uniform(120, 220)) {
        const double by = h - rng.Uniform(10, 40);
        for (int k = 0; k < 5; ++k) {
            const double r = rng.Uniform(22, 38);
            const double cx = bx + rng.Uniform(-30, 30), cy = by - rng.Uniform(0, 30);
            cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
            const Rgba leaf = gen::Darker(pal::Green, 0.2 + night * 0.6);
            gen::FillPattern(cr, gen::RadialGradient(cx - r * 0.3, cy - r * 0.4, r * 1.3, gen::Lighter(leaf, 0.25), gen::Darker(leaf, 0.35)));
        }
    }
    // Barrels and crates by the walls.
    for (int k = 0; k < 2 + rng.Int(3); ++k) {
        const double bx = rng.Uniform(20, w - 60), by = ground + rng.Uniform(-6, 20);
        if (rng.Int(2)) {
            gen::RoundedRect(cr, bx, by - 46, 36, 46, 8);
            gen::FillVertical(cr, by - 46, by, gen::Darker(pal::Wood, night * 0.5), gen::Darker(pal::WoodDark, night * 0.5));
            cairo_fill_preserve(cr);
            gen::SetColor(cr, pal::Ink);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            for (double yy : {by - 36, by - 12}) {
                cairo_move_to(cr, bx + 2, yy);
                cairo_line_to(cr, bx + 34, yy);
            }
            gen::SetColor(cr, pal::Slate);
            cairo_stroke(cr);
        } else {
            cairo_rectangle(cr, bx, by - 40, 44, 40);
            gen::FillVertical(cr, by - 40, by, gen::Darker(gen::Lighter(pal::Wood, 0.2), night * 0.5), gen::Darker(pal::Wood, 0.2 + night * 0.5));
            cairo_fill_preserve(cr);
            gen::SetColor(cr, pal::Ink);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, bx, by - 40);
            cairo_line_to(cr, bx + 44, by);
            cairo_move_to(cr, bx + 44, by - 40);
            cairo_line_to(cr, bx, by);
            gen::SetColor(cr, gen::Darker(pal::WoodDark, 0.2));
            cairo_stroke(cr);
        }
    }
    return scene;
}

void HudPanel(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, 0, 8, 1024, 160);
    gen::FillVertical(cr, 8, 168, pal::Wood, pal::WoodDark);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, 1024, 10);
    gen::FillVertical(cr, 0, 10, gen::Lighter(pal::Gold, 0.2), pal::GoldDark);
    cairo_fill(cr);
    gen::RoundedRect(cr, x, y, w, h, 14);
    gen::FillVertical(cr, y, y + h, gen::Darker(pal::Night, 0.1), gen::Darker(pal::Night, 0.45));
    cairo_fill_preserve(cr);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

bool WriteJpeg(gen::GenContext& ctx, const std::string& gameName, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = (JDIMENSION)w;
    cinfo.image_height = (JDIMENSION)h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row((size_t)w * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + (size_t)cinfo.next_scanline * stride);
        for (int x = 0; x < w; ++x) {
            row[(size_t)x * 3 + 0] = Channel(src[x], 16);
            row[(size_t)x * 3 + 1] = Channel(src[x], 8);
            row[(size_t)x * 3 + 2] = Channel(src[x], 0);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool ok = ctx.WriteBinary(gameName, out, outSize);
    std::free(out);
    return ok;
}

Rgba AverageColour(cairo_surface_t* s, double x, double y, double w, double h) {
    cairo_surface_flush(s);
    const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int x0 = std::max(0, (int)x), y0 = std::max(0, (int)y);
    const int x1 = std::min(sw, (int)(x + w)), y1 = std::min(sh, (int)(y + h));
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int yy = y0; yy < y1; yy += 2) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (size_t)yy * stride);
        for (int xx = x0; xx < x1; xx += 2) {
            const uint32_t px = row[xx];
            r += Channel(px, 16);
            g += Channel(px, 8);
            b += Channel(px, 0);
            ++n;
        }
    }
    if (n == 0) return pal::Slate;
    return Rgba{r / n / 255.0, g / n / 255.0, b / n / 255.0, 1.0};
}

bool OpaqueBox(cairo_surface_t* s, int* x0, int* y0, int* x1, int* y1) {
    cairo_surface_flush(s);
    const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int ax = sw, ay = sh, bx = -1, by = -1;
    for (int y = 0; y < sh; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
        for (int x = 0; x < sw; ++x) {
            if ((row[x] >> 24) == 0) continue;
            ax = std::min(ax, x);
            ay = std::min(ay, y);
            bx = std::max(bx, x);
            by = std::max(by, y);
        }
    }
    if (bx < 0) return false;
    *x0 = ax;
    *y0 = ay;
    *x1 = bx + 1;
    *y1 = by + 1;
    return true;
}

cairo_surface_t* Crop(cairo_surface_t* s, int x0, int y0, int x1, int y1, int margin, int* outX, int* outY) {
    const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(sw, x1 + margin);
    y1 = std::min(sh, y1 + margin);
    cairo_surface_t* out = gen::NewSurface(std::max(1, x1 - x0), std::max(1, y1 - y0));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, -x0, -y0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    *outX = x0;
    *outY = y0;
    return out;
}

}  // namespace minigame_art
