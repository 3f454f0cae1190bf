/*
 * Draws small objects and a night street as vector art with cairo, and reads finished surfaces
 * back to measure, crop or save them as JPEG. MakeStreet turns a size and a seed into a Street, a
 * flat list of props with positions, colours and variant numbers. PaintStreet walks that list in
 * four depth layers, and PerchesOf walks it again to find places where something could sit, hang
 * or stand. The list is the shared state: painters, skyline and perches repeat the same offsets
 * and formulas, so a changed shape has to be changed in each. Street code draws its random numbers
 * from generators seeded by the street's seed. The path left by one drawing step matters to the
 * next, because cairo's save and restore do not cover it.
 */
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
// Looked up directly by kind number, so the rows must stand in the order of the OBJ_ constants. If
// OBJ_KIND_COUNT grows without a new row here, the extra entries hold null pointers and ObjectName
// and ObjectStem hand those out.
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
    // Borrowed from the caller for the length of one drawing; the painter neither keeps a
    // reference nor releases it.
    cairo_t* cr;
    Rgba tint;
    // How far colours move toward the tint, meant to run from 0 (own colours) to 1 (tint only).
    // Shine also uses it to fade the highlight.
    double amount;
    // The tint is given the alpha of `c` before mixing, so tinting shifts the hue but leaves the
    // opacity as it was.
    Rgba C(const Rgba& c) const { return gen::Mix(c, Rgba{tint.r, tint.g, tint.b, c.a}, amount); }
    // Fills the current path with the body gradient of `c` and rims it in ink; the path is used up.
    void Body(const Rgba& c, double y0 = -50, double y1 = 50, double rim = 3.0) const {
        // FillVertical leaves the path in place, which is why the stroke below can rim the same
        // shape. The gradient runs from y0 to y1, so callers pass the top and bottom of their
        // shape; with the defaults a small shape would show only a slice of the shading.
        gen::FillVertical(cr, y0, y1, C(gen::Lighter(c, 0.35)), C(gen::Darker(c, 0.3)));
        gen::SetColor(cr, C(pal::Ink));
        cairo_set_line_width(cr, rim);
        cairo_stroke(cr);
    }
    // A soft highlight ellipse on the upper part of a body.
    void Shine(double cx, double cy, double rx, double ry) const {
        gen::Ellipse(cr, cx, cy, rx, ry);
        // The highlight weakens as the tint grows and is gone at amount 1, so a fully tinted
        // object becomes a flat silhouette. For the shop signs, with amount 0.55, the alpha is
        // 0.35 * 0.45, about 0.16.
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


// Walks points * 2 corners, even ones on radius r0 and odd ones on r1. Five points give ten
// corners 36 degrees apart. The quarter turn taken off the angle puts the first tip straight up,
// since y grows downward, and `turn` rotates from there.
void StarPath(cairo_t* cr, double cx, double cy, double r0, double r1, int points, double turn) {
    for (int i = 0; i < points * 2; ++i) {
        const double a = turn + i * kPi / points - kPi / 2;
        const double r = (i % 2) ? r1 : r0;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Starts at the bottom tip, climbs the left lobe to the notch at y = -20 * s and comes back down
// the right lobe. It only adds the path; the caller fills it.
void HeartPath(cairo_t* cr, double s) {
    cairo_move_to(cr, 0, 40 * s);
    cairo_curve_to(cr, -55 * s, 5 * s, -40 * s, -45 * s, 0, -20 * s);
    cairo_curve_to(cr, 40 * s, -45 * s, 55 * s, 5 * s, 0, 40 * s);
    cairo_close_path(cr);
}

// Every shape is laid out around the origin in a box of roughly -50 to 50, and DrawObject scales
// that box to the wanted size. Parts are painted back to front, and each step uses up its path,
// because cairo_arc would otherwise draw a line from the leftover point to its own start.
void DrawKind(const Painter& p, int kind) {
    cairo_t* cr = p.cr;
    switch (kind) {
        case OBJ_KEY:
            // Even-odd makes the inner circle a hole in the bow. The shaft starts at x = -7 and
            // the bow ends at x = -6, so their thin overlap would also be left empty, but the 3
            // unit rim covers it. A deeper overlap would show as a gap.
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
            // The handle is one arc stroked twice, 11 wide in ink and then 6 wide in blue, which
            // leaves 2.5 units of ink on either side. The mug body comes afterwards and hides the
            // two ends.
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
            // Going backwards from pi to 0 passes the lowest point of the circle, so the handle's
            // crook bends down and then up on the right, ending at (16, 34).
            cairo_arc_negative(cr, 8, 34, 8, kPi, 0);
            p.Stroke(pal::WoodDark, 5);
            cairo_move_to(cr, -44, -2);
            cairo_arc(cr, 0, -2, 44, kPi, 2 * kPi);
            // The dome's arc ends at the right corner, so the scallops must run from right to left
            // to continue the same outline. Each is 22 wide: i = 3 goes from x = 44 to 22, and i =
            // 0 goes from -22 to -44, where the path closes.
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
            // The two circles form a band with an open middle only under the even-odd rule. The
            // rule is put back to winding before the stone is drawn.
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
        case OBJ_MOON: {
            // A crescent: the outer arc of a disk the long way round between the two points where
            // a second disk over its upper right cuts it, and back along the second disk's edge.
            const double R = 42, cx = 17, cy = -12, r = 37;
            // The disk centres lie d = 20.8 apart in direction phi, about -35 degrees. That is
            // more than the radii's difference (5) and less than their sum (79), so the edges
            // cross at two points. New radii or offsets must keep to those limits, or the square
            // root below gets a negative number.
            const double d = std::hypot(cx, cy), phi = std::atan2(cy, cx);
            // `along` is the distance from the first centre to the line through both crossing
            // points, and `half` is half the length of that line. With these numbers they are
            // (1764 - 1369 + 433) / 41.6 = 19.9 and about 37.0.
            const double along = (R * R - r * r + d * d) / (2 * d), half = std::sqrt(R * R - along * along);
            // Half the angle the bite takes out of the big disk, about 62 degrees. The crossing
            // points therefore lie at about 26 and -97 degrees on its edge.
            const double spread = std::atan2(half, along);
            cairo_new_path(cr);
            // Adding a full turn to the end angle makes the arc sweep about 237 degrees, round the
            // bottom and left, instead of the short way through the bite.
            cairo_arc(cr, 0, 0, R, phi + spread, phi - spread + 2 * kPi);
            // The end points seen from the second disk's centre; the way back passes the point of
            // its edge nearest the first disk's centre.
            const double x2 = R * std::cos(phi - spread), y2 = R * std::sin(phi - spread);
            const double x1 = R * std::cos(phi + spread), y1 = R * std::sin(phi + spread);
            const double from = std::atan2(y2 - cy, x2 - cx), to = std::atan2(y1 - cy, x1 - cx), via = phi + kPi;
            // Measures how far one turns backwards from `from` to reach `via`. fmod keeps the sign
            // of its first argument, so a full turn is added and the remainder taken again to land
            // between 0 and 2 pi.
            const double toVia = std::fmod(std::fmod(from - via, 2 * kPi) + 2 * kPi, 2 * kPi);
            const double toEnd = std::fmod(std::fmod(from - to, 2 * kPi) + 2 * kPi, 2 * kPi);
            // If `via` is met before the end when turning backwards, backwards is the way along
            // the inner edge. Here it is met after about 89 of 177 degrees, so the negative arc is
            // taken. The other branch serves proportions where the order is reversed.
            if (toVia < toEnd) cairo_arc_negative(cr, cx, cy, r, from, to);
            else cairo_arc(cr, cx, cy, r, from, to);
            cairo_close_path(cr);
            p.Body(pal::Cream, -42, 42);
            break;
        }
        case OBJ_CLOCK:
            cairo_arc(cr, 0, 0, 42, 0, 2 * kPi);
            p.Body(pal::Wood, -42, 42);
            cairo_arc(cr, 0, 0, 32, 0, 2 * kPi);
            p.Body(pal::Cream, -32, 32, 2);
            // Twelve ticks 30 degrees apart, from radius 26 to 30, which keeps them inside the
            // dial of radius 32. They stay in the path and are stroked together with the two hands
            // below.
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
            // Petal centres sit 18 units from the middle and about 21 from each other, less than
            // two radii of 14, so neighbours overlap. Each petal is filled and rimmed by itself,
            // so a later one lies over the edge of the one before.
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
            // Five ribs fan out from the foot. The outer ones end lower, at y = -22 against -34 in
            // the middle, to follow the curved upper edge.
            for (int i = -2; i <= 2; ++i) {
                cairo_move_to(cr, 0, 34);
                cairo_line_to(cr, i * 15, -34 + std::abs(i) * 6);
            }
            p.Stroke(gen::Darker(pal::Orange, 0.4), 2);
            break;
        case OBJ_COIN:
        // An unknown kind draws the coin. ObjectName and ObjectStem clamp instead, so a negative
        // kind is drawn as a coin but named after the first table row.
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

// Cairo's 32-bit pixels are whole numbers in the machine's byte order, with alpha in the top byte
// and then red, green and blue. Shifting the number, rather than picking bytes from memory, works
// on either byte order.
uint8_t Channel(uint32_t px, int shift) { return (uint8_t)((px >> shift) & 0xFF); }

}  // namespace

// Counts pixels whose alpha is not zero, so faint antialiased edge pixels count as much as solid
// ones. The surface must be an image surface with an alpha channel, since the top byte of each
// pixel is read as alpha.
int CountOpaque(cairo_surface_t* s) {
    // Drawing may still be pending inside cairo; without the flush the memory read below could be
    // out of date.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int n = 0;
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and can be larger than w * 4, so the row address is worked out on
        // the byte pointer before the cast.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
        for (int x = 0; x < w; ++x) n += (row[x] >> 24) != 0;
    }
    return n;
}

// The kind is clamped to the table: -1 gives the first entry and a number past the end gives the
// last. ObjectStem does the same, so the two always describe the same object.
const char* ObjectName(int kind) { return kObjects[std::min(std::max(kind, 0), OBJ_KIND_COUNT - 1)].name; }
const char* ObjectStem(int kind) { return kObjects[std::min(std::max(kind, 0), OBJ_KIND_COUNT - 1)].stem; }

// Draws the object centred on the current origin, so the caller translates first. The caller's
// path should be empty, because a leftover point would be joined to shapes that begin with an arc.
// The size must not be 0: cairo rejects a zero scale and the context then stays in an error state.
void DrawObject(cairo_t* cr, int kind, double size, const Rgba& tint, double amount) {
    cairo_save(cr);
    // Shapes are drawn in a 100 unit box, so line widths scale along with them. At size 50 the
    // usual 3 unit rim comes out 1.5 wide.
    cairo_scale(cr, size / 100.0, size / 100.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Painter p{cr, tint, amount};
    DrawKind(p, kind);
    cairo_restore(cr);
}

// ---- the street at dusk --------------------------------------------------------------------------

namespace {

// Everything in the street is seen in the last light: colours lean toward the night blue.
Rgba Dusk(const Rgba& c, double t) { return gen::Mix(c, Rgba{pal::Night.r, pal::Night.g, pal::Night.b, c.a}, t); }

// MakeHouses picks from this table with the literal 6, from kDoors with 5 and from kSignSymbols
// with 7, while PaintHouse takes the roof modulo 4. Adding or removing an entry means changing the
// matching number.
const Rgba kWalls[] = {gen::Darker(pal::Parchment, 0.1), gen::Lighter(pal::Wood, 0.3), gen::Mix(pal::Red, pal::Parchment, 0.45),
                       gen::Mix(pal::Teal, pal::Parchment, 0.45), gen::Mix(pal::Orange, pal::Parchment, 0.4),
                       gen::Mix(pal::Purple, pal::Parchment, 0.5)};
const Rgba kRoofs[] = {pal::WoodDark, gen::Darker(pal::Red, 0.35), pal::Slate, gen::Darker(pal::Teal, 0.4)};
const Rgba kDoors[] = {gen::Darker(pal::Red, 0.25), gen::Darker(pal::Teal, 0.3), pal::WoodDark, gen::Darker(pal::Blue, 0.3),
                       gen::Darker(pal::Green, 0.35)};
const Rgba kLamp = Rgba{pal::Gold.r, pal::Gold.g, pal::Gold.b, 1.0};
const int kSignSymbols[] = {OBJ_MUG, OBJ_KEY, OBJ_BOOT, OBJ_FISH, OBJ_BOTTLE, OBJ_CANDLE, OBJ_HAT};

// Depth of a prop, from back to front: stars, houses, things on the houses, things standing on the
// ground. Unlisted types fall into layer 2, so a new type that stands on the pavement needs its
// own case here, or PaintGround will cover its foot.
int LayerOf(Prop::Type t) {
    switch (t) {
        case Prop::STAR: return 0;
        case Prop::HOUSE: return 1;
        case Prop::LAMP:
        case Prop::BARREL:
        case Prop::CRATE:
        case Prop::BUSH: return 3;
        default: return 2;
    }
}

void Stroke(cairo_t* cr, const Rgba& c, double width) {
    gen::SetColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Fill(cairo_t* cr, const Rgba& c) {
    gen::SetColor(cr, c);
    cairo_fill(cr);
}

// A filled body with a vertical gradient and a rim, the path used up.
void Body(cairo_t* cr, double y0, double y1, const Rgba& c, const Rgba& rim, double rimWidth) {
    gen::FillVertical(cr, y0, y1, gen::Lighter(c, 0.15), gen::Darker(c, 0.25));
    Stroke(cr, rim, rimWidth);
}

// The colour fades to the same hue at zero alpha, so the rim vanishes into whatever lies behind it
// without an edge. Callers draw the glowing thing after this, on top of the light.
void Glow(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double alpha) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    gen::FillPattern(cr, gen::RadialGradient(cx, cy, r, Rgba{c.r, c.g, c.b, alpha}, Rgba{c.r, c.g, c.b, 0.0}));
}

void PaintSky(cairo_t* cr, const Street& s) {
    const double n = s.night;
    cairo_rectangle(cr, 0, 0, s.w, s.ground);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, s.ground);
    // The three stops shift with the hour. Near the horizon the share of night blue grows from 0.2
    // to 0.65 as night goes from 0 to 1, so the orange band fades out while the top only gets
    // somewhat darker.
    const Rgba top = gen::Darker(pal::Night, 0.35 + 0.2 * n);
    const Rgba mid = gen::Mix(pal::Night, pal::Purple, 0.35 - 0.15 * n);
    const Rgba low = gen::Mix(gen::Mix(pal::Purple, pal::Orange, 0.55), pal::Night, 0.2 + 0.45 * n);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, low.r, low.g, low.b);
    gen::FillPattern(cr, sky);
    // A separate generator, not the one that built the street, so painting takes no numbers from
    // the layout and the same street gets the same stars on each repaint. The ground and the far
    // roofs do this with other multipliers, which keeps their patterns apart.
    gen::Rng rng(s.seed * 31 + 5);
    for (int i = 0; i < s.w / 7; ++i) {
        const double x = rng.Uniform(0, s.w), y = rng.Uniform(0, s.ground * 0.55), r = rng.Uniform(0.5, 1.3);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        // Stars thin out toward the horizon. The factor is 1 at the top and about 0.31 at the
        // lowest allowed height, 0.55 / 0.8 of the way down the fade.
        Fill(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.25, 0.75) * (1 - y / (s.ground * 0.8))));
    }
    // The flag affects only the painting. MakeSmallThings and PerchesOf keep their distance from
    // moonX and moonY even when no moon is shown.
    if (s.moon) {
        Glow(cr, s.moonX, s.moonY, 80, pal::Cream, 0.35);
        cairo_arc(cr, s.moonX, s.moonY, 24, 0, 2 * kPi);
        gen::FillVertical(cr, s.moonY - 24, s.moonY + 24, pal::Cream, gen::Mix(pal::Cream, pal::Parchment, 0.6));
        // FillVertical kept the disk's path; without this the first spot would be joined to it and
        // the disk filled again in the spot's colour.
        cairo_new_path(cr);
        const double spots[3][3] = {{-8, -6, 5}, {7, 5, 4}, {-3, 10, 3}};
        for (const auto& d : spots) {
            cairo_arc(cr, s.moonX + d[0], s.moonY + d[1], d[2], 0, 2 * kPi);
            Fill(cr, gen::Hex(0xD8CBB0, 0.45));
        }
    }
}

// The roofs of the town further off, dark against the sky, with a few lit windows.
void PaintFarRoofs(cairo_t* cr, const Street& s) {
    gen::Rng rng(s.seed * 37 + 11);
    const Rgba far = gen::Darker(gen::Mix(pal::Night, pal::Slate, 0.35), 0.15 + 0.15 * s.night);
    // Starts left of the picture so the first roof is usually cut by the edge. Each step moves by
    // the width plus -10 to 8, so roofs may overlap a little or leave a narrow gap.
    double x = rng.Uniform(-40, 0);
    while (x < s.w) {
        const double w = rng.Uniform(50, 110), h = rng.Uniform(70, 150), top = s.ground - h;
        cairo_move_to(cr, x, s.ground);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + w / 2, top - rng.Uniform(18, 36));
        cairo_line_to(cr, x + w, top);
        cairo_line_to(cr, x + w, s.ground);
        cairo_close_path(cr);
        Fill(cr, far);
        // Three tries at a window, each with one chance in three. The offsets keep the 6 by 8 pane
        // at least 10 from the right wall and 12 above the ground line, even for the narrowest and
        // lowest house of 50 by 70.
        for (int k = 0; k < 3; ++k) {
            if (rng.Int(3) != 0) continue;
            cairo_rectangle(cr, x + rng.Uniform(8, w - 16), top + rng.Uniform(10, h - 20), 6, 8);
            Fill(cr, gen::Hex(0xF2B63D, 0.55));
        }
        x += w + rng.Uniform(-10, 8);
    }
}

