// The town behind the main menu, "graph\city\": the valley at dusk with its river and waterfall
// (decoration), and sixteen buildable elements, each drawn twice: as a ruin (cracked walls with a
// broken top, holes in the roof, boarded windows, rubble) and rebuilt (whole walls, tiled roof,
// warm windows, smoke and lantern light). Writes "graph\city\city.xml" (the picture set) and
// "graph\city\changes.xml" (which level builds which element, its trails, title and story), and
// the particle descriptions only the town uses.
#include "tools/contentgen/Gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using gen::Canvas;
using gen::Rgba;
namespace pal = gen::pal;

const double kPi = 3.14159265358979;

// Picture ids of element n: 100 n + these.
const int kBefore = 10, kDust = 20, kAfter = 60;

// ---- what each element is ------------------------------------------------------------------

enum Kind { HOUSE, BRIDGE, MARKET, WELL };
// The function Roof further down has this same name and hides the enum from there on, so code
// placed after it has to write "enum Roof" to name the type.
enum Roof { GABLE, HIP, CONE, FLAT };

// The kSpecs table fills this struct by position, so a field that is added, removed or moved
// shifts the values of the rows unless they are edited with it. DrawElement reads a row to paint
// the two pictures, CityXml to place them and ChangesXml to script the rebuilding.
struct Spec {
    // Picture ids are built as 100 * num plus a small offset, and the random seed also depends on
    // it, so it must be unique. Renumbering an element changes its ids as well as the random
    // details of its ruin.
    int num;
    int level;            // level-table entry whose win builds it
    // DrawElement appends "_before.png" and "_after.png" to it when saving, and CityXml writes the
    // same two names into city.xml.
    const char* file;     // picture base name
    const char* title;    // without an article: the level-complete dialog says "the %s"
    const char* story;    // when_ready; null = none
    // Picks the painter in DrawElement. Bridge, Market and Well read just w and h from the row, so
    // colours, roof, floors and the flags have an effect on a HOUSE alone; the other kinds carry
    // zeros and false there.
    Kind kind;
    // x and y are the top left corner on the 1024 by 768 valley picture, while w and h give the
    // size of the canvas the element is painted on, so whatever a painter puts outside them is cut
    // off.
    int x, y, w, h;       // where the picture sits, its size
    // Shared by both pictures of the element, its dust and its lights. CityXml also lists the
    // elements in rising order of it.
    int z;
    Rgba wall, roof;
    Roof roofKind;
    // Multiplied by h - 8 to get the roof height, both in House and in CityXml, which uses it to
    // find the chimney top.
    double roofShare;     // part of the height taken by the roof
    // Floors are counted from the top in House. An odd number of columns gives up its middle
    // window on the ground floor to the door, so a building with one column has no window there.
    int floors, columns;
    bool chimney, timber;
    // Extras on a house: a water wheel, windmill sails, a clock face, a lantern room, stilts.
    bool wheel, sails, clock, lantern, stilts;
    // Follows the 100 n pattern, with endings from 51 to 55 in the table, which keeps clear of the
    // 10, 20 and 60 used for the ruin, the dust and the rebuilt picture. City.xml declares the id
    // and changes.xml refers to it, both from this field.
    int smokeId;          // after-picture id of the chimney smoke (0: none); prewarmed ones are settled
    int glintId;          // after-picture id of lantern glints (0: none)
};

// Also serves as a marker: House draws masonry courses when the red channel of a wall equals the
// one of this colour, so a wall mixed from it with a different red gets a smooth face.
const Rgba kStone = gen::Mix(pal::Parchment, pal::Grey, 0.45);
const Rgba kPlaster = gen::Mix(pal::Parchment, pal::Orange, 0.12);
const Rgba kRoofRed = gen::Mix(pal::Red, pal::WoodDark, 0.45);
const Rgba kRoofBlue = gen::Mix(pal::Slate, pal::Blue, 0.35);
const Rgba kRoofGreen = gen::Mix(pal::TealDark, pal::Slate, 0.35);

// Sixteen elements, from the first the player builds to the great lantern at the end.
const Spec kSpecs[] = {
    {1, 2, "cottage", "Lamplighter's Cottage", "Cottage", HOUSE, 16, 548, 176, 182, 40, kPlaster, kRoofRed,
     GABLE, 0.42, 1, 2, true, true, false, false, false, false, false, 152, 0},
    {2, 6, "bridge", "Old Bridge", "Bridge", BRIDGE, 396, 420, 250, 130, 24, kStone, kStone, FLAT, 0, 0, 0,
     false, false, false, false, false, false, false, 0, 253},
    {3, 10, "bakery", "Bakery", "Bakery", HOUSE, 192, 566, 162, 164, 40, gen::Mix(kPlaster, pal::Yellow, 0.2),
     kRoofBlue, GABLE, 0.40, 1, 2, true, false, false, false, false, false, false, 352, 0},
    {4, 13, "mill", "Water Mill", "Mill", HOUSE, 128, 360, 168, 158, 22, gen::Mix(pal::Wood, kPlaster, 0.35),
     kRoofRed, GABLE, 0.42, 1, 2, true, true, true, false, false, false, false, 452, 0},
    {5, 17, "market", "Market Stalls", nullptr, MARKET, 362, 622, 176, 104, 42, pal::Wood, pal::Red, FLAT, 0, 0,
     0, false, false, false, false, false, false, false, 0, 554},
    {6, 20, "tavern", "Sleeping Owl Tavern", "Tavern", HOUSE, 640, 530, 186, 200, 40, gen::Mix(pal::Wood, kPlaster, 0.5),
     kRoofGreen, HIP, 0.36, 2, 3, true, true, false, false, false, false, false, 652, 0},
    {7, 24, "well", "Well on the Square", nullptr, WELL, 548, 640, 84, 86, 43, kStone, pal::WoodDark, FLAT, 0, 0, 0,
     false, false, false, false, false, false, false, 0, 0},
    {8, 28, "weaver", "Weaver's House", "Weaver", HOUSE, 838, 556, 170, 174, 40, gen::Mix(kPlaster, pal::Purple, 0.12),
     kRoofBlue, GABLE, 0.44, 2, 2, true, true, false, false, false, false, false, 852, 0},
    {9, 32, "school", "Schoolhouse", nullptr, HOUSE, 744, 338, 150, 132, 14, kPlaster, kRoofRed, HIP, 0.40, 1, 3,
     true, false, false, false, false, false, false, 952, 0},
    {10, 36, "windmill", "Windmill on the Hill", "Windmill", HOUSE, 202, 100, 170, 254, 10,
     gen::Mix(kPlaster, pal::Grey, 0.2), pal::WoodDark, CONE, 0.30, 2, 1, false, false, false, true, false, false,
     false, 0, 1052},
    {11, 41, "clocktower", "Clock Tower", "Clock", HOUSE, 452, 150, 104, 290, 12, kStone, kRoofBlue, CONE, 0.30,
     3, 1, false, false, false, false, true, false, false, 0, 0},
    {12, 46, "boathouse", "Boathouse", nullptr, HOUSE, 812, 446, 160, 118, 26, pal::Wood, kRoofGreen, GABLE,
     0.42, 1, 2, false, true, false, false, false, false, true, 0, 1255},
    {13, 51, "townhall", "Town Hall", "TownHall", HOUSE, 566, 298, 176, 172, 13, gen::Mix(kStone, pal::Parchment, 0.4),
     kRoofRed, HIP, 0.34, 2, 4, true, false, false, false, true, false, false, 1352, 0},
    {14, 57, "gatehouse", "Town Gate", nullptr, HOUSE, 0, 378, 122, 150, 21, kStone, kRoofBlue, FLAT, 0.16, 2, 1,
     false, false, false, false, false, false, false, 0, 1454},
    {15, 64, "library", "Library", "Library", HOUSE, 312, 330, 140, 140, 14, gen::Mix(kStone, pal::Blue, 0.1),
     kRoofGreen, GABLE, 0.40, 2, 2, true, false, false, false, false, false, false, 1551, 0},
    {16, 75, "lantern", "Great Lantern", "Lantern", HOUSE, 876, 34, 120, 336, 11, kStone, kRoofRed, CONE, 0.22, 3, 1,
     false, false, false, false, false, true, false, 0, 1652},
};

// ---- small drawing helpers ---------------------------------------------------------------------

// Fills the current path with a vertical gradient and ends the path.
void FillV(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    gen::FillVertical(cr, y0, y1, top, bottom);
    // Starts the next shape from an empty path. Code that wants to outline what it has just filled
    // calls gen::FillVertical itself and strokes afterwards, as LitWindow does.
    cairo_new_path(cr);
}

