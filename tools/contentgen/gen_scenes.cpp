// The binary scenes (*.scn) the board plays: the water drop's idle wobble and the beetle ("zhuk")
// walking, idling and flying, with their pictures under "graph\scene_tex\"; and the two lightning
// descriptions with their brush pictures.
//
// Scene space: x runs right, z up, y is depth (unused). A part is a textured quad around its
// pivot, moved per frame by its track's world matrix (row vectors, translation in the last row).
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws the drop, beetle and lightning brush pictures with cairo, builds the matching animation
// data in memory, and hands both to the GenContext for writing. DropIdle and Beetle each fill a
// SceneFile: a texture table, parts that point into it by index, and one matrix per frame for each
// part, made by Place. SceneFile::Write turns that into bytes once the keys are complete. Lfx
// formats the lightning descriptions as XML text. GenScenes runs it all, and because scenes refer
// to pictures by bare file name, its picture table and the scenes' texture tables have to agree.
const double kPi = 3.14159265358979;

// ---- the scene writer -------------------------------------------------------------------------

struct Mat {
    // Row-major: row i, column j sits at i * 4 + j, and the translation is in m[12] to m[14].
    // These 64 bytes go into the scene unchanged, so another size or order here would change the
    // file format.
    float m[16];
};

Mat Identity()
{
    return Mat{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

Mat Mul(const Mat& a, const Mat& b)   // a first, then b
{
    Mat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Summed in double and rounded to float once per element, so the four products do not
            // each add a rounding error.
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += (double)a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = (float)s;
        }
    return r;
}

// Scales scene x and z, turns in the picture plane by `turn` radians (counter-clockwise on
// screen), then moves by (tx, tz).
Mat Place(double sx, double sz, double turn, double tx, double tz)
{
    // The scale is applied first, so it acts along the part's own axes: a leg scaled by 0.55 in x
    // gets shorter along its length, whichever way it then points.
    Mat s = Identity();
    s.m[0] = (float)sx;
    s.m[10] = (float)sz;
    Mat r = Identity();
    double c = std::cos(turn), n = std::sin(turn);
    // (x, z) -> (x c - z n, x n + z c)
    r.m[0] = (float)c;
    // With row vectors x' = x * m[0] + z * m[8] and z' = x * m[2] + z * m[10], hence the plus here
    // and the minus in m[8]. A quarter turn sends (1, 0) to (0, 1), from right to up.
    r.m[2] = (float)n;
    r.m[8] = (float)-n;
    r.m[10] = (float)c;
    Mat t = Identity();
    t.m[12] = (float)tx;
    t.m[14] = (float)tz;
    // The move comes last, so the pivot lands exactly on (tx, tz) whatever the scale and turn.
    return Mul(Mul(s, r), t);
}

// One textured quad and its motion. The pivot is the origin of the quad's coordinates and need not
// be its middle: legs and wings start at x = 0 so that they swing about their root.
struct Part {
    // Position in SceneFile::textures, so it must be below that table's size.
    int texture;
    // The quad: left, right, bottom, top in scene units around the pivot.
    double x0, x1, z0, z1;
    // Write stores whatever number of keys it finds, so the builders have to push one for every
    // frame.
    std::vector<Mat> keys;
};

// Collects a scene and serialises it. Fill the fields first and call Write last; the helpers in
// between only append to the output.
struct SceneFile {
    uint32_t frames = 0;
    // Order matters, since parts name a texture by position. The alpha list need not be as long as
    // the scene: steady pictures carry a single 1.0, the glint one value per frame.
    std::vector<std::pair<std::string, std::vector<double>>> textures;   // name, alpha per frame
    std::vector<Part> parts;

    // Write empties this buffer before it starts, so calling it twice does not double the output.
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // Copies the value's memory as it lies, so the file takes the byte order of the machine that
    // runs the generator. Nothing pads the fields.
    void Raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }

    // The layout is header, textures, parts, then tracks, each group led by its count. Lists and
    // names carry their own length in front, so nothing can be found without walking the data in
    // this order.
    std::vector<uint8_t> Write()
    {
        bytes.clear();
        U32(frames);
        U32(0);   // every track drawn, in order
        Mat id = Identity();
        Raw(id.m, 64);
        Raw(id.m, 64);
        U32((uint32_t)textures.size());
        for (const auto& t : textures) {
            U32((uint32_t)t.second.size());
            for (double a : t.second)
                F64(a);
            // The name is stored as a length and bare bytes, with no closing zero: "drop.png"
            // takes 4 + 8 bytes.
            U32((uint32_t)t.first.size());
            Raw(t.first.data(), t.first.size());
        }
        U32((uint32_t)parts.size());
        for (const Part& p : parts) {
            U32(4);
            // The corners run top left, top right, bottom right, bottom left. v is 0 at the larger
            // z, so the top row of the picture lands on the quad's upper edge.
            const double xs[4] = {p.x0, p.x1, p.x1, p.x0};
            const double zs[4] = {p.z1, p.z1, p.z0, p.z0};
            const float us[4] = {0, 1, 1, 0};
            const float vs[4] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i) {
                // One vertex is 24 bytes: x, y, z, a 32-bit word, u and v. y stays 0 because the
                // scenes are flat.
                F32((float)xs[i]);
                F32(0);
                F32((float)zs[i]);
                U32(0xFFFFFFFF);
                F32(us[i]);
                F32(vs[i]);
            }
            U32(6);
            // Two triangles sharing the diagonal from corner 0 to corner 2. The indices are
            // 16-bit, so the block is 12 bytes.
            const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
            Raw(idx, sizeof idx);
            U32((uint32_t)p.texture);
        }
        // One track per part, each ending with the index of the part it moves. Tracks and parts
        // run in the same order, so the order of parts also sets what covers what.
        U32((uint32_t)parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            U32((uint32_t)parts[i].keys.size());
            for (const Mat& m : parts[i].keys)
                Raw(m.m, 64);
            U32((uint32_t)i);
        }
        return bytes;
    }
};

