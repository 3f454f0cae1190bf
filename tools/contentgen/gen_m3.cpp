// The match-3 board's pictures: the piece kinds of the levels, the two floor tile sets of
// "graph\m3\border\board_def.xml", the frame around the board and the walls between cells.
// Item pictures are in gen_m3_items.cpp, the debris pieces in gen_m3_debris.cpp; the kit in
// gen_m3.h. Everything is drawn in cell units (the cell is 0..64) where the board draws it.
#include <cmath>
#include <string>
#include <vector>

#include "tools/contentgen/gen_m3.h"

namespace m3gen {

namespace {

namespace pal = gen::pal;

const Place kCell{0, 0, 1.0};   // a 64x64 picture drawn at full size over the cell
const Place kHalf{0, 0, 0.5};   // a 128x128 picture drawn at half size over the cell

// ---- piece kinds ---------------------------------------------------------------------------
// Six everyday colours, each with its own silhouette so the board reads without colour, plus a
// large crescent (a 128-pixel picture, drawn at half size) and the sideways arrow.

void HeartPath(cairo_t* cr) {
    cairo_move_to(cr, 32, 56);
    cairo_curve_to(cr, 20, 47, 6, 37, 7, 23);
    cairo_curve_to(cr, 8, 12, 16, 7, 23, 7);
    cairo_curve_to(cr, 28, 7, 31, 10, 32, 15);
    cairo_curve_to(cr, 33, 10, 36, 7, 41, 7);
    cairo_curve_to(cr, 48, 7, 56, 12, 57, 23);
    cairo_curve_to(cr, 58, 37, 44, 47, 32, 56);
    cairo_close_path(cr);
}
// The square stands on a corner: upright it would share too much of its outline with the heart.
void SquarePath(cairo_t* cr) { RoundedPolygon(cr, {{32, 3}, {61, 32}, {32, 61}, {3, 32}}, 7); }
void StarShape(cairo_t* cr) { StarPath(cr, 32, 34, 28, 12.5, 5, -M_PI / 2); }
void LeafPath(cairo_t* cr) {
    cairo_move_to(cr, 9, 55);
    cairo_curve_to(cr, 6, 30, 24, 8, 56, 8);
    cairo_curve_to(cr, 58, 38, 38, 58, 9, 55);
    cairo_close_path(cr);
}
void DropPath(cairo_t* cr) {
    cairo_move_to(cr, 32, 5);
    cairo_curve_to(cr, 40, 19, 53, 29, 53, 40);
    cairo_curve_to(cr, 53, 52, 43, 59, 32, 59);
    cairo_curve_to(cr, 21, 59, 11, 52, 11, 40);
    cairo_curve_to(cr, 11, 29, 24, 19, 32, 5);
    cairo_close_path(cr);
}
void TrianglePath(cairo_t* cr) { RoundedPolygon(cr, {{32, 5}, {59, 55}, {5, 55}}, 6); }
// The crescent: the outer circle less an inner one, built from the two arcs between their
// crossing points.
void CrescentPath(cairo_t* cr) {
    const double ax = 30, ay = 33, ar = 26, bx = 43, by = 25, br = 21;
    const double d = std::hypot(bx - ax, by - ay);
    const double a = (ar * ar - br * br + d * d) / (2 * d), h = std::sqrt(ar * ar - a * a);
    const double mx = ax + a * (bx - ax) / d, my = ay + a * (by - ay) / d;
    const double p1x = mx + h * (by - ay) / d, p1y = my - h * (bx - ax) / d;
    const double p2x = mx - h * (by - ay) / d, p2y = my + h * (bx - ax) / d;
    const double a1 = std::atan2(p1y - ay, p1x - ax), a2 = std::atan2(p2y - ay, p2x - ax);
    const double b1 = std::atan2(p1y - by, p1x - bx), b2 = std::atan2(p2y - by, p2x - bx);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, ax, ay, ar, a1, a2);   // the outer rim, the long way round
    cairo_arc(cr, bx, by, br, b2, b1);           // back along the inner curve
    cairo_close_path(cr);
}
void ArrowPath(cairo_t* cr) {
    RoundedPolygon(cr,
                   {{3, 32}, {22, 10}, {22, 22}, {42, 22}, {42, 10}, {61, 32}, {42, 54}, {42, 42}, {22, 42}, {22, 54}},
                   3.5);
}

struct PieceKind {
    const char* name;
    Rgba colour;
    void (*path)(cairo_t*);
    bool large;
};

// An inner line following the silhouette (a cut facet) and a glint: the gem finish.
void Facet(cairo_t* cr, void (*path)(cairo_t*), double inset, double opacity) {
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);   // a hollow outline (the crescent) must not show its facet in the hollow
    cairo_save(cr);
    cairo_translate(cr, 32, 32);
    const double k = (32 - inset) / 32;
    cairo_scale(cr, k, k);
    cairo_translate(cr, -32, -32);
    cairo_new_path(cr);
    path(cr);
    cairo_restore(cr);
    gen::SetColor(cr, gen::Hex(0xFFFFFF, opacity));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawPiece(cairo_t* cr, const PieceKind& k) {
    Style s = BodyStyle(k.colour);
    s.rimWidth = 2.0;
    s.rim = gen::Darker(k.colour, 0.7);
    Body(cr, k.path, 6, 58, s);
    Facet(cr, k.path, 7, 0.35);
    // A glint on the upper left.
    cairo_save(cr);
    cairo_new_path(cr);
    k.path(cr);
    cairo_clip(cr);
    Glow(cr, 22, 20, 7, gen::Hex(0xFFFFFF), 0.75);
    cairo_restore(cr);
}

void ArrowDetail(cairo_t* cr) {
    // Small chevrons along the shaft: the arrow moves sideways only.
    for (int i = 0; i < 2; ++i) {
        const double x = 27 + i * 10;
        cairo_move_to(cr, x - 3, 28);
        cairo_line_to(cr, x + 1, 32);
        cairo_line_to(cr, x - 3, 36);
    }
    gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.8));
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void LeafVein(cairo_t* cr) {
    cairo_move_to(cr, 12, 52);
    cairo_curve_to(cr, 24, 38, 36, 24, 50, 13);
    for (int i = 0; i < 3; ++i) {
        const double t = 0.3 + i * 0.2, x = 12 + 38 * t, y = 52 - 39 * t;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 7, y + 4);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 3, y - 7);
    }
    gen::SetColor(cr, gen::Hex(0x1E1B2E, 0.35));
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void Pieces(gen::GenContext& ctx, Bank& bank) {
    const PieceKind kinds[] = {
        {"fig_red_heart", pal::Red, HeartPath, false},
        {"fig_orange_square", pal::Orange, SquarePath, false},
        {"fig_yellow_star", pal::Yellow, StarShape, false},
        {"fig_green_leaf", pal::Green, LeafPath, false},
        {"fig_blue_drop", pal::Blue, DropPath, false},
        {"fig_purple_crystal", pal::Purple, TrianglePath, false},
        {"fig_cream_moon", pal::Parchment, CrescentPath, true},
        {"fig_arrow", pal::Teal, ArrowPath, false},
    };
    for (const PieceKind& k : kinds) {
        const std::string name = std::string("graph\\m3\\") + k.name + ".png";
        const int size = k.large ? 128 : 64;
        bank.Emit(ctx, name, size, size, k.large ? kHalf : kCell, [&](cairo_t* cr) {
            DrawPiece(cr, k);
            if (k.path == ArrowPath) ArrowDetail(cr);
            if (k.path == LeafPath) LeafVein(cr);
        });
    }
}