// Going half way to slate before darkening gives the ruins a common cold tint, while half of the
// original colour survives to tell the buildings apart.
Rgba Ruined(const Rgba& c) { return gen::Darker(gen::Mix(c, pal::Slate, 0.5), 0.28); }

// cairo_stroke consumes the path, so the caller is left with an empty one. To fill and outline the
// same shape, fill first with a call that keeps the path and come here last.
void Outline(cairo_t* cr, const Rgba& c, double width) {
    gen::SetColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A soft ellipse of shadow on the ground under a building.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // Cairo stores path points already transformed, so the ellipse survives the restore, while the
    // gradient set afterwards is measured in plain picture units. The shade therefore fades with
    // the distance rx and not with the much smaller ry.
    cairo_restore(cr);
    gen::FillPattern(cr, gen::RadialGradient(cx, cy, rx, gen::Hex(0x000000, 0.35), gen::Hex(0x000000, 0)));
}

// A warm glow and a lit window with a cross of mullions.
void LitWindow(cairo_t* cr, double x, double y, double w, double h) {
    // The glow goes down first so that the pane covers its centre. Its radius of 1.3 times the
    // longer side reaches well past the frame: an 18 by 40 window glows to 52 from its middle.
    // House calls this inside the clip of the wall, which stops the light at the wall's edge.
    cairo_arc(cr, x + w / 2, y + h / 2, std::max(w, h) * 1.3, 0, 2 * kPi);
    gen::FillPattern(cr, gen::RadialGradient(x + w / 2, y + h / 2, std::max(w, h) * 1.3, gen::Hex(0xF7D44A, 0.35),
                                             gen::Hex(0xF7D44A, 0)));
    gen::RoundedRect(cr, x, y, w, h, 2);
    gen::FillVertical(cr, y, y + h, gen::Hex(0xFFF3C0), pal::Gold);
    Outline(cr, pal::WoodDark, 1.6);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_move_to(cr, x, y + h * 0.45);
    cairo_line_to(cr, x + w, y + h * 0.45);
    Outline(cr, gen::Mix(pal::WoodDark, pal::Gold, 0.3), 1.3);
}

// A dark, empty window with planks nailed across.
void BoardedWindow(cairo_t* cr, double x, double y, double w, double h, gen::Rng& rng) {
    gen::RoundedRect(cr, x, y, w, h, 2);
    gen::SetColor(cr, gen::Darker(pal::Ink, 0.3));
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i) {
        const double a = rng.Uniform(-0.5, 0.5);
        cairo_save(cr);
        // The two planks sit at 0.3 and 0.7 of the window height and turn about their own middle,
        // by up to half a radian either way. At 1.4 times the window width, each sticks out by a
        // fifth of the width on both sides when level.
        cairo_translate(cr, x + w / 2, y + h * (0.3 + 0.4 * i));
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -w * 0.7, -2.5, w * 1.4, 5);
        cairo_restore(cr);
        gen::FillVertical(cr, y, y + h, gen::Mix(pal::Wood, pal::Grey, 0.3), gen::Darker(pal::Wood, 0.3));
        Outline(cr, pal::Ink, 1);
    }
}

// A heap of stones and a couple of planks at the foot of a ruin.
void Rubble(cairo_t* cr, double x0, double x1, double ground, gen::Rng& rng) {
    for (int i = 0; i < 2; ++i) {
        // The span has to be wider than 30, or the range for the plank's left end turns round. The
        // narrowest caller is the bridge gap with 45. A plank of 46 that starts at x1 - 30 can
        // still stick out by 16 on the right.
        const double px = rng.Uniform(x0, x1 - 30), a = rng.Uniform(-0.5, 0.5);
        cairo_save(cr);
        cairo_translate(cr, px, ground - 6);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, 0, -3, rng.Uniform(30, 46), 5);
        cairo_restore(cr);
        gen::SetColor(cr, gen::Darker(pal::Wood, 0.2));
        cairo_fill_preserve(cr);
        Outline(cr, pal::Ink, 1);
    }
    // One stone for every 7 units of width, rounded down: the 164 wide strip before the cottage
    // gets 23 stones, the 45 wide gap of the bridge gets 6.
    const int stones = (int)((x1 - x0) / 7);
    for (int i = 0; i < stones; ++i) {
        const double cx = rng.Uniform(x0, x1), r = rng.Uniform(3, 7);
        // Lifts the stones towards the middle to form a heap. The factor is 1 at the centre and
        // 0.5 at either end, so a stone can be raised by up to 6 in the middle but by no more than
        // 3 at the edges.
        const double cy = ground - r * 0.6 - rng.Uniform(0, 6) * (1 - std::fabs((cx - (x0 + x1) / 2) / (x1 - x0)));
        cairo_new_sub_path(cr);
        for (int k = 0; k < 6; ++k) {
            // A six-cornered stone with uneven corners. The corners are about 1.05 radians apart
            // and move by at most 0.3 each, so they can't change places and the outline can't
            // cross itself.
            const double a = k * kPi / 3 + rng.Uniform(-0.3, 0.3), rr = r * rng.Uniform(0.75, 1.1);
            if (k == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.8);
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.8);
        }
        cairo_close_path(cr);
        gen::FillVertical(cr, cy - r, cy + r, gen::Mix(kStone, pal::Cream, 0.1), gen::Darker(kStone, 0.45));
        Outline(cr, gen::Darker(pal::Ink, 0.1), 0.8);
    }
}

// A broken top edge: the path of a wall whose upper part has fallen, from (x0, bottom) round.
void BrokenWallPath(cairo_t* cr, double x0, double x1, double top, double bottom, gen::Rng& rng) {
    // Goes up the left side, along the jagged top and down the right side. The path depends on the
    // random draws, so a second call gives a different edge; House copies the path for that reason
    // when it needs it twice.
    cairo_move_to(cr, x0, bottom);
    double x = x0;
    cairo_line_to(cr, x0, top + rng.Uniform(0, (bottom - top) * 0.25));
    while (x < x1) {
        // The min makes the last step land exactly on x1, which ends the loop and lets the right
        // side drop straight down.
        x = std::min(x1, x + rng.Uniform(6, 16));
        // The Int(3) draw chooses between a deep notch, a quarter to a half of the wall height,
        // and a shallow one of at most 18 percent. On a wall 100 high that means 25 to 50 against
        // 0 to 18.
        const double drop = rng.Int(3) == 0 ? rng.Uniform(0.25, 0.5) : rng.Uniform(0, 0.18);
        cairo_line_to(cr, x, top + (bottom - top) * drop);
    }
    cairo_line_to(cr, x1, bottom);
    cairo_close_path(cr);
}

// Three zigzag lines that begin in the upper half of the wall and run 20 to 44 downwards in four
// steps. Nothing here stops them at y1; on a low wall the clip set by House does.
void Cracks(cairo_t* cr, double x0, double x1, double y0, double y1, gen::Rng& rng) {
    for (int i = 0; i < 3; ++i) {
        double x = rng.Uniform(x0 + 6, x1 - 6), y = rng.Uniform(y0, (y0 + y1) / 2);
        cairo_move_to(cr, x, y);
        for (int k = 0; k < 4; ++k) {
            x += rng.Uniform(-6, 6);
            y += rng.Uniform(5, 11);
            cairo_line_to(cr, x, y);
        }
        Outline(cr, gen::Hex(0x1E1B2E, 0.7), 1.2);
    }
}

// ---- the painters ------------------------------------------------------------------------------

// The roof outline over the wall from x0 to x1, eaves at `eaves`, ridge `height` above.
void RoofPath(cairo_t* cr, Roof kind, double x0, double x1, double eaves, double height) {
    // Pitched roofs overhang the wall by 8 on each side, battlements by 4. The function adds to
    // the current path without clearing it and leaves it closed but unpainted, so the caller must
    // begin with an empty path and decide whether to clip, fill or stroke.
    const double over = 8, mid = (x0 + x1) / 2;
    switch (kind) {
    case GABLE:
        cairo_move_to(cr, x0 - over, eaves);
        cairo_line_to(cr, mid, eaves - height);
        cairo_line_to(cr, x1 + over, eaves);
        break;
    case HIP:
        cairo_move_to(cr, x0 - over, eaves);
        // The ridge covers the middle half of the wall width, leaving a quarter for the slope at
        // each end.
        cairo_line_to(cr, x0 + (x1 - x0) * 0.25, eaves - height);
        cairo_line_to(cr, x1 - (x1 - x0) * 0.25, eaves - height);
        cairo_line_to(cr, x1 + over, eaves);
        break;
    case CONE:
        cairo_move_to(cr, x0 - over, eaves);
        cairo_curve_to(cr, x0 + 4, eaves - height * 0.4, mid - 6, eaves - height * 0.8, mid, eaves - height);
        cairo_curve_to(cr, mid + 6, eaves - height * 0.8, x1 - 4, eaves - height * 0.4, x1 + over, eaves);
        break;
    case FLAT:   // battlements
        cairo_move_to(cr, x0 - 4, eaves);
        // Seven merlons share the width. Stopping 1 short of the right end keeps rounding errors
        // from adding an eighth. On the gatehouse the wall runs from 14 to 108, so the strip is
        // 102 wide and a step is about 14.6, of which 55 percent stands at full height and the
        // rest at 45 percent.
        for (double x = x0 - 4; x < x1 + 4 - 1; x += (x1 - x0 + 8) / 7) {
            const double step = (x1 - x0 + 8) / 7;
            cairo_line_to(cr, x, eaves - height);
            cairo_line_to(cr, x + step * 0.55, eaves - height);
            cairo_line_to(cr, x + step * 0.55, eaves - height * 0.45);
            cairo_line_to(cr, x + step, eaves - height * 0.45);
        }
        cairo_line_to(cr, x1 + 4, eaves);
        break;
    }
    cairo_close_path(cr);
}