void PaintGround(cairo_t* cr, const Street& s) {
    const double n = s.night, g = s.ground;
    // The pavement along the walls, then the cobbled road.
    cairo_rectangle(cr, 0, g, s.w, 26);
    gen::FillVertical(cr, g, g + 26, Dusk(gen::Mix(pal::Grey, pal::Parchment, 0.2), 0.45 + 0.15 * n),
                      Dusk(pal::Grey, 0.55 + 0.15 * n));
    cairo_new_path(cr);
    cairo_move_to(cr, 0, g + 26);
    cairo_line_to(cr, s.w, g + 26);
    Stroke(cr, Dusk(pal::Ink, 0.2), 2);
    cairo_rectangle(cr, 0, g + 27, s.w, s.h - g - 27);
    const Rgba stone = gen::Mix(pal::Slate, pal::Grey, 0.35);
    gen::FillVertical(cr, g + 27, s.h, Dusk(stone, 0.4 + 0.1 * n), Dusk(gen::Darker(stone, 0.3), 0.45 + 0.1 * n));
    cairo_new_path(cr);
    gen::Rng rng(s.seed * 41 + 3);
    // Rows spread out toward the viewer to suggest depth, and the stones grow with them. At 34
    // below the ground line the next row is about 16 away and a stone is 12.7 in half width; at
    // 200 below it is 28 and 21.
    for (double y = g + 34; y < s.h; y += 14 + (y - g) * 0.07) {
        // Each row begins at a new random offset left of the picture, so the stones do not line up
        // in columns.
        for (double x = rng.Uniform(-20, 0); x < s.w; x += rng.Uniform(26, 40)) {
            Ellipse(cr, x, y, 11 + (y - g) * 0.05, 4 + (y - g) * 0.02);
            Fill(cr, gen::Hex(0xFFFFFF, rng.Uniform(0.03, 0.08)));
        }
    }
}