// ---- floor tiles ---------------------------------------------------------------------------
// The dark backing under every cell (it overlaps its neighbours by a pixel, so the grout between
// the tiles is continuous), the two tiles of the checkerboard and the cell highlights.

void TileSet(gen::GenContext& ctx, Bank& bank, int n, const Rgba& base) {
    const std::string dir = "graph\\m3\\border\\tile" + std::to_string(n);
    bank.Emit(ctx, dir + ".png", 124, 124, Place{1, 1, 0.5}, [&](cairo_t* cr) {
        gen::RoundedRect(cr, 1.3, 1.3, 61.4, 61.4, 6);
        gen::FillPattern(cr, gen::LinearGradient(0, 1, 0, 63, gen::Lighter(base, 0.12), gen::Darker(base, 0.18)));
        // Bevel: light upper-left edge, dark lower-right edge.
        gen::RoundedRect(cr, 2.2, 2.2, 59.6, 59.6, 5.3);
        cairo_set_line_width(cr, 1.2);
        cairo_pattern_t* bevel = gen::LinearGradient(0, 0, 64, 64, gen::Hex(0xFFF8E8, 0.28), gen::Hex(0x1E1B2E, 0.35));
        cairo_set_source(cr, bevel);
        cairo_stroke(cr);
        cairo_pattern_destroy(bevel);
        // A faint carved diamond keeps the floor from looking flat under the pieces.
        RoundedPolygon(cr, {{32, 14}, {50, 32}, {32, 50}, {14, 32}}, 3);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.05));
        cairo_fill_preserve(cr);
        gen::SetColor(cr, gen::Hex(0x1E1B2E, 0.16));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    });
    // Selection: a gold ring with a soft halo, open in the middle so the piece shows.
    bank.Emit(ctx, dir + "_selected.png", 68, 68, Place{-2, -2, 1.0}, [&](cairo_t* cr) {
        for (int i = 4; i >= 1; --i) {
            gen::RoundedRect(cr, 0, 0, 64, 64, 9);
            gen::SetColor(cr, gen::Hex(0xF2B63D, 0.12));
            cairo_set_line_width(cr, i * 1.6);
            cairo_stroke(cr);
        }
        gen::RoundedRect(cr, 1, 1, 62, 62, 8);
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 44, gen::Hex(0xF2B63D, 0.0), gen::Hex(0xF2B63D, 0.3)));
        gen::RoundedRect(cr, 1, 1, 62, 62, 8);
        gen::SetColor(cr, pal::Gold);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
        gen::RoundedRect(cr, 3, 3, 58, 58, 6);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.6));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    });
    bank.Emit(ctx, dir + "_glow.png", 68, 68, Place{-2, -2, 1.0}, [&](cairo_t* cr) {
        gen::RoundedRect(cr, -1, -1, 66, 66, 10);
        gen::FillPattern(cr, gen::RadialGradient(32, 32, 46, gen::Hex(0xF2B63D, 0.45), gen::Hex(0xF2B63D, 0.0)));
    });
    bank.Emit(ctx, dir + "_mouse.png", 68, 68, Place{-2, -2, 1.0}, [&](cairo_t* cr) {
        gen::RoundedRect(cr, 1, 1, 62, 62, 8);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.12));
        cairo_fill_preserve(cr);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.55));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    });
}