// Expects the wall to be painted already, since the roof and its overhang lie over the wall's
// upper edge. A ruined pitched roof takes the early exit with its own random pieces; rebuilt roofs
// and battlements in either state share the second part, where a ruin differs in colour alone.
void Roof(cairo_t* cr, const Spec& s, double x0, double x1, double eaves, double height, bool built, gen::Rng& rng) {
    const Rgba roof = built ? s.roof : Ruined(s.roof);
    cairo_save(cr);
    if (!built && s.roofKind != FLAT) {
        // Most of the roof has fallen in: keep a few ragged pieces and bare rafters.
        cairo_new_path(cr);
        RoofPath(cr, s.roofKind, x0, x1, eaves, height);
        cairo_clip(cr);
        // The rafters start 7 apart at the eaves and close in on the ridge to a tenth of their
        // distance from the centre, which gives a fan. The clip trims them to the roof outline.
        for (double x = x0 - 10; x < x1 + 10; x += 7) {
            cairo_move_to(cr, x, eaves);
            cairo_line_to(cr, (x0 + x1) / 2 + (x - (x0 + x1) / 2) * 0.1, eaves - height);
        }
        Outline(cr, gen::Darker(pal::WoodDark, 0.3), 2.2);
        cairo_new_path(cr);
        double x = x0 - 10;
        while (x < x1 + 10) {
            const double w = rng.Uniform(10, 28);
            // Two of the five possible Int draws keep a piece of roof. The rectangle is as high as
            // the whole roof plus 2, so it reaches past the eaves wherever it starts, and the clip
            // removes the surplus. Its random top makes the ragged edge.
            if (rng.Int(5) < 2) cairo_rectangle(cr, x, eaves - height * rng.Uniform(0.3, 1.0), w, height + 2);
            x += w;
        }
        // A strip 8 high along the eaves stays in place whatever the draws above gave, so the ruin
        // has some roof even if no piece was kept.
        cairo_rectangle(cr, x0 - 10, eaves - 8, x1 - x0 + 20, 8);
        FillV(cr, eaves - height, eaves, gen::Lighter(roof, 0.1), gen::Darker(roof, 0.35));
        // This exit has to undo the save at the top itself, or the roof clip would stay on and cut
        // off what House paints next.
        cairo_restore(cr);
        return;
    }
    RoofPath(cr, s.roofKind, x0, x1, eaves, height);
    cairo_save(cr);
    // Keeps the outline as the current path so that FillV can fill it, while the clip holds the
    // tile lines and the light inside the roof.
    cairo_clip_preserve(cr);
    FillV(cr, eaves - height, eaves, gen::Lighter(roof, 0.18), gen::Darker(roof, 0.3));
    cairo_new_path(cr);
    if (s.roofKind != FLAT) {   // rows of tiles
        for (double y = eaves - 6; y > eaves - height; y -= 8) {
            cairo_move_to(cr, x0 - 10, y);
            cairo_line_to(cr, x1 + 10, y);
        }
        Outline(cr, gen::Hex(0x1E1B2E, 0.25), 1.2);
        // Joints between tiles are 12 apart, and odd rows start 6 further right, so they fall half
        // way between those of the row below. The row counter is a double because it shares its
        // declaration with y, hence the cast before the remainder.
        for (double y = eaves - 6, row = 0; y > eaves - height; y -= 8, ++row)
            for (double x = x0 - 10 + (int)row % 2 * 6; x < x1 + 10; x += 12) {
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y + 8);
            }
        Outline(cr, gen::Hex(0x1E1B2E, 0.15), 1);
    }
    // Light on the upper half.
    cairo_rectangle(cr, x0 - 10, eaves - height, x1 - x0 + 20, height * 0.4);
    gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.08));
    cairo_fill(cr);
    cairo_restore(cr);
    // The outline is built anew because FillV ended the first one, and it is stroked after the
    // clip is gone, since a clip along the same line would hide the outer half of the stroke.
    RoofPath(cr, s.roofKind, x0, x1, eaves, height);
    Outline(cr, pal::Ink, 2);
    cairo_restore(cr);
}

// House calls this before Roof, so that the roof covers the foot of the chimney. Both states end
// at the same level, 0.15 of the roof height above the eaves: rebuilt from 0.85 down by 0.7,
// ruined from 0.45 down by 0.3.
void Chimney(cairo_t* cr, double x, double eaves, double height, bool built, const Rgba& wall) {
    const double top = eaves - height * 0.85;
    cairo_rectangle(cr, x, built ? top : top + height * 0.4, 14, built ? height * 0.7 : height * 0.3);
    gen::FillVertical(cr, top, eaves, built ? gen::Lighter(kStone, 0.05) : Ruined(kStone), gen::Darker(wall, 0.4));
    Outline(cr, pal::Ink, 1.5);
    if (built) {
        // The cap reaches 4 above the chimney top. CityXml derives the starting point of the smoke
        // from this edge, so a change of the chimney's position or height has to be made there
        // too.
        cairo_rectangle(cr, x - 3, top - 4, 20, 6);
        gen::SetColor(cr, gen::Darker(kStone, 0.25));
        cairo_fill_preserve(cr);
        Outline(cr, pal::Ink, 1.2);
    }
}

void WaterWheel(cairo_t* cr, double cx, double cy, double r, bool built, gen::Rng& rng) {
    const Rgba wood = built ? pal::Wood : Ruined(pal::Wood);
    const int spokes = 8;
    for (int i = 0; i < spokes; ++i) {
        // A rebuilt wheel short-circuits this test and draws no random numbers. On a ruin a
        // skipped spoke takes its paddle with it.
        if (!built && rng.Int(3) == 0) continue;
        const double a = i * 2 * kPi / spokes;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        Outline(cr, wood, 4);
        cairo_save(cr);
        cairo_translate(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -5, -8, 10, 16);
        cairo_restore(cr);
        gen::SetColor(cr, gen::Darker(wood, 0.2));
        cairo_fill_preserve(cr);
        Outline(cr, pal::Ink, 1);
    }
    if (built) {
        cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * kPi);
        Outline(cr, gen::Darker(wood, 0.1), 4);
    } else {
        // With y pointing down, the arc from 0.4 to 3.6 radians runs along the lower side, so the
        // ruin keeps about half of its rim, the part nearest the water.
        cairo_arc(cr, cx, cy, r * 0.82, 0.4, 3.6);
        Outline(cr, gen::Darker(wood, 0.1), 4);
    }
    cairo_arc(cr, cx, cy, 6, 0, 2 * kPi);
    gen::SetColor(cr, pal::WoodDark);
    cairo_fill(cr);
}

void Sails(cairo_t* cr, double cx, double cy, double len, bool built) {
    if (!built) {   // one broken arm hanging down
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + len * 0.25, cy + len * 0.6);
        Outline(cr, Ruined(pal::Wood), 4);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const double a = kPi / 4 + i * kPi / 2;
        const double ex = cx + len * std::cos(a), ey = cy + len * std::sin(a);
        // A vector 16 long at right angles to the arm. The cloth is spread from the arm to this
        // side alone, the same way round on all four, which makes the sails look set for turning.
        // It starts at 0.15 of the length to leave the hub free.
        const double nx = -std::sin(a) * 16, ny = std::cos(a) * 16;
        cairo_move_to(cr, cx + (ex - cx) * 0.15, cy + (ey - cy) * 0.15);
        cairo_line_to(cr, ex, ey);
        cairo_line_to(cr, ex + nx, ey + ny);
        cairo_line_to(cr, cx + (ex - cx) * 0.15 + nx, cy + (ey - cy) * 0.15 + ny);
        cairo_close_path(cr);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.85));
        cairo_fill_preserve(cr);
        Outline(cr, pal::WoodDark, 1.5);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, ex, ey);
        Outline(cr, pal::WoodDark, 3.5);
    }
    cairo_arc(cr, cx, cy, 6, 0, 2 * kPi);
    gen::SetColor(cr, pal::GoldDark);
    cairo_fill(cr);
}

