// Drawing shared by the hidden-object and find-the-difference generators: a library of small
// findable objects and painted town scenes that remember where their windows, doors and signs are.
#pragma once

#include "tools/contentgen/Gen.h"

#include <string>
#include <vector>

namespace minigame_art {

// The findable objects, drawn centred on the origin in a box of `size` pixels.
enum ObjectKind {
    OBJ_KEY, OBJ_MUG, OBJ_STAR, OBJ_APPLE, OBJ_BELL, OBJ_CANDLE, OBJ_BOOK, OBJ_UMBRELLA, OBJ_HAT, OBJ_FEATHER,
    OBJ_RING, OBJ_MUSHROOM, OBJ_FISH, OBJ_LEAF, OBJ_LANTERN, OBJ_BOTTLE, OBJ_HEART, OBJ_MOON, OBJ_CLOCK,
    OBJ_BOOT, OBJ_ANCHOR, OBJ_FLOWER, OBJ_SHELL, OBJ_COIN, OBJ_KIND_COUNT
};
// The name shown in the list ("Key") and the file stem ("key").
const char* ObjectName(int kind);
const char* ObjectStem(int kind);

// Draws an object. Every colour is mixed toward `tint` by `amount` (0 = its own colours).
void DrawObject(cairo_t* cr, int kind, double size, const gen::Rgba& tint, double amount);

// A window, door or sign of a painted scene (its box in scene pixels).
struct Feature {
    enum Type { WINDOW, DOOR, SIGN } type;
    double x, y, w, h;
    gen::Rgba colour;   // the colour it was painted in
    int variant;        // sign symbol
};
// Draws one feature at its box in the given colour (for re-painting it in another one).
void DrawFeature(cairo_t* cr, const Feature& f, const gen::Rgba& colour);

struct Scene {
    int w = 0, h = 0;
    std::vector<Feature> features;
};
// Paints a town street at dusk, evening or day (by seed) over the whole w x h surface.
Scene PaintStreet(cairo_t* cr, int w, int h, uint64_t seed);

// The wooden panel under a scene, 1024 x 168 with a gold top edge, and one dark inset window
// (for a list or a counter) at the given box.
void HudPanel(cairo_t* cr, double x, double y, double w, double h);

// Writes an opaque picture as a baseline JPEG (fixed quality, no metadata: the same bytes on every
// run). Scenes are painted with soft gradients, which JPEG keeps small and writes quickly.
bool WriteJpeg(gen::GenContext& ctx, const std::string& gameName, cairo_surface_t* surface);

// The average colour of the surface inside a box (clipped), for tinting things toward it.
gen::Rgba AverageColour(cairo_surface_t* s, double x, double y, double w, double h);

// The tight box of the non-transparent pixels of a surface; false when it is empty.
bool OpaqueBox(cairo_surface_t* s, int* x0, int* y0, int* x1, int* y1);
// A new surface holding the box of `s` (x0..x1, y0..y1 exclusive) grown by `margin`.
cairo_surface_t* Crop(cairo_surface_t* s, int x0, int y0, int x1, int y1, int margin, int* outX, int* outY);

}  // namespace minigame_art
