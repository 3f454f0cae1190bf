// Shared drawing kit of the match-3 board pictures (gen_m3*.cpp).
//
// Every board picture is drawn in cell units: the cell is the square 0..64 with its top-left at
// the origin, exactly as the board places the picture on screen (its drawing scale and top-left
// corner). `Emit` turns such a drawing into a picture file of any pixel size, so a picture drawn
// at half size by the board is simply rendered at twice the resolution. The pictures are kept
// by name, so the debris cutter can put them together again the way the board draws them and
// cut them into the numbered pieces of a debris table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/contentgen/Gen.h"

namespace m3gen {

using gen::Rgba;
using Path = std::function<void(cairo_t*)>;   // builds a path (no drawing)
using Draw = std::function<void(cairo_t*)>;   // draws in cell units

// The colour with another opacity.
inline Rgba WithAlpha(Rgba c, double a) {
    c.a = a;
    return c;
}

// Where the board draws a picture: its top-left corner in cell units and its drawing scale.
struct Place {
    double x = 0, y = 0;
    double scale = 1.0;
};

// The pictures of this run, by game name; owned, freed with the bank.
class Bank {
public:
    ~Bank();
    // Renders `draw` into a w x h picture placed as `place` and writes it. The drawing sees cell
    // units: picture pixel p shows cell point place + p * scale.
    cairo_surface_t* Emit(gen::GenContext& ctx, const std::string& name, int w, int h, const Place& place,
                          const Draw& draw);
    cairo_surface_t* Get(const std::string& name) const;   // null when not drawn
private:
    std::map<std::string, cairo_surface_t*> m_pics;
};

// ---- the body style: soft shadow, vertical gradient, upper highlight, dark rim --------------
struct Style {
    Rgba top, bottom;        // gradient of the body
    Rgba rim = gen::pal::Ink;
    double rimWidth = 1.6;
    double shadow = 0.45;    // opacity of the drop shadow (0: none)
    double shadowDx = 1.5, shadowDy = 2.5;
    double highlight = 0.38; // opacity of the highlight on the upper half (0: none)
};
Style BodyStyle(const Rgba& colour);   // the standard gradient of a colour
// A soft shadow of a path: several widening strokes and a fill, offset by (dx, dy).
void SoftShadow(cairo_t* cr, const Path& path, double dx, double dy, double opacity, double spread = 3.0);
// Shadow, gradient fill between y0 and y1, highlight clipped to the path, rim.
void Body(cairo_t* cr, const Path& path, double y0, double y1, const Style& style);
// A gloss ellipse on the upper part of the box (x0, y0)-(x1, y1), clipped to `path`.
void Gloss(cairo_t* cr, const Path& path, double x0, double y0, double x1, double y1, double opacity);
// A radial glow disc (additive-looking light that fades to nothing at radius r).
void Glow(cairo_t* cr, double cx, double cy, double r, const Rgba& colour, double opacity);
// A leaf of length len from (x, y) along `angle`, with its midrib.
void Leaf(cairo_t* cr, double x, double y, double len, double angle, const Rgba& colour);
// A rivet / stud: a small shaded disc.
void Stud(cairo_t* cr, double cx, double cy, double r, const Rgba& colour);

// ---- paths -----------------------------------------------------------------------------------
void PolygonPath(cairo_t* cr, double cx, double cy, double r, int sides, double startAngle);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double startAngle);
// A polygon with rounded corners through the given points (radius rr).
void RoundedPolygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double rr);

// ---- debris ----------------------------------------------------------------------------------
// One picture as the board draws it when the thing breaks: the picture, and the cairo matrix that
// maps its pixels to the debris origin's coordinates.
struct Layer {
    cairo_surface_t* pic;
    cairo_matrix_t m;
};
// The matrix of a picture drawn with its top-left at (x, y) (relative to the debris origin),
// scaled, and turned by `angle` about the centre of the scaled quad (the board's sprite drawing).
cairo_matrix_t SpriteMatrix(cairo_surface_t* pic, double x, double y, double scale, double angle);
// Puts the layers together and cuts the result into pieces whose pictures, drawn with their
// top-left corners at the given offsets, re-form it. Each pixel goes to the piece whose offset is
// the nearest of those above and to the left of it (a crack-like jitter breaks the straight
// seams); pixels above or left of every offset are dropped. Piece i is written as names[i].
void CutDebris(gen::GenContext& ctx, const std::vector<Layer>& layers, const std::vector<std::string>& names,
               const std::vector<std::pair<int, int>>& offsets, unsigned seed);

// ---- the parts of the match-3 generator (one registered generator runs them in this order) ---
void DrawBoardPictures(gen::GenContext& ctx, Bank& bank);   // pieces, floor tiles, frame, walls
void DrawItemPictures(gen::GenContext& ctx, Bank& bank);    // item and effect banks
void DrawDebrisPieces(gen::GenContext& ctx, Bank& bank);    // the debris tables (needs the two above)

}  // namespace m3gen
