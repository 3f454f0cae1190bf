// The match-3 item and effect pictures: bottles and drops, trunks, toggle buttons and spaces,
// cannons, the zhuk's shade, chains, fire and ice, coins in all their states, keys, boxes and
// shields, stones, leaves, bonuses, bombs and buttons, the ice bomb, and the effect pictures.
// Each is drawn in cell units (the cell is 0..64) at the place where the board draws it; the
// sizes follow the drawing of each item (half-size pictures are twice the size they show).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/contentgen/gen_m3.h"

namespace m3gen {

namespace {

namespace pal = gen::pal;

// A Place gives the cell point of the picture's top-left corner and the cell units per picture
// pixel, so pixel p lies at scale * p plus the corner. A 64 pixel picture under kCell and a 128
// pixel one under kHalf both cover 0..64. Drawing code stays in cell units either way; a change to
// a picture's size has to be matched by its Place or the drawing is shifted or cut.
const Place kCell{0, 0, 1.0};
const Place kHalf{0, 0, 0.5};

// Takes the standard style for the colour and replaces just the rim width. Callers that need
// another shadow, rim colour or highlight change the returned copy before handing it to Body.
Style Flat(const Rgba& c, double rim = 1.2) {
    Style s = BodyStyle(c);
    s.rimWidth = rim;
    return s;
}
// cairo_fill uses up the current path, which is why callers that also want an outline lay the same
// path out again before calling Stroke, or use cairo_fill_preserve instead of this helper.
void Fill(cairo_t* cr, const Rgba& c) {
    gen::SetColor(cr, c);
    cairo_fill(cr);
}
// The round caps and joins stay set on the context after the call, until something sets them again
// or an enclosing cairo_restore drops them. The path is used up. The width is measured in the
// units in force at the stroke, so under a cairo_scale the line is scaled too.
void Stroke(cairo_t* cr, const Rgba& c, double w) {
    gen::SetColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A flame pointing up with its base at (cx, base), height h.
void FlamePath(cairo_t* cr, double cx, double base, double w, double h) {
    // The path starts at the tip and runs down the right side, under the base and up the left. The
    // bottom curve has its ends at 0.2 h above the base and its control points on the base, so it
    // comes down to 0.05 h above it: with base 60 and h 52 the lowest point is y 57.4. The two
    // sides use different control points, which gives the flame its lean.
    cairo_move_to(cr, cx, base - h);
    cairo_curve_to(cr, cx + w * 0.2, base - h * 0.6, cx + w * 0.6, base - h * 0.45, cx + w * 0.5, base - h * 0.2);
    cairo_curve_to(cr, cx + w * 0.45, base, cx - w * 0.45, base, cx - w * 0.5, base - h * 0.2);
    cairo_curve_to(cr, cx - w * 0.55, base - h * 0.5, cx - w * 0.1, base - h * 0.55, cx, base - h);
    cairo_close_path(cr);
}
// Three layers from back to front: a glow, the yellow to red flame, and a paler core of half the
// width and 0.55 of the height. Both flames share the same base, so the core sits low in the outer
// one. Each gradient starts at the tip of its own flame, so the colours follow any height.
void Flame(cairo_t* cr, double cx, double base, double w, double h) {
    Glow(cr, cx, base - h * 0.4, h * 0.8, pal::Gold, 0.45);
    FlamePath(cr, cx, base, w, h);
    gen::FillPattern(cr, gen::LinearGradient(0, base - h, 0, base, pal::Yellow, pal::Red));
    FlamePath(cr, cx, base, w * 0.5, h * 0.55);
    gen::FillPattern(cr, gen::LinearGradient(0, base - h * 0.55, 0, base, pal::Cream, pal::Yellow));
}

// The corners are offsets from (cx, cy) times s, so the bolt is 28 s high and 14 s wide, and the
// corner rounding grows with it. At s 2 round (32, 32) it covers y 4..60 and x 18..46. The path is
// left on the context for the caller to fill, and some callers keep it with cairo_fill_preserve to
// outline it as well.
void BoltPath(cairo_t* cr, double s, double cx, double cy) {
    RoundedPolygon(cr,
                   {{cx + 3 * s, cy - 14 * s},
                    {cx - 7 * s, cy + 2 * s},
                    {cx - 1 * s, cy + 2 * s},
                    {cx - 4 * s, cy + 14 * s},
                    {cx + 7 * s, cy - 3 * s},
                    {cx + 1 * s, cy - 3 * s}},
                   0.8 * s);
}

// A padlock whose body has its top edge centred on (cx, top): shackle, body, keyhole.
void Padlock(cairo_t* cr, double cx, double top, double w, double h, const Rgba& metal) {
    cairo_arc(cr, cx, top, w * 0.32, M_PI, 2 * M_PI);
    Stroke(cr, pal::Steel, w * 0.15);
    Path body = [cx, top, w, h](cairo_t* c) { gen::RoundedRect(c, cx - w / 2, top, w, h, w * 0.23); };
    Body(cr, body, top, top + h, Flat(metal, 1.3));
    cairo_arc(cr, cx, top + h * 0.41, w * 0.12, 0, 2 * M_PI);
    Fill(cr, pal::Ink);
    // The slot starts at 0.44 h, inside the round hole centred at 0.41 h, so the two dark shapes
    // join into one keyhole. All parts are fractions of w and h, and the lock keeps its look at
    // any size.
    cairo_move_to(cr, cx, top + h * 0.44);
    cairo_line_to(cr, cx, top + h * 0.75);
    Stroke(cr, pal::Ink, w * 0.095);
}

// ---- bottle and drops ------------------------------------------------------------------------
// The bottle spans two cells: the board maps picture point p to cell point 0.5 p + (-10, -2.5).
// Body from y 16 to 111; the liquid picture fills it from y 20 to 107 and is squeezed down
// towards the bottom as drops leave.

void BottleOutline(cairo_t* cr) {
    // Clockwise from the left of the neck, in cell units. The function leaves just a path, with no
    // colour or line set, so the shadow, the glass and the outline can all be made from the same
    // shape.
    cairo_move_to(cr, 22, 4);
    cairo_line_to(cr, 38, 4);
    cairo_line_to(cr, 38, 12);
    cairo_curve_to(cr, 38, 16, 56, 14, 56, 30);
    cairo_line_to(cr, 56, 98);
    cairo_curve_to(cr, 56, 108, 50, 111, 42, 111);
    cairo_line_to(cr, 18, 111);
    cairo_curve_to(cr, 10, 111, 4, 108, 4, 98);
    cairo_line_to(cr, 4, 30);
    cairo_curve_to(cr, 4, 14, 22, 16, 22, 12);
    cairo_close_path(cr);
}

// Three pictures make up the bottle: the glass, the liquid, and a front layer with the shine, ring
// and cork. The glass and front pictures share one size and Place, so they line up without further
// offsets; 160 by 250 pixels at half size cover x -10..70 and y -2.5..122.5.
void Bottle(gen::GenContext& ctx, Bank& bank) {
    const Place bottle{-10, -2.5, 0.5};
    bank.Emit(ctx, "graph\\m3\\bottle\\bottle.png", 160, 250, bottle, [](cairo_t* cr) {
        SoftShadow(cr, BottleOutline, 2, 3, 0.35);
        BottleOutline(cr);
        // The gradient runs from left to right, lighter to darker, and both ends are translucent,
        // so what lies behind the glass still shows.
        gen::FillPattern(cr, gen::LinearGradient(4, 0, 56, 0, WithAlpha(gen::Lighter(pal::Blue, 0.5), 0.35),
                                                 WithAlpha(gen::Darker(pal::Blue, 0.3), 0.45)));
        BottleOutline(cr);
        Stroke(cr, pal::Ink, 1.6);
    });
    // This Place starts at y 2 and the picture is 210 pixels high, so its lower edge is at 2 + 105
    // = 107, just where the liquid's path ends. Squeezing the picture towards its lower edge
    // therefore keeps the liquid on the bottom of the bottle. A change to the height or the offset
    // has to keep that sum.
    bank.Emit(ctx, "graph\\m3\\bottle\\liquid.png", 160, 210, Place{-10, 2, 0.5}, [](cairo_t* cr) {
        cairo_move_to(cr, 6, 22);
        cairo_line_to(cr, 54, 22);
        cairo_line_to(cr, 54, 97);
        cairo_curve_to(cr, 54, 104, 49, 107, 42, 107);
        cairo_line_to(cr, 18, 107);
        cairo_curve_to(cr, 11, 107, 6, 104, 6, 97);
        cairo_close_path(cr);
        gen::FillPattern(cr, gen::LinearGradient(0, 22, 0, 107, WithAlpha(gen::Lighter(pal::Teal, 0.2), 0.9),
                                                 WithAlpha(gen::Darker(pal::Blue, 0.25), 0.95)));
        // The liquid's surface: a flat ellipse from x 6 to 54, the same as the side walls of the
        // liquid, and from y 20.8 to 25.2, so it caps the straight top edge at y 22.
        gen::Ellipse(cr, 30, 23, 24, 2.2);
        Fill(cr, WithAlpha(pal::Cream, 0.45));
    });
    bank.Emit(ctx, "graph\\m3\\bottle\\front.png", 160, 250, bottle, [](cairo_t* cr) {
        // Glass shine, the neck ring and the cork in front of the liquid.
        gen::RoundedRect(cr, 9, 30, 6, 66, 3);
        gen::FillPattern(cr, gen::LinearGradient(9, 0, 15, 0, WithAlpha(pal::White, 0.55), WithAlpha(pal::White, 0.05)));
        gen::RoundedRect(cr, 47, 36, 3, 30, 1.5);
        Fill(cr, WithAlpha(pal::White, 0.3));
        // The cork reaches from y -2 to 9, below the bottle's mouth at y 4, and the ring painted
        // next starts at y 9, so the cork looks pushed into the neck.
        Path cork = [](cairo_t* c) { gen::RoundedRect(c, 21, -2, 18, 11, 3); };
        Body(cr, cork, -2, 9, Flat(pal::Wood));
        gen::RoundedRect(cr, 19.5, 9, 21, 5, 2);
        gen::FillPattern(cr, gen::LinearGradient(0, 9, 0, 14, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
        gen::RoundedRect(cr, 19.5, 9, 21, 5, 2);
        Stroke(cr, pal::Ink, 0.9);
    });
    for (const char* name : {"graph\\m3\\bottle\\kaplja_texture.png", "graph\\scene_tex\\waterdrop_texture.png"}) {
        // Tells the two pictures apart by one letter of the path. In the first, index 9 is the b
        // of the bottle folder, after the nine characters of the two folders before it; in the
        // second it is the n of scene_tex. Renaming the folders would change the drop's colour
        // without any error, so this test has to move with the names.
        const bool kaplja = name[9] == 'b';
        bank.Emit(ctx, name, 32, 32, Place{0, 0, 1.0}, [kaplja](cairo_t* cr) {
            Path drop = [](cairo_t* c) {
                cairo_move_to(c, 16, 2);
                cairo_curve_to(c, 20, 10, 27, 15, 27, 21);
                cairo_curve_to(c, 27, 27, 22, 30, 16, 30);
                cairo_curve_to(c, 10, 30, 5, 27, 5, 21);
                cairo_curve_to(c, 5, 15, 12, 10, 16, 2);
                cairo_close_path(c);
            };
            Style s = BodyStyle(kaplja ? pal::Blue : gen::Mix(pal::Blue, pal::Teal, 0.5));
            // The drop nearly fills its 32 pixel picture, reaching from y 2 to 30, so it is drawn
            // without a shadow. The rim is taken from blue for both drops, though their bodies
            // differ in colour.
            s.shadow = 0;
            s.rimWidth = 1.0;
            s.rim = gen::Darker(pal::Blue, 0.6);
            Body(cr, drop, 2, 30, s);
            Glow(cr, 12, 17, 4, pal::White, 0.8);
        });
    }
}

// ---- trunk -----------------------------------------------------------------------------------
// A chest over 2 x 2 cells; the four pictures share one frame: picture point p lies at cell
// point 0.5 p - (10, 10), so the chest covers 0..128 in cell units.

const Place kTrunk{-10, -10, 0.5};

// Each picture is 296 pixels at half size, or 148 units from -10 to 138, which leaves 10 units
// round the two by two cells. The parts overlap on purpose: the body starts at y 46, the lid ends
// at 52, the straps run over both and the lock hangs across the seam. Moving one part means
// checking the others.
void Trunk(gen::GenContext& ctx, Bank& bank) {
    bank.Emit(ctx, "graph\\m3\\Trunk\\Trunk.png", 296, 296, kTrunk, [](cairo_t* cr) {
        Path body = [](cairo_t* c) { gen::RoundedRect(c, 6, 46, 116, 76, 8); };
        Body(cr, body, 46, 122, Flat(pal::Wood, 2.0));
        // The three plank lines gather in one path, each started by its own cairo_move_to, and are
        // stroked together after the loop.
        for (double y : {66.0, 86.0, 104.0}) {
            cairo_move_to(cr, 8, y);
            cairo_line_to(cr, 120, y);
        }
        Stroke(cr, WithAlpha(pal::WoodDark, 0.7), 1.2);
        // Brass trim along the top and bottom of the body.
        for (double y : {46.0, 114.0}) {
            gen::RoundedRect(cr, 6, y, 116, 8, 3);
            gen::FillPattern(cr, gen::LinearGradient(0, y, 0, y + 8, gen::Lighter(pal::Gold, 0.25), pal::GoldDark));
            gen::RoundedRect(cr, 6, y, 116, 8, 3);
            Stroke(cr, pal::Ink, 1.0);
        }
    });
    bank.Emit(ctx, "graph\\m3\\Trunk\\TrunkCap.png", 296, 296, kTrunk, [](cairo_t* cr) {
        Path lid = [](cairo_t* c) {
            cairo_move_to(c, 4, 52);
            cairo_line_to(c, 4, 30);
            // The lid's arch tops out at y 13.5, not at 8: a curve with both control points at one
            // height goes three quarters of the way to it, and 30 - 0.75 * 22 = 13.5. The plank
            // lines of the lid start at y 15, close under this arch.
            cairo_curve_to(c, 4, 8, 124, 8, 124, 30);
            cairo_line_to(c, 124, 52);
            cairo_close_path(c);
        };
        Body(cr, lid, 12, 52, Flat(gen::Lighter(pal::Wood, 0.08), 2.0));
        for (double x : {36.0, 64.0, 92.0}) {
            cairo_move_to(cr, x, 15);
            cairo_line_to(cr, x, 52);
        }
        Stroke(cr, WithAlpha(pal::WoodDark, 0.5), 1.0);
    });
    bank.Emit(ctx, "graph\\m3\\Trunk\\TrunkHing.png", 296, 296, kTrunk, [](cairo_t* cr) {
        for (double x : {20.0, 100.0}) {
            // One strap per side, from the top of the lid to the bottom of the body at y 122. The
            // studs at y 24 lie on the lid and those at 60 and 96 on the body.
            Path strap = [x](cairo_t* c) {
                cairo_move_to(c, x, 14);
                cairo_curve_to(c, x + 2, 13, x + 6, 13, x + 8, 14);
                cairo_line_to(c, x + 8, 122);
                cairo_line_to(c, x, 122);
                cairo_close_path(c);
            };
            Style s = Flat(pal::GoldDark, 1.2);
            s.shadow = 0.3;
            Body(cr, strap, 14, 122, s);
            for (double y : {24.0, 60.0, 96.0}) Stud(cr, x + 4, y, 1.8, pal::Gold);
        }
    });
    bank.Emit(ctx, "graph\\m3\\Trunk\\TrunkLock.png", 296, 296, kTrunk, [](cairo_t* cr) {
        Padlock(cr, 64, 50, 22, 20, pal::Gold);
    });
    bank.Emit(ctx, "graph\\m3\\trunk_tile.png", 64, 64, kCell, [](cairo_t* cr) {
        gen::RoundedRect(cr, 3, 3, 58, 58, 9);
        // The tile is nearly clear in the middle and gets stronger gold towards its edges, so it
        // marks the cell without hiding what stands on it. The outline needs the rectangle laid
        // out again because the fill used it up.
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 40, WithAlpha(pal::Gold, 0.15), WithAlpha(pal::Gold, 0.6)));
        gen::RoundedRect(cr, 3, 3, 58, 58, 9);
        Stroke(cr, WithAlpha(pal::Cream, 0.7), 1.5);
    });
}

// ---- toggle buttons and spaces (group 1 red, group 2 green) ------------------------------------

void Toggles(gen::GenContext& ctx, Bank& bank) {
    const Rgba colours[] = {pal::Red, pal::Green};
    // Each group gives three pictures in one colour: the button, its barred space and a border
    // tile. The group number goes into the file names from 1, while the colour table counts from
    // 0, hence g - 1.
    for (int g = 1; g <= 2; ++g) {
        const Rgba c = colours[g - 1];
        char name[96];
        std::snprintf(name, sizeof name, "graph\\m3\\ToggleButton%d.png", g);
        // Drawn one pixel right and two down of the cell.
        bank.Emit(ctx, name, 64, 64, Place{1, 2, 1.0}, [c](cairo_t* cr) {
            // Turning the octagon by pi / 8, half the angle between two corners, puts flat sides
            // at the top, bottom, left and right. The gem and the bolt are centred on the same
            // point (33, 34), so all three have to be moved together.
            Path base = [](cairo_t* k) { PolygonPath(k, 33, 34, 26, 8, M_PI / 8); };
            Body(cr, base, 8, 60, Flat(pal::Slate, 1.6));
            Path gem = [](cairo_t* k) { cairo_arc(k, 33, 34, 16, 0, 2 * M_PI); };
            Style s = BodyStyle(c);
            s.rimWidth = 1.6;
            s.rim = gen::Darker(c, 0.6);
            Body(cr, gem, 18, 50, s);
            BoltPath(cr, 0.85, 33, 34);
            gen::SetColor(cr, pal::Cream);
            // Keeping the path lets the same bolt be outlined right after the fill, without
            // building it twice.
            cairo_fill_preserve(cr);
            Stroke(cr, gen::Darker(c, 0.6), 1.0);
        });
        std::snprintf(name, sizeof name, "graph\\m3\\ToggleButtonSpace%don.png", g);
        bank.Emit(ctx, name, 64, 64, kCell, [c](cairo_t* cr) {
            // Inset four pixels: the space breaks into pieces that start at (4, 4) at the earliest.
            gen::RoundedRect(cr, 4, 4, 56, 56, 8);
            gen::FillPattern(cr, gen::LinearGradient(0, 4, 0, 60, WithAlpha(gen::Lighter(c, 0.3), 0.45), WithAlpha(c, 0.3)));
            // A lattice of bars locks the cell.
            cairo_save(cr);
            // The clip trims the bars to the rounded square. A cairo clip can be narrowed but not
            // widened, so the save and restore round it are what let the frame be drawn unclipped
            // afterwards.
            gen::RoundedRect(cr, 4, 4, 56, 56, 8);
            cairo_clip(cr);
            // Two sets of parallel bars, 16 units apart along the top edge. The first set follows
            // x - y = 16 i - 8 and the second x + y = 16 i + 72, which mirror each other about x
            // 32. With i from -4 to 4 they run from beyond one corner to the other: the second set
            // goes from 8 to 136, and the clipped square needs 8 to 120.
            for (int i = -4; i <= 4; ++i) {
                cairo_move_to(cr, i * 16 - 8, 0);
                cairo_line_to(cr, i * 16 + 56, 64);
                cairo_move_to(cr, i * 16 + 72, 0);
                cairo_line_to(cr, i * 16 + 8, 64);
            }
            // All the bars go into a single stroke, so a crossing is painted once. Stroked one by
            // one, these translucent bars would be brighter where they cross.
            Stroke(cr, WithAlpha(gen::Lighter(c, 0.55), 0.65), 1.6);
            cairo_restore(cr);
            gen::RoundedRect(cr, 5, 5, 54, 54, 7);
            Stroke(cr, gen::Darker(c, 0.35), 2.2);
            gen::RoundedRect(cr, 7, 7, 50, 50, 5);
            Stroke(cr, WithAlpha(pal::Cream, 0.5), 0.8);
        });
        std::snprintf(name, sizeof name, "graph\\m3\\border\\iFace_mainTile_blocker_0%d.png", g);
        bank.Emit(ctx, name, 64, 64, Place{-0.5, -0.5, 1.0}, [c](cairo_t* cr) {
            gen::RoundedRect(cr, 1, 1, 62, 62, 7);
            gen::FillPattern(cr, gen::RadialGradient(32, 32, 44, WithAlpha(c, 0.15), WithAlpha(gen::Lighter(c, 0.2), 0.7)));
        });
    }
    // Additive glows: white on transparent.
    bank.Emit(ctx, "graph\\m3\\border\\AlphaBlendGem.png", 64, 64, kCell,
              [](cairo_t* cr) { Glow(cr, 33, 34, 30, pal::White, 0.9); });
    bank.Emit(ctx, "graph\\m3\\border\\AlphaBlendGemBlocker.png", 64, 64, kCell, [](cairo_t* cr) {
        // Six nested frames fade inwards: the inset grows from 2 to 12 while the opacity falls
        // from 0.3 to 0.075. Each frame is 2.2 wide and the step is 2, so neighbours overlap
        // slightly and no gap shows between them.
        for (int i = 0; i < 6; ++i) {
            gen::RoundedRect(cr, 2 + i * 2, 2 + i * 2, 60 - i * 4, 60 - i * 4, 8);
            gen::SetColor(cr, WithAlpha(pal::White, 0.3 - i * 0.045));
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
        }
    });
}

// ---- cannon ------------------------------------------------------------------------------------
// Seen from above, barrel to the left. The board turns the half-size quad about its centre, which
// lies on the cannon cell's centre, so the picture is drawn here for a cannon firing left: its
// quad's top-left is at (-57, 2) of the cannon cell and the barrel reaches into the muzzle cell.

void Cannon(gen::GenContext& ctx, Bank& bank) {
    // At half size the picture is 180 by 64 units and its centre is (-57 + 90, 2 + 32) = (33, 34).
    // The barrel's axis is at y 34 as well, since its ends span 27..41 and 24..44, so the barrel
    // stays in line with the cell when the quad is turned. Changing the picture's width means
    // changing the Place by a quarter of a unit per pixel.
    bank.Emit(ctx, "graph\\m3\\Cannon.png", 360, 128, Place{-57, 2, 0.5}, [](cairo_t* cr) {
        // Wheels (seen from above) on both sides of the carriage.
        for (double y : {11.0, 51.0})
            for (double x : {12.0, 40.0}) {
                // The wheels are painted before the carriage, which then covers their inner edges:
                // the upper pair ends at y 18 and the carriage begins at 16, the lower pair begins
                // at 51 and the carriage ends at 52.
                Path wheel = [x, y](cairo_t* c) { gen::RoundedRect(c, x, y, 16, 7, 3); };
                Body(cr, wheel, y, y + 7, Flat(pal::WoodDark, 1.0));
            }
        Path carriage = [](cairo_t* c) { gen::RoundedRect(c, 6, 16, 52, 36, 7); };
        Body(cr, carriage, 16, 52, Flat(pal::Wood, 1.5));
        Path barrel = [](cairo_t* c) {
            cairo_move_to(c, -40, 27);
            cairo_line_to(c, 40, 24);
            cairo_curve_to(c, 50, 24, 50, 44, 40, 44);
            cairo_line_to(c, -40, 41);
            cairo_close_path(c);
        };
        Style s = BodyStyle(gen::Mix(pal::Slate, pal::Ink, 0.3));
        s.rimWidth = 1.5;
        Body(cr, barrel, 24, 44, s);
        // Rings, the muzzle and the breech knob.
        for (double x : {-36.0, -6.0, 22.0}) {
            // The rings are put on after the barrel so that they wrap over it. They are all 19
            // units high although the barrel tapers, so the one nearest the muzzle stands out
            // most.
            gen::RoundedRect(cr, x, 24.5, 4, 19, 1.5);
            gen::FillPattern(cr, gen::LinearGradient(0, 24, 0, 44, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
        }
        gen::Ellipse(cr, -41, 34, 3, 8.5);
        Fill(cr, pal::Ink);
        Stud(cr, 50, 34, 4.5, gen::Mix(pal::Slate, pal::Ink, 0.3));
        // The fuse cord trailing towards the fuse cell.
        cairo_move_to(cr, 36, 30);
        // The cord ends at x 76, beyond the cell's right edge at 64; the picture reaches x 123, so
        // there is room for it.
        cairo_curve_to(cr, 52, 18, 66, 24, 76, 30);
        Stroke(cr, gen::Darker(pal::Parchment, 0.45), 2.0);
    });
    bank.Emit(ctx, "graph\\m3\\Ball.png", 64, 64, kCell, [](cairo_t* cr) {
        Path ball = [](cairo_t* c) { cairo_arc(c, 32, 32, 12, 0, 2 * M_PI); };
        Style s = BodyStyle(gen::Mix(pal::Slate, pal::Ink, 0.35));
        s.highlight = 0.5;
        Body(cr, ball, 20, 44, s);
    });
    bank.Emit(ctx, "graph\\m3\\border\\iFace_mainTile_Cannon.png", 128, 128, kHalf, [](cairo_t* cr) {
        gen::RoundedRect(cr, 2, 2, 60, 60, 7);
        gen::FillPattern(cr, gen::LinearGradient(0, 2, 0, 62, WithAlpha(pal::Orange, 0.55), WithAlpha(pal::Red, 0.5)));
        gen::RoundedRect(cr, 2, 2, 60, 60, 7);
        Stroke(cr, gen::Darker(pal::Red, 0.5), 1.6);
        cairo_arc(cr, 32, 32, 18, 0, 2 * M_PI);
        Stroke(cr, WithAlpha(pal::Cream, 0.7), 2.0);
        Flame(cr, 32, 44, 18, 26);
    });
    bank.Emit(ctx, "graph\\m3\\border\\white_square.png", 128, 128, kHalf, [](cairo_t* cr) {
        gen::RoundedRect(cr, 1, 1, 62, 62, 8);
        Fill(cr, WithAlpha(pal::White, 0.9));
    });
}

// ---- zhuk, chain, fire, ice --------------------------------------------------------------------

void Hazards(gen::GenContext& ctx, Bank& bank) {
    bank.Emit(ctx, "graph\\m3\\zhuk\\monster_dark_bg.png", 130, 130, Place{-33, -33, 1.0}, [](cairo_t* cr) {
        // The circle has radius 64 round the cell's centre and reaches from -32 to 96. The picture
        // covers -33 to 97, one unit more on each side, and the shade has faded to nothing at the
        // radius, so no edge shows.
        cairo_arc(cr, 32, 32, 64, 0, 2 * M_PI);
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 64, WithAlpha(pal::Ink, 0.8), WithAlpha(pal::Ink, 0.0)));
    });
    // A heavy chain lying across the cell from the upper right to the lower left: open links seen
    // from the front alternate with links seen edge-on.
    bank.Emit(ctx, "graph\\m3\\Chain.png", 120, 120, Place{2, 2, 0.5}, [](cairo_t* cr) {
        const int links = 5;
        for (int i = 0; i < links; ++i) {
            // The links' centres lie at t 0.1, 0.3, 0.5, 0.7 and 0.9 of the diagonal, from (52.8,
            // 11.2) through (32, 32) to (11.2, 52.8). Neighbours are about 14.7 units apart and a
            // link is 20 or 21 long, so each overlaps the next by about 6 and the chain looks
            // joined.
            const double t = (i + 0.5) / links, cx = 58 - 52 * t, cy = 6 + 52 * t;
            const bool side = i % 2;
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, -M_PI / 4);
            // Each link is built in a group of its own because its eye is cut out with an erasing
            // operator. Drawn straight onto the picture, the cut would also erase the part of the
            // previous link that lies under it. Every push needs its pop, inside the same save and
            // restore.
            cairo_push_group(cr);
            Path link = [side](cairo_t* c) {
                if (side) gen::RoundedRect(c, -10, -3, 20, 6, 3);
                else gen::RoundedRect(c, -10.5, -7, 21, 14, 7);
            };
            Style s = BodyStyle(pal::Steel);
            s.rimWidth = 1.3;
            s.shadow = 0.5;
            Body(cr, link, -7, 7, s);
            if (!side) {
                // The link's eye is open: the piece below shows through it.
                cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
                gen::RoundedRect(cr, -6, -2.6, 12, 5.2, 2.6);
                // With this operator the colour does not matter, just its opacity: it takes away
                // what the group holds inside the eye. The operator is set back at once, since the
                // outline of the eye that follows has to be painted, not erased.
                Fill(cr, pal::Ink);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                gen::RoundedRect(cr, -6, -2.6, 12, 5.2, 2.6);
                Stroke(cr, pal::Ink, 1.0);
            }
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    });
    // The scale here is 0.7, so 92 pixels cover 64.4 units, from -0.2 to 64.2: the whole cell with
    // a sliver round it.
    bank.Emit(ctx, "graph\\m3\\fig_spec_TORCH.png", 92, 92, Place{-0.2, -0.2, 0.7}, [](cairo_t* cr) {
        Path handle = [](cairo_t* c) {
            cairo_move_to(c, 27, 30);
            cairo_line_to(c, 37, 30);
            cairo_line_to(c, 35, 58);
            cairo_line_to(c, 29, 58);
            cairo_close_path(c);
        };
        Body(cr, handle, 30, 58, Flat(pal::Wood, 1.4));
        Path cup = [](cairo_t* c) { gen::RoundedRect(c, 23, 26, 18, 8, 3); };
        Body(cr, cup, 26, 34, Flat(pal::GoldDark, 1.2));
        Flame(cr, 32, 28, 22, 26);
    });
    // The picture covers x -11..75 and y -10..74, which centres it on (32, 32) and leaves room for
    // a ring of radius 32 and the drops sitting on it. The fill is clear in the middle and turns
    // blue towards the ring.
    bank.Emit(ctx, "graph\\m3\\DisableFire.png", 86, 84, Place{-11, -10, 1.0}, [](cairo_t* cr) {
        cairo_arc(cr, 32, 32, 33, 0, 2 * M_PI);
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 33, WithAlpha(pal::Blue, 0.0), WithAlpha(pal::Blue, 0.35)));
        cairo_arc(cr, 32, 32, 32, 0, 2 * M_PI);
        Stroke(cr, WithAlpha(gen::Lighter(pal::Blue, 0.4), 0.8), 2.0);
        // Four small water drops on the ring.
        for (int i = 0; i < 4; ++i) {
            // The drops sit on the diagonals, at 45, 135, 225 and 315 degrees. The first is at
            // about (54.6, 54.6), so none of them touches the middle of a side.
            const double a = M_PI / 4 + i * M_PI / 2, x = 32 + 32 * std::cos(a), y = 32 + 32 * std::sin(a);
            cairo_arc(cr, x, y, 3.2, 0, 2 * M_PI);
            gen::FillPattern(cr, gen::RadialGradient(x - 1, y - 1, 3.5, pal::Cream, pal::Blue));
        }
    });
    // The ice block sits a little low in the cell, its top edge at y 8 (it breaks from there).
    bank.Emit(ctx, "graph\\m3\\fig_spec_ICE.png", 136, 136, Place{-2, -2, 0.5}, [](cairo_t* cr) {
        Path block = [](cairo_t* c) {
            RoundedPolygon(c, {{5, 10}, {20, 8}, {34, 11}, {48, 8}, {62, 10}, {63, 62}, {4, 62}}, 6);
        };
        SoftShadow(cr, block, 1, 2, 0.25);
        // The block's path is laid out three times, for the shadow, the fill and the outline,
        // because each use consumes it. The fill is translucent so that the frozen piece shows
        // through the ice.
        block(cr);
        gen::FillPattern(cr, gen::LinearGradient(0, 8, 64, 62, WithAlpha(gen::Lighter(pal::Ice, 0.5), 0.62), WithAlpha(pal::Ice, 0.45)));
        block(cr);
        Stroke(cr, WithAlpha(gen::Lighter(pal::Ice, 0.7), 0.95), 2.0);
        gen::RoundedRect(cr, 8, 14, 51, 44, 5);
        Stroke(cr, WithAlpha(gen::Darker(pal::Blue, 0.2), 0.45), 1.0);
        // Frost streaks and a crack.
        cairo_move_to(cr, 10, 24);
        cairo_line_to(cr, 22, 13);
        cairo_move_to(cr, 10, 36);
        cairo_line_to(cr, 32, 14);
        cairo_move_to(cr, 44, 58);
        cairo_line_to(cr, 58, 44);
        Stroke(cr, WithAlpha(pal::White, 0.65), 2.0);
        cairo_move_to(cr, 40, 12);
        cairo_line_to(cr, 36, 24);
        cairo_line_to(cr, 44, 31);
        cairo_line_to(cr, 40, 42);
        Stroke(cr, WithAlpha(gen::Darker(pal::Blue, 0.3), 0.45), 1.0);
    });
}

// ---- coins -------------------------------------------------------------------------------------
// Coins are drawn at half size over the cell; the twelve frames turn the coin about its upright
// axis (frame 0 faces the player).

void CoinFace(cairo_t* cr, double squeeze, const Rgba& metal, bool emblem) {
    // The sign of the squeeze is dropped, so the back of the coin looks like its front. The floor
    // of 0.1 keeps the edge-on coin visible: its cosine is close to zero, which would leave it no
    // width, and with the floor it is still 4.4 units wide.
    const double k = std::max(0.1, std::fabs(squeeze));
    // The coin's edge shows on the side turned away.
    cairo_save(cr);
    cairo_translate(cr, 32, 32);
    cairo_scale(cr, k, 1.0);
    Path edge = [](cairo_t* c) { cairo_arc(c, 1.8, 0, 22, 0, 2 * M_PI); };
    Path face = [](cairo_t* c) { cairo_arc(c, 0, 0, 22, 0, 2 * M_PI); };
    cairo_restore(cr);
    // Wraps a path so that the squeeze holds just while its points are laid down. The scale is
    // undone before Body paints, so the rim keeps an even width all round; scaling the whole
    // drawing would thin the rim at the coin's sides.
    auto scaled = [k](const Path& p) {
        return [k, p](cairo_t* c) {
            cairo_save(c);
            cairo_translate(c, 32, 32);
            cairo_scale(c, k, 1.0);
            p(c);
            cairo_restore(c);
        };
    };
    Style e = BodyStyle(gen::Darker(metal, 0.25));
    e.highlight = 0;
    e.rimWidth = 1.2;
    Body(cr, scaled(edge), 10, 54, e);
    Style f = BodyStyle(metal);
    f.shadow = 0;
    f.rimWidth = 1.4;
    f.rim = gen::Darker(metal, 0.65);
    Body(cr, scaled(face), 10, 54, f);
    // The inner ring and the star are painted under the scale itself, so their lines narrow with
    // the coin as it turns, as relief on its face would.
    cairo_save(cr);
    cairo_translate(cr, 32, 32);
    cairo_scale(cr, k, 1.0);
    cairo_arc(cr, 0, 0, 17, 0, 2 * M_PI);
    Stroke(cr, gen::Darker(metal, 0.35), 1.2);
    if (emblem) {
        // The star's centre is one unit low to balance its shape. Its top point is at 1 - 11 = -10
        // and its two lower points at about 1 + 11 * 0.81 = 9.9, so it stands evenly about the
        // coin's centre.
        StarPath(cr, 0, 1, 11, 4.8, 5, -M_PI / 2);
        gen::FillPattern(cr, gen::LinearGradient(0, -10, 0, 12, gen::Lighter(metal, 0.5), gen::Darker(metal, 0.2)));
        StarPath(cr, 0, 1, 11, 4.8, 5, -M_PI / 2);
        Stroke(cr, gen::Darker(metal, 0.5), 0.9);
    }
    cairo_restore(cr);
}

// A zigzag split down the middle of the coin, for the two halves.
void HalfClip(cairo_t* cr, bool left) {
    // The far side of the clip lies outside the 0..64 cell, at -20 for the left half and 84 for
    // the right, so nothing is cut there. Both halves use the same zigzag, with seven points 64 /
    // 6 units apart from y 0 to 64, and so their broken edges fit together. The clip stays on the
    // context; the caller has to save before and restore after.
    const double xs = left ? -20 : 84;
    cairo_move_to(cr, xs, 0);
    const double zig[] = {31, 35, 29, 34, 30, 33, 31};
    for (int i = 0; i < 7; ++i) cairo_line_to(cr, zig[i], i * 64.0 / 6);
    cairo_line_to(cr, xs, 64);
    cairo_close_path(cr);
    cairo_clip(cr);
}

// The bug is drawn round the origin and then moved and scaled, so s changes its line widths too.
// The three leg lines go right across and are painted first; the body covers their middles and
// leaves six legs showing.
void SmallBug(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, -8, i * 5);
        cairo_line_to(cr, 8, i * 5 + 2);
    }
    Stroke(cr, pal::Ink, 1.6);
    Path body = [](cairo_t* c) { gen::Ellipse(c, 0, 1, 7, 8.5); };
    Body(cr, body, -8, 10, Flat(gen::Mix(pal::Teal, pal::Green, 0.5), 1.2));
    cairo_move_to(cr, 0, -7);
    cairo_line_to(cr, 0, 9);
    Stroke(cr, pal::Ink, 0.9);
    Path head = [](cairo_t* c) { cairo_arc(c, 0, -8, 4, 0, 2 * M_PI); };
    Body(cr, head, -12, -4, Flat(pal::Ink, 0.8));
    cairo_arc(cr, -1.5, -9, 1, 0, 2 * M_PI);
    cairo_arc(cr, 1.5, -9, 1, 0, 2 * M_PI);
    Fill(cr, pal::Yellow);
    cairo_restore(cr);
}