// ---- pictures -----------------------------------------------------------------------------------

cairo_surface_t* DropPicture()
{
    // Twice the size of the 32 by 40 unit quad that DropIdle puts it on, so the proportions are
    // kept.
    const int w = 64, h = 80;
    cairo_surface_t* s = gen::NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    // A teardrop: pointed top, round bottom.
    auto path = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, 32, 4);
        cairo_curve_to(cr, 40, 22, 58, 38, 58, 52);
        cairo_curve_to(cr, 58, 67, 46, 77, 32, 77);
        cairo_curve_to(cr, 18, 77, 6, 67, 6, 52);
        cairo_curve_to(cr, 6, 38, 24, 22, 32, 4);
        cairo_close_path(cr);
    };
    path();
    // The fill preserves the path so that the outline runs along the very same curve; the stroke
    // then clears it.
    gen::FillPatternPreserve(cr, gen::RadialGradient(26, 44, 40,
                                                     gen::Lighter(gen::pal::Blue, 0.45),
                                                     gen::Darker(gen::pal::Blue, 0.35)));
    cairo_set_line_width(cr, 2.5);
    gen::SetColor(cr, gen::Darker(gen::pal::Blue, 0.55));
    cairo_stroke(cr);
    // Highlights: a long gleam on the left and a small dot.
    cairo_new_path(cr);
    cairo_move_to(cr, 17, 48);
    cairo_curve_to(cr, 17, 38, 24, 30, 28, 24);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    gen::SetColor(cr, gen::Rgba{1, 1, 1, 0.75});
    cairo_stroke(cr);
    cairo_arc(cr, 20, 58, 3, 0, 2 * kPi);
    gen::SetColor(cr, gen::Rgba{1, 1, 1, 0.85});
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* GlintPicture()
{
    const int n = 32;
    cairo_surface_t* s = gen::NewSurface(n, n);
    cairo_t* cr = cairo_create(s);
    gen::PaintPattern(cr, gen::RadialGradient(16, 16, 15, gen::Rgba{1, 1, 1, 0.9}, gen::Rgba{1, 1, 1, 0}));
    // The tips lie 15 pixels from the centre (16, 16) and the inner corners 2 pixels off it in x
    // and y. The star looks the same after a quarter turn, which DropIdle needs to loop its
    // rotation.
    cairo_move_to(cr, 16, 1);
    cairo_line_to(cr, 18, 14);
    cairo_line_to(cr, 31, 16);
    cairo_line_to(cr, 18, 18);
    cairo_line_to(cr, 16, 31);
    cairo_line_to(cr, 14, 18);
    cairo_line_to(cr, 1, 16);
    cairo_line_to(cr, 14, 14);
    cairo_close_path(cr);
    gen::SetColor(cr, gen::pal::Cream);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

// The beetle's shell seen from above, head end up.
cairo_surface_t* BugBodyPicture()
{
    const int w = 64, h = 80;
    cairo_surface_t* s = gen::NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    // A unit circle drawn under this scale becomes an ellipse with radii 28 and 36. The restore
    // comes before the stroke because a line stroked under the scale would be hugely and unevenly
    // thick; the finished path keeps its shape.
    cairo_save(cr);
    cairo_translate(cr, 32, 42);
    cairo_scale(cr, 28, 36);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    gen::FillPatternPreserve(cr, gen::RadialGradient(24, 30, 44,
                                                     gen::Lighter(gen::pal::Green, 0.35),
                                                     gen::Darker(gen::pal::Teal, 0.45)));
    cairo_set_line_width(cr, 2.5);
    gen::SetColor(cr, gen::pal::Ink);
    cairo_stroke(cr);
    // The seam between the wing cases and the spots.
    cairo_move_to(cr, 32, 10);
    cairo_line_to(cr, 32, 77);
    cairo_set_line_width(cr, 2);
    // No colour is set for the seam: the ink of the outline is still the current source.
    cairo_stroke(cr);
    const double spots[4][2] = {{20, 34}, {44, 34}, {22, 56}, {42, 56}};
    for (const auto& sp : spots) {
        cairo_arc(cr, sp[0], sp[1], 4.5, 0, 2 * kPi);
        gen::SetColor(cr, gen::Darker(gen::pal::Teal, 0.6));
        cairo_fill(cr);
    }
    cairo_move_to(cr, 18, 20);
    cairo_curve_to(cr, 20, 15, 25, 12, 28, 12);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    gen::SetColor(cr, gen::Rgba{1, 1, 1, 0.6});
    cairo_stroke(cr);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* BugHeadPicture()
{
    // The quad in Beetle spans -20 to 20 and -12 to 28, at 1.2 pixels to the unit, so the pivot
    // falls on pixel (24, 33.6), inside the head. The head turns about that point and the antennae
    // sweep with it.
    const int w = 48, h = 48;
    cairo_surface_t* s = gen::NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    // Antennae first, then the head over their roots.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.2);
    gen::SetColor(cr, gen::pal::Ink);
    cairo_move_to(cr, 20, 30);
    cairo_curve_to(cr, 16, 18, 10, 10, 6, 4);
    cairo_move_to(cr, 28, 30);
    cairo_curve_to(cr, 32, 18, 38, 10, 42, 4);
    cairo_stroke(cr);
    // cairo_arc draws a straight line from the current point if there is one. The stroke above has
    // emptied the path, and each tip is filled on its own before the next arc begins, so no stray
    // line appears.
    cairo_arc(cr, 6, 4, 2.6, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 42, 4, 2.6, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_save(cr);
    // The ellipse covers y from 26 to 46 and so hides the antenna roots at y = 30.
    cairo_translate(cr, 24, 36);
    cairo_scale(cr, 12, 10);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    gen::FillPattern(cr, gen::RadialGradient(20, 32, 14, gen::pal::Slate, gen::pal::Ink));
    for (double ex : {18.0, 30.0}) {
        cairo_arc(cr, ex, 33, 2.6, 0, 2 * kPi);
        gen::SetColor(cr, gen::pal::Gold);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return s;
}

// One leg, hip at the left edge, foot at the right.
cairo_surface_t* BugLegPicture()
{
    // The pivot of the leg quad is the middle of its left edge. The hip has to stay at that edge,
    // or the leg would swing about a point along its length.
    const int w = 32, h = 8;
    cairo_surface_t* s = gen::NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A dark outline with a lighter core, so the legs read on dark boards too.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, 2, 4);
        cairo_line_to(cr, 16, 3);
        cairo_line_to(cr, 29, 5);
        // The wide pass goes first; the narrow one on top leaves 1.2 pixels of ink on either side.
        cairo_set_line_width(cr, pass == 0 ? 4.6 : 2.2);
        gen::SetColor(cr, pass == 0 ? gen::pal::Ink : gen::pal::Wood);
        cairo_stroke(cr);
    }
    cairo_arc(cr, 16, 3.3, 2.2, 0, 2 * kPi);
    gen::SetColor(cr, gen::pal::GoldDark);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

// A see-through wing, root at the left edge.
cairo_surface_t* BugWingPicture()
{
    // The same proportions as the 56 by 28 unit quad in Beetle, so the wing is not distorted until
    // a flap shortens it.
    const int w = 64, h = 32;
    cairo_surface_t* s = gen::NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_move_to(cr, 2, 16);
    cairo_curve_to(cr, 20, 2, 50, 2, 62, 12);
    cairo_curve_to(cr, 56, 26, 24, 30, 2, 16);
    cairo_close_path(cr);
    gen::FillPatternPreserve(cr, gen::LinearGradient(0, 0, 64, 0,
                                                     gen::Rgba{0.92, 0.96, 1.0, 0.75}, gen::Rgba{0.8, 0.9, 1.0, 0.35}));
    cairo_set_line_width(cr, 1.5);
    gen::SetColor(cr, gen::Rgba{0.17, 0.18, 0.33, 0.8});
    cairo_stroke(cr);
    cairo_move_to(cr, 4, 16);
    cairo_curve_to(cr, 24, 12, 40, 10, 58, 12);
    cairo_move_to(cr, 20, 14);
    cairo_line_to(cr, 40, 22);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return s;
}

// A soft white dot: the lightning brush (tinted by the description's colour, drawn additively).
cairo_surface_t* BoltBrush(double core)
{
    const int n = 32;
    cairo_surface_t* s = gen::NewSurface(n, n);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* p = gen::RadialGradient(16, 16, 15.5, gen::Rgba{1, 1, 1, 1}, gen::Rgba{1, 1, 1, 0});
    // These stops shape the fall-off between the white centre and the clear rim. With core 0.2 the
    // alpha is 0.8 at a fifth of the radius and 0.25 at half of it; a larger core gives a fuller
    // dot. The min below keeps the second stop on the gradient when core is above 0.7.
    cairo_pattern_add_color_stop_rgba(p, core, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(p, std::min(1.0, core + 0.3), 1, 1, 1, 0.25);
    gen::PaintPattern(cr, p);
    cairo_destroy(cr);
    return s;
}

// ---- scenes -----------------------------------------------------------------------------------

const char* const kTex = "graph\\scene_tex\\";

std::vector<uint8_t> DropIdle()
{
    // 24 frames: the drop breathes (squash and stretch about its bottom) and a glint pulses.
    SceneFile f;
    f.frames = 24;
    std::vector<double> glint;
    // Starts at 0.5, peaks at 1 on frame 6 and reaches 0 on frame 18. Frame 24 would repeat frame
    // 0, so it is left out and the loop has no doubled frame.
    for (uint32_t i = 0; i < f.frames; ++i)
        glint.push_back(0.5 + 0.5 * std::sin(2 * kPi * i / f.frames));
    f.textures = {{"drop.png", {1.0}}, {"drop_glint.png", glint}};
    Part body{0, -16, 16, -20, 20, {}};
    Part shine{1, -5, 5, -5, 5, {}};
    for (uint32_t i = 0; i < f.frames; ++i) {
        double ph = 2 * kPi * i / f.frames;
        // Width grows as height shrinks. On frame 6 sz is 0.94, which lifts the bottom edge from
        // -20 to -18.8; the move of -20 * 0.06 = -1.2 takes it back to -20.
        double sx = 1 + 0.06 * std::sin(ph), sz = 1 - 0.06 * std::sin(ph);
        // Squash about the bottom so the drop stays seated in its cell.
        body.keys.push_back(Place(sx, sz, 0, 0, -20 * (1 - sz)));
        // Size and alpha follow the same value, so the glint is largest when brightest. The angle
        // runs from 0 towards a quarter turn over the loop, and the star's symmetry hides the jump
        // back to 0.
        shine.keys.push_back(Place(0.6 + 0.4 * glint[i], 0.6 + 0.4 * glint[i], ph / 4, -6, 6));
    }
    // The parts are copied here, so all keys must be in place by now. The glint comes second to
    // lie over the drop.
    f.parts = {body, shine};
    return f.Write();
}

// Each value stands for one scene file; it picks the frame count and the case in Beetle's frame
// loop that sets the pose.
enum class Bug { Go, Idle1, Idle2, Fly };

// The beetle faces up (scene +z), about 90 units long; the board draws it at half size.
std::vector<uint8_t> Beetle(Bug kind)
{
    SceneFile f;
    // Every motion below is a sine of ph or 2 * ph and so completes whole cycles over the frames.
    // Each scene therefore loops without a jump, whatever its length.
    f.frames = kind == Bug::Go ? 16 : kind == Bug::Fly ? 8 : 30;
    // The first value of each Part below is a position in this list: 0 body, 1 head, 2 leg, 3
    // wing.
    f.textures = {{"bug_body.png", {1.0}}, {"bug_head.png", {1.0}}, {"bug_leg.png", {1.0}}, {"bug_wing.png", {1.0}}};
    std::vector<Part> legs, wings;
    Part body{0, -26, 26, -34, 34, {}};
    Part head{1, -20, 20, -12, 28, {}};
    // Hips: three on each side; a leg quad runs from its hip outwards along +x.
    const double hipZ[3] = {14, 0, -14};
    const double rest[3] = {0.5, 0.0, -0.5};   // forward, sideways, backward
    // Side 0 lies at +x and side 1 at -x. The legs end up at side * 3 + k, the formula by which
    // the frame loop finds them again.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 3; ++k)
            legs.push_back(Part{2, 0, 28, -4, 4, {}});
    for (int side = 0; side < 2; ++side)
        wings.push_back(Part{3, 0, 56, -14, 14, {}});

    for (uint32_t i = 0; i < f.frames; ++i) {
        double ph = 2 * kPi * i / f.frames;
        // These defaults are the resting pose, and each case sets only what moves. Turns and
        // swings are in radians, legTuck is a factor on leg length.
        double bodyTurn = 0, bodyLift = 0, bodyScale = 1, headTurn = 0, legSwing[2][3] = {}, legTuck = 1;
        double wingOpen = -1;   // < 0: folded away
        double wingFlap = 0;
        switch (kind) {
        case Bug::Go:
            // Tripod gait: front and back legs of one side move with the middle leg of the other.
            for (int side = 0; side < 2; ++side)
                for (int k = 0; k < 3; ++k) {
                    // Legs 0 and 2 of side 0 and leg 1 of side 1 get group 0. The other three run
                    // half a cycle apart from them, so one group is at +0.45 when the other is at
                    // -0.45.
                    int group = (side + k) % 2;
                    legSwing[side][k] = 0.45 * std::sin(ph + group * kPi);
                }
            bodyTurn = 0.04 * std::sin(ph);
            // Twice the frequency of the legs, so the body rises once for each group's step.
            bodyLift = 1.5 * std::sin(2 * ph);
            headTurn = 0.06 * std::sin(ph);
            break;
        case Bug::Idle1:
            // Looks left and right, antennae following.
            headTurn = 0.22 * std::sin(ph);
            for (int side = 0; side < 2; ++side)
                legSwing[side][0] = 0.08 * std::sin(ph + side * kPi);
            break;
        case Bug::Idle2:
            // Breathes, lifting the wing cases a little.
            bodyScale = 1 + 0.04 * std::sin(ph);
            // Stays between 0.05 and 0.25. It must not fall below 0, since a negative value means
            // folded and the wings would vanish for those frames.
            wingOpen = 0.15 + 0.1 * std::sin(ph);
            headTurn = 0.03 * std::sin(2 * ph);
            break;
        case Bug::Fly:
            wingOpen = 0.55;
            wingFlap = std::sin(ph);
            // The legs are drawn up: 28 units become 15.4.
            legTuck = 0.55;
            bodyLift = 2 * std::sin(ph);
            break;
        }
        // Wings spread sideways from the shoulders; a flap shortens them (seen from above).
        for (int side = 0; side < 2; ++side) {
            Part& w = wings[side];
            double dir = side == 0 ? 1 : -1;
            if (wingOpen < 0) {
                // The track still needs a key for this frame. A scale of zero collapses the quad
                // to a point, so nothing of the wing shows.
                w.keys.push_back(Place(0, 0, 0, 0, 0));   // folded under the shell
                continue;
            }
            // A flap from -1 to 1 becomes a length factor from 0.55 to 1. Where the flap stays 0,
            // as in Idle2, the factor is 0.775.
            double reach = 0.55 + 0.45 * (0.5 + 0.5 * wingFlap);
            // Taking the angle from pi mirrors it left to right, so both wings open by the same
            // amount.
            double turn = side == 0 ? wingOpen : kPi - wingOpen;
            w.keys.push_back(Place(reach, 1, turn, dir * 6, 12 + bodyLift));
        }
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 3; ++k) {
                double base = side == 0 ? -rest[k] : kPi + rest[k];
                // An angle a on side 0 becomes pi - a on side 1, which is why the sign flips.
                // Equal legSwing values then move both feet the same way along z.
                double swing = side == 0 ? -legSwing[side][k] : legSwing[side][k];
                double hipX = side == 0 ? 18 : -18;
                // The hips share the body's lift and the legs its turn, while the hip points
                // themselves keep their place in x.
                legs[side * 3 + k].keys.push_back(
                    Place(legTuck, 1, base + swing + bodyTurn, hipX, hipZ[k] + bodyLift));
            }
        body.keys.push_back(Place(bodyScale, bodyScale, bodyTurn, 0, bodyLift));
        // The head's pivot sits 30 units ahead of the body's centre, so it is the point (0, 30)
        // turned by the body's angle. With a fixed position the head would shift against the
        // swaying body.
        double hx = -std::sin(bodyTurn) * 30, hz = std::cos(bodyTurn) * 30;
        head.keys.push_back(Place(1, 1, bodyTurn + headTurn, hx, hz + bodyLift));
    }
    // Drawn in order: legs under the body, then the head; spread wings over everything.
    f.parts = legs;
    // This gives parts 0 to 5 to the legs, 6 to the body, 7 to the head, and 8 and 9 to the wings.
    // They are copied only after the frame loop, which fills the keys of the local objects.
    f.parts.push_back(body);
    f.parts.push_back(head);
    for (Part& w : wings)
        f.parts.push_back(w);
    return f.Write();
}

// ---- lightning ---------------------------------------------------------------------------------

std::string Lfx(int r, int g, int b, const char* tex, double thickness, double bigAmp, double childProb)
{
    // Whole and fractional values share the %g format, which drops needless digits: 2 is written
    // as "2", and 0.35 * 0.8 as "0.28".
    struct Attr {
        const char* name;
        double value;
    };
    const Attr attrs[] = {
        {"brushPointStep", 2},
        {"childFilterMinLengthChildParentRatio", 0.15},
        {"childFilterMinLengthChildRootRatio", 0.1},
        {"childFilterMinLengthAbsoluteValue", 20},
        {"childFilterMinTipFadeAlpha", 0.3},
        {"childFilterMinTipFadeThickness", 0.3},
        {"detachedChildFilterMinLengthChildRootRatio", 0.2},
        {"detachedChildFilterMinLengthAbsoluteValue", 30},
        {"detachedChildFilterMinTipFadeAlpha", 0.3},
        {"detachedChildFilterMinTipFadeThickness", 0.3},
        {"childrenMaxGenerations", 2},
        {"childrenMaxDetachedGenerations", 2},
        {"childrenProbability", childProb},
        {"childrenProbabilityDecay", 0.5},
        {"childrenDetachedProbability", childProb * 0.8},
        {"childrenDetachedProbabilityDecay", 0.5},
        {"childrenMaxCount", 3},
        {"childrenMaxCountDecay", 0.5},
        {"childrenMaxDetachedCount", 2},
        {"childrenMaxDetachedCountDecay", 0.5},
        {"detachedChildrenLengthDecay", 0.75},
        {"detachedChildrenAngleVariation", 0.15},
        {"childrenLifeSpanMin", 0.25},
        {"childrenLifeSpanMax", 0.6},
        {"detachedChildrenLifeSpanMin", 0.15},
        {"detachedChildrenLifeSpanMax", 0.35},
        {"smallHarmonicAmplitudeMultiplier", 0.06},
        {"bigHarmonicAmplitudeMultiplier", bigAmp},
        {"bigHarmonicWavelengthMultiplier", 1.2},
        {"bigHarmonicSpeedMultiplier", 0.6},
        {"smallHarmonicSpeedMultiplier", 1.5},
        {"baseAlpha", 0.85},
        {"baseAlphaDecay", 0.25},
        {"thickness", thickness},
        {"thicknessDecay", 0.35},
        {"stepPerLength", 8},
        {"smoothPoint1", 0.05},
        {"smoothPoint2", 0.25},
        {"smoothMaxSmoothing1", 1},
        {"smoothMaxSmoothing2", 1},
        {"childSmoothPoint1", 0.05},
        {"childSmoothPoint2", 0.3},
        {"childSmoothMaxSmoothing1", 1},
        {"childSmoothMaxSmoothing2", 0.6},
        {"branchAppearTime", 0.08},
        {"branchDisappearTime", 0.12},
        {"thicknessFadePoint1", 0.7},
        {"thicknessFadeMax", 0.35},
        {"alphaFadePoint1", 0.7},
        {"alphaFadeMax", 0.2},
    };
    std::string s = "<?xml version=\"1.0\" ?>\n<lightningFX\n";
    // Holds one line at a time. snprintf cuts off what does not fit, so a name with its value has
    // to stay under 160 characters.
    char buf[160];
    for (const Attr& a : attrs) {
        std::snprintf(buf, sizeof buf, "    %s=\"%g\"\n", a.name, a.value);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "    colorR=\"%d\" colorG=\"%d\" colorB=\"%d\"\n", r, g, b);
    s += buf;
    // Later generations: thinner and fainter than the decay alone would make them.
    const char* rows[8] = {"childGenThickness", "childGenBaseAlpha", "childGenProbability", "childGenDetachedProbability",
                           "detachedChildGenThickness", "detachedChildGenBaseAlpha", "detachedChildGenProbability",
                           "detachedChildGenDetachedProbability"};
    // Writes 32 attributes, each row name followed by 1 to 4. Only the first generation of the
    // thickness and alpha rows gets its own value: for thickness 9, childGenThickness1 is 5.4 and
    // childGenThickness2 is -1.
    for (int row = 0; row < 8; ++row)
        for (int k = 1; k <= 4; ++k) {
            double v = -1;   // keep the decayed value
            if (row == 0 || row == 4)
                v = k == 1 ? thickness * 0.6 : -1;
            if (row == 1 || row == 5)
                v = k == 1 ? 0.6 : -1;
            std::snprintf(buf, sizeof buf, "    %s%d=\"%g\"\n", rows[row], k, v);
            s += buf;
        }
    s += "    initialBranchCount=\"2\"\n";
    // The path goes in as it is, without XML escaping, so it must not contain quotes, ampersands
    // or angle brackets.
    s += std::string("    Tex=\"") + tex + "\"\n/>\n";
    return s;
}

void GenScenes(gen::GenContext& ctx)
{
    struct Pic {
        const char* name;
        cairo_surface_t* (*draw)();
    } pics[] = {
        {"drop.png", DropPicture},       {"drop_glint.png", GlintPicture}, {"bug_body.png", BugBodyPicture},
        {"bug_head.png", BugHeadPicture}, {"bug_leg.png", BugLegPicture},  {"bug_wing.png", BugWingPicture},
    };
    for (const Pic& p : pics) {
        // Each draw function returns a new surface that the caller owns, so it is destroyed once
        // written.
        cairo_surface_t* s = p.draw();
        // The folder is added only here; the scenes store just the file name.
        ctx.WritePng(std::string(kTex) + p.name, s);
        cairo_surface_destroy(s);
    }

    auto scene = [&](const char* name, const std::vector<uint8_t>& bytes) {
        ctx.WriteBinary(name, bytes.data(), bytes.size());
    };
    scene("graph\\m3\\drop_idle.scn", DropIdle());
    scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_go.scn", Beetle(Bug::Go));
    scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_01.scn", Beetle(Bug::Idle1));
    scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_02.scn", Beetle(Bug::Idle2));
    scene("graph\\m3\\zhuk\\fig_spec_BUG_anim_fly.scn", Beetle(Bug::Fly));

    cairo_surface_t* red = BoltBrush(0.2);
    cairo_surface_t* green = BoltBrush(0.35);
    ctx.WritePng("particles\\lightning_red.png", red);
    ctx.WritePng("particles\\lightning_green.png", green);
    cairo_surface_destroy(red);
    cairo_surface_destroy(green);
    // The path inside the description has to match the one given to WritePng above; only the
    // spelling links the two.
    ctx.WriteText("particles\\red.lfx", Lfx(255, 90, 70, "particles\\lightning_red.png", 9, 0.22, 0.35));
    ctx.WriteText("particles\\green.lfx", Lfx(110, 255, 120, "particles\\lightning_green.png", 8, 0.18, 0.3));
}

}  // namespace

// GenScenes is in the unnamed namespace and cannot be named from another source file, so it has to
// be registered here.
BM_CONTENTGEN("scenes", GenScenes);