void ClockFace(cairo_t* cr, double cx, double cy, double r, bool built) {
    // The ruin fills this disc as it is. On the rebuilt face the wider circle of the glow joins
    // the same path and takes it in, and the disc is then set again for the face and once more for
    // the rim.
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    if (built) {
        cairo_arc(cr, cx, cy, r * 1.8, 0, 2 * kPi);
        gen::FillPattern(cr, gen::RadialGradient(cx, cy, r * 1.8, gen::Hex(0xF7D44A, 0.4), gen::Hex(0xF7D44A, 0)));
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        gen::FillPattern(cr, gen::RadialGradient(cx, cy - r * 0.3, r, gen::Hex(0xFFFBEA), gen::Hex(0xF2D48A)));
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        Outline(cr, pal::GoldDark, 3);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - r * 0.7);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * 0.5, cy + r * 0.1);
        Outline(cr, pal::Ink, 2);
    } else {
        gen::SetColor(cr, gen::Darker(pal::Ink, 0.2));
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        Outline(cr, Ruined(pal::GoldDark), 3);
    }
}

// The lit lantern room at the top of the great lantern, with its gallery.
void LanternRoom(cairo_t* cr, double cx, double top, double w, double h) {
    // The smaller distance to the left or upper edge limits the glow, so it fades out before the
    // picture ends instead of being cut straight. For the great lantern the centre is 60 from the
    // left and 63 from the top, which gives 59.
    const double r = std::min(cx, top + h / 2) - 1;   // the light, kept inside the picture
    cairo_arc(cr, cx, top + h / 2, r, 0, 2 * kPi);
    gen::FillPattern(cr, gen::RadialGradient(cx, top + h / 2, r, gen::Hex(0xFFF3C0, 0.75), gen::Hex(0xF7D44A, 0)));
    cairo_rectangle(cr, cx - w * 0.7, top + h, w * 1.4, 5);
    gen::SetColor(cr, pal::WoodDark);
    cairo_fill_preserve(cr);
    Outline(cr, pal::Ink, 1.2);
    gen::RoundedRect(cr, cx - w / 2, top, w, h, 4);
    gen::FillPattern(cr, gen::RadialGradient(cx, top + h / 2, w * 0.7, gen::Hex(0xFFFFFF), pal::Gold));
    gen::RoundedRect(cr, cx - w / 2, top, w, h, 4);
    Outline(cr, pal::Ink, 2);
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, cx - w / 2 + i * w / 3, top);
        cairo_line_to(cr, cx - w / 2 + i * w / 3, top + h);
    }
    Outline(cr, pal::Ink, 1.5);
}

// Paints from back to front: shadow and stilts, the wall with its details under a clip, the rim,
// the chimney, the roof, then the extras and the rubble. The parts of a ruin share one random
// sequence, so an extra draw in an early step changes the look of the later ones.
void House(cairo_t* cr, const Spec& s, bool built, gen::Rng& rng) {
    const double W = s.w, H = s.h;
    const double margin = 14;   // room for the eaves and the glow
    const double ground = H - (s.stilts ? 30 : 8);
    double x0 = margin, x1 = W - margin;
    const double roofH = (H - 8) * s.roofShare;
    // Leaves 4 free above the ridge. A lantern pushes the roof down by 80 and sails by 48, to make
    // room for the lantern room and the blades; the wall gets shorter by the same amount.
    double eaves = roofH + 4;
    if (s.lantern) eaves += 80;
    if (s.sails) eaves += 48;
    // A tower narrows towards the top.
    const bool tower = s.sails || s.clock || s.lantern;
    GroundShadow(cr, W / 2, ground, W / 2 - 2, 7);
    if (s.stilts) {
        // Gives four posts: on the 160 wide boathouse they start at 20, 60, 100 and 140, and the
        // next step to 180 is past the wall. The wall is painted later and hides their tops.
        for (double x = x0 + 6; x < x1; x += (x1 - x0 - 12) / 3) {
            cairo_rectangle(cr, x, ground - 2, 7, H - ground - 2);
            gen::FillVertical(cr, ground, H, pal::WoodDark, gen::Darker(pal::WoodDark, 0.5));
            Outline(cr, pal::Ink, 1);
        }
    }
    const Rgba wall = built ? s.wall : Ruined(s.wall);
    cairo_save(cr);
    // Towers lose 12 percent of the wall width on each side at the eaves. The broken wall of a
    // ruin doesn't use this and stays upright.
    const double inset = tower ? (x1 - x0) * 0.12 : 0;
    if (built) {
        cairo_move_to(cr, x0, ground);
        cairo_line_to(cr, x0 + inset, eaves);
        cairo_line_to(cr, x1 - inset, eaves);
        cairo_line_to(cr, x1, ground);
        cairo_close_path(cr);
    } else {
        BrokenWallPath(cr, x0, x1, eaves, ground, rng);
    }
    // The copy is needed because filling consumes the path and a ruin's edge can't be built again
    // without new random draws. It belongs to this function, which has to destroy it after the rim
    // is drawn.
    cairo_path_t* wallPath = cairo_copy_path(cr);   // the rim follows the same edge
    // From here to the matching restore, beams, cracks, windows, glows and the door are confined
    // to the wall. On a ruin this lets them end at the broken edge.
    cairo_clip_preserve(cr);
    FillV(cr, eaves, ground, built ? gen::Darker(wall, 0.06) : gen::Lighter(wall, 0.12), gen::Darker(wall, 0.5));
    cairo_new_path(cr);
    if (s.timber) {
        const Rgba beam = built ? pal::WoodDark : Ruined(pal::WoodDark);
        const double fh = (ground - eaves) / std::max(1, s.floors);
        for (int f = 0; f <= s.floors; ++f) cairo_rectangle(cr, x0, eaves + f * fh - 3, x1 - x0, 5);
        // Two posts per column put one on each border between columns and one through the middle
        // of each column, where the window drawn later covers part of it. A timbered house needs
        // at least one column, as the count is a divisor.
        for (int c = 0; c <= s.columns * 2; ++c) cairo_rectangle(cr, x0 + c * (x1 - x0) / (s.columns * 2) - 2.5, eaves, 5, ground - eaves);
        gen::SetColor(cr, beam);
        cairo_fill(cr);
    } else if (s.wall.r == kStone.r) {   // masonry courses
        // Ruins get these lines as well, because the test looks at the colour in the table and not
        // at the darkened one in use here.
        for (double y = eaves + 10; y < ground; y += 10) {
            cairo_move_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
        }
        Outline(cr, gen::Hex(0x1E1B2E, 0.18), 1);
    }
    if (!built) Cracks(cr, x0, x1, eaves, ground, rng);
    // Windows per floor, a door in the middle of the ground floor.
    const double floorH = (ground - eaves) / std::max(1, s.floors);
    // The door takes at most 26 by 40 and shrinks on narrow or low buildings. The cottage reaches
    // both limits; the clock tower, with a wall 76 wide, gets a door 16.7 wide.
    const double doorW = std::min(26.0, (x1 - x0) * 0.22), doorH = std::min(floorH * 0.7, 40.0);
    for (int f = 0; f < s.floors; ++f) {
        const double fy = eaves + f * floorH;
        for (int c = 0; c < s.columns; ++c) {
            const double cx = x0 + (c + 0.5) * (x1 - x0) / s.columns;
            // With three columns 3 / 2 is 1, so the middle one of 0, 1, 2 stays free for the door.
            // With an even number the door stands between the two middle windows and none is
            // dropped.
            if (f == s.floors - 1 && s.columns % 2 == 1 && c == s.columns / 2) continue;   // the door's place
            if (f == s.floors - 1 && s.columns == 1) continue;
            // Floor 0 is the top one, where ClockFace is drawn later.
            if (s.clock && f == 0) continue;
            const double ww = std::min(18.0, (x1 - x0) / s.columns * 0.42), wh = floorH * 0.45;
            if (built)
                LitWindow(cr, cx - ww / 2, fy + floorH * 0.22, ww, wh);
            else
                BoardedWindow(cr, cx - ww / 2, fy + floorH * 0.22, ww, wh, rng);
        }
    }
    const double dx = (x0 + x1) / 2 - doorW / 2, dy = ground - doorH;
    cairo_move_to(cr, dx, ground);
    cairo_line_to(cr, dx, dy + doorW / 2);
    // Half a circle over the top, from the left jamb to the right one, as wide as the door. The
    // straight sides stop half a door width below dy, so the arch peaks exactly at dy.
    cairo_arc(cr, dx + doorW / 2, dy + doorW / 2, doorW / 2, kPi, 2 * kPi);
    cairo_line_to(cr, dx + doorW, ground);
    cairo_close_path(cr);
    if (built) {
        gen::FillVertical(cr, dy, ground, gen::Lighter(pal::Wood, 0.1), pal::WoodDark);
        Outline(cr, pal::Ink, 1.5);
        cairo_arc(cr, dx + doorW + 7, dy + 6, 9, 0, 2 * kPi);
        gen::FillPattern(cr, gen::RadialGradient(dx + doorW + 7, dy + 6, 9, gen::Hex(0xFFF3C0, 0.9), gen::Hex(0xF7D44A, 0)));
    } else {
        gen::SetColor(cr, gen::Darker(pal::Ink, 0.3));
        cairo_fill(cr);
    }
    // Lifts the clip of the wall before the rim is stroked, so the line shows at its full width.
    cairo_restore(cr);
    // The wall's rim.
    cairo_append_path(cr, wallPath);
    cairo_path_destroy(wallPath);
    Outline(cr, pal::Ink, 2);
    if (s.chimney) Chimney(cr, x1 - (x1 - x0) * 0.28, eaves, roofH, built, s.wall);
    const double rx0 = x0 + inset, rx1 = x1 - inset;
    // A ruined tower with a pitched roof gets no roof at all and ends in its broken wall. This
    // also holds for the town hall, because its clock makes it count as a tower.
    if (built || s.roofKind == FLAT || !tower) Roof(cr, s, rx0, rx1, eaves, roofH, built, rng);
    if (s.clock) ClockFace(cr, W / 2, eaves + 30, std::min(22.0, (x1 - x0) * 0.28), built);
    // The position works out the same for any roof height: eaves is the roof height plus 84, so
    // the top is at 44. The room ends at 82 and its gallery at 87, just over the tip of the cone
    // at 84, which is why the roof has to be painted first.
    if (s.lantern && built) LanternRoom(cr, W / 2, eaves - roofH - 40, (rx1 - rx0) * 0.7, 38);
    if (s.wheel) WaterWheel(cr, x0 + 4, ground - 34, 34, built, rng);
    // The blade length is the smaller distance from the hub to the side or the top, less 4. For
    // the windmill that is half of 170, so 81, and the hub sits at about 96.
    if (s.sails) Sails(cr, W / 2, eaves - roofH * 0.4, std::min(W / 2, eaves - roofH * 0.4) - 4, built);
    if (!built) Rubble(cr, 6, W - 6, ground + 2, rng);
}