void Coins(gen::GenContext& ctx, Bank& bank) {
    for (int f = 0; f < 12; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "graph\\m3\\Coin\\%02d.png", f);
        // Frames are 30 degrees apart. The cosine is 1, 0.87, 0.5 and about 0 for frames 0 to 3,
        // then runs on to -1 at frame 6 and back. The star is left out where it is below 0.3 in
        // size, which is the case for the edge-on frames 3 and 9, where it would be a smear.
        const double turn = std::cos(2 * M_PI * f / 12);
        bank.Emit(ctx, name, 128, 128, kHalf, [turn](cairo_t* cr) { CoinFace(cr, turn, pal::Gold, std::fabs(turn) > 0.3); });
    }
    bank.Emit(ctx, "graph\\m3\\Coin\\TrunkBlockingCoin.png", 128, 128, kHalf, [](cairo_t* cr) {
        CoinFace(cr, 1.0, pal::Grey, false);
        // A small chest: the coin waits for the trunk.
        Path chest = [](cairo_t* c) { gen::RoundedRect(c, 23, 26, 18, 14, 3); };
        Body(cr, chest, 26, 40, Flat(pal::Wood, 1.1));
        cairo_rectangle(cr, 23, 30, 18, 2);
        Fill(cr, pal::GoldDark);
        Stud(cr, 32, 34, 1.8, pal::Gold);
    });
    bank.Emit(ctx, "graph\\m3\\FIG_spec_CoinDusty.png", 128, 128, kHalf, [](cairo_t* cr) {
        gen::Rng rng(0xD057);
        // Sixteen soft puffs make the dust. A puff's centre is at most 15 units from the cell's
        // centre and its radius at most 10, so the cloud stays within 25 units, just past the
        // coin's radius of 22.
        for (int i = 0; i < 16; ++i) {
            const double a = rng.Uniform(0, 2 * M_PI), r = rng.Uniform(0, 15);
            const double x = 32 + r * std::cos(a), y = 32 + r * std::sin(a), rad = rng.Uniform(5, 10);
            cairo_arc(cr, x, y, rad, 0, 2 * M_PI);
            gen::FillPattern(cr, gen::RadialGradient(x, y, rad, WithAlpha(pal::Dust, 0.55), WithAlpha(pal::Dust, 0.0)));
        }
        for (int i = 0; i < 24; ++i) {
            cairo_arc(cr, rng.Uniform(12, 52), rng.Uniform(12, 52), rng.Uniform(0.6, 1.4), 0, 2 * M_PI);
            Fill(cr, WithAlpha(pal::WoodDark, 0.7));
        }
    });
    bank.Emit(ctx, "graph\\m3\\FIG_spec_COIN_LOCK.png", 128, 128, kHalf, [](cairo_t* cr) {
        // Two iron bands across the coin and a padlock over their crossing.
        for (int i = 0; i < 2; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 32, 32);
            // The first band rises to the right and the second falls to the right, on top of it.
            // Each is 50 units long, so it sticks out 3 units past the coin's edge at both ends.
            // The padlock's body, y 28 to 44, covers the point where they cross.
            cairo_rotate(cr, i ? M_PI / 4 : -M_PI / 4);
            Path band = [](cairo_t* c) { gen::RoundedRect(c, -25, -3.5, 50, 7, 2); };
            Style s = BodyStyle(pal::Steel);
            s.rimWidth = 1.0;
            s.shadow = 0.35;
            Body(cr, band, -4, 4, s);
            cairo_restore(cr);
        }
        Padlock(cr, 32, 28, 18, 16, pal::GoldDark);
    });
    bank.Emit(ctx, "graph\\m3\\FIG_spec_COINSHAPE.png", 128, 128, kHalf, [](cairo_t* cr) {
        cairo_arc(cr, 32, 32, 23, 0, 2 * M_PI);
        gen::FillPattern(cr, gen::RadialGradient(32, 28, 24, WithAlpha(pal::Ink, 0.75), WithAlpha(pal::Slate, 0.6)));
        // Stroke uses round caps, which add half the line width to both ends of a dash. At width
        // 1.6 a dash of 3.5 shows as 5.1 and a gap of 2.5 as 0.9, so a wider line would close the
        // gaps.
        const double dash[] = {3.5, 2.5};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_arc(cr, 32, 32, 22, 0, 2 * M_PI);
        Stroke(cr, pal::Gold, 1.6);
        // The dash pattern is part of the context's state and would carry over to the star's
        // outline; a count of zero makes lines solid again.
        cairo_set_dash(cr, nullptr, 0, 0);
        StarPath(cr, 32, 33, 10, 4.3, 5, -M_PI / 2);
        Stroke(cr, WithAlpha(pal::Gold, 0.6), 1.0);
    });
    bank.Emit(ctx, "graph\\m3\\Coin\\Stoned.png", 64, 64, kCell, [](cairo_t* cr) {
        CoinFace(cr, 1.0, pal::Gold, true);
        Path rock = [](cairo_t* c) {
            RoundedPolygon(c, {{10, 8}, {30, 4}, {50, 9}, {60, 28}, {56, 52}, {36, 60}, {14, 56}, {4, 34}}, 6);
        };
        cairo_save(cr);
        Style s = BodyStyle(gen::Mix(pal::Grey, pal::Slate, 0.4));
        s.rimWidth = 1.5;
        // The rock goes into its own group so that the gap can be cut from the rock alone and the
        // coin already painted beneath shows through. The pop also brings back the drawing state
        // from before the push, so the group is painted with the normal operator and not with the
        // erasing one.
        cairo_push_group(cr);
        Body(cr, rock, 4, 60, s);
        // A gap in the rock shows the gold inside.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        gen::Ellipse(cr, 34, 30, 8, 6);
        // An opacity of 0.85 removes most of the rock and leaves 15 percent of it as a tint over
        // the gold.
        Fill(cr, gen::Hex(0x000000, 0.85));
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_move_to(cr, 16, 18);
        cairo_line_to(cr, 24, 26);
        cairo_line_to(cr, 20, 38);
        cairo_move_to(cr, 46, 44);
        cairo_line_to(cr, 40, 50);
        Stroke(cr, WithAlpha(pal::Ink, 0.5), 1.1);
    });
    bank.Emit(ctx, "graph\\m3\\Coin\\Frozen.png", 128, 128, kHalf, [](cairo_t* cr) {
        CoinFace(cr, 1.0, pal::Gold, true);
        gen::RoundedRect(cr, 5, 5, 54, 54, 10);
        gen::FillPattern(cr, gen::LinearGradient(0, 5, 64, 59, WithAlpha(gen::Lighter(pal::Ice, 0.5), 0.7), WithAlpha(pal::Ice, 0.5)));
        gen::RoundedRect(cr, 5, 5, 54, 54, 10);
        Stroke(cr, WithAlpha(gen::Lighter(pal::Ice, 0.6), 1.0), 1.8);
        cairo_move_to(cr, 12, 22);
        cairo_line_to(cr, 22, 12);
        cairo_move_to(cr, 12, 32);
        cairo_line_to(cr, 32, 12);
        Stroke(cr, WithAlpha(pal::White, 0.7), 1.8);
    });
    bank.Emit(ctx, "graph\\m3\\Coin\\WithBug.png", 128, 128, kHalf, [](cairo_t* cr) { SmallBug(cr, 40, 38, 1.1); });
    // Both halves are full-size pictures of the same coin under opposite clips. Each keeps its
    // place in the cell, so drawn at one spot they make up the whole coin again. The save and
    // restore confine the clip.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        bank.Emit(ctx, left ? "graph\\m3\\Coin\\Left.png" : "graph\\m3\\Coin\\Right.png", 128, 128, kHalf,
                  [left](cairo_t* cr) {
                      cairo_save(cr);
                      HalfClip(cr, left);
                      CoinFace(cr, 1.0, pal::Gold, true);
                      cairo_restore(cr);
                  });
    }
}