// Paints from back to front: chimney, roof, wall. The roof covers the chimney's foot, and the wall
// covers the lower edge of the roof between the eaves, which stick out 12 on each side.
void PaintHouse(cairo_t* cr, const Street& s, const Prop& p) {
    const double n = s.night, top = p.y;
    const Rgba roof = Dusk(kRoofs[p.variant % 4], 0.25 + 0.15 * n);
    // The chimney.
    const double cx = p.x + p.w * (0.2 + 0.6 * (p.detail % 5) / 4.0);
    cairo_rectangle(cr, cx - 10, top - p.roof * 0.9, 20, p.roof * 0.9);
    gen::FillVertical(cr, top - p.roof, top, Dusk(gen::Darker(pal::Red, 0.25), 0.4), Dusk(gen::Darker(pal::Red, 0.5), 0.4));
    Stroke(cr, pal::Ink, 1.5);
    if ((p.detail / 5) % 2 == 0) {   // a flat cap
        cairo_rectangle(cr, cx - 13, top - p.roof * 0.9 - 6, 26, 7);
    } else {                         // a little pointed hood
        cairo_move_to(cr, cx - 14, top - p.roof * 0.9 + 1);
        cairo_line_to(cr, cx, top - p.roof * 0.9 - 9);
        cairo_line_to(cr, cx + 14, top - p.roof * 0.9 + 1);
        cairo_close_path(cr);
    }
    Body(cr, top - p.roof - 6, top - p.roof, Dusk(pal::Slate, 0.3), pal::Ink, 1.5);
    // The roof, with rows of tiles.
    cairo_move_to(cr, p.x - 12, top + 4);
    cairo_line_to(cr, p.x + p.w / 2, top - p.roof);
    cairo_line_to(cr, p.x + p.w + 12, top + 4);
    cairo_close_path(cr);
    cairo_save(cr);
    // The clip keeps the tile lines, drawn across the full width, inside the triangle. Preserving
    // the path lets the gradient fill the same triangle straight away.
    cairo_clip_preserve(cr);
    gen::FillVertical(cr, top - p.roof, top, gen::Lighter(roof, 0.12), gen::Darker(roof, 0.25));
    cairo_new_path(cr);
    for (double y = top - p.roof + 12; y < top + 4; y += 11) {
        cairo_move_to(cr, p.x - 12, y);
        cairo_line_to(cr, p.x + p.w + 12, y);
    }
    Stroke(cr, gen::Darker(roof, 0.35), 1.2);
    cairo_restore(cr);
    // The outline is built again because its path was used up, and stroked only after the restore,
    // since the clip would have cut off the outer half of the line.
    cairo_move_to(cr, p.x - 12, top + 4);
    cairo_line_to(cr, p.x + p.w / 2, top - p.roof);
    cairo_line_to(cr, p.x + p.w + 12, top + 4);
    cairo_close_path(cr);
    Stroke(cr, pal::Ink, 2);
    // The wall: lighter under the eaves, darker at the foot, a darker course at the bottom.
    const Rgba wall = Dusk(p.colour, 0.4 + 0.15 * n);
    cairo_rectangle(cr, p.x, top, p.w, s.ground - top);
    gen::FillVertical(cr, top, s.ground, gen::Lighter(wall, 0.06), gen::Darker(wall, 0.22));
    Stroke(cr, gen::Darker(wall, 0.5), 2);
    cairo_rectangle(cr, p.x + 1, s.ground - 12, p.w - 2, 12);
    Fill(cr, gen::Darker(wall, 0.3));
    cairo_rectangle(cr, p.x + 1, top + 1, p.w - 2, 8);
    Fill(cr, gen::Hex(0x000000, 0.18));
}