// The span of the bridge below its deck with three arches cut out (even-odd rule).
void SpanPath(cairo_t* cr, double W, double H, double deck) {
    // The arches become holes only under the even-odd fill rule, which the caller has to set
    // before it fills or clips with this path. For the 250 wide bridge they stand at 50, 125 and
    // 200 with a radius of 27.5.
    cairo_rectangle(cr, 0, deck, W, H - deck);
    for (int i = 0; i < 3; ++i) {
        const double cx = W * (0.2 + 0.3 * i), r = W * 0.11;
        // Without a new subpath, cairo would join the arc to the corner of the deck rectangle with
        // a line. The negative arc from 0 to pi then passes over the top, and the lines down to H
        // open the arch at the bottom.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, cx, H - 4, r, 0, kPi);
        cairo_line_to(cr, cx - r, H);
        cairo_line_to(cr, cx + r, H);
        cairo_close_path(cr);
    }
}

void Bridge(cairo_t* cr, const Spec& s, bool built, gen::Rng& rng) {
    // The 52 above the deck is room for the lamps, whose light is centred 40 higher, at 12.
    const double W = s.w, H = s.h, deck = 52;
    const Rgba stone = built ? gen::Mix(kStone, pal::Slate, 0.3) : Ruined(kStone);
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SpanPath(cr, W, H, deck);
    if (!built) {
        // The middle of the span has fallen into the river.
        cairo_clip(cr);
        // A second clip cuts the first one down further, so what remains is the span without the
        // strip from 0.4 to 0.62 of the width, or 100 to 155. Clipping uses up the path, hence the
        // second SpanPath call for the fill.
        cairo_rectangle(cr, 0, 0, W * 0.4, H);
        cairo_rectangle(cr, W * 0.62, 0, W * 0.38, H);
        cairo_clip(cr);
        SpanPath(cr, W, H, deck);
    }
    FillV(cr, deck, H, gen::Lighter(stone, 0.1), gen::Darker(stone, 0.45));
    cairo_restore(cr);
    // The parapet and the lamps.
    cairo_rectangle(cr, 0, deck - 10, W, 10);
    cairo_save(cr);
    if (!built) {
        cairo_rectangle(cr, 0, 0, W * 0.4, H);
        cairo_rectangle(cr, W * 0.62, 0, W * 0.38, H);
        cairo_clip(cr);
    }
    gen::FillVertical(cr, deck - 10, deck, gen::Lighter(stone, 0.2), stone);
    Outline(cr, pal::Ink, 1.5);
    cairo_restore(cr);
    if (built) {
        for (int i = 0; i < 3; ++i) {
            const double lx = W * (0.05 + 0.45 * i);
            cairo_rectangle(cr, lx - 2, deck - 36, 4, 26);
            gen::SetColor(cr, pal::Ink);
            cairo_fill(cr);
            cairo_arc(cr, lx, deck - 40, 16, 0, 2 * kPi);
            gen::FillPattern(cr, gen::RadialGradient(lx, deck - 40, 16, gen::Hex(0xFFF3C0, 0.95), gen::Hex(0xF7D44A, 0)));
        }
    } else {
        // Planks thrown across the gap.
        cairo_move_to(cr, W * 0.38, deck - 2);
        // The plank begins and ends 0.02 of the width beyond the gap, so both ends rest on what is
        // left of the span, and it drops by 18 to the right.
        cairo_line_to(cr, W * 0.64, deck + 16);
        Outline(cr, Ruined(pal::Wood), 5);
        Rubble(cr, W * 0.42, W * 0.6, H - 2, rng);
    }
}

void Market(cairo_t* cr, const Spec& s, bool built, gen::Rng& rng) {
    const double W = s.w, H = s.h;
    const Rgba cloth[3] = {pal::Red, pal::Teal, pal::Yellow};
    GroundShadow(cr, W / 2, H - 6, W / 2 - 4, 6);
    for (int i = 0; i < 2; ++i) {
        // Each stall takes half of the picture, and the second one hangs 6 lower. At a width of
        // 176 they start at 6 and 94 and are 76 wide; the awnings add 4 on each side, which leaves
        // a gap of 4 between them.
        const double x = 6 + i * (W / 2), w = W / 2 - 12, top = 22 + i * 6;
        // Posts and counter.
        cairo_rectangle(cr, x + 2, top, 5, H - top - 6);
        cairo_rectangle(cr, x + w - 7, top, 5, H - top - 6);
        gen::SetColor(cr, built ? pal::WoodDark : Ruined(pal::WoodDark));
        cairo_fill(cr);
        cairo_rectangle(cr, x, H - 40, w, 30);
        gen::FillVertical(cr, H - 40, H - 10, built ? pal::Wood : Ruined(pal::Wood), pal::WoodDark);
        Outline(cr, pal::Ink, 1.5);
        if (built) {   // fruit and loaves on the counter
            for (int k = 0; k < 6; ++k) {
                const double cx = x + 8 + k * (w - 16) / 5;
                cairo_arc(cr, cx, H - 45, 6, 0, 2 * kPi);
                // Adding the stall number shifts the order of colours by one, so the same place on
                // the two counters has different goods.
                gen::FillVertical(cr, H - 51, H - 39, gen::Lighter(cloth[(k + i) % 3], 0.3), cloth[(k + i) % 3]);
                Outline(cr, pal::Ink, 1);
            }
        }
        // The striped awning; torn to rags on the ruin.
        for (int k = 0; k < 6; ++k) {
            const double sx = x - 4 + k * (w + 8) / 6, sw = (w + 8) / 6;
            // About half of the strips are left out on a ruin, and the remaining ones hang to
            // different lengths. When rebuilt, the first half of the test spares the random draw.
            if (!built && rng.Int(2) == 0) continue;
            const double drop = built ? 24 : rng.Uniform(8, 20);
            cairo_move_to(cr, sx, top);
            cairo_line_to(cr, sx + sw, top);
            cairo_line_to(cr, sx + sw, top + drop);
            cairo_curve_to(cr, sx + sw * 0.7, top + drop + 6, sx + sw * 0.3, top + drop + 6, sx, top + drop);
            cairo_close_path(cr);
            // Even strips take the stall's own colour, red for the first and teal for the second,
            // with cream between them.
            const Rgba c = k % 2 ? pal::Cream : cloth[i];
            gen::FillVertical(cr, top, top + drop, built ? gen::Lighter(c, 0.1) : Ruined(c), built ? gen::Darker(c, 0.25) : gen::Darker(Ruined(c), 0.3));
            Outline(cr, pal::Ink, 1.2);
        }
    }
    if (!built) Rubble(cr, 4, W - 4, H - 4, rng);
}