// ---- key, boxes and shields, stones, leaves ------------------------------------------------------

void KeyBox(gen::GenContext& ctx, Bank& bank) {
    bank.Emit(ctx, "graph\\m3\\FIG_spec_KEY_01.png", 128, 128, kHalf, [](cairo_t* cr) {
        Path key = [](cairo_t* c) {
            // Starts the ring as a piece of its own. Without it cairo would join the arc to a
            // point left on the path by a straight line.
            cairo_new_sub_path(c);
            cairo_arc(c, 18, 32, 11, 0, 2 * M_PI);
            gen::RoundedRect(c, 26, 28.5, 32, 7, 2.5);
            gen::RoundedRect(c, 46, 34, 5, 11, 1.5);
            gen::RoundedRect(c, 53, 34, 5, 8, 1.5);
        };
        Style s = BodyStyle(pal::Gold);
        s.rim = gen::Darker(pal::GoldDark, 0.5);
        s.rimWidth = 1.4;
        Body(cr, key, 20, 46, s);
        // The hole in the key's bow is painted dark, not cut out, so the picture stays nearly
        // opaque there and the board does not show through it.
        cairo_arc(cr, 18, 32, 5, 0, 2 * M_PI);
        Fill(cr, WithAlpha(pal::Ink, 0.9));
        cairo_arc(cr, 18, 32, 8, 0, 2 * M_PI);
        Stroke(cr, gen::Darker(pal::GoldDark, 0.2), 1.0);
    });
    // The crate: vertical planks between two posts, x 7..63 and y 10..62.
    for (int v = 1; v <= 3; ++v) {
        char name[64];
        std::snprintf(name, sizeof name, "graph\\m3\\fig_spec_BARREL_0%d.png", v);
        // The three crates share their planks and posts. The second has lighter wood and a gold
        // diamond, the third a diagonal brace, and the first is plain. The planks' joints at x 19
        // to 49 lie between the posts, which cover 7..16 and 54..63.
        bank.Emit(ctx, name, 128, 128, kHalf, [v](cairo_t* cr) {
            Path crate = [](cairo_t* c) { gen::RoundedRect(c, 7, 10, 56, 52, 4); };
            const Rgba wood = v == 2 ? gen::Lighter(pal::Wood, 0.15) : pal::Wood;
            Body(cr, crate, 10, 62, Flat(wood, 1.8));
            for (double x : {19.0, 29.0, 39.0, 49.0}) {
                cairo_move_to(cr, x, 12);
                cairo_line_to(cr, x, 60);
            }
            Stroke(cr, WithAlpha(pal::WoodDark, 0.8), 1.1);
            for (double x : {7.0, 54.0}) {
                gen::RoundedRect(cr, x, 10, 9, 52, 3);
                gen::FillPattern(cr, gen::LinearGradient(x, 0, x + 9, 0, gen::Lighter(pal::WoodDark, 0.2), pal::WoodDark));
                gen::RoundedRect(cr, x, 10, 9, 52, 3);
                Stroke(cr, pal::Ink, 1.0);
                for (double y : {15.0, 57.0}) Stud(cr, x + 4.5, y, 1.6, pal::Steel);
            }
            if (v == 3) {
                // The brace is one line stroked twice, 5 wide in dark wood and then 3 wide in
                // light wood, which leaves a dark edge of one unit on both sides.
                cairo_move_to(cr, 17, 14);
                cairo_line_to(cr, 53, 58);
                Stroke(cr, pal::WoodDark, 5.0);
                cairo_move_to(cr, 17, 14);
                cairo_line_to(cr, 53, 58);
                Stroke(cr, gen::Lighter(pal::Wood, 0.1), 3.0);
            } else if (v == 2) {
                RoundedPolygon(cr, {{35, 25}, {45, 36}, {35, 47}, {25, 36}}, 2);
                gen::FillPattern(cr, gen::LinearGradient(0, 25, 0, 47, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
                RoundedPolygon(cr, {{35, 25}, {45, 36}, {35, 47}, {25, 36}}, 2);
                Stroke(cr, pal::Ink, 1.0);
            }
        });
    }
    // Shield: the hub holds the crate's corners; the plate covers one side (top as drawn here,
    // the board turns it about the cell centre).
    const Place shield{-5, -5, 0.5};
    bank.Emit(ctx, "graph\\m3\\shield\\hub.png", 148, 148, shield, [](cairo_t* cr) {
        const double cs[][2] = {{6, 9}, {64, 9}, {6, 63}, {64, 63}};
        for (int i = 0; i < 4; ++i) {
            // Odd corners are on the right and the last two at the bottom, and the signs turn both
            // arms of the bracket inwards. Corner 3 at (64, 63) has both signs negative, so its
            // arms run left to x 52 and up to y 51.
            const double x = cs[i][0], y = cs[i][1], sx = i % 2 ? -1 : 1, sy = i / 2 ? -1 : 1;
            Path corner = [x, y, sx, sy](cairo_t* c) {
                cairo_move_to(c, x, y);
                cairo_line_to(c, x + 12 * sx, y);
                cairo_line_to(c, x + 12 * sx, y + 4 * sy);
                cairo_line_to(c, x + 4 * sx, y + 4 * sy);
                cairo_line_to(c, x + 4 * sx, y + 12 * sy);
                cairo_line_to(c, x, y + 12 * sy);
                cairo_close_path(c);
            };
            Style s = BodyStyle(pal::Steel);
            s.rimWidth = 1.0;
            Body(cr, corner, y - 12, y + 12, s);
            Stud(cr, x + 2 * sx, y + 2 * sy, 1.4, pal::Steel);
        }
    });
    bank.Emit(ctx, "graph\\m3\\shield\\top.png", 148, 148, shield, [](cairo_t* cr) {
        // Both long edges are arched. The upper one rises from y 13 to 6.25 in the middle and the
        // lower one from 18 to 15, so the plate bulges away from the crate. The studs at y 11.5
        // sit between the two.
        Path plate = [](cairo_t* c) {
            cairo_move_to(c, 5, 13);
            cairo_curve_to(c, 5, 4, 59, 4, 59, 13);
            cairo_line_to(c, 59, 18);
            cairo_curve_to(c, 44, 14, 20, 14, 5, 18);
            cairo_close_path(c);
        };
        Style s = BodyStyle(pal::Steel);
        s.rimWidth = 1.4;
        s.highlight = 0.55;
        Body(cr, plate, 5, 18, s);
        for (double x : {12.0, 32.0, 52.0}) Stud(cr, x, 11.5, 1.7, pal::Gold);
    });
}

// A stone lump over the cell from a few jittered corners.
std::vector<std::pair<double, double>> Lump(unsigned seed, double cx, double cy, double r) {
    // The nine corners are 40 degrees apart and each is shifted by up to 0.15 radians, about 8.6
    // degrees. Two neighbours can close in by 17.2 degrees at most, so they keep their order and
    // the outline does not cross itself. The distance varies from 0.86 to 1.04 of r, and the whole
    // lump is pressed to 0.95 of its height.
    gen::Rng rng(seed);
    std::vector<std::pair<double, double>> pts;
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / n + rng.Uniform(-0.15, 0.15), rr = r * rng.Uniform(0.86, 1.04);
        pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.95);
    }
    return pts;
}