void Floor(gen::GenContext& ctx, Bank& bank) {
    bank.Emit(ctx, "graph\\m3\\border\\tiles_back.png", 132, 132, Place{-1, -1, 0.5}, [](cairo_t* cr) {
        gen::RoundedRect(cr, -1, -1, 66, 66, 1.5);
        gen::SetColor(cr, gen::Hex(0x1E1B2E, 0.88));
        cairo_fill(cr);
    });
    TileSet(ctx, bank, 1, gen::Mix(pal::Slate, pal::Night, 0.15));
    TileSet(ctx, bank, 2, gen::Mix(pal::Slate, pal::Night, 0.6));
}

// ---- the frame -------------------------------------------------------------------------------
// One side piece lies along the top of a cell (the board turns it for the other sides): a wooden
// rail from y -11 (outside) to y 3 (just over the cell's edge), the same all along its length so
// that neighbouring pieces, which overlap by two pixels, join without a seam. A short end is cut
// at 45 degrees through the cell's corner, where it meets the rail of the diagonal neighbour.

void Rail(cairo_t* cr, double x0, double x1) {
    cairo_rectangle(cr, x0, -10, x1 - x0, 12.5);
    gen::FillPattern(cr, gen::LinearGradient(0, -10, 0, 2.5, gen::Lighter(pal::Wood, 0.22), pal::WoodDark));
    // Grain along the rail.
    for (double y : {-7.5, -5.0, -3.4}) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
    }
    gen::SetColor(cr, gen::Hex(0x1E1B2E, 0.16));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    // Highlight on the outer edge, gold bead on the inner edge.
    cairo_rectangle(cr, x0, -9.6, x1 - x0, 1.2);
    gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.35));
    cairo_fill(cr);
    cairo_rectangle(cr, x0, -1.4, x1 - x0, 2.0);
    gen::FillPattern(cr, gen::LinearGradient(0, -1.4, 0, 0.6, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
    // Dark rims and the shadow the rail throws on the tiles.
    cairo_rectangle(cr, x0, -10.8, x1 - x0, 0.9);
    cairo_rectangle(cr, x0, 2.2, x1 - x0, 0.5);
    gen::SetColor(cr, pal::Ink);
    cairo_fill(cr);
    cairo_rectangle(cr, x0, 2.7, x1 - x0, 0.3);
    gen::SetColor(cr, gen::Hex(0x1E1B2E, 0.45));
    cairo_fill(cr);
}

void RailPiece(cairo_t* cr, bool cutStart, bool cutFinish) {
    // The whole rail first, then the cut ends taken away, so that every piece has the same pixels
    // away from its ends. The cuts run at 45 degrees through the cell's corners: the start keeps
    // x + y >= 0, the finish keeps x - y <= 64.
    cairo_push_group(cr);
    Rail(cr, -2, 66);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    gen::SetColor(cr, gen::Hex(0x000000));
    if (cutStart) {
        cairo_move_to(cr, -4, -13);
        cairo_line_to(cr, 13, -13);
        cairo_line_to(cr, -4, 4);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    if (cutFinish) {
        cairo_move_to(cr, 68, -13);
        cairo_line_to(cr, 51, -13);
        cairo_line_to(cr, 68, 4);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    // A dark joint line along each cut.
    cairo_set_line_width(cr, 0.8);
    gen::SetColor(cr, pal::Ink);
    if (cutStart) {
        cairo_move_to(cr, 11, -11);
        cairo_line_to(cr, -3, 3);
        cairo_stroke(cr);
    }
    if (cutFinish) {
        cairo_move_to(cr, 53, -11);
        cairo_line_to(cr, 67, 3);
        cairo_stroke(cr);
    }
}

void Frame(gen::GenContext& ctx, Bank& bank) {
    const Place side{-1, -11, 0.5};
    const struct {
        const char* name;
        bool start, finish;
    } sides[] = {{"straight_border", false, false},
                 {"straight_shortl", true, false},
                 {"straight_shortr", false, true},
                 {"straight_shortlr", true, true}};
    for (const auto& s : sides)
        bank.Emit(ctx, std::string("graph\\m3\\border\\") + s.name + ".png", 132, 28, side,
                  [&](cairo_t* cr) { RailPiece(cr, s.start, s.finish); });
    // The corner boss is not turned by the board: one round boss serves all four corners. Its
    // centre sits 5 pixels out from the corner diagonally for the top-left placement and within
    // a pixel of that for the other three, so it covers the gap where the rails stop.
    bank.Emit(ctx, "graph\\m3\\border\\border_corner.png", 32, 32, Place{-15, -15, 0.5}, [](cairo_t* cr) {
        const double cx = -5, cy = -5;
        Path disc = [&](cairo_t* c) { cairo_arc(c, cx, cy, 7.6, 0, 2 * M_PI); };
        Style s = BodyStyle(pal::Wood);
        s.shadow = 0.3;
        s.shadowDx = 0.6;
        s.shadowDy = 0.9;
        s.rimWidth = 0.9;
        Body(cr, disc, cy - 8, cy + 8, s);
        cairo_arc(cr, cx, cy, 5.2, 0, 2 * M_PI);
        gen::SetColor(cr, pal::Gold);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
        Stud(cr, cx, cy, 2.6, pal::Gold);
    });
}

// ---- walls between cells -----------------------------------------------------------------------
// One picture per kind, upright: the board draws it as the right wall of a cell with its top-left
// at (40, -24) at half size, and turned a quarter for a bottom wall. In those cell units the wall
// stands on the line x = 64 from y -4 to y 68, so walls in a row meet end to end (the stone pile
// reaches further). Each kind has
// a shadow picture of the same frame, which the board draws five pixels lower and to the right.

const Place kWallPlace{40, -24, 0.5};

void WallOutline(cairo_t* cr, int kind) {
    if (kind == 1) gen::RoundedRect(cr, 58, -4, 12, 72, 4);
    else if (kind == 3) gen::RoundedRect(cr, 57.5, -4, 13, 72, 2);
    else RoundedPolygon(cr, {{58, -14}, {70, -15}, {71, 16}, {70, 48}, {71, 79}, {57, 79}, {58, 48}, {57, 16}}, 3);
}

// Plain wall: a rail of the frame's own make, upright.
void WallPlain(cairo_t* cr) {
    Path outline = [](cairo_t* c) { WallOutline(c, 1); };
    Style s;
    s.top = gen::Lighter(pal::Wood, 0.2);
    s.bottom = pal::WoodDark;
    s.shadow = 0;
    s.highlight = 0;
    s.rimWidth = 1.0;
    cairo_new_path(cr);
    outline(cr);
    gen::FillPattern(cr, gen::LinearGradient(58, 0, 70, 0, s.top, s.bottom));
    cairo_rectangle(cr, 62.8, -2, 2.2, 68);
    gen::FillPattern(cr, gen::LinearGradient(62.8, 0, 65, 0, gen::Lighter(pal::Gold, 0.3), pal::GoldDark));
    for (double y : {4.0, 32.0, 60.0}) Stud(cr, 64, y, 2.4, pal::Gold);
    cairo_new_path(cr);
    outline(cr);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// Stones: six cobbles piled along the wall, reaching a little past the cell's ends (the piles of
// neighbouring walls overlap, as their broken pieces fly from there).
void WallStones(cairo_t* cr) {
    gen::Rng rng(0x57015);
    const double ys[] = {-15, 1, 17, 32, 47, 63, 79};
    for (int i = 0; i < 6; ++i) {
        const double y0 = ys[i] + 0.5, y1 = ys[i + 1] - 0.5, cx = 64 + rng.Uniform(-0.8, 0.8);
        const double hw = 6.6 + rng.Uniform(-0.5, 0.5);
        std::vector<std::pair<double, double>> pts = {
            {cx - hw * 0.7, y0}, {cx + hw * 0.8, y0 + rng.Uniform(0, 1)}, {cx + hw, (y0 + y1) / 2},
            {cx + hw * 0.75, y1}, {cx - hw * 0.8, y1 - rng.Uniform(0, 1)}, {cx - hw, (y0 + y1) / 2}};
        Path stone = [pts](cairo_t* c) { RoundedPolygon(c, pts, 3.2); };
        const Rgba base = gen::Mix(pal::Grey, pal::Slate, rng.Uniform(0.2, 0.55));
        Style s = BodyStyle(base);
        s.shadow = 0.35;
        s.shadowDx = 0.6;
        s.shadowDy = 0.8;
        s.rimWidth = 1.0;
        s.highlight = 0.3;
        Body(cr, stone, y0, y1, s);
    }
}

// Boards: two planks along the wall held by a batten at each end.
void WallBoards(cairo_t* cr) {
    const Rgba plank[] = {gen::Lighter(pal::Wood, 0.25), gen::Lighter(pal::Wood, 0.1)};
    for (int i = 0; i < 2; ++i) {
        const double x0 = 57.5 + i * 6.5;
        gen::RoundedRect(cr, x0, -4 + i * 1.5, 6.5, 71 - i * 2, 1.5);
        gen::FillPattern(cr, gen::LinearGradient(x0, 0, x0 + 6.5, 0, plank[i], gen::Darker(plank[i], 0.25)));
        gen::RoundedRect(cr, x0, -4 + i * 1.5, 6.5, 71 - i * 2, 1.5);
        gen::SetColor(cr, pal::WoodDark);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // Grain.
        for (int g = 0; g < 2; ++g) {
            cairo_move_to(cr, x0 + 2 + g * 2.4, 0);
            cairo_curve_to(cr, x0 + 1.5 + g * 2.4, 20, x0 + 2.6 + g * 2.4, 44, x0 + 2 + g * 2.4, 64);
        }
        gen::SetColor(cr, gen::Hex(0x5B3A22, 0.4));
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    }
    for (double y : {4.0, 55.0}) {
        gen::RoundedRect(cr, 56, y, 16, 6, 1.5);
        gen::FillPattern(cr, gen::LinearGradient(0, y, 0, y + 6, gen::Lighter(pal::WoodDark, 0.25), pal::WoodDark));
        gen::RoundedRect(cr, 56, y, 16, 6, 1.5);
        gen::SetColor(cr, pal::Ink);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        Stud(cr, 60.5, y + 3, 1.2, pal::Grey);
        Stud(cr, 67.5, y + 3, 1.2, pal::Grey);
    }
}

void Walls(gen::GenContext& ctx, Bank& bank) {
    const struct {
        const char* name;
        int kind;
        void (*draw)(cairo_t*);
    } walls[] = {{"board_intercell_wall", 1, WallPlain},
                 {"board_intercell_stones", 2, WallStones},
                 {"board_intercell_boards", 3, WallBoards}};
    for (const auto& w : walls) {
        const std::string base = std::string("graph\\m3\\border\\") + w.name;
        bank.Emit(ctx, base + ".png", 96, 224, kWallPlace, w.draw);
        const int kind = w.kind;
        bank.Emit(ctx, base + "_shadow.png", 96, 224, kWallPlace, [kind](cairo_t* cr) {
            SoftShadow(cr, [kind](cairo_t* c) { WallOutline(c, kind); }, 0, 0, 0.55, 2.2);
        });
    }
}

void GenM3(gen::GenContext& ctx) {
    Bank bank;
    DrawBoardPictures(ctx, bank);
    DrawItemPictures(ctx, bank);
    DrawDebrisPieces(ctx, bank);
}

}  // namespace

void DrawBoardPictures(gen::GenContext& ctx, Bank& bank) {
    Pieces(ctx, bank);
    Floor(ctx, bank);
    Frame(ctx, bank);
    Walls(ctx, bank);
}

}  // namespace m3gen

BM_CONTENTGEN("m3", m3gen::GenM3);
