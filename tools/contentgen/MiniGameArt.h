// Drawing shared by the hidden-object and find-the-difference generators: a library of small
// findable objects, and the town street at dusk that both games are set in. A street is a list of
// props (houses, windows, doors, signs, lamps, barrels, ...) decided once from a seed and painted in
// a fixed order, so painting it twice gives the same pixels and a changed copy differs only where it
// was changed. It also says where things may rest in it: on sills, by doors, hanging from signs,
// on or half behind barrels, on the cobbles, in the sky.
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

// ---- the street ------------------------------------------------------------------------------

// One painted thing of a street. Boxes are in scene pixels.
struct Prop {
    enum Type {
        STAR,      // a bright star in the sky (box around it)
        HOUSE,     // the wall box; `roof` is the height of the roof above it; detail % 5 the
                   // chimney's place, (detail / 5) % 2 its cap (flat, pointed)
        WINDOW,    // variant 0 square, 1 arched; detail 1: no cross bar; lit: warm light behind it;
                   // with a sill under it
        DOOR,      // variant 0 arched, 1 square; detail bit 0: the handle on the right, bit 1:
                   // a ring to pull rather than a knob
        SIGN,      // a shop sign hanging from an iron arm; variant: the symbol on it
        BRACKET,   // an iron arm with a hook at its end (x, y: the hook)
        PLAQUE,    // variant 0 a horseshoe, 1 a house number
        POT,       // a flower pot standing on a sill; variant: the flower; detail 1: a round bowl
        CAT,       // a cat sitting on a roof or a sill (box: the cat)
        BIRD,      // a bird sitting on a ridge, a chimney or a sign (box: the bird)
        LAMP,      // a lamp post standing at (x, y) with its light `h` above; detail bit 0: its
                   // arm to the left, bit 1: a round cap
        BARREL,
        CRATE,
        BUSH,      // a round bush; its blobs are (x, y, r) triples in scene pixels
    } type;
    explicit Prop(Type t) : type(t) {}
    double x = 0, y = 0, w = 0, h = 0;
    gen::Rgba colour{0, 0, 0, 1};
    int variant = 0;
    int detail = 0;
    bool lit = false;
    double roof = 0;              // HOUSE: roof height; SIGN: the arm's length
    std::vector<double> blobs;    // BUSH
};

struct Street {
    int w = 0, h = 0;
    double ground = 0;            // where the walls meet the pavement
    uint64_t seed = 0;            // textures (stars, cobbles, far roofs) come from it
    double night = 0;             // 0 just after sunset .. 1 late evening
    bool moon = true;             // a full moon with its halo at (moonX, moonY)
    double moonX = 0, moonY = 0;
    std::vector<Prop> props;      // painted in this order within their layer
};

// Makes a street w x h at dusk from the seed.
Street MakeStreet(int w, int h, uint64_t seed);
// Paints the whole street over the surface (opaque).
void PaintStreet(cairo_t* cr, const Street& street);
// Paints one prop of a street (as PaintStreet does in its layer).
void PaintProp(cairo_t* cr, const Street& street, const Prop& p);
// The silhouette of a prop that stands in front of what lies behind it (barrel, crate, bush,
// lamp post), as a path in scene pixels. False for props that hide nothing.
bool FrontPath(cairo_t* cr, const Prop& p);
// The top of whatever stands at column x (roofs, chimneys): the sky is above it.
double SkylineAt(const Street& street, double x);

// A place where a thing can rest, in scene pixels.
struct Perch {
    enum Type {
        SILL,      // standing on a window sill: (x, y) the middle of the sill's top
        DOORSTEP,  // standing on the pavement beside a door or a wall
        HOOK,      // hanging: (x, y) the hook
        TOP,       // standing on a barrel or a crate
        BEHIND,    // standing on the pavement with the prop `front` before its lower part
        STREET,    // lying on the cobbles
        SKY,       // in the sky: (x, y) its middle
        WALL,      // on a nail in a wall: (x, y) its middle
        TYPE_COUNT
    } type;
    double x, y;
    double room;                  // how wide a thing may be
    int prop = -1;                // the prop it belongs to (the barrel of TOP and BEHIND, ...)
};
std::vector<Perch> PerchesOf(const Street& street);

// The wooden panel under a scene, 1024 x 168 with a gold top edge, and one dark inset window
// (for a list or a counter) at the given box.
void HudPanel(cairo_t* cr, double x, double y, double w, double h);

// Writes an opaque picture as a baseline JPEG (fixed quality, no metadata: the same bytes on every
// run). Scenes are painted with soft gradients, which JPEG keeps small and writes quickly.
bool WriteJpeg(gen::GenContext& ctx, const std::string& gameName, cairo_surface_t* surface, int quality = 90);

// The average colour of the surface inside a box (clipped), for tinting things toward it.
gen::Rgba AverageColour(cairo_surface_t* s, double x, double y, double w, double h);

// An ellipse as a new sub-path.
using gen::Ellipse;
// How many pixels of the surface are not fully transparent.
int CountOpaque(cairo_surface_t* s);
// The tight box of the non-transparent pixels of a surface; false when it is empty.
bool OpaqueBox(cairo_surface_t* s, int* x0, int* y0, int* x1, int* y1);
// A new surface holding the box of `s` (x0..x1, y0..y1 exclusive) grown by `margin`.
cairo_surface_t* Crop(cairo_surface_t* s, int x0, int y0, int x1, int y1, int margin, int* outX, int* outY);

}  // namespace minigame_art