void Stones(gen::GenContext& ctx, Bank& bank) {
    for (int state = 1; state <= 2; ++state)
        for (int v = 1; v <= 3; ++v) {
            char name[80];
            // Both format strings take the one number v, so they can be swapped by the state.
            // Another state would need a format with the same single argument.
            std::snprintf(name, sizeof name, state == 1 ? "graph\\m3\\Stone\\FIG_spec_WALL_0%d.png"
                                                        : "graph\\m3\\Stone\\FIG_spec_WALL_bomb_0%d.png",
                          v);
            const bool bomb = state == 2;
            // A boulder somewhat larger than the cell (drawn at half size, centred): its broken
            // pieces fly from beyond the cell's upper-left corner.
            bank.Emit(ctx, name, 160, 160, Place{-8, -8, 0.5}, [v, bomb](cairo_t* cr) {
                // The seed differs for each of the six stones: the added part is 31, 62 or 93 for
                // the plain ones and 38, 69 or 100 for the bombs. The corners reach at most 1.04 *
                // 36 = 37.4 units from (31, 31), so they stay inside the picture, which covers -8
                // to 72.
                const auto pts = Lump(0x570E + v * 31 + bomb * 7, 31, 31, 36);
                Path lump = [pts](cairo_t* c) { RoundedPolygon(c, pts, 7); };
                Style s = BodyStyle(bomb ? gen::Mix(pal::Slate, pal::Ink, 0.25) : gen::Mix(pal::Grey, pal::Slate, 0.45));
                s.rimWidth = 1.8;
                Body(cr, lump, -5, 67, s);
                gen::Rng rng(0xC4AC + v);
                if (bomb) {
                    // Glowing cracks: this one bursts when it falls.
                    std::vector<std::pair<double, double>> crack[3];
                    // Three cracks leave the centre 120 degrees apart, and adding v turns the
                    // whole set by a different angle for each stone. A crack takes three steps of
                    // at most 7 units along either axis, so it ends within 21 units of the centre
                    // each way and does not leave the rock.
                    for (int i = 0; i < 3; ++i) {
                        double x = 32, y = 33;
                        crack[i].emplace_back(x, y);
                        const double a0 = i * 2 * M_PI / 3 + v;
                        for (int k = 0; k < 3; ++k) {
                            x += 7 * std::cos(a0 + rng.Uniform(-0.5, 0.5));
                            y += 7 * std::sin(a0 + rng.Uniform(-0.5, 0.5));
                            crack[i].emplace_back(x, y);
                        }
                    }
                    // The first pass lays a wide translucent halo and the second a thin bright
                    // core. The paths are built again for each pass because the stroke consumes
                    // them. All three cracks share one stroke, so the halo is not painted three
                    // times over where they meet.
                    for (int pass = 0; pass < 2; ++pass) {
                        for (const auto& c : crack) {
                            cairo_move_to(cr, c[0].first, c[0].second);
                            for (size_t k = 1; k < c.size(); ++k) cairo_line_to(cr, c[k].first, c[k].second);
                        }
                        if (pass == 0) Stroke(cr, WithAlpha(pal::Orange, 0.45), 4.0);
                        else Stroke(cr, pal::Yellow, 1.3);
                    }
                    Glow(cr, 32, 33, 9, pal::Yellow, 0.8);
                } else {
                    for (int i = 0; i < 3; ++i) {
                        const double x = rng.Uniform(14, 44), y = rng.Uniform(16, 46);
                        cairo_move_to(cr, x, y);
                        cairo_line_to(cr, x + rng.Uniform(4, 9), y + rng.Uniform(-4, 5));
                    }
                    Stroke(cr, WithAlpha(pal::Ink, 0.35), 1.1);
                    gen::Ellipse(cr, 22, 46, 4, 2.5);
                    Fill(cr, WithAlpha(pal::Green, 0.45));   // a bit of moss
                }
            });
        }
    bank.Emit(ctx, "graph\\m3\\Stone\\Shadow.png", 88, 88, Place{-12, -12, 1.0}, [](cairo_t* cr) {
        gen::Ellipse(cr, 34, 40, 40, 33);
        gen::FillPattern(cr, gen::RadialGradient(34, 40, 40, WithAlpha(pal::Ink, 0.55), WithAlpha(pal::Ink, 0.0)));
    });
}