// `inset` shrinks the shape on all four sides, so one function gives both frame and glass. In the
// arched form the straight sides end w / 2 below the top, where a half circle takes over, so the
// height must be at least half the width.
void WindowPath(cairo_t* cr, const Prop& p, double inset) {
    const double x = p.x + inset, y = p.y + inset, w = p.w - 2 * inset, h = p.h - 2 * inset;
    if (p.variant == 1) {
        cairo_move_to(cr, x, y + h);
        cairo_line_to(cr, x, y + w / 2);
        cairo_arc(cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
        cairo_line_to(cr, x + w, y + h);
        cairo_close_path(cr);
    } else {
        gen::RoundedRect(cr, x, y, w, h, 2);
    }
}

void PaintWindow(cairo_t* cr, const Street& s, const Prop& p) {
    // The light goes down first, so frame and glass stay crisp on top and only the halo on the
    // wall remains visible.
    if (p.lit) Glow(cr, p.x + p.w / 2, p.y + p.h / 2, p.w * 1.25, pal::Gold, 0.22);
    WindowPath(cr, p, 0);
    Fill(cr, Dusk(pal::WoodDark, 0.2));
    // The glass is laid over the filled frame 4 smaller on each side; the strip left showing is
    // the frame.
    WindowPath(cr, p, 4);
    if (p.lit) {
        gen::FillVertical(cr, p.y, p.y + p.h, gen::Lighter(pal::Gold, 0.45), gen::Mix(pal::Gold, pal::Orange, 0.55));
    } else {
        gen::FillVertical(cr, p.y, p.y + p.h, Dusk(gen::Mix(pal::Blue, pal::Slate, 0.5), 0.45 + 0.2 * s.night),
                          Dusk(pal::Slate, 0.65));
    }
    cairo_new_path(cr);
    if (!p.lit) {
        // A glint of the evening sky in the glass.
        cairo_move_to(cr, p.x + 8, p.y + p.h - 12);
        cairo_line_to(cr, p.x + p.w - 12, p.y + 10);
        Stroke(cr, gen::Hex(0xFFFFFF, 0.12), 5);
    }
    cairo_move_to(cr, p.x + p.w / 2, p.y + 4);
    cairo_line_to(cr, p.x + p.w / 2, p.y + p.h - 4);
    if (p.detail == 0) {   // the cross bar
        cairo_move_to(cr, p.x + 4, p.y + p.h * 0.52);
        cairo_line_to(cr, p.x + p.w - 4, p.y + p.h * 0.52);
    }
    Stroke(cr, Dusk(pal::WoodDark, 0.2), 3);
    // The sill.
    gen::RoundedRect(cr, p.x - 5, p.y + p.h, p.w + 10, 6, 1.5);
    Body(cr, p.y + p.h, p.y + p.h + 6, Dusk(gen::Mix(pal::Parchment, pal::Slate, 0.35), 0.35), Dusk(pal::Ink, 0.1), 1.2);
}

void PaintDoor(cairo_t* cr, const Street& s, const Prop& p) {
    const Rgba c = Dusk(p.colour, 0.25 + 0.15 * s.night);
    // The bottom stays at p.y + p.h whatever the inset, so an inset of -4 widens the shape to the
    // sides and upward for the frame but does not push it below the ground line.
    auto path = [&](double inset) {
        const double x = p.x + inset, y = p.y + inset, w = p.w - 2 * inset, bottom = p.y + p.h;
        if (p.variant == 0) {
            cairo_move_to(cr, x, bottom);
            cairo_line_to(cr, x, y + w / 2);
            cairo_arc(cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
            cairo_line_to(cr, x + w, bottom);
            cairo_close_path(cr);
        } else {
            cairo_rectangle(cr, x, y, w, bottom - y);
        }
    };
    path(-4);
    Fill(cr, Dusk(gen::Mix(pal::Parchment, pal::Slate, 0.4), 0.4));   // the stone frame
    path(0);
    gen::FillVertical(cr, p.y, p.y + p.h, gen::Lighter(c, 0.12), gen::Darker(c, 0.3));
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Three lines at the quarters of the width suggest four planks. They run the full height, and
    // the clip trims them under an arched top.
    for (int k = 1; k < 4; ++k) {
        cairo_move_to(cr, p.x + p.w * k / 4.0, p.y);
        cairo_line_to(cr, p.x + p.w * k / 4.0, p.y + p.h);
    }
    Stroke(cr, gen::Darker(c, 0.35), 1.5);
    cairo_restore(cr);
    path(0);
    Stroke(cr, pal::Ink, 2);
    // Bit 0 of detail chooses the side of the handle and bit 1 its form, so detail 1 is a round
    // knob on the right. Both forms leave a small disc in the path for the shared Fill below.
    const double kx = (p.detail & 1) ? p.x + p.w - 10 : p.x + 10, ky = p.y + p.h * 0.58;
    if (p.detail & 2) {   // a ring to pull
        cairo_arc(cr, kx, ky + 4, 5, 0, 2 * kPi);
        Stroke(cr, Dusk(pal::Gold, 0.15), 2);
        cairo_arc(cr, kx, ky - 1, 2, 0, 2 * kPi);
    } else {              // a round knob
        cairo_arc(cr, kx, ky, 3, 0, 2 * kPi);
    }
    Fill(cr, Dusk(pal::Gold, 0.15));
    // The step.
    gen::RoundedRect(cr, p.x - 8, s.ground - 5, p.w + 16, 8, 2);
    Body(cr, s.ground - 5, s.ground + 3, Dusk(gen::Mix(pal::Grey, pal::Parchment, 0.3), 0.4), Dusk(pal::Ink, 0.1), 1.2);
}

// A shop sign: a board hanging by two chains from an iron arm above it.
void PaintSign(cairo_t* cr, const Street& s, const Prop& p) {
    const double armY = p.y - 12;
    cairo_move_to(cr, p.x - 6, armY);
    cairo_line_to(cr, p.x + p.w + 6, armY);
    cairo_move_to(cr, p.x + p.w + 6, armY);
    cairo_line_to(cr, p.x + p.w + 6, armY - 8);
    Stroke(cr, pal::Ink, 3);
    for (double cx : {p.x + 10, p.x + p.w - 10}) {
        cairo_move_to(cr, cx, armY);
        cairo_line_to(cr, cx, p.y);
    }
    Stroke(cr, Dusk(pal::Steel, 0.4), 1.5);
    gen::RoundedRect(cr, p.x, p.y, p.w, p.h, 5);
    Body(cr, p.y, p.y + p.h, Dusk(p.colour, 0.3 + 0.1 * s.night), pal::Ink, 2);
    gen::RoundedRect(cr, p.x + 4, p.y + 4, p.w - 8, p.h - 8, 3);
    Stroke(cr, Dusk(pal::Gold, 0.35), 1.2);
    cairo_save(cr);
    cairo_translate(cr, p.x + p.w / 2, p.y + p.h / 2);
    // The symbol is sized from the board's height, 36 * 0.72 or about 26, and tinted a little over
    // halfway to cream so that it reads as painted on the board.
    DrawObject(cr, kSignSymbols[p.variant % 7], p.h * 0.72, Dusk(pal::Cream, 0.2), 0.55);
    cairo_restore(cr);
}

// An iron arm on the wall ending in a hook at (x, y); w is the arm's length, to the left (detail 0)
// or to the right of the hook's wall end.
void PaintBracket(cairo_t* cr, const Street&, const Prop& p) {
    // Detail 0 puts the wall to the left of the hook and anything else to the right. With w = 30
    // and the hook at x = 100, the wall plate stands at 70 or at 130.
    const double dir = p.detail ? -1 : 1, wallX = p.x - dir * p.w, armY = p.y - 12;
    cairo_rectangle(cr, wallX - 3, armY - 10, 6, 20);
    Fill(cr, pal::Ink);
    cairo_move_to(cr, wallX, armY);
    cairo_line_to(cr, p.x, armY);
    cairo_move_to(cr, wallX, armY + 8);
    cairo_curve_to(cr, wallX + dir * p.w * 0.4, armY + 8, wallX + dir * p.w * 0.6, armY + 2, p.x - dir * 4, armY);
    Stroke(cr, pal::Ink, 2.5);
    // The hook.
    cairo_move_to(cr, p.x, armY);
    cairo_line_to(cr, p.x, p.y - 3);
    // The backward arc runs from (p.x, p.y - 3) through its lowest point at height p.y and up on
    // the right. PerchesOf uses the prop's own x and y as the hanging point, so the curve must
    // keep ending at this height.
    cairo_arc_negative(cr, p.x + 3, p.y - 3, 3, kPi, 0.2);
    Stroke(cr, Dusk(pal::Steel, 0.35), 1.8);
}

void PaintPlaque(cairo_t* cr, const Street& s, const Prop& p) {
    const double cx = p.x + p.w / 2, cy = p.y + p.h / 2;
    if (p.variant == 0) {   // a horseshoe, open end up
        cairo_arc(cr, cx, cy - 1, p.w * 0.38, 0.15 * kPi, 0.85 * kPi);
        cairo_arc(cr, cx, cy - 1, p.w * 0.38, 0.85 * kPi, 0.15 * kPi + 2 * kPi);
        cairo_new_path(cr);
        // The arc covers 1.4 pi through the bottom and leaves 0.6 pi open at the top. It is
        // stroked 6 wide in ink and again 3.5 wide in steel, which leaves a dark rim.
        cairo_arc(cr, cx, cy - 2, p.w * 0.36, -0.2 * kPi, 1.2 * kPi);
        Stroke(cr, pal::Ink, 6);
        cairo_arc(cr, cx, cy - 2, p.w * 0.36, -0.2 * kPi, 1.2 * kPi);
        Stroke(cr, Dusk(pal::Steel, 0.3 + 0.1 * s.night), 3.5);
    } else {                // a house number
        gen::RoundedRect(cr, p.x, p.y, p.w, p.h, 3);
        Body(cr, p.y, p.y + p.h, Dusk(p.colour, 0.3), pal::Ink, 1.5);
        char digit[4];
        // Yields 1 to 9, so one digit and its terminator fit easily in the buffer.
        std::snprintf(digit, sizeof digit, "%d", 1 + p.detail % 9);
        gen::CenteredText(cr, digit, cx, cy + 1, gen::DejaVuFace("DejaVuSans-Bold.ttf"), p.h * 0.7, Dusk(pal::Cream, 0.2));
    }
}

// A flower pot on a sill (its box: the pot and the flowers above it).
void PaintPot(cairo_t* cr, const Street& s, const Prop& p) {
    const double bottom = p.y + p.h, potH = p.h * 0.42, cx = p.x + p.w / 2;
    const Rgba leaf = Dusk(pal::Green, 0.35 + 0.1 * s.night), flower = Dusk(p.colour, 0.2 + 0.1 * s.night);
    // Stems go first, then the blossoms over their upper ends, and the pot last so that its rim
    // covers where the stems begin.
    for (int k = -1; k <= 1; ++k) {
        cairo_move_to(cr, cx + k * p.w * 0.18, bottom - potH);
        cairo_line_to(cr, cx + k * p.w * 0.28, p.y + p.h * 0.22);
    }
    Stroke(cr, leaf, 2);
    for (int k = -1; k <= 1; ++k) {
        // The middle blossom sits 4 higher than the outer two, which breaks up the row.
        const double fx = cx + k * p.w * 0.28, fy = p.y + p.h * 0.2 + (k == 0 ? -2 : 2);
        if (p.variant == 0) {   // tulips
            cairo_move_to(cr, fx - 4, fy - 3);
            cairo_line_to(cr, fx - 2, fy + 4);
            cairo_line_to(cr, fx + 2, fy + 4);
            cairo_line_to(cr, fx + 4, fy - 3);
            cairo_line_to(cr, fx, fy);
            cairo_close_path(cr);
            Fill(cr, flower);
        } else if (p.variant == 1) {   // daisies
            for (int i = 0; i < 5; ++i) {
                const double a = i * 2 * kPi / 5;
                cairo_arc(cr, fx + 3 * std::cos(a), fy + 3 * std::sin(a), 2, 0, 2 * kPi);
                Fill(cr, flower);
            }
            cairo_arc(cr, fx, fy, 1.6, 0, 2 * kPi);
            Fill(cr, Dusk(pal::Yellow, 0.2));
        } else {                // round blossoms
            cairo_arc(cr, fx, fy, 4, 0, 2 * kPi);
            Fill(cr, flower);
        }
    }
    if (p.detail & 1) {   // a round bowl
        cairo_move_to(cr, p.x + 1, bottom - potH);
        cairo_line_to(cr, p.x + p.w - 1, bottom - potH);
        cairo_curve_to(cr, p.x + p.w - 1, bottom, p.x + p.w * 0.7, bottom, p.x + p.w / 2, bottom);
        cairo_curve_to(cr, p.x + p.w * 0.3, bottom, p.x + 1, bottom, p.x + 1, bottom - potH);
    } else {              // a tapered pot
        cairo_move_to(cr, p.x + 2, bottom - potH);
        cairo_line_to(cr, p.x + p.w - 2, bottom - potH);
        cairo_line_to(cr, p.x + p.w - 5, bottom);
        cairo_line_to(cr, p.x + 5, bottom);
    }
    cairo_close_path(cr);
    Body(cr, bottom - potH, bottom, Dusk(gen::Mix(pal::Orange, pal::Red, 0.4), 0.35), pal::Ink, 1.5);
}

// A cat sitting, seen from behind with its head turned: body, head, ears, tail and lit eyes.
void PaintCat(cairo_t* cr, const Street& s, const Prop& p) {
    // `dir` mirrors the tail only; head, ears and eyes are symmetrical about the centre line. All
    // measures are shares of the box, so the cat follows any w and h, except the tail's line width
    // and the eyes.
    const double cx = p.x + p.w / 2, bottom = p.y + p.h, dir = p.detail ? -1 : 1;
    const Rgba fur = Dusk(p.colour, 0.35 + 0.1 * s.night);
    cairo_move_to(cr, cx + dir * p.w * 0.3, bottom - 2);
    cairo_curve_to(cr, cx + dir * p.w * 0.75, bottom - 2, cx + dir * p.w * 0.7, bottom - p.h * 0.45, cx + dir * p.w * 0.5,
                   bottom - p.h * 0.5);
    Stroke(cr, fur, 3.5);
    Ellipse(cr, cx, bottom - p.h * 0.3, p.w * 0.34, p.h * 0.3);
    Fill(cr, fur);
    cairo_arc(cr, cx, p.y + p.h * 0.3, p.w * 0.24, 0, 2 * kPi);
    Fill(cr, fur);
    for (double ex : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + ex * p.w * 0.22, p.y + p.h * 0.22);
        cairo_line_to(cr, cx + ex * p.w * 0.2, p.y);
        cairo_line_to(cr, cx + ex * p.w * 0.04, p.y + p.h * 0.12);
        cairo_close_path(cr);
        Fill(cr, fur);
        cairo_arc(cr, cx + ex * p.w * 0.1, p.y + p.h * 0.3, 1.6, 0, 2 * kPi);
        Fill(cr, gen::Lighter(pal::Yellow, 0.2));
    }
}

void PaintBird(cairo_t* cr, const Street& s, const Prop& p) {
    // Detail 0 faces right. Tail and beak are placed with opposite signs of `dir`, so the whole
    // bird turns round by changing this one factor.
    const double dir = p.detail ? -1 : 1, cx = p.x + p.w / 2, cy = p.y + p.h * 0.55;
    const Rgba c = Dusk(p.colour, 0.35 + 0.1 * s.night);
    cairo_move_to(cr, cx - dir * p.w * 0.3, cy);
    cairo_line_to(cr, cx - dir * p.w * 0.55, cy - p.h * 0.25);
    cairo_line_to(cr, cx - dir * p.w * 0.5, cy + p.h * 0.1);
    cairo_close_path(cr);
    Fill(cr, c);
    Ellipse(cr, cx, cy, p.w * 0.32, p.h * 0.36);
    Fill(cr, c);
    cairo_arc(cr, cx + dir * p.w * 0.28, p.y + p.h * 0.28, p.h * 0.24, 0, 2 * kPi);
    Fill(cr, c);
    cairo_move_to(cr, cx + dir * p.w * 0.45, p.y + p.h * 0.26);
    cairo_line_to(cr, cx + dir * p.w * 0.6, p.y + p.h * 0.32);
    cairo_line_to(cr, cx + dir * p.w * 0.45, p.y + p.h * 0.38);
    cairo_close_path(cr);
    Fill(cr, Dusk(pal::Orange, 0.25));
}

void PaintStar(cairo_t* cr, const Street&, const Prop& p) {
    const double cx = p.x + p.w / 2, cy = p.y + p.h / 2, r = p.w / 2;
    Glow(cr, cx, cy, r * 1.6, pal::Cream, 0.35);
    StarPath(cr, cx, cy, r, r * 0.28, 4, 0);
    Fill(cr, gen::Mix(pal::Cream, pal::Yellow, 0.3));
}

// A lamp post with its foot at (x, y), its lantern h above, and a hook at the end of its arm.
void PaintLamp(cairo_t* cr, const Street& s, const Prop& p) {
    const double top = p.y - p.h;
    Ellipse(cr, p.x, p.y - 2, 70, 16);
    gen::FillPattern(cr, gen::RadialGradient(p.x, p.y - 2, 70, gen::Hex(0xF2B63D, 0.22), gen::Hex(0xF2B63D, 0.0)));
    cairo_rectangle(cr, p.x - 3, top + 10, 6, p.h - 10);
    Fill(cr, pal::Ink);
    cairo_rectangle(cr, p.x - 7, p.y - 10, 14, 10);
    Fill(cr, pal::Ink);
    // The arm with its hook.
    const double dir = (p.detail & 1) ? -1 : 1;
    cairo_move_to(cr, p.x, top + 34);
    cairo_line_to(cr, p.x + dir * 26, top + 34);
    Stroke(cr, pal::Ink, 2.5);
    // The hook ends 24 to the side of the post and 40 below the lantern's reference height.
    // PerchesOf repeats both numbers and the test of bit 0 for its HOOK spot.
    cairo_move_to(cr, p.x + dir * 24, top + 34);
    cairo_line_to(cr, p.x + dir * 24, top + 40);
    Stroke(cr, Dusk(pal::Steel, 0.35), 1.6);
    Glow(cr, p.x, top, 90, kLamp, 0.38);
    gen::RoundedRect(cr, p.x - 10, top - 14, 20, 26, 4);
    gen::FillVertical(cr, top - 14, top + 12, gen::Lighter(pal::Yellow, 0.55), pal::Orange);
    Stroke(cr, pal::Ink, 2);
    if (p.detail & 2) {   // a round cap with a knob
        cairo_arc(cr, p.x, top - 14, 11, kPi, 2 * kPi);
        cairo_close_path(cr);
        Fill(cr, pal::Ink);
        cairo_arc(cr, p.x, top - 26, 3, 0, 2 * kPi);
    } else {              // a pointed roof
        cairo_move_to(cr, p.x - 13, top - 14);
        cairo_line_to(cr, p.x, top - 24);
        cairo_line_to(cr, p.x + 13, top - 14);
        cairo_close_path(cr);
    }
    Fill(cr, pal::Ink);
}

void PaintBarrel(cairo_t* cr, const Street& s, const Prop& p) {
    const Rgba wood = Dusk(gen::Mix(pal::Wood, p.colour, 0.2), 0.3 + 0.1 * s.night);
    Ellipse(cr, p.x + p.w / 2, p.y + p.h, p.w * 0.6, 4);
    Fill(cr, gen::Hex(0x000000, 0.3));
    gen::RoundedRect(cr, p.x, p.y, p.w, p.h, 9);
    Body(cr, p.y, p.y + p.h, wood, pal::Ink, 2);
    for (int k = 1; k < 4; ++k) {
        cairo_move_to(cr, p.x + p.w * k / 4.0, p.y + 3);
        cairo_line_to(cr, p.x + p.w * k / 4.0, p.y + p.h - 3);
    }
    Stroke(cr, gen::Darker(wood, 0.3), 1.2);
    // Variant 0 gives two hoops at 0.2 and 0.8 of the height; variant 1 gives three at 0.18, 0.50
    // and 0.82.
    const int hoops = 2 + p.variant % 2;
    for (int k = 0; k < hoops; ++k) {
        const double y = p.y + p.h * (hoops == 2 ? (k == 0 ? 0.2 : 0.8) : 0.18 + 0.32 * k);
        cairo_move_to(cr, p.x + 1, y);
        cairo_line_to(cr, p.x + p.w - 1, y);
    }
    Stroke(cr, Dusk(pal::Steel, 0.4), 3);
    Ellipse(cr, p.x + p.w / 2, p.y + 3, p.w / 2 - 3, 3);
    Fill(cr, gen::Darker(wood, 0.35));
}

void PaintCrate(cairo_t* cr, const Street& s, const Prop& p) {
    const Rgba wood = Dusk(gen::Lighter(pal::Wood, 0.15), 0.3 + 0.1 * s.night);
    Ellipse(cr, p.x + p.w / 2, p.y + p.h, p.w * 0.6, 4);
    Fill(cr, gen::Hex(0x000000, 0.3));
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    Body(cr, p.y, p.y + p.h, wood, pal::Ink, 2);
    cairo_rectangle(cr, p.x + 5, p.y + 5, p.w - 10, p.h - 10);
    Stroke(cr, gen::Darker(wood, 0.3), 2);
    cairo_move_to(cr, p.x + 5, p.y + 5);
    cairo_line_to(cr, p.x + p.w - 5, p.y + p.h - 5);
    cairo_move_to(cr, p.x + p.w - 5, p.y + 5);
    cairo_line_to(cr, p.x + 5, p.y + p.h - 5);
    Stroke(cr, gen::Darker(wood, 0.25), 3);
}

void PaintBush(cairo_t* cr, const Street& s, const Prop& p) {
    const Rgba leaf = Dusk(gen::Darker(pal::Green, 0.2), 0.4 + 0.15 * s.night);
    // Blobs hold x, y and radius in threes, in picture coordinates, so moving a bush means moving
    // every blob. The loop test leaves out an incomplete group at the end.
    for (size_t i = 0; i + 2 < p.blobs.size(); i += 3) {
        const double x = p.blobs[i], y = p.blobs[i + 1], r = p.blobs[i + 2];
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        // The gradient's centre is shifted up and to the left of the blob's, so each clump looks
        // lit from that side and dark toward the lower right.
        gen::FillPattern(cr, gen::RadialGradient(x - r * 0.3, y - r * 0.4, r * 1.3, gen::Lighter(leaf, 0.2), gen::Darker(leaf, 0.35)));
    }
}

}  // namespace