void Well(cairo_t* cr, const Spec& s, bool built, gen::Rng& rng) {
    const double W = s.w, H = s.h;
    GroundShadow(cr, W / 2, H - 8, W / 2 - 4, 6);
    const Rgba stone = built ? kStone : Ruined(kStone);
    // The stone ring.
    cairo_save(cr);
    cairo_translate(cr, W / 2, H - 30);
    cairo_scale(cr, 1, 0.35);
    cairo_arc(cr, 0, 0, W / 2 - 8, 0, 2 * kPi);
    // Only the path had to be squashed, so the scale is undone before filling. The front wall
    // painted next hides the lower half of this dark ellipse, and the upper half remains as the
    // opening of the well.
    cairo_restore(cr);
    gen::SetColor(cr, gen::Darker(pal::Ink, 0.2));
    cairo_fill(cr);
    cairo_rectangle(cr, 8, H - 30, W - 16, 22);
    gen::FillVertical(cr, H - 30, H - 8, gen::Lighter(stone, 0.1), gen::Darker(stone, 0.4));
    Outline(cr, pal::Ink, 1.5);
    if (built) {
        // Posts, a little roof and the bucket.
        cairo_rectangle(cr, 12, 20, 5, H - 50);
        cairo_rectangle(cr, W - 17, 20, 5, H - 50);
        gen::SetColor(cr, pal::WoodDark);
        cairo_fill(cr);
        cairo_move_to(cr, 2, 26);
        cairo_line_to(cr, W / 2, 4);
        cairo_line_to(cr, W - 2, 26);
        cairo_close_path(cr);
        gen::FillVertical(cr, 4, 26, gen::Lighter(kRoofRed, 0.15), gen::Darker(kRoofRed, 0.3));
        Outline(cr, pal::Ink, 1.5);
        cairo_move_to(cr, W / 2, 26);
        cairo_line_to(cr, W / 2, H - 52);
        Outline(cr, pal::Ink, 1);
        gen::RoundedRect(cr, W / 2 - 7, H - 54, 14, 12, 2);
        gen::SetColor(cr, pal::Wood);
        cairo_fill(cr);
    } else {
        cairo_move_to(cr, 14, H - 30);
        cairo_line_to(cr, 22, 30);
        Outline(cr, Ruined(pal::WoodDark), 5);
        Rubble(cr, 2, W - 2, H - 4, rng);
    }
}

void DrawElement(gen::GenContext& ctx, const Spec& s, bool built) {
    Canvas c(s.w, s.h);
    // Every picture has its own fixed seed, so repeated runs draw the same details and a change to
    // one element leaves the others as they were. Element 3 adds 21 for the ruin and 22 when
    // rebuilt; the factor 7 keeps the seeds of neighbours apart.
    gen::Rng rng(0xC17E00 + s.num * 7 + (built ? 1 : 0));
    // A new Kind needs its own case here; without one an unpainted canvas would be saved under the
    // element's name.
    switch (s.kind) {
    case HOUSE: House(c.cr, s, built, rng); break;
    case BRIDGE: Bridge(c.cr, s, built, rng); break;
    case MARKET: Market(c.cr, s, built, rng); break;
    case WELL: Well(c.cr, s, built, rng); break;
    }
    c.Save(ctx, std::string("graph\\city\\") + s.file + (built ? "_after.png" : "_before.png"));
}

// ---- the valley ----------------------------------------------------------------------------------

double RiverTop(double x) { return 482 + 18 * std::sin(x / 170.0) + (x > 600 ? (x - 600) * 0.05 : 0); }