void Leaves(gen::GenContext& ctx, Bank& bank) {
    for (int v = 1; v <= 3; ++v) {
        char name[64];
        std::snprintf(name, sizeof name, "graph\\m3\\FIG_spec_TREE_BLOCK_0%d.png", v);
        // A bush of leaves a little larger than the cell (it is drawn at half size, centred).
        bank.Emit(ctx, name, 160, 160, Place{-8, -8, 0.5}, [v](cairo_t* cr) {
            Path mound = [](cairo_t* c) { gen::Ellipse(c, 32, 34, 29, 27); };
            Body(cr, mound, 7, 61, Flat(gen::Darker(pal::Green, 0.35), 1.2));
            gen::Rng rng(0x1EAF + v * 13);
            // Leaves on a sunflower spiral, the outer ones first, all pointing outwards.
            const int n = 20;
            // Counting down paints the outer leaves first and the inner ones over them, so the
            // bush looks highest in its middle. The distance grows with the square root of i, from
            // about 5.4 units for leaf 0 to 17.8 for leaf 19, which spreads the leaves evenly over
            // the area.
            for (int i = n - 1; i >= 0; --i) {
                const double a = i * 2.3999632 + v + rng.Uniform(-0.2, 0.2), r = 3 + 15 * std::sqrt((i + 0.5) / n);
                // The largest share of yellow rises with the variant, from 0.4 for the first bush
                // to 0.6 for the third.
                const Rgba c = gen::Mix(pal::Green, pal::Yellow, rng.Uniform(0, 0.3 + 0.1 * v));
                Leaf(cr, 32 + r * std::cos(a), 34 + r * std::sin(a), rng.Uniform(13, 18), a + rng.Uniform(-0.4, 0.4), c);
            }
        });
    }
}