void PaintProp(cairo_t* cr, const Street& street, const Prop& p) {
    cairo_save(cr);
    // cairo_save does not store the path, so anything left over from the caller or the prop before
    // is dropped here, before it can join the first shape.
    cairo_new_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (p.type) {
        case Prop::STAR: PaintStar(cr, street, p); break;
        case Prop::HOUSE: PaintHouse(cr, street, p); break;
        case Prop::WINDOW: PaintWindow(cr, street, p); break;
        case Prop::DOOR: PaintDoor(cr, street, p); break;
        case Prop::SIGN: PaintSign(cr, street, p); break;
        case Prop::BRACKET: PaintBracket(cr, street, p); break;
        case Prop::PLAQUE: PaintPlaque(cr, street, p); break;
        case Prop::POT: PaintPot(cr, street, p); break;
        case Prop::CAT: PaintCat(cr, street, p); break;
        case Prop::BIRD: PaintBird(cr, street, p); break;
        case Prop::LAMP: PaintLamp(cr, street, p); break;
        case Prop::BARREL: PaintBarrel(cr, street, p); break;
        case Prop::CRATE: PaintCrate(cr, street, p); break;
        case Prop::BUSH: PaintBush(cr, street, p); break;
    }
    cairo_restore(cr);
}

void PaintStreet(cairo_t* cr, const Street& street) {
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    PaintSky(cr, street);
    // The far roofs go in after the stars and before the houses. The pavement and road come after
    // everything fixed to the walls, so they cover the lower edges, and lamps, barrels, crates and
    // bushes then stand on top. Within a layer, props keep their order in the list.
    for (int layer = 0; layer < 4; ++layer) {
        if (layer == 1) PaintFarRoofs(cr, street);
        if (layer == 3) PaintGround(cr, street);
        for (const Prop& p : street.props)
            if (LayerOf(p.type) == layer) PaintProp(cr, street, p);
    }
    cairo_restore(cr);
}