// Paints the scene from the sky to the street, where later layers cover the loose ends of earlier
// ones, so the order matters. One random sequence runs through stars, waterfall, ripples and
// trees: a change in the number of stars also moves the trees.
void Valley(gen::GenContext& ctx) {
    Canvas c(1024, 768);
    cairo_t* cr = c.cr;
    gen::Rng rng(0xB41E);
    // Sky from night to a warm horizon.
    cairo_rectangle(cr, 0, 0, 1024, 768);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 420);
    const Rgba top = gen::Darker(pal::Night, 0.4), mid = gen::Lighter(pal::Night, 0.1),
               low = gen::Mix(pal::Orange, pal::Purple, 0.5);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, low.r, low.g, low.b);
    gen::FillPattern(cr, sky);
    for (int i = 0; i < 140; ++i) {
        const double x = rng.Uniform(0, 1024), y = rng.Uniform(0, 300), r = rng.Uniform(0.5, 1.7);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        // Stars get fainter towards the horizon: at the top they keep their full opacity, at y =
        // 300 just a sixth of it.
        gen::SetColor(cr, gen::Hex(0xFFF8E8, rng.Uniform(0.2, 0.8) * (1 - y / 360)));
        cairo_fill(cr);
    }
    cairo_arc(cr, 700, 96, 90, 0, 2 * kPi);
    gen::FillPattern(cr, gen::RadialGradient(700, 96, 90, gen::Hex(0xFFF3C0, 0.3), gen::Hex(0xFFF3C0, 0)));
    cairo_arc(cr, 700, 96, 30, 0, 2 * kPi);
    FillV(cr, 66, 126, gen::Hex(0xFFFBEA), gen::Hex(0xF4E0A8));
    // Mountains far away, then the hills the upper town stands on.
    const Rgba ridges[3] = {gen::Mix(pal::Night, pal::Purple, 0.45), gen::Mix(pal::Night, pal::TealDark, 0.35),
                            gen::Darker(gen::Mix(pal::Night, pal::Green, 0.3), 0.2)};
    // Three ridges from far to near, with base lines at 300, 350 and 400. The absolute sine makes
    // round peaks with sharp valleys up to 60, 45 and 30 high, and a short wave of 12 roughens
    // them. Each one is filled to the bottom, so the next covers its lower part.
    for (int k = 0; k < 3; ++k) {
        const double base = 300 + k * 50;
        cairo_move_to(cr, 0, 768);
        for (int x = 0; x <= 1024; x += 8)
            cairo_line_to(cr, x, base - (60 - k * 15) * std::fabs(std::sin(x / (140.0 + 60 * k) + k * 1.3)) -
                                     12 * std::sin(x / 41.0 + k));
        cairo_line_to(cr, 1024, 768);
        cairo_close_path(cr);
        FillV(cr, base - 70, 768, gen::Lighter(ridges[k], 0.08), gen::Darker(ridges[k], 0.35));
    }
    // The hill of the great lantern on the right and the windmill's hill on the left.
    const double hills[2][3] = {{936, 380, 210}, {290, 360, 190}};
    // A row holds the centre x, a height and the half width. The upper half of an ellipse rises
    // from 40 below that height to 70 above it, so the hill on the right peaks at y = 310 and the
    // foot of the great lantern, near y = 362, stands on its slope.
    for (const auto& h : hills) {
        cairo_save(cr);
        cairo_translate(cr, h[0], h[1] + 40);
        cairo_scale(cr, h[2], 110);
        cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
        cairo_restore(cr);
        FillV(cr, h[1] - 70, h[1] + 40, gen::Mix(ridges[2], pal::Green, 0.25), ridges[2]);
    }
    // The upper terrace of the town.
    cairo_rectangle(cr, 0, 440, 1024, 328);
    FillV(cr, 440, 768, gen::Darker(gen::Mix(pal::Green, pal::Night, 0.55), 0.1),
                      gen::Darker(gen::Mix(pal::Green, pal::Night, 0.7), 0.3));
    // The cliff and its waterfall on the left.
    cairo_move_to(cr, 0, 250);
    cairo_curve_to(cr, 60, 240, 110, 260, 128, 300);
    cairo_line_to(cr, 140, 500);
    cairo_line_to(cr, 0, 520);
    cairo_close_path(cr);
    FillV(cr, 250, 520, gen::Mix(pal::Slate, pal::Grey, 0.3), gen::Darker(pal::Slate, 0.45));
    cairo_move_to(cr, 96, 262);
    cairo_curve_to(cr, 120, 300, 116, 420, 126, 490);
    cairo_line_to(cr, 168, 490);
    cairo_curve_to(cr, 150, 420, 146, 300, 124, 262);
    cairo_close_path(cr);
    gen::FillPattern(cr, gen::LinearGradient(96, 0, 168, 0, gen::Hex(0xBFE4FF, 0.75), gen::Hex(0x3F8FDB, 0.65)));
    for (int i = 0; i < 14; ++i) {
        const double x = rng.Uniform(104, 150);
        cairo_move_to(cr, x, rng.Uniform(270, 320));
        cairo_line_to(cr, x + 8, rng.Uniform(430, 488));
        Outline(cr, gen::Hex(0xFFF8E8, 0.35), 1.4);
    }
    // The river winding to the right.
    cairo_move_to(cr, 110, RiverTop(110));
    for (int x = 110; x <= 1024; x += 8) cairo_line_to(cr, x, RiverTop(x));
    // Returns along the lower bank. The river is 58 wide at the left and grows by 0.02 of x, to
    // about 78 at the right edge, which makes it seem to come closer.
    for (int x = 1024; x >= 0; x -= 8) cairo_line_to(cr, x, RiverTop(x) + 58 + x * 0.02);
    cairo_close_path(cr);
    FillV(cr, 460, 600, gen::Mix(pal::Blue, pal::Night, 0.35), gen::Darker(pal::Blue, 0.55));
    for (int i = 0; i < 40; ++i) {
        // An offset of 10 to 52 keeps the ripples on the water, since the river is at least 58
        // wide.
        const double x = rng.Uniform(140, 1000), y = RiverTop(x) + rng.Uniform(10, 52);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rng.Uniform(12, 30), y);
        Outline(cr, gen::Hex(0xBFE4FF, rng.Uniform(0.15, 0.4)), 1.5);
    }
    // The moon's path on the water.
    cairo_save(cr);
    cairo_translate(cr, 700, 515);
    cairo_scale(cr, 0.5, 1);
    cairo_arc(cr, 0, 0, 40, 0, 2 * kPi);
    // Filled while the scale is still in force, so the light itself is squeezed into an upright
    // ellipse, unlike the shadow in GroundShadow. It lies below the moon at x = 700, and the bank
    // painted next covers what reaches beyond the river.
    gen::FillPattern(cr, gen::RadialGradient(0, 0, 40, gen::Hex(0xFFF3C0, 0.3), gen::Hex(0xFFF3C0, 0)));
    cairo_restore(cr);
    // The lower bank: grass, then the cobbled street along the front.
    cairo_move_to(cr, 0, 560);
    // Repeats the formula of the river's lower edge and moves it down by 2, which leaves a thin
    // line of the terrace colour as a shore. The two must be changed together, or the bank will
    // cover the water or leave a gap.
    for (int x = 0; x <= 1024; x += 8) cairo_line_to(cr, x, RiverTop(x) + 58 + x * 0.02 + 2);
    cairo_line_to(cr, 1024, 768);
    cairo_line_to(cr, 0, 768);
    cairo_close_path(cr);
    FillV(cr, 540, 768, gen::Mix(pal::Green, pal::Night, 0.5), gen::Darker(gen::Mix(pal::Green, pal::Night, 0.6), 0.35));
    cairo_rectangle(cr, 0, 722, 1024, 46);
    FillV(cr, 722, 768, gen::Mix(pal::Slate, pal::Parchment, 0.15), gen::Darker(pal::Slate, 0.5));
    for (int row = 0; row < 4; ++row)
        for (double x = (row % 2) * 14; x < 1024; x += 28) {
            // Four rows 11 apart fill the street from 726 to exactly 768, and odd rows are shifted
            // by half a stone.
            gen::RoundedRect(cr, x + 2, 726 + row * 11, 24, 9, 4);
            gen::SetColor(cr, gen::Hex(0x1E1B2E, 0.18));
            cairo_fill(cr);
        }
    // Trees and bushes dotted over the banks.
    for (int i = 0; i < 26; ++i) {
        const double x = rng.Uniform(0, 1024);
        // Trees alternate between the terrace above the river and the grass below it. The lower
        // range of 596 to 640 lies under the river's edge, which is near 577 at its lowest, and
        // well above the street at 722.
        const bool upper = i % 2 == 0;
        const double y = upper ? rng.Uniform(440, 470) : rng.Uniform(596, 640);
        const double r = rng.Uniform(10, 18);
        cairo_rectangle(cr, x - 2, y, 4, r * 0.9);
        gen::SetColor(cr, pal::WoodDark);
        cairo_fill(cr);
        cairo_arc(cr, x, y - r * 0.3, r, 0, 2 * kPi);
        FillV(cr, y - r * 1.3, y + r * 0.7, gen::Darker(gen::Mix(pal::Green, pal::Teal, 0.3), 0.35), gen::Darker(pal::Green, 0.7));
    }
    c.Save(ctx, "graph\\city\\valley.png");
}

// ---- the town's own effects ----------------------------------------------------------------------

struct Psi {
    // Serves as the output path in Effects and as the file name that city.xml refers to.
    const char* name;
    const char* tex;
    int blend;            // 0 adds, 2 blends over
    int size;
    // PsiXml writes the single gravity value as both minimum and maximum, so all particles of an
    // effect share it. The two sizes are the factors at the start and end of a particle's life.
    double emission, lifeMin, lifeMax, spread, speedMin, speedMax, gravity, originX, originY, sizeStart, sizeEnd;
    Rgba start, end;
};

std::string PsiXml(const Psi& p) {
    // snprintf cuts off what doesn't fit, which would lose the end of the tag, so the buffer has
    // to grow with the format. The arguments are matched by position: size goes in twice for width
    // and height, then halved twice for the hot spot, 20 and 20 for a size of 40.
    char buf[2048];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" ?>\n<ps Tex=\"%s\" BlendMode=\"%d\" ParticleWidth=\"%d\" ParticleHeight=\"%d\""
                  " ParticleHotX=\"%d\" ParticleHotY=\"%d\" Lifetime=\"-1\" nEmission=\"%g\" ParticleLifeMin=\"%g\""
                  " ParticleLifeMax=\"%g\" Direction=\"0\" Spread=\"%g\" bRelative=\"0\" SpeedMin=\"%g\" SpeedMax=\"%g\""
                  " GravityMin=\"%g\" GravityMax=\"%g\" RadialAccelMin=\"0\" RadialAccelMax=\"0\""
                  " TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" OriginXAmplitude=\"%g\" OriginYAmplitude=\"%g\""
                  " SizeStart=\"%g\" SizeEnd=\"%g\" SizeVar=\"0.2\" SpinStart=\"0\" SpinEnd=\"0.6\" SpinVar=\"0.2\""
                  " ColorVar=\"0.05\" AlphaVar=\"0.1\" ColorStartR=\"%.3f\" ColorStartG=\"%.3f\" ColorStartB=\"%.3f\""
                  " ColorStartA=\"%.3f\" ColorEndR=\"%.3f\" ColorEndG=\"%.3f\" ColorEndB=\"%.3f\" ColorEndA=\"%.3f\""
                  " bRandomAngle=\"1\" FadeIn=\"0.4\" FadeOut=\"0.6\" />\n",
                  p.tex, p.blend, p.size, p.size, p.size / 2, p.size / 2, p.emission, p.lifeMin, p.lifeMax, p.spread,
                  p.speedMin, p.speedMax, p.gravity, p.gravity, p.originX, p.originY, p.sizeStart, p.sizeEnd, p.start.r,
                  p.start.g, p.start.b, p.start.a, p.end.r, p.end.g, p.end.b, p.end.a);
    return buf;
}

const char* const kSmoke = "particles\\city_smoke.psi";
const char* const kGlints = "particles\\city_glints.psi";
const char* const kDustPs = "particles\\city_dust.psi";
// CityXml spells out the names of the mist and the fireflies in its opening text instead of using
// these constants, so a new name has to be entered there as well.
const char* const kMist = "particles\\city_mist.psi";
const char* const kFireflies = "particles\\city_fireflies.psi";