// ---- bonuses -----------------------------------------------------------------------------------

void DynamiteStick(cairo_t* cr, double x, double y, double w, double h) {
    // The corner rounding and the pale band are fractions of the stick's size. For a stick of
    // height 36 from y 20 the band lies at 27.2 to 30.8.
    Path stick = [x, y, w, h](cairo_t* c) { gen::RoundedRect(c, x, y, w, h, w * 0.35); };
    Body(cr, stick, y, y + h, Flat(pal::Red, 1.3));
    cairo_rectangle(cr, x, y + h * 0.2, w, h * 0.1);
    Fill(cr, WithAlpha(pal::Cream, 0.6));
}

// The cord leaves the first point up and to the right and comes to the second from its lower left,
// so it is meant for ends that lie up and to the right. The spark value sets the size of the glow
// and the star; zero or less gives a cord without a spark.
void Fuse(cairo_t* cr, double x0, double y0, double x1, double y1, double spark) {
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x0 + 6, y0 - 6, x1 - 6, y1 + 4, x1, y1);
    Stroke(cr, gen::Darker(pal::Parchment, 0.4), 1.8);
    if (spark > 0) {
        Glow(cr, x1, y1, 6 * spark, pal::Yellow, 0.9);
        StarPath(cr, x1, y1, 4.5 * spark, 1.6 * spark, 4, 0.3);
        Fill(cr, pal::Cream);
    }
}