// Adds the outline of a prop that stands at the front, grown by about 1 so that it takes in the
// edge, and returns false without touching the path for other types. It neither clears nor paints,
// so the caller starts with an empty path. Overlapping parts merge only under the winding fill
// rule; even-odd would cut holes.
bool FrontPath(cairo_t* cr, const Prop& p) {
    switch (p.type) {
        case Prop::BARREL: gen::RoundedRect(cr, p.x - 1, p.y - 1, p.w + 2, p.h + 2, 9); return true;
        case Prop::CRATE: cairo_rectangle(cr, p.x - 1, p.y - 1, p.w + 2, p.h + 2); return true;
        case Prop::LAMP:
            cairo_rectangle(cr, p.x - 4, p.y - p.h + 10, 8, p.h - 10);
            cairo_rectangle(cr, p.x - 8, p.y - 11, 16, 11);
            // This box takes in lantern and roof together, from 24 above the lamp's top to 14
            // below it. The arm with the hook is left out.
            cairo_rectangle(cr, p.x - 14, p.y - p.h - 24, 28, 38);
            return true;
        case Prop::BUSH:
            for (size_t i = 0; i + 2 < p.blobs.size(); i += 3) {
                // Without a new sub-path, cairo would draw a straight line from the end of one
                // circle to the start of the next.
                cairo_new_sub_path(cr);
                cairo_arc(cr, p.blobs[i], p.blobs[i + 1], p.blobs[i + 2] + 1, 0, 2 * kPi);
            }
            return true;
        default: return false;
    }
}

// Returns the smallest y that something reaches in column x, so a point is in open sky when its y
// is less than this. Signs, windows and stars are ignored. The cost is one pass over all props per
// call.
double SkylineAt(const Street& street, double x) {
    double top = street.ground - 150;   // the roofs further off
    for (const Prop& p : street.props) {
        if (p.type == Prop::HOUSE && x > p.x - 14 && x < p.x + p.w + 14) {
            const double half = p.w / 2 + 12, d = std::fabs(x - (p.x + p.w / 2));
            // Follows the slope PaintHouse draws, from y - roof at the ridge to y + 4 at the
            // eaves. With w = 236 and roof = 80, half is 130; a point 65 from the middle gives y +
            // 4 - 84 * 0.5 = y - 38. The outer test reaches 2 past the eaves, where the max stops
            // the factor at 0.
            top = std::min(top, p.y + 4 - (p.roof + 4) * std::max(0.0, 1 - d / half));
            const double cx = p.x + p.w * (0.2 + 0.6 * (p.detail % 5) / 4.0);
            if (std::fabs(x - cx) < 14) top = std::min(top, p.y - p.roof - 6);
        } else if (p.type == Prop::LAMP && std::fabs(x - p.x) < 16) {
            top = std::min(top, p.y - p.h - 26);
        } else if ((p.type == Prop::CAT || p.type == Prop::BIRD) && x > p.x - 4 && x < p.x + p.w + 4) {
            top = std::min(top, p.y);
        }
    }
    return top;
}