void Effects(gen::GenContext& ctx) {
    // The rows are positional. The smoke row reads: blend 2, size 40, emission 4, life 3 to 4,
    // spread 0.35, speed 8 to 16, gravity -6, origin 3 by 2, growing from 0.5 to 1.6. The end
    // colours have an alpha of 0, so particles fade away instead of vanishing at once.
    const Psi list[] = {
        {kSmoke, "particles\\tex\\smoke.png", 2, 40, 4, 3.0, 4.0, 0.35, 8, 16, -6, 3, 2, 0.5, 1.6,
         gen::Hex(0xC8CCD8, 0.45), gen::Hex(0x9AA0B0, 0)},
        {kGlints, "particles\\tex\\star.png", 0, 20, 5, 0.8, 1.4, 6.28, 0, 5, 0, 14, 10, 0.4, 1.0,
         gen::Hex(0xFFF3C0, 0.9), gen::Hex(0xF2B63D, 0)},
        {kDustPs, "particles\\tex\\smoke.png", 2, 48, 2, 3.0, 4.5, 1.2, 2, 6, -2, 40, 10, 0.8, 1.5,
         gen::Hex(0x8A7A66, 0.28), gen::Hex(0x5B4A3A, 0)},
        {kMist, "particles\\tex\\smoke.png", 2, 56, 8, 1.6, 2.6, 1.4, 10, 26, -8, 26, 4, 0.6, 1.8,
         gen::Hex(0xE8F4FF, 0.4), gen::Hex(0xBFE4FF, 0)},
        {kFireflies, "particles\\tex\\spark.png", 0, 14, 3, 2.0, 3.5, 6.28, 4, 14, 0, 90, 30, 0.5, 0.3,
         gen::Hex(0xF7D44A, 0.9), gen::Hex(0x57B85A, 0)},
    };
    for (const Psi& p : list) ctx.WriteText(p.name, PsiXml(p));
}

// ---- the two files ---------------------------------------------------------------------------

std::string CityXml() {
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                    "<!-- Brightmoor at dusk. Ids below 100 are the valley; 100 n + 10 is element n ruined, 100 n + 60"
                    " rebuilt, 100 n + 20 the dust over its ruin, other ids from 100 n + 50 its smoke and lights. -->\n"
                    "<ElementsList fadein=\"1.0\" fadeout=\"0.5\">\n"
                    "  <Texture id=\"1\" fname=\"graph\\city\\valley.png\" x=\"0\" y=\"0\" z=\"1\"/>\n"
                    "  <Ps id=\"2\" fname=\"particles\\city_mist.psi\" x=\"140\" y=\"488\" z=\"2\" fire=\"1\"/>\n"
                    "  <Ps id=\"3\" fname=\"particles\\city_fireflies.psi\" x=\"512\" y=\"600\" z=\"2\" fire=\"1\"/>\n";
    std::vector<const Spec*> order;
    for (const Spec& sp : kSpecs) order.push_back(&sp);
    // The stable sort keeps table order among equal z, so the output doesn't change from run to
    // run. The pointers refer to the constant table, which is neither copied nor reordered.
    std::stable_sort(order.begin(), order.end(), [](const Spec* a, const Spec* b) { return a->z < b->z; });
    char line[512];
    for (const Spec* sp : order) {
        const int n = sp->num;
        // Both pictures go to the same place. The rebuilt one starts with alpha 0 and stays unseen
        // until a trail from changes.xml lands on it.
        std::snprintf(line, sizeof line,
                      "  <Texture id=\"%d\" fname=\"graph\\city\\%s_before.png\" x=\"%d\" y=\"%d\" z=\"%d\"/>\n"
                      "  <Texture id=\"%d\" fname=\"graph\\city\\%s_after.png\" x=\"%d\" y=\"%d\" z=\"%d\" alpha=\"0\"/>\n",
                      100 * n + kBefore, sp->file, sp->x, sp->y, sp->z, 100 * n + kAfter, sp->file, sp->x, sp->y, sp->z);
        s += line;
        std::snprintf(line, sizeof line, "  <Ps id=\"%d\" fname=\"%s\" x=\"%d\" y=\"%d\" z=\"%d\" fire=\"1\"/>\n",
                      100 * n + kDust, kDustPs, sp->x + sp->w / 2, sp->y + sp->h - 30, sp->z);
        s += line;
        // The smoke rises from the chimney House draws; the glints sit on the upper third.
        const double x1 = sp->w - 14.0, x0 = 14.0;
        // For the cottage the smoke's x is 162 - 148 * 0.28 + 7, cut to 127, the middle of the 14
        // wide chimney; its y is 174 * 0.42 * 0.15, cut to 10, the top of the cap. Added to the
        // picture's corner this gives 143 and 558. It holds for houses whose eaves aren't lowered
        // by a lantern or sails.
        const struct {
            int id;
            const char* file;
            int x, y;
        } effects[] = {{sp->smokeId, kSmoke, sp->x + (int)(x1 - (x1 - x0) * 0.28 + 7),
                        sp->y + (int)((sp->h - 8) * sp->roofShare * 0.15)},
                       {sp->glintId, kGlints, sp->x + sp->w / 2, sp->y + sp->h / 3}};
        for (const auto& e : effects) {
            if (!e.id) continue;
            std::snprintf(line, sizeof line,
                          "  <Ps id=\"%d\" fname=\"%s\" x=\"%d\" y=\"%d\" z=\"%d\" fire=\"1\" alpha=\"0\"/>\n",
                          e.id, e.file, e.x, e.y, sp->z);
            s += line;
        }
    }
    return s + "</ElementsList>\n";
}

std::string ChangesXml() {
    // Indexed by the flight number: 0 is the rebuilding, 1 and 2 are the flights for smoke and
    // glints. A null entry leaves the colour attribute out. With a third effect id in the loop
    // below, this list would have to grow too.
    const char* colors[] = {"F2B63D", nullptr, "3BB3A8"};
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                    "<!-- Which level-table entry builds which part of the town, and how: each Trail is one glowing "
                    "flight, the pictures it lands on fade between their ruined and rebuilt state. -->\n"
                    "<ElementsList>\n";
    char line[512];
    for (const Spec& sp : kSpecs) {
        const int n = sp.num;
        // Without a story the three last strings are empty and the attribute disappears; a null
        // pointer must not reach %s. Titles go in unescaped, so they can't contain a double quote,
        // an ampersand or a less-than sign.
        std::snprintf(line, sizeof line, "  <Change num=\"%d\" level=\"%d\" title=\"%s\"%s%s%s>\n", n, sp.level, sp.title,
                      sp.story ? " when_ready=\"" : "", sp.story ? sp.story : "", sp.story ? "\"" : "");
        s += line;
        // The first flight rebuilds the walls; the others light the smoke and the lanterns.
        std::snprintf(line, sizeof line,
                      "    <Trail time=\"0\" color=\"%s\"><Object id=\"%d\"/><Object id=\"%d\"/><Object id=\"%d\"/></Trail>\n",
                      colors[0], 100 * n + kAfter, 100 * n + kBefore, 100 * n + kDust);
        s += line;
        int t = 1;
        for (int id : {sp.smokeId, sp.glintId}) {
            // Skipping before t is raised leaves no hole in the timing: an element with glints but
            // no smoke still gets them in its second flight, at 0.7.
            if (!id) continue;
            if (colors[t])
                std::snprintf(line, sizeof line, "    <Trail time=\"%.1f\" color=\"%s\"><Object id=\"%d\"/></Trail>\n",
                              0.7 * t, colors[t], id);
            else
                std::snprintf(line, sizeof line, "    <Trail time=\"%.1f\"><Object id=\"%d\"/></Trail>\n", 0.7 * t, id);
            s += line;
            ++t;
        }
        // Starts one interval after the last flight written. The two-storey tavern has flights at
        // 0, 0.7 for its smoke and 1.4 for this one, aimed at 733, 550; the clock tower has no
        // lights, so its last flight comes at 0.7.
        if (sp.kind == HOUSE && sp.floors >= 2) {
            // A last flight to the top of the building, aimed at a point of its own.
            std::snprintf(line, sizeof line,
                          "    <Trail time=\"%.1f\" color=\"FFF8E8\" x=\"%d\" y=\"%d\"><Object id=\"%d\"/></Trail>\n",
                          0.7 * t, sp.x + sp.w / 2, sp.y + 20, 100 * n + kAfter);
            s += line;
        }
        s += "  </Change>\n";
    }
    return s + "</ElementsList>\n";
}

// Writes the pictures, the particle files and the two XML files. Both XML texts come from kSpecs
// and the constants alone, not from the painted pictures, so a new row in the table reaches all of
// the outputs without a change here.
void GenCity(gen::GenContext& ctx) {
    Valley(ctx);
    for (const Spec& s : kSpecs) {
        DrawElement(ctx, s, false);
        DrawElement(ctx, s, true);
    }
    Effects(ctx);
    ctx.WriteText("graph\\city\\city.xml", CityXml());
    ctx.WriteText("graph\\city\\changes.xml", ChangesXml());
}

}  // namespace

// GenCity sits in an unnamed namespace and can't be called by name from other source files, so
// this line is its link to the rest of the tool.
BM_CONTENTGEN("city", GenCity);