void Bonuses(gen::GenContext& ctx, Bank& bank) {
    bank.Emit(ctx, "graph\\m3\\Bonus\\powerup_dynamite.png", 128, 128, kHalf, [](cairo_t* cr) {
        DynamiteStick(cr, 15, 20, 11, 36);
        DynamiteStick(cr, 37, 20, 11, 36);
        // The middle stick is taller and painted last, so it stands in front of the other two. The
        // brass band that follows runs from x 13 to 50 and covers the whole bundle, which spans 15
        // to 48. The fuse starts at the top centre of this stick.
        DynamiteStick(cr, 26, 16, 12, 40);
        gen::RoundedRect(cr, 13, 38, 37, 6, 2);
        gen::FillPattern(cr, gen::LinearGradient(0, 38, 0, 44, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
        Fuse(cr, 32, 16, 42, 6, 1.0);
    });
    bank.Emit(ctx, "graph\\m3\\Bonus\\powerup_rocket.png", 128, 128, kHalf, [](cairo_t* cr) {
        Path fins = [](cairo_t* c) {
            // Both fins go into one path and are painted under the body, which hides their inner
            // corners.
            RoundedPolygon(c, {{22, 40}, {14, 54}, {24, 52}}, 1.5);
            RoundedPolygon(c, {{42, 40}, {50, 54}, {40, 52}}, 1.5);
        };
        Body(cr, fins, 40, 54, Flat(pal::Blue, 1.2));
        Path body = [](cairo_t* c) {
            cairo_move_to(c, 32, 4);
            cairo_curve_to(c, 42, 14, 43, 30, 41, 52);
            cairo_line_to(c, 23, 52);
            cairo_curve_to(c, 21, 30, 22, 14, 32, 4);
            cairo_close_path(c);
        };
        Body(cr, body, 4, 52, Flat(pal::Cream, 1.6));
        cairo_arc(cr, 32, 24, 5, 0, 2 * M_PI);
        gen::FillPattern(cr, gen::RadialGradient(30, 22, 6, gen::Lighter(pal::Blue, 0.6), pal::Blue));
        cairo_arc(cr, 32, 24, 5, 0, 2 * M_PI);
        Stroke(cr, pal::Ink, 1.2);
        cairo_move_to(cr, 24, 12);
        cairo_curve_to(cr, 28, 9, 36, 9, 40, 12);
        Stroke(cr, pal::Red, 3.0);
        Flame(cr, 32, 62, 12, 12);
    });
    // The star's glow has a radius of 40, more than the cell can hold. This picture covers -19 to
    // 83, centred on 32, so the glow from -8 to 72 fits without being cut.
    bank.Emit(ctx, "graph\\m3\\Bonus\\powerup_star.png", 204, 204, Place{-19, -19, 0.5}, [](cairo_t* cr) {
        Glow(cr, 32, 32, 40, pal::Gold, 0.5);
        Path star = [](cairo_t* c) { StarPath(c, 32, 33, 29, 13, 5, -M_PI / 2); };
        Style s = BodyStyle(pal::Yellow);
        s.rim = pal::GoldDark;
        s.rimWidth = 1.8;
        Body(cr, star, 4, 62, s);
        StarPath(cr, 32, 33, 18, 8, 5, -M_PI / 2);
        Stroke(cr, WithAlpha(pal::Cream, 0.6), 1.3);
    });
    bank.Emit(ctx, "graph\\m3\\Bonus\\powerup_dyna_box.png", 128, 128, kHalf, [](cairo_t* cr) {
        // The sticks reach down to y 31 or 32 and the crate, painted over them, starts at 26, so
        // they look as if they stand inside it.
        DynamiteStick(cr, 19, 8, 8, 24);
        DynamiteStick(cr, 37, 8, 8, 24);
        DynamiteStick(cr, 28, 5, 8, 26);
        Path crate = [](cairo_t* c) { gen::RoundedRect(c, 10, 26, 44, 32, 4); };
        Body(cr, crate, 26, 58, Flat(pal::Wood, 1.6));
        cairo_move_to(cr, 12, 42);
        cairo_line_to(cr, 52, 42);
        Stroke(cr, pal::WoodDark, 1.2);
        Path mark = [](cairo_t* c) { StarPath(c, 32, 42, 9, 4, 6, 0); };
        Body(cr, mark, 33, 51, Flat(pal::Orange, 1.0));
        Fuse(cr, 32, 5, 44, 0, 0.9);
    });
    bank.Emit(ctx, "graph\\m3\\Bonus\\FIG_bonus_DICE.png", 64, 64, kCell, [](cairo_t* cr) {
        Path die = [](cairo_t* c) { gen::RoundedRect(c, 9, 9, 46, 46, 10); };
        Style s = BodyStyle(pal::Cream);
        s.bottom = gen::Darker(pal::Parchment, 0.15);
        s.rimWidth = 1.8;
        Body(cr, die, 9, 55, s);
        const double pips[][2] = {{21, 21}, {43, 21}, {32, 32}, {21, 43}, {43, 43}};
        for (const auto& p : pips) {
            cairo_arc(cr, p[0], p[1], 4.2, 0, 2 * M_PI);
            gen::FillPattern(cr, gen::RadialGradient(p[0] - 1, p[1] - 1, 5, pal::Red, gen::Darker(pal::Red, 0.5)));
        }
    });
    bank.Emit(ctx, "graph\\m3\\Bonus\\powerup_staticbomb.png", 128, 128, kHalf, [](cairo_t* cr) {
        Glow(cr, 32, 33, 30, pal::Purple, 0.55);
        Path orb = [](cairo_t* c) { cairo_arc(c, 32, 33, 20, 0, 2 * M_PI); };
        Style s = BodyStyle(gen::Mix(pal::Purple, pal::Blue, 0.35));
        s.rimWidth = 1.8;
        s.highlight = 0.5;
        Body(cr, orb, 13, 53, s);
        // A cage of brass rings and the charge inside.
        gen::Ellipse(cr, 32, 33, 20, 7);
        gen::Ellipse(cr, 32, 33, 7, 20);
        Stroke(cr, pal::GoldDark, 1.6);
        BoltPath(cr, 0.9, 32, 33);
        gen::SetColor(cr, pal::Cream);
        cairo_fill_preserve(cr);
        Stroke(cr, pal::Yellow, 0.8);
    });
}

// ---- bombs, buttons and the ice bomb -------------------------------------------------------------

// The bomb fills its cell and its fuse reaches out to the upper left, where the first pieces of
// its debris fly from.
void BombBody(cairo_t* cr, const Rgba& c, double spark) {
    // The ball covers x 7..59 and y 11..63. The cap and the fuse are placed by hand on its upper
    // left, so moving the ball means moving their coordinates too.
    Path ball = [](cairo_t* k) { cairo_arc(k, 33, 37, 26, 0, 2 * M_PI); };
    Style s = BodyStyle(c);
    s.rimWidth = 2.0;
    s.rim = gen::Darker(c, 0.65);
    s.highlight = 0.45;
    s.shadow = 0;   // the board draws the shadow picture beside it
    Body(cr, ball, 11, 63, s);
    Path cap = [](cairo_t* k) {
        // The turn is applied just to the cap's outline. It is undone before Body paints, so the
        // steel is still shaded from top to bottom and not along the tilted cap.
        cairo_save(k);
        cairo_translate(k, 15, 17);
        cairo_rotate(k, -M_PI / 4);
        gen::RoundedRect(k, -7, -5, 14, 10, 2);
        cairo_restore(k);
    };
    Body(cr, cap, 11, 23, Flat(pal::Steel, 1.2));
    cairo_move_to(cr, 12, 14);
    cairo_curve_to(cr, 8, 6, 0, 6, -6, -5);
    gen::SetColor(cr, gen::Darker(pal::Parchment, 0.4));
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The spark sits at (-6, -5), outside the cell; the bombs' Place starts at -12 on both axes to
    // leave room for it.
    if (spark > 0) {
        Glow(cr, -6, -5, 6 * spark, pal::Yellow, 0.9);
        StarPath(cr, -6, -5, 4.5 * spark, 1.6 * spark, 4, 0.3);
        gen::SetColor(cr, pal::Cream);
        cairo_fill(cr);
    }
}

void Bombs(gen::GenContext& ctx, Bank& bank) {
    const Rgba colours[] = {pal::Orange, pal::Blue};
    const Place bomb{-12, -12, 0.5};
    for (int c = 1; c <= 2; ++c) {
        for (int f = 1; f <= 2; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "graph\\m3\\Bomb%d-%d.png", c, f);
            const Rgba col = colours[c - 1];
            // The two frames of a bomb differ just in the size of the spark, 0.7 against 1.15, so
            // showing them in turn makes the fuse flicker while the bomb stays still.
            bank.Emit(ctx, name, 176, 176, bomb, [col, f](cairo_t* cr) { BombBody(cr, col, f == 1 ? 0.7 : 1.15); });
        }
        char name[64];
        std::snprintf(name, sizeof name, "graph\\m3\\BombButton%d.png", c);
        const Rgba col = colours[c - 1];
        bank.Emit(ctx, name, 128, 128, kHalf, [col](cairo_t* cr) {
            Path plinth = [](cairo_t* k) { PolygonPath(k, 32, 36, 27, 8, M_PI / 8); };
            Body(cr, plinth, 9, 63, Flat(pal::Slate, 1.6));
            Path dome = [](cairo_t* k) {
                // The dome's flat side bulges downwards: the lower curve runs from y 38 with
                // control points at 42 and reaches 41, which gives the button a round foot on its
                // plinth.
                cairo_move_to(k, 14, 38);
                cairo_curve_to(k, 14, 16, 50, 16, 50, 38);
                cairo_curve_to(k, 44, 42, 20, 42, 14, 38);
                cairo_close_path(k);
            };
            Style s = BodyStyle(col);
            s.rimWidth = 1.6;
            s.rim = gen::Darker(col, 0.6);
            s.highlight = 0.55;
            Body(cr, dome, 20, 42, s);
        });
        std::snprintf(name, sizeof name, "graph\\m3\\Button%d.png", c);
        // The button set into the floor: a ring of its colour with a round plate.
        bank.Emit(ctx, name, 64, 64, kCell, [col](cairo_t* cr) {
            cairo_arc(cr, 32, 32, 27, 0, 2 * M_PI);
            gen::FillPattern(cr, gen::RadialGradient(32, 32, 27, WithAlpha(col, 0.2), WithAlpha(col, 0.55)));
            cairo_arc(cr, 32, 32, 27, 0, 2 * M_PI);
            Stroke(cr, gen::Darker(col, 0.4), 2.2);
            cairo_arc(cr, 32, 32, 22, 0, 2 * M_PI);
            Stroke(cr, WithAlpha(gen::Lighter(col, 0.5), 0.8), 1.2);
            // Eight short ticks, 45 degrees apart, fill the space between the inner ring at radius
            // 22 and the outer one at 27.
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                cairo_move_to(cr, 32 + 23.5 * std::cos(a), 32 + 23.5 * std::sin(a));
                cairo_line_to(cr, 32 + 26 * std::cos(a), 32 + 26 * std::sin(a));
            }
            Stroke(cr, pal::Cream, 1.4);
        });
    }
    bank.Emit(ctx, "graph\\m3\\BombShadow.png", 176, 176, bomb, [](cairo_t* cr) {
        gen::Ellipse(cr, 33, 40, 27, 24);
        gen::FillPattern(cr, gen::RadialGradient(33, 40, 27, WithAlpha(pal::Ink, 0.6), WithAlpha(pal::Ink, 0.0)));
    });
    bank.Emit(ctx, "graph\\m3\\bomb_button_tile.png", 64, 64, kCell, [](cairo_t* cr) {
        gen::RoundedRect(cr, 2, 2, 60, 60, 9);
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 42, WithAlpha(pal::Cream, 0.1), WithAlpha(pal::Cream, 0.5)));
    });
    bank.Emit(ctx, "graph\\m3\\IceBomb\\IceBombCenter.png", 64, 64, kCell, [](cairo_t* cr) {
        cairo_arc(cr, 32, 32, 27, 0, 2 * M_PI);
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 27, WithAlpha(gen::Lighter(pal::Ice, 0.4), 0.55), WithAlpha(pal::Ice, 0.75)));
        cairo_arc(cr, 32, 32, 27, 0, 2 * M_PI);
        Stroke(cr, gen::Darker(pal::Blue, 0.2), 2.0);
        // A snowflake of six arms, 60 degrees apart and 20 long. At 10 and 15 units along each arm
        // two barbs branch off, 5 long and 0.8 radians to either side. Everything is one path, so
        // the translucent white is even where the arms meet.
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3, ca = std::cos(a), sa = std::sin(a);
            cairo_move_to(cr, 32, 32);
            cairo_line_to(cr, 32 + 20 * ca, 32 + 20 * sa);
            for (double t : {10.0, 15.0}) {
                const double bx = 32 + t * ca, by = 32 + t * sa;
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + 5 * std::cos(a + 0.8), by + 5 * std::sin(a + 0.8));
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + 5 * std::cos(a - 0.8), by + 5 * std::sin(a - 0.8));
            }
        }
        Stroke(cr, WithAlpha(pal::White, 0.95), 1.8);
    });
    // Frost that creeps into each neighbour from the side that faces the ice bomb.
    const struct {
        const char* name;
        Place place;
        double nx, ny;   // the shared edge's outward direction from the centre cell
    } snows[] = {{"SnowTop", {0, -64, 1.0}, 0, -1},
                 {"SnowLeft", {-64, 0, 1.0}, -1, 0},
                 {"SnowRight", {64, 0, 1.0}, 1, 0},
                 {"SnowBottom", {0, 64, 1.0}, 0, 1}};
    for (const auto& s : snows) {
        const double nx = s.nx, ny = s.ny;
        bank.Emit(ctx, std::string("graph\\m3\\IceBomb\\") + s.name + ".png", 64, 64, s.place, [nx, ny](cairo_t* cr) {
            // Edge midpoint between the centre cell and this neighbour.
            const double ex = 32 + 32 * nx, ey = 32 + 32 * ny;
            // The strip is 24 units deep and runs along the whole shared edge. For SnowTop,
            // direction (0, -1), the edge's midpoint is (32, 0), so the rectangle starts at (0,
            // -24) and is 64 by 24. For SnowRight it starts at (64, 0) and is 24 by 64. The extra
            // -24 is needed for the top and left, where the strip extends towards smaller
            // coordinates.
            cairo_rectangle(cr, ex - 32 * (1 - std::fabs(nx)) + (nx < 0 ? -24 : 0),
                            ey - 32 * (1 - std::fabs(ny)) + (ny < 0 ? -24 : 0), nx != 0 ? 24 : 64, ny != 0 ? 24 : 64);
            gen::FillPattern(cr, gen::LinearGradient(ex, ey, ex + 24 * nx, ey + 24 * ny, WithAlpha(pal::Ice, 0.7), WithAlpha(pal::Ice, 0.0)));
            // The directions give 13, 17, 23 and 27 for top, left, right and bottom, so each
            // neighbour has a seed and a scatter of flakes of its own.
            gen::Rng rng(0x5A0 + int(nx * 3 + ny * 7 + 20));
            for (int i = 0; i < 9; ++i) {
                const double t = rng.Uniform(4, 60), d = rng.Uniform(2, 14);
                // One axis takes the depth from the shared edge, 2 to 14 units, and the other the
                // place along it, 4 to 60. The flakes thus gather near the ice bomb, where the
                // frost is strongest.
                const double x = nx != 0 ? ex + d * nx : t, y = ny != 0 ? ey + d * ny : t;
                StarPath(cr, x, y, rng.Uniform(2, 3.5), 0.8, 6, 0);
                Fill(cr, WithAlpha(pal::White, 0.85));
            }
        });
    }
}

// ---- misc and the effect pictures ----------------------------------------------------------------