namespace {

// A stretch of pavement that is already taken, in picture x, with x0 not greater than x1.
struct Span {
    double x0, x1;
};
// Ends are not part of a span, so two stretches that only touch do not collide: 10 to 20 and 20 to
// 30 are both free.
bool Free(const std::vector<Span>& used, double x0, double x1) {
    for (const Span& s : used)
        if (x0 < s.x1 && s.x0 < x1) return false;
    return true;
}

// The houses of a street with their windows, doors, signs, brackets and plaques; the sills get
// pots and cats, the ridges cats and birds.
void MakeHouses(Street& s, gen::Rng& rng, std::vector<Span>* doorways) {
    // The first house starts off the left edge, and the loop goes on while a new one would show at
    // least 40 of its width, so the row fills the picture and runs past its right side.
    double x = rng.Uniform(-50, -20);
    int signs = 0, brackets = 0;
    while (x < s.w - 40) {
        const double hw = rng.Uniform(200, 270), hh = rng.Uniform(250, 295), top = s.ground - hh;
        Prop house{Prop::HOUSE};
        house.x = x;
        house.y = top;
        house.w = hw;
        house.h = hh;
        house.colour = kWalls[rng.Int(6)];
        house.variant = rng.Int(4);
        house.detail = rng.Int(10);   // the chimney's place (ones of 5) and its cap (fives)
        house.roof = rng.Uniform(62, 92);
        s.props.push_back(house);

        // Wide houses get three columns, each at least 78 wide, and narrower ones two of 100 or
        // more. Both leave room for the 58 wide door and the 44 wide windows.
        const int cols = hw > 236 ? 3 : 2;
        const int doorCol = rng.Int(cols);
        const double colW = hw / cols;
        // Upper row: windows only; lower row: the door and windows.
        for (int row = 0; row < 2; ++row) {
            for (int c = 0; c < cols; ++c) {
                const double cx = x + (c + 0.5) * colW;
                if (row == 1 && c == doorCol) {
                    Prop door{Prop::DOOR};
                    door.w = 58;
                    door.h = 100;
                    door.x = cx - door.w / 2;
                    door.y = s.ground - door.h;
                    door.colour = kDoors[rng.Int(5)];
                    door.variant = rng.Int(2);
                    door.detail = rng.Int(2);
                    s.props.push_back(door);
                    // The doorway is recorded with 30 to spare on each side, so MakeStreetThings
                    // keeps lamps, barrels and crates from blocking it.
                    doorways->push_back({door.x - 30, door.x + door.w + 30});
                    continue;
                }
                Prop win{Prop::WINDOW};
                win.w = 44;
                win.h = 54;
                win.x = cx - win.w / 2;
                win.y = row == 0 ? top + 28 : s.ground - 92;
                win.variant = rng.Int(2);
                win.lit = rng.Int(5) < 3;
                s.props.push_back(win);
            }
        }
        // A sign over the door, or a horseshoe or a house number.
        const Prop door = *std::find_if(s.props.rbegin(), s.props.rend(), [](const Prop& p) { return p.type == Prop::DOOR; });
        // Two houses in three try for a sign, and every house does until one has been placed. The
        // die stands first in the test, so it is rolled either way and the following numbers do
        // not depend on the count.
        if (rng.Int(3) < 2 || signs == 0) {
            Prop sign{Prop::SIGN};
            sign.w = 64;
            sign.h = 36;
            sign.x = door.x + door.w / 2 - sign.w / 2;
            sign.y = door.y - 14 - sign.h;
            sign.colour = rng.Int(2) ? pal::Teal : pal::Red;
            sign.variant = rng.Int(7);
            // Keeps the iron arm below the upper windows, whose sills end at top + 88. The sign
            // hangs at ground - 150, so the house must be taller than 264: at 280 the left side is
            // top + 106 and it fits, at 260 it is top + 86 and it is dropped. That door then gets
            // a WALL spot from PerchesOf.
            if (sign.y - 24 > top + 90) {
                s.props.push_back(sign);
                ++signs;
            }
        } else {
            Prop plaque{Prop::PLAQUE};
            plaque.variant = rng.Int(2);
            plaque.w = plaque.variant == 0 ? 22 : 20;
            plaque.h = plaque.variant == 0 ? 20 : 16;
            plaque.x = door.x + door.w / 2 - plaque.w / 2;
            plaque.y = door.y - 10 - plaque.h;
            plaque.colour = pal::Blue;
            plaque.detail = rng.Int(9);
            s.props.push_back(plaque);
        }
        // An iron arm with a hook between the rows, at one end of the wall.
        if (rng.Int(2) == 0 || brackets == 0) {
            Prop b{Prop::BRACKET};
            b.detail = rng.Int(2);
            b.w = 30;
            // Either way the wall plate ends up 8 inside the house's edge, and the hook 30 further
            // in.
            b.x = b.detail ? x + hw - 8 - b.w : x + 8 + b.w;
            b.y = top + 116;
            const bool clearOfSign = std::none_of(s.props.begin(), s.props.end(), [&](const Prop& p) {
                return p.type == Prop::SIGN && b.x > p.x - 40 && b.x < p.x + p.w + 40;
            });
            // Leaves 50 below the hook before the lower windows begin, which needs a house taller
            // than 258. At height 280 that is top + 166 against top + 188. The hook must also stay
            // 40 clear of each sign's sides, counting signs of earlier houses.
            if (b.y + 50 < s.ground - 92 && clearOfSign) {
                s.props.push_back(b);
                ++brackets;
            }
        }
        x += hw + rng.Uniform(8, 26);
    }
}

// Pots and cats on some sills, cats and birds on ridges and chimneys, stars in the sky.
void MakeSmallThings(Street& s, gen::Rng& rng) {
    // The length is taken before anything is added, so the loop visits only what MakeHouses made
    // and not the new pots, birds and cats.
    const size_t houses = s.props.size();
    const Rgba flowers[] = {pal::Red, pal::Cream, pal::Purple, pal::Orange, pal::Yellow};
    // Cats light enough to be seen against the night sky.
    const Rgba furs[] = {pal::Orange, pal::Grey, pal::Cream, gen::Lighter(pal::Wood, 0.3)};
    for (size_t i = 0; i < houses; ++i) {
        // A copy, not a reference: the push_back calls in this loop may reallocate the list and
        // leave a reference dangling.
        const Prop w = s.props[i];
        if (w.type == Prop::WINDOW && rng.Int(4) == 0) {
            Prop pot{Prop::POT};
            pot.w = 22;
            pot.h = 24;
            // The pot stands at the left or right end of the sill, 1 in from the window's side,
            // not in the middle.
            pot.x = w.x + (rng.Int(2) ? 1 : w.w - pot.w - 1);
            pot.y = w.y + w.h - pot.h;
            pot.colour = flowers[rng.Int(5)];
            pot.variant = rng.Int(3);
            s.props.push_back(pot);
        } else if (w.type == Prop::HOUSE) {
            const int ridgeThing = rng.Int(3);
            const double cx = w.x + w.w * (0.2 + 0.6 * (w.detail % 5) / 4.0);
            if (ridgeThing == 0) {   // a bird on the chimney
                Prop bird{Prop::BIRD};
                bird.w = 16;
                bird.h = 11;
                bird.x = cx - bird.w / 2 + rng.Uniform(-3, 3);
                bird.y = w.y - w.roof - 6 - bird.h;
                bird.colour = gen::Mix(pal::Grey, pal::Cream, 0.4);   // lit by the moon against the dark sky
                bird.detail = rng.Int(2);
                s.props.push_back(bird);
            } else if (ridgeThing == 1) {   // a cat at the ridge
                Prop cat{Prop::CAT};
                cat.w = 22;
                cat.h = 26;
                const double d = rng.Uniform(18, 40) * (rng.Int(2) ? 1 : -1);
                const double half = w.w / 2 + 12;
                cat.x = w.x + w.w / 2 + d - cat.w / 2;
                // The same roof slope as in SkylineAt, taken at distance d from the ridge. The
                // last 3 sink the cat a little into the roof, so that it sits on the tiles instead
                // of touching them at one point.
                cat.y = w.y + 4 - (w.roof + 4) * (1 - std::fabs(d) / half) - cat.h + 3;
                cat.colour = furs[rng.Int(4)];
                cat.detail = rng.Int(2);
                s.props.push_back(cat);
            }
        }
    }
    // The limit is rolled again on every pass. Three rounds are certain, a fourth happens two
    // times in three, and a sixth never does. Each roll also moves the shared generator on.
    for (int k = 0; k < 3 + rng.Int(3); ++k) {
        for (int tries = 0; tries < 40; ++tries) {
            const double x = rng.Uniform(20, s.w - 20), y = rng.Uniform(18, 110), r = rng.Uniform(5, 7);
            // The skyline already includes the cats and birds added above, so the stars have to
            // come last. The 70 is measured from the moon's centre, whose disk has radius 24.
            // After 40 failed tries the star is simply left out.
            if (y + 14 > SkylineAt(s, x) || std::hypot(x - s.moonX, y - s.moonY) < 70) continue;
            bool clear = true;
            for (const Prop& p : s.props)
                if (p.type == Prop::STAR && std::hypot(p.x - x, p.y - y) < 50) clear = false;
            if (!clear) continue;
            Prop star{Prop::STAR};
            star.x = x - r;
            star.y = y - r;
            star.w = star.h = 2 * r;
            s.props.push_back(star);
            break;
        }
    }
}

// Lamps, barrels and crates along the pavement, bushes at the front.
void MakeStreetThings(Street& s, gen::Rng& rng, std::vector<Span> used) {
    for (double lx = rng.Uniform(60, 160); lx < s.w - 30; lx += rng.Uniform(240, 330)) {
        // Never before a door.
        while (lx < s.w - 30 && !Free(used, lx - 20, lx + 20)) lx += 12;
        if (lx > s.w - 30) break;
        Prop lamp{Prop::LAMP};
        lamp.x = lx;
        lamp.y = s.ground + 22;
        lamp.h = 150;
        lamp.detail = rng.Int(4);
        s.props.push_back(lamp);
        used.push_back({lx - 34, lx + 34});
    }
    // One thing per 170 of width, at least two, and sometimes one more: a width of 1024 gives 6 or
    // 7. It is an upper limit, because a thing that finds no room in 60 tries is skipped.
    const int things = std::max(2, (int)(s.w / 170)) + rng.Int(2);
    for (int k = 0; k < things; ++k) {
        for (int tries = 0; tries < 60; ++tries) {
            const bool barrel = rng.Int(2) == 0;
            Prop p{barrel ? Prop::BARREL : Prop::CRATE};
            p.w = barrel ? 42 : 50;
            p.h = barrel ? 56 : 44;
            p.x = rng.Uniform(14, s.w - 14 - p.w);
            p.y = s.ground + rng.Uniform(6, 18) - p.h;
            p.colour = pal::WoodDark;
            p.variant = rng.Int(2);
            // The margin of 12 is in both the test and the stored span, so two barrels or crates
            // stand at least 24 apart.
            if (!Free(used, p.x - 12, p.x + p.w + 12)) continue;
            used.push_back({p.x - 12, p.x + p.w + 12});
            s.props.push_back(p);
            break;
        }
    }
    // Bushes line the lower edge and are not checked against `used`, as they stand in front of
    // everything. Being added last, they are also painted last within their layer.
    for (double bx = rng.Uniform(-30, 10); bx < s.w + 20; bx += rng.Uniform(150, 240)) {
        Prop bush{Prop::BUSH};
        const double by = s.h - rng.Uniform(4, 22);
        for (int k = 0; k < 5; ++k) {
            bush.blobs.push_back(bx + rng.Uniform(-32, 32));
            bush.blobs.push_back(by - rng.Uniform(0, 26));
            bush.blobs.push_back(rng.Uniform(22, 34));
        }
        s.props.push_back(bush);
    }
}

}  // namespace