void Effects(gen::GenContext& ctx, Bank& bank) {
    bank.Emit(ctx, "graph\\m3\\fig_dynamite.png", 64, 64, kCell, [](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 32, 34);
        cairo_rotate(cr, 0.5);
        DynamiteStick(cr, -6, -20, 12, 40);
        cairo_restore(cr);
        // The fuse is drawn after the rotation has been undone, so its start is worked out by
        // hand. The stick's top centre (0, -20), turned by 0.5 radians and moved to (32, 34), lies
        // at about (41.6, 16.4), next to the fuse's start at (42, 17). Changing the angle or the
        // length means changing this point.
        Fuse(cr, 42, 17, 50, 8, 1.0);
    });
    const std::string dir = "graph\\m3\\sfx\\";
    bank.Emit(ctx, dir + "sfx1_candle_fire.png", 32, 64, Place{16, 0, 1.0}, [](cairo_t* cr) { Flame(cr, 32, 60, 22, 52); });
    bank.Emit(ctx, dir + "sfx_amulet.png", 64, 64, kCell, [](cairo_t* cr) {
        cairo_move_to(cr, 18, 6);
        cairo_curve_to(cr, 22, 18, 42, 18, 46, 6);
        Stroke(cr, pal::GoldDark, 1.6);
        Path disc = [](cairo_t* c) { cairo_arc(c, 32, 36, 18, 0, 2 * M_PI); };
        Body(cr, disc, 18, 54, Flat(pal::Gold, 1.6));
        Path gem = [](cairo_t* c) { PolygonPath(c, 32, 36, 9, 6, M_PI / 6); };
        Body(cr, gem, 27, 45, Flat(pal::Teal, 1.1));
    });
    // The picture is a strip 16 units high from y 24 to 40, so the arrow is drawn along y 32, its
    // middle line.
    bank.Emit(ctx, dir + "sfx_arrow.png", 64, 16, Place{0, 24, 1.0}, [](cairo_t* cr) {
        cairo_move_to(cr, 8, 32);
        cairo_line_to(cr, 52, 32);
        Stroke(cr, pal::Wood, 2.4);
        RoundedPolygon(cr, {{62, 32}, {50, 26}, {52, 32}, {50, 38}}, 0.8);
        Fill(cr, pal::Steel);
        RoundedPolygon(cr, {{2, 26}, {12, 32}, {2, 38}, {8, 32}}, 0.8);
        Fill(cr, pal::Red);
    });
    bank.Emit(ctx, dir + "sfx_mice.png", 64, 64, kCell, [](cairo_t* cr) {
        cairo_move_to(cr, 48, 40);
        cairo_curve_to(cr, 60, 38, 62, 52, 54, 56);
        Stroke(cr, gen::Darker(pal::Grey, 0.3), 1.8);
        Path body = [](cairo_t* c) {
            cairo_move_to(c, 8, 42);
            cairo_curve_to(c, 14, 26, 40, 22, 50, 40);
            cairo_curve_to(c, 50, 48, 20, 50, 8, 42);
            cairo_close_path(c);
        };
        Body(cr, body, 24, 50, Flat(pal::Grey, 1.4));
        cairo_arc(cr, 20, 30, 6, 0, 2 * M_PI);
        gen::FillPattern(cr, gen::RadialGradient(20, 30, 6, gen::Mix(pal::Red, pal::Cream, 0.6), pal::Grey));
        cairo_arc(cr, 14, 38, 1.4, 0, 2 * M_PI);
        Fill(cr, pal::Ink);
    });
    // Draws either the jaw or the rest of the skull, both in the same cell frame. The jaw starts
    // at y 40 and the head ends at 46, so the two overlap when laid over each other, and the jaw
    // can be moved a little before a gap opens.
    auto skull = [](cairo_t* cr, bool jaw) {
        if (jaw) {
            Path j = [](cairo_t* c) { gen::RoundedRect(c, 20, 40, 24, 14, 6); };
            Body(cr, j, 40, 54, Flat(pal::Parchment, 1.4));
            for (double x : {26.0, 32.0, 38.0}) {
                cairo_move_to(cr, x, 41);
                cairo_line_to(cr, x, 47);
            }
            Stroke(cr, pal::WoodDark, 1.0);
            return;
        }
        Path head = [](cairo_t* c) {
            // The arc goes 234 degrees over the top of the head. The lines close it below along y
            // 46, narrowing from the temples to the cheeks.
            cairo_arc(c, 32, 28, 19, M_PI * 0.85, M_PI * 2.15);
            cairo_line_to(c, 44, 46);
            cairo_line_to(c, 20, 46);
            cairo_close_path(c);
        };
        Body(cr, head, 9, 46, Flat(pal::Parchment, 1.4));
        for (double x : {24.0, 40.0}) {
            gen::Ellipse(cr, x, 30, 5, 6);
            Fill(cr, pal::Ink);
        }
        RoundedPolygon(cr, {{32, 36}, {35, 42}, {29, 42}}, 0.8);
        Fill(cr, pal::Ink);
    };
    bank.Emit(ctx, dir + "sfx_skull.png", 64, 64, kCell, [skull](cairo_t* cr) { skull(cr, false); });
    bank.Emit(ctx, dir + "sfx_skulljaw.png", 64, 64, kCell, [skull](cairo_t* cr) { skull(cr, true); });
    bank.Emit(ctx, dir + "sfx_vial_liquid.png", 32, 32, Place{16, 16, 1.0}, [](cairo_t* cr) {
        gen::Ellipse(cr, 32, 32, 14, 14);
        gen::FillPattern(cr, gen::RadialGradient(28, 28, 16, gen::Lighter(pal::Green, 0.5), WithAlpha(pal::Green, 0.6)));
    });
    bank.Emit(ctx, dir + "sfx_rune_glow.png", 64, 64, kCell, [](cairo_t* cr) {
        Glow(cr, 32, 32, 31, pal::Teal, 0.5);
        cairo_arc(cr, 32, 32, 20, 0, 2 * M_PI);
        Stroke(cr, WithAlpha(gen::Lighter(pal::Teal, 0.5), 0.9), 2.0);
        RoundedPolygon(cr, {{32, 18}, {42, 40}, {22, 40}}, 1);
        Stroke(cr, pal::Cream, 1.8);
    });
    bank.Emit(ctx, dir + "sfx_book_pages.png", 64, 64, kCell, [](cairo_t* cr) {
        for (int side = 0; side < 2; ++side) {
            // The sign mirrors the page about the spine at x 32, so the outer edge is at x 5 on
            // the left and 59 on the right. One set of numbers serves both pages and they stay
            // symmetrical.
            const double s = side ? 1 : -1;
            Path page = [s](cairo_t* c) {
                cairo_move_to(c, 32, 18);
                cairo_curve_to(c, 32 + 10 * s, 12, 32 + 22 * s, 14, 32 + 27 * s, 18);
                cairo_line_to(c, 32 + 27 * s, 50);
                cairo_curve_to(c, 32 + 22 * s, 46, 32 + 10 * s, 44, 32, 50);
                cairo_close_path(c);
            };
            Body(cr, page, 12, 50, Flat(pal::Cream, 1.2));
            for (int l = 0; l < 4; ++l) {
                cairo_move_to(cr, 32 + 6 * s, 24 + l * 6);
                cairo_line_to(cr, 32 + 22 * s, 23 + l * 6);
            }
            Stroke(cr, WithAlpha(pal::Slate, 0.6), 0.9);
        }
    });
    // The cup comes apart into a rear wall, the liquid and a front wall, so that the liquid can
    // lie between the two walls. Just the rear uses this path; the front repeats its curves with a
    // lower rim, and a change to the cup's shape has to be made in both.
    Path cup = [](cairo_t* c) {
        cairo_move_to(c, 14, 12);
        cairo_line_to(c, 50, 12);
        cairo_curve_to(c, 50, 34, 40, 40, 32, 40);
        cairo_curve_to(c, 24, 40, 14, 34, 14, 12);
        cairo_close_path(c);
    };
    bank.Emit(ctx, dir + "sfx_cup_rear.png", 64, 64, kCell, [cup](cairo_t* cr) {
        gen::RoundedRect(cr, 29, 38, 6, 14, 2);
        gen::RoundedRect(cr, 20, 50, 24, 6, 3);
        gen::FillPattern(cr, gen::LinearGradient(0, 38, 0, 56, pal::Gold, pal::GoldDark));
        Body(cr, cup, 12, 40, Flat(pal::GoldDark, 1.4));
        gen::Ellipse(cr, 32, 12, 18, 4);
        Fill(cr, gen::Darker(pal::GoldDark, 0.4));
    });
    bank.Emit(ctx, dir + "sfx_cup_front.png", 64, 64, kCell, [](cairo_t* cr) {
        cairo_move_to(cr, 14, 13);
        cairo_curve_to(cr, 14, 34, 24, 40, 32, 40);
        cairo_curve_to(cr, 40, 40, 50, 34, 50, 13);
        // The front rim sags from y 13 to 16 in the middle. That is the lower edge of the dark
        // mouth in the rear picture, an ellipse from y 8 to 16, so the front leaves the opening
        // free.
        cairo_curve_to(cr, 44, 17, 20, 17, 14, 13);
        cairo_close_path(cr);
        gen::FillPattern(cr, gen::LinearGradient(0, 13, 0, 40, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
        // The outline is left open at the top, so no line crosses the rim.
        cairo_move_to(cr, 14, 13);
        cairo_curve_to(cr, 14, 34, 24, 40, 32, 40);
        cairo_curve_to(cr, 40, 40, 50, 34, 50, 13);
        Stroke(cr, pal::Ink, 1.4);
        Path gem = [](cairo_t* c) { cairo_arc(c, 32, 28, 4, 0, 2 * M_PI); };
        Body(cr, gem, 24, 32, Flat(pal::Red, 1.0));
    });
    // The surface is an ellipse round (32, 12), 34 wide and 7 high, a little smaller than the
    // cup's mouth of 36 by 8. This picture covers y 4..20 and the glow's y -4..28, both centred on
    // y 12, so the two lie on the same point despite their different heights.
    bank.Emit(ctx, dir + "sfx_cup_liquid.png", 64, 16, Place{0, 4, 1.0}, [](cairo_t* cr) {
        gen::Ellipse(cr, 32, 12, 17, 3.5);
        gen::FillPattern(cr, gen::LinearGradient(0, 8, 0, 16, gen::Lighter(pal::Purple, 0.3), pal::Purple));
    });
    bank.Emit(ctx, dir + "sfx_cup_liquidglow.png", 64, 32, Place{0, -4, 1.0},
              [](cairo_t* cr) { Glow(cr, 32, 12, 20, gen::Lighter(pal::Purple, 0.4), 0.8); });
    // Scale 2 makes the bolt 28 by 56 units, which fits the picture's x 16..48 and y 0..64. The
    // gradient's ends, 4 and 60, are the bolt's top and bottom.
    bank.Emit(ctx, dir + "sfx_lightning_base.png", 32, 64, Place{16, 0, 1.0}, [](cairo_t* cr) {
        BoltPath(cr, 2.0, 32, 32);
        gen::FillPattern(cr, gen::LinearGradient(0, 4, 0, 60, pal::Cream, pal::Yellow));
    });
    bank.Emit(ctx, dir + "sfx_lightning_glow.png", 64, 64, kCell, [](cairo_t* cr) {
        Glow(cr, 32, 32, 30, pal::Yellow, 0.6);
        Glow(cr, 32, 32, 14, pal::Cream, 0.7);
    });
}

}  // namespace

// The entry point for the item pictures. Each group gets the same context and bank and hands its
// own pictures to the bank; a new group has to be called here, since the functions above are local
// to this source and nothing else can reach them.
void DrawItemPictures(gen::GenContext& ctx, Bank& bank) {
    Bottle(ctx, bank);
    Trunk(ctx, bank);
    Toggles(ctx, bank);
    Cannon(ctx, bank);
    Hazards(ctx, bank);
    Coins(ctx, bank);
    KeyBox(ctx, bank);
    Stones(ctx, bank);
    Leaves(ctx, bank);
    Bonuses(ctx, bank);
    Bombs(ctx, bank);
    Effects(ctx, bank);
}

}  // namespace m3gen