// One generator runs through all three steps, so one more or one fewer random draw anywhere
// changes everything placed after it for the same seed. The order matters too: the small things
// need the finished houses, and the street things need the doorways.
Street MakeStreet(int w, int h, uint64_t seed) {
    gen::Rng rng(seed * 7919 + 17);
    Street s;
    s.w = w;
    s.h = h;
    s.seed = seed;
    // The ground line lies at a whole number, so edges drawn along it stay sharp: a height of 768
    // gives 537.
    s.ground = std::floor(h * 0.70);
    s.night = rng.Uniform(0.1, 0.65);
    s.moonX = rng.Uniform(w * 0.12, w * 0.88);
    s.moonY = rng.Uniform(44, 76);
    std::vector<Span> doorways;
    MakeHouses(s, rng, &doorways);
    MakeSmallThings(s, rng);
    MakeStreetThings(s, rng, doorways);
    return s;
}

// Lists spots with a type, a point, the room there and the index of the prop they belong to, or -1
// for open road and sky. The indices hold only while the street's list keeps its order. Spots are
// not cut to the picture: a house starting at x = -50 has its first wall spot at -24.
std::vector<Perch> PerchesOf(const Street& s) {
    std::vector<Perch> out;
    auto add = [&out](Perch::Type t, double x, double y, double room, int prop) { out.push_back(Perch{t, x, y, room, prop}); };
    for (size_t i = 0; i < s.props.size(); ++i) {
        const Prop& p = s.props[i];
        const int id = (int)i;
        switch (p.type) {
            case Prop::WINDOW: {
                // A window counts as taken when a pot or cat overlaps it sideways and has its
                // bottom within 4 of the window's, that is, on this sill and not on one in the
                // other row.
                const bool taken = std::any_of(s.props.begin(), s.props.end(), [&](const Prop& q) {
                    return (q.type == Prop::POT || q.type == Prop::CAT) && q.x < p.x + p.w && p.x < q.x + q.w &&
                           std::fabs(q.y + q.h - (p.y + p.h)) < 4;
                });
                if (!taken) add(Perch::SILL, p.x + p.w / 2, p.y + p.h, p.w + 4, id);
                break;
            }
            case Prop::DOOR:
                add(Perch::DOORSTEP, p.x - 18, s.ground + 4, 30, id);
                add(Perch::DOORSTEP, p.x + p.w + 18, s.ground + 4, 30, id);
                break;
            case Prop::SIGN: add(Perch::HOOK, p.x + p.w / 2, p.y + p.h + 1, 40, id); break;
            case Prop::BRACKET: add(Perch::HOOK, p.x, p.y, 40, id); break;
            // Side and height repeat the hook line in PaintLamp: bit 0 set means left, and the end
            // is 40 below the lamp's top.
            case Prop::LAMP: add(Perch::HOOK, p.x + ((p.detail & 1) ? -24 : 24), p.y - p.h + 40, 30, id); break;
            case Prop::BARREL:
            case Prop::CRATE:
                add(Perch::TOP, p.x + p.w / 2, p.y + 2, p.w - 4, id);
                // Half behind it: standing just behind one of its sides.
                add(Perch::BEHIND, p.x - 4, p.y + p.h - 4, 4, id);
                add(Perch::BEHIND, p.x + p.w + 4, p.y + p.h - 4, 4, id);
                break;
            case Prop::BUSH:
                // Rising out of its top.
                for (size_t b = 0; b + 2 < p.blobs.size(); b += 6)
                    add(Perch::BEHIND, p.blobs[b], p.blobs[b + 1] - p.blobs[b + 2] + 12, 30, id);
                break;
            case Prop::HOUSE: {
                // The wall's foot between the doors, and a nail above the door of this house.
                for (double fx = p.x + 26; fx < p.x + p.w - 20; fx += 52) add(Perch::DOORSTEP, fx, s.ground + 4, 30, id);
                break;
            }
            case Prop::PLAQUE:
            default: break;
        }
    }
    // Above doors without a sign or a plaque: a nail for something to hang flat on the wall.
    for (size_t i = 0; i < s.props.size(); ++i) {
        const Prop& d = s.props[i];
        if (d.type != Prop::DOOR) continue;
        // Signs and plaques are centred on their door when they are made, so a distance of less
        // than 10 between the centres is enough to tell that one belongs to this door.
        const bool marked = std::any_of(s.props.begin(), s.props.end(), [&](const Prop& q) {
            return (q.type == Prop::SIGN || q.type == Prop::PLAQUE) && std::fabs(q.x + q.w / 2 - (d.x + d.w / 2)) < 10;
        });
        if (!marked) add(Perch::WALL, d.x + d.w / 2, d.y - 30, 40, (int)i);
    }
    // A generator of its own, so the spots for a street do not depend on how often it was painted
    // or asked for before.
    gen::Rng rng(s.seed * 43 + 7);
    for (double y = s.ground + 44; y < s.h - 40; y += 46)
        for (double x = 40 + rng.Uniform(0, 40); x < s.w - 30; x += rng.Uniform(70, 110)) add(Perch::STREET, x, y, 60, -1);
    for (double x = 40; x < s.w - 30; x += rng.Uniform(50, 80)) {
        const double y = rng.Uniform(34, 100);
        // A spot counts as sky only if there are 36 of clear air below its point and it is more
        // than 60 from the moon's centre. Columns that fail are skipped, not tried again, so the
        // number of sky spots varies.
        if (y + 36 < SkylineAt(s, x) && std::hypot(x - s.moonX, y - s.moonY) > 60) add(Perch::SKY, x, y, 60, -1);
    }
    return out;
}

// The wooden board and the gold strip have fixed places and a width of 1024; the arguments move
// only the dark inset panel. The strip is painted second because it overlaps the board's top by 2.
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

// Compresses in memory and passes the bytes to ctx. The result tells only whether that write
// worked, because libjpeg's standard error handler ends the program on a fatal error instead of
// returning. Alpha is dropped, and as cairo stores colours multiplied by alpha, transparent areas
// come out dark.
bool WriteJpeg(gen::GenContext& ctx, const std::string& gameName, cairo_surface_t* surface, int quality) {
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
    // Given a null buffer, libjpeg allocates one with malloc and enlarges it as needed. It belongs
    // to this function, and jpeg_destroy_compress does not release it, hence the free after the
    // write.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = (JDIMENSION)w;
    cinfo.image_height = (JDIMENSION)h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first, and the quality
    // afterwards or it would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row((size_t)w * 3);
    // jpeg_write_scanlines advances next_scanline, and that is what ends the loop. The single row
    // buffer is filled again for each line.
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
    // Only finishing puts out the last bytes and sets the final `out` and `outSize`, so both are
    // read after this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool ok = ctx.WriteBinary(gameName, out, outSize);
    std::free(out);
    return ok;
}

// Averages every second pixel in both directions inside the box, cut to the surface. Columns 10 to
// 14 give samples at 10, 12 and 14. Stored values are used without regard to alpha, so the result
// is a true colour only where the surface is opaque.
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
    // A box that lies outside the surface or has no area gives no samples; a fixed colour is
    // returned instead of dividing by zero.
    if (n == 0) return pal::Slate;
    return Rgba{r / n / 255.0, g / n / 255.0, b / n / 255.0, 1.0};
}

// Finds the smallest box around all pixels with any alpha. The upper limits are one past the last
// pixel, so a single pixel at (3, 5) gives 3, 5, 4, 6 and x1 - x0 is the width. On an empty
// surface it returns false and leaves the outputs as they were.
bool OpaqueBox(cairo_surface_t* s, int* x0, int* y0, int* x1, int* y1) {
    cairo_surface_flush(s);
    const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Starts with the box inside out, so the first pixel found sets all four sides, and bx stays
    // -1 if there is none.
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

// Copies the box plus a margin into a new surface that the caller must destroy. The limits are
// exclusive, as OpaqueBox returns them. outX and outY report where the copy's corner lay in the
// source. Near an edge the margin is cut: x from 3 to 10 with margin 5 becomes 0 to 15, so the
// content is not always centred.
cairo_surface_t* Crop(cairo_surface_t* s, int x0, int y0, int x1, int y1, int margin, int* outX, int* outY) {
    const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(sw, x1 + margin);
    y1 = std::min(sh, y1 + margin);
    // A box with no area still yields a surface of at least 1 by 1, so the caller gets something
    // it can draw on.
    cairo_surface_t* out = gen::NewSurface(std::max(1, x1 - x0), std::max(1, y1 - y0));
    cairo_t* cr = cairo_create(out);
    // Shifting the source by the negative corner brings its pixel (x0, y0) to (0, 0). The SOURCE
    // operator below then copies colour and alpha as they are instead of blending.
    cairo_set_source_surface(cr, s, -x0, -y0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    *outX = x0;
    *outY = y0;
    return out;
}

}  // namespace minigame_art
