// The particle ("*.psi") and beam ("*.psb") descriptions and their pictures. The pictures are white
// shapes; every effect tints them with its own colours.
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979;
const int kTex = 64;

// ---- pictures ------------------------------------------------------------------------------

cairo_surface_t* SoftDot() {
    // The gradient reaches zero alpha at radius 31, one pixel short of the edge of the 64 pixel
    // picture, so the square outline doesn't show when the dot is drawn large or added many times
    // over.
    cairo_surface_t* s = gen::NewSurface(kTex, kTex);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* p = gen::RadialGradient(32, 32, 31, gen::Rgba{1, 1, 1, 1}, gen::Rgba{1, 1, 1, 0});
    // A straight fall from 1 to 0 would have alpha 0.65 at this point. The extra stop pulls it
    // down to 0.55, which gives a tighter core and a longer, fainter skirt.
    cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 1, 0.55);
    gen::PaintPattern(cr, p);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* Star() {
    cairo_surface_t* s = gen::NewSurface(kTex, kTex);
    cairo_t* cr = cairo_create(s);
    // The glow goes down first, so the opaque points painted afterwards stay crisp on top of it.
    gen::PaintPattern(cr, gen::RadialGradient(32, 32, 20, gen::Rgba{1, 1, 1, 0.6}, gen::Rgba{1, 1, 1, 0}));
    // Four thin points.
    cairo_move_to(cr, 32, 1);
    // Both control points of each curve lie within a few pixels of the centre, so the side between
    // two tips bends sharply inwards. Moving them outwards would fatten the star towards a
    // diamond.
    cairo_curve_to(cr, 34, 28, 36, 30, 63, 32);
    cairo_curve_to(cr, 36, 34, 34, 36, 32, 63);
    cairo_curve_to(cr, 30, 36, 28, 34, 1, 32);
    cairo_curve_to(cr, 28, 30, 30, 28, 32, 1);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* Smoke() {
    cairo_surface_t* s = gen::NewSurface(kTex, kTex);
    cairo_t* cr = cairo_create(s);
    // The seed is a constant, so the puff doesn't depend on the time or the run. The blobs take
    // their numbers from one sequence, and an extra draw or a changed order moves the blobs that
    // follow.
    gen::Rng rng(0x5307E);
    // A puff of overlapping soft blobs, lighter on top.
    for (int i = 0; i < 9; ++i) {
        // A blob centre is at most 12 from the middle and its radius at most 18, so it reaches no
        // further than 30 out and stays inside the 32 pixels available on each side.
        double a = rng.Uniform(0, 2 * kPi), r = rng.Uniform(0, 12);
        double cx = 32 + std::cos(a) * r, cy = 32 + std::sin(a) * r, rad = rng.Uniform(10, 18);
        // Smaller y is higher in the picture. The highest possible centre, y = 20, gives 0.82 +
        // 0.18 * (1 - 6/36) = 0.97, and the lowest, y = 44, gives 0.85.
        double shade = 0.82 + 0.18 * (1 - (cy - 14) / 36);
        cairo_pattern_t* p = gen::RadialGradient(cx, cy, rad, gen::Rgba{shade, shade, shade, 0.45},
                                                 gen::Rgba{shade, shade, shade, 0});
        // Cairo takes its own reference when a pattern becomes the source, so the one held here is
        // dropped by the destroy at the end of each turn.
        cairo_set_source(cr, p);
        cairo_arc(cr, cx, cy, rad, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* Flame() {
    cairo_surface_t* s = gen::NewSurface(kTex, kTex);
    cairo_t* cr = cairo_create(s);
    // A teardrop pointing up, hot white core fading to the edge.
    cairo_move_to(cr, 32, 4);
    cairo_curve_to(cr, 42, 20, 54, 32, 52, 44);
    cairo_curve_to(cr, 50, 56, 40, 61, 32, 61);
    cairo_curve_to(cr, 24, 61, 14, 56, 12, 44);
    cairo_curve_to(cr, 10, 32, 22, 20, 32, 4);
    cairo_close_path(cr);
    // The gradient is centred at y = 44, where the drop is widest, not in the middle of the
    // picture, which puts the hot core low in the flame. The outer stop keeps alpha 0.05, so the
    // edge of the drop remains faintly visible.
    gen::FillPattern(cr, gen::RadialGradient(32, 44, 26, gen::Rgba{1, 1, 1, 1}, gen::Rgba{1, 1, 1, 0.05}));
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* Shard() {
    cairo_surface_t* s = gen::NewSurface(kTex, kTex);
    cairo_t* cr = cairo_create(s);
    // A splinter of ice: a long facetted crystal with a bright edge.
    const double pts[][2] = {{32, 3}, {44, 22}, {40, 58}, {26, 61}, {20, 28}};
    cairo_move_to(cr, pts[0][0], pts[0][1]);
    for (int i = 1; i < 5; ++i) cairo_line_to(cr, pts[i][0], pts[i][1]);
    cairo_close_path(cr);
    // The fill leaves the outline in place as the current path, and the stroke below draws the
    // bright edge along it. Clearing the path in between would lose that edge.
    gen::FillVertical(cr, 3, 61, gen::Rgba{1, 1, 1, 0.95}, gen::Rgba{0.85, 0.92, 1, 0.7});
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    // The stroke above has consumed the outline, so this starts a fresh path: the inner ridge that
    // makes the crystal look facetted.
    cairo_move_to(cr, 32, 6);
    cairo_line_to(cr, 33, 56);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0.8, 0.9, 1, 0.8);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* Bolt() {
    cairo_surface_t* s = gen::NewSurface(kTex, kTex);
    cairo_t* cr = cairo_create(s);
    const double pts[][2] = {{6, 30}, {18, 22}, {26, 36}, {38, 24}, {46, 38}, {58, 32}};
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        for (int i = 1; i < 6; ++i) cairo_line_to(cr, pts[i][0], pts[i][1]);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, pass == 0 ? 8 : 2.5);
        cairo_set_source_rgba(cr, 1, 1, 1, pass == 0 ? 0.3 : 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return s;
}

// A ray along x: bright at its start, fading towards its end, soft across.
cairo_surface_t* Ray() {
    cairo_surface_t* s = gen::NewSurface(128, 32);
    cairo_t* cr = cairo_create(s);
    // A linear gradient varies along one direction, so the ray is painted as 32 strips one pixel
    // high, each with its own peak alpha. The strips lie on whole pixels and therefore don't blend
    // into each other.
    for (int y = 0; y < 32; ++y) {
        // Distance is measured from the pixel's centre, which makes the rows symmetrical: rows 15
        // and 16 both give 1 - 0.5/16 = 0.969, rows 0 and 31 both give 0.031.
        double across = 1 - std::fabs((y + 0.5) - 16) / 16;
        // Smoothstep flattens both ends of the ramp: 0.969 becomes about 0.997 and 0.031 about
        // 0.003, so the ray has a rounded middle and no visible border.
        across = across * across * (3 - 2 * across);
        cairo_pattern_t* p = gen::LinearGradient(0, 0, 128, 0, gen::Rgba{1, 1, 1, across},
                                                 gen::Rgba{1, 1, 1, 0});
        // Repeating the starting alpha at 0.15 holds full brightness for the first 19 or so of the
        // 128 pixels. The fade begins after that.
        cairo_pattern_add_color_stop_rgba(p, 0.15, 1, 1, 1, across);
        cairo_set_source(cr, p);
        cairo_rectangle(cr, 0, y, 128, 1);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_destroy(cr);
    return s;
}

// ---- descriptions --------------------------------------------------------------------------

// Attribute list in a fixed order, written as one "ps" element.
struct Desc {
    std::vector<std::pair<std::string, std::string>> attrs;
    // Four significant digits keep the files short and are enough here: 2 * kPi is written as
    // 6.283 and 2500 as 2500. From 10000 upwards %.4g switches to exponent form, for example
    // 1e+04.
    Desc& Set(const std::string& k, double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4g", v);
        return Put(k, buf);
    }
    // A key that is already present gets its new value in its old place, so the order is that of
    // first setting and the last value wins. This also keeps an attribute from appearing twice in
    // the element, which XML forbids.
    Desc& Put(const std::string& k, const std::string& v) {
        for (auto& a : attrs)
            if (a.first == k) {
                a.second = v;
                return *this;
            }
        attrs.push_back({k, v});
        return *this;
    }
    // One base name yields two attributes: Range("Speed", 20, 60) writes SpeedMin 20 and SpeedMax
    // 60. The bounds are not sorted, so the caller must pass the lower one first, also for
    // negative values.
    Desc& Range(const std::string& base, double lo, double hi) { return Set(base + "Min", lo).Set(base + "Max", hi); }
    Desc& Colours(const gen::Rgba& start, const gen::Rgba& end) {
        return Set("ColorStartR", start.r).Set("ColorStartG", start.g).Set("ColorStartB", start.b)
            .Set("ColorStartA", start.a).Set("ColorEndR", end.r).Set("ColorEndG", end.g).Set("ColorEndB", end.b)
            .Set("ColorEndA", end.a);
    }
    // Values are written without escaping, so keys and values must not contain quotes, ampersands
    // or angle brackets. The paths and numbers used here have none.
    std::string Xml() const {
        std::string s = "<?xml version=\"1.0\" ?>\n<ps";
        for (const auto& a : attrs) s += "\n    " + a.first + "=\"" + a.second + "\"";
        return s + " />\n";
    }
};

// These strings serve twice, as the path each picture is written to and as the Tex value in the
// descriptions. Sharing the constant keeps the two in step when a picture is renamed.
const char* kTexSpark = "particles\\tex\\spark.png";
const char* kTexStar = "particles\\tex\\star.png";
const char* kTexSmoke = "particles\\tex\\smoke.png";
const char* kTexFlame = "particles\\tex\\flame.png";
const char* kTexShard = "particles\\tex\\shard.png";
const char* kTexBolt = "particles\\tex\\bolt.png";
const char* kTexRay = "particles\\tex\\ray.png";

// Blend modes: 0 adds the tinted picture (glows), 2 blends it over (smoke, ice).
const int kAdd = 0, kOver = 2;

// The defaults for particle effects: a white, steady emitter in every direction whose particles
// shrink and fade out. FadeIn and FadeOut are not among them, so those attributes appear just in
// files whose recipe or caller sets them, after the ones listed here.
Desc Base(const char* tex, int blend, int size) {
    Desc d;
    // The hot spot is half the size in whole numbers, so the particle turns and scales about its
    // middle. An odd size would round down, 21 giving 10.
    d.Put("Tex", tex).Set("BlendMode", blend).Set("ParticleWidth", size).Set("ParticleHeight", size)
        .Set("ParticleHotX", size / 2).Set("ParticleHotY", size / 2)
        .Set("Lifetime", -1).Set("nEmission", 20).Range("ParticleLife", 0.5, 1).Set("Direction", 0)
        .Set("Spread", 2 * kPi).Set("bRelative", 0).Range("Speed", 20, 60).Range("Gravity", 0, 0)
        .Range("RadialAccel", 0, 0).Range("TangentialAccel", 0, 0).Set("OriginXAmplitude", 2)
        .Set("OriginYAmplitude", 2).Set("SizeStart", 1).Set("SizeEnd", 0.3).Set("SizeVar", 0.2)
        .Set("SpinStart", 0).Set("SpinEnd", 0).Set("SpinVar", 0).Set("ColorVar", 0.1).Set("AlphaVar", 0)
        .Colours(gen::Rgba{1, 1, 1, 1}, gen::Rgba{1, 1, 1, 0}).Set("bRandomAngle", 0);
    return d;
}

// A one-off burst in every direction.
Desc Burst(const gen::Rgba& c0, const gen::Rgba& c1, double speed, int count, const char* tex = kTexSpark) {
    // The factor 10 undoes the Lifetime of 0.1: a count of 40 becomes an nEmission of 400, and 400
    // * 0.1 is 40 particles again. Changing one of the two means changing the other.
    return Base(tex, kAdd, 24).Set("Lifetime", 0.1).Set("nEmission", count * 10).Range("ParticleLife", 0.4, 0.9)
        .Range("Speed", speed * 0.4, speed).Range("RadialAccel", -speed * 0.6, -speed * 0.3)
        .Set("SizeStart", 1.2).Set("SizeEnd", 0.2).Set("FadeOut", 0.3).Colours(c0, c1);
}

Desc Fire(const gen::Rgba& c0, const gen::Rgba& c1, double scale) {
    // Size, rate, speed and width of the base follow the scale, while life and gravity don't. At
    // 0.6 the size is 16.8, cut to 16 by the cast, and nEmission is 24. Gravity is negative here,
    // the opposite sign to the effects that fall, so the flames are drawn upwards.
    return Base(kTexFlame, kAdd, (int)(28 * scale)).Set("nEmission", 40 * scale).Range("ParticleLife", 0.4, 0.8)
        .Set("Spread", 0.5).Range("Speed", 20 * scale, 50 * scale).Range("Gravity", -40, -20)
        .Set("OriginXAmplitude", 10 * scale).Set("OriginYAmplitude", 4).Set("SizeStart", 1).Set("SizeEnd", 0.35)
        .Set("FadeIn", 0.08).Set("FadeOut", 0.3).Colours(c0, c1);
}

// The alpha inside c is ignored: the puff starts at the alpha argument and ends at 0 with the
// colour unchanged. This function shares its name with the picture routine above, and the
// parameter lists tell them apart.
Desc Smoke(const gen::Rgba& c, double alpha, double spread) {
    gen::Rgba start = c, end = c;
    start.a = alpha;
    end.a = 0;
    // Few, large and slow puffs that grow as they thin out. The two fades add up to 2.0, which
    // fits into the shortest life of 2.5. Callers that turn this into a quick puff therefore set
    // shorter fades too.
    return Base(kTexSmoke, kOver, 64).Set("nEmission", 3).Range("ParticleLife", 2.5, 3.5).Range("Speed", 2, 8)
        .Set("OriginXAmplitude", spread).Set("OriginYAmplitude", spread).Set("SizeStart", 0.9).Set("SizeEnd", 1.4)
        .Set("SpinStart", 0).Set("SpinEnd", 0.8).Set("bRandomAngle", 1).Set("FadeIn", 0.8).Set("FadeOut", 1.2)
        .Set("ColorVar", 0).Colours(start, end);
}

Desc Trail(const gen::Rgba& c0, const gen::Rgba& c1, double size) {
    // Many short-lived particles that hardly move by themselves, so a moving emitter leaves them
    // behind as a tail. Size affects the particle picture, not the rate or the life.
    return Base(kTexSpark, kAdd, (int)(20 * size)).Set("nEmission", 90).Range("ParticleLife", 0.25, 0.5)
        .Range("Speed", 0, 12).Set("SizeStart", 1).Set("SizeEnd", 0.1).Colours(c0, c1);
}

// Unlike Smoke, this keeps the alpha of the colour passed in as the starting alpha, and coin_glow
// relies on that to begin at 0.8. The end is the same colour at alpha 0.
Desc Glint(const gen::Rgba& c, int rate, double spread) {
    gen::Rgba end = c;
    end.a = 0;
    return Base(kTexStar, kAdd, 24).Set("nEmission", rate).Range("ParticleLife", 0.5, 0.9).Range("Speed", 0, 6)
        .Set("OriginXAmplitude", spread).Set("OriginYAmplitude", spread).Set("SizeStart", 0.4).Set("SizeEnd", 1.1)
        .Set("SpinStart", 0).Set("SpinEnd", 1.2).Set("bRandomAngle", 1).Set("FadeIn", 0.2).Set("FadeOut", 0.35)
        .Colours(c, end);
}

Desc Fountain(const gen::Rgba& c0, const gen::Rgba& c1, double lifetime) {
    // Particles leave upwards within a spread of 1.2, and gravity stronger than their speed pulls
    // them back down within their life, which gives the arc of a fountain.
    return Base(kTexStar, kAdd, 20).Set("Lifetime", lifetime).Set("nEmission", 120).Range("ParticleLife", 0.6, 1.1)
        .Set("Spread", 1.2).Range("Speed", 120, 220).Range("Gravity", 260, 320).Set("SizeStart", 0.9)
        .Set("SizeEnd", 0.3).Set("SpinEnd", 3).Set("bRandomAngle", 1).Set("FadeOut", 0.3).Colours(c0, c1);
}

Desc IceShards(double speed, int count) {
    // Ice is blended over the scene, since adding it would wash out the facets. As in Burst, count
    // * 10 and a Lifetime of 0.1 belong together: 20 shards mean an nEmission of 200.
    return Base(kTexShard, kOver, 22).Set("Lifetime", 0.1).Set("nEmission", count * 10).Range("ParticleLife", 0.6, 1.0)
        .Range("Speed", speed * 0.5, speed).Range("Gravity", 350, 450).Set("SizeStart", 1).Set("SizeEnd", 0.6)
        .Set("SpinStart", 0).Set("SpinEnd", 6).Set("SpinVar", 0.5).Set("bRandomAngle", 1).Set("FadeOut", 0.25)
        .Colours(gen::Rgba{0.9, 0.97, 1, 1}, gen::Rgba{0.6, 0.8, 1, 0.6});
}

Desc Firework(const gen::Rgba& c, const gen::Rgba& c2) {
    gen::Rgba end = c2;
    end.a = 0;
    // An nEmission of 2500 over a Lifetime of 0.08 comes to 200 stars, released almost at once.
    // The negative radial acceleration then slows the shell while gravity makes it sag. The alpha
    // of c2 is replaced by 0, so plain palette colours can be passed.
    return Base(kTexStar, kAdd, 18).Set("Lifetime", 0.08).Set("nEmission", 2500).Range("ParticleLife", 1.1, 1.7)
        .Range("Speed", 150, 260).Range("Gravity", 70, 90).Range("RadialAccel", -120, -90)
        .Set("OriginXAmplitude", 3).Set("OriginYAmplitude", 3).Set("SizeStart", 1).Set("SizeEnd", 0.25)
        .Set("bRandomAngle", 1).Set("FadeOut", 0.5).Set("ColorVar", 0.3).Colours(c, end);
}

Desc Sparks(const gen::Rgba& c0, const gen::Rgba& c1) {   // a fuse: fizzing sparks that drop
    return Base(kTexSpark, kAdd, 12).Set("nEmission", 60).Range("ParticleLife", 0.25, 0.5).Set("Spread", 2.4)
        .Range("Speed", 60, 140).Range("Gravity", 180, 240).Set("OriginXAmplitude", 1).Set("OriginYAmplitude", 1)
        .Set("SizeStart", 1).Set("SizeEnd", 0.2).Colours(c0, c1);
}

Desc Shot(double direction) {
    // The smoke picture is used in additive mode here, which turns the puffs into a muzzle flash.
    // They leave fast in a narrow cone, and the strong inward pull stops them soon: 400 * 0.15
    // gives 60 puffs in a shot.
    return Base(kTexSmoke, kAdd, 40).Set("Lifetime", 0.15).Set("nEmission", 400).Range("ParticleLife", 0.3, 0.6)
        .Set("Direction", direction).Set("Spread", 0.5).Range("Speed", 180, 380).Range("RadialAccel", -500, -300)
        .Set("SizeStart", 0.5).Set("SizeEnd", 1.3).Set("bRandomAngle", 1).Set("FadeOut", 0.3)
        .Colours(gen::Rgba{1, 0.9, 0.5, 1}, gen::Rgba{0.5, 0.45, 0.45, 0});
}

Desc Lightnings(const gen::Rgba& c) {
    gen::Rgba end = c;
    end.a = 0;
    // With zero speed a bolt flickers where it appears. At a life of 0.1 to 0.25 and a rate of 14,
    // some two or three bolts are visible at a time.
    return Base(kTexBolt, kAdd, 40).Set("nEmission", 14).Range("ParticleLife", 0.1, 0.25).Range("Speed", 0, 0)
        .Set("OriginXAmplitude", 22).Set("OriginYAmplitude", 22).Set("SizeStart", 0.7).Set("SizeEnd", 1.1)
        .Set("bRandomAngle", 1).Set("ColorVar", 0).Colours(c, end);
}

// Rays turning round a centre.
Desc Rays(const gen::Rgba& c0, const gen::Rgba& c1, double lifetime, int rate, double length, double rot) {
    // Beams don't start from Base because they take other attributes: width and length ranges in
    // place of one particle size. The result is still a Desc, so the same setters and the same
    // writer serve both kinds of file.
    Desc d;
    d.Put("Tex", kTexRay).Set("BlendMode", kAdd).Set("Tx", 0).Set("Ty", 0).Range("BeamWidth", 10, 18)
        .Range("BeamLength", length * 0.7, length).Range("SpawnRadius", 4, 12).Range("BeamEndWiden", 1.8, 2.6)
        .Range("BeamLScale", 1.0, 1.4).Range("BeamWScale", 1.0, 1.2).Set("nEmission", rate).Set("Lifetime", lifetime)
        .Range("ParticleLife", 1.0, 1.6).Set("Direction", 0).Set("Spread", 2 * kPi).Set("AppearingInterval", 0.35)
        .Range("StartRotVel", -rot, rot).Range("RotAccel", 0, 0).Set("ColorVar", 0.2).Set("AlphaVar", 0.3)
        .Colours(c0, c1);
    return d;
}

// Replaces the alpha of a palette colour and leaves the palette itself untouched.
gen::Rgba A(const gen::Rgba& c, double a) { return gen::Rgba{c.r, c.g, c.b, a}; }

void GenParticles(gen::GenContext& ctx) {
    struct Pic { const char* name; cairo_surface_t* (*draw)(); };
    // Smoke names two functions, and the type of the draw member selects the one without
    // parameters.
    const Pic pics[] = {{kTexSpark, SoftDot}, {kTexStar, Star}, {kTexSmoke, Smoke}, {kTexFlame, Flame},
                        {kTexShard, Shard}, {kTexBolt, Bolt}, {kTexRay, Ray}};
    for (const Pic& p : pics) {
        // The draw routine hands over a new surface, and this loop releases it once it has been
        // written.
        cairo_surface_t* s = p.draw();
        ctx.WritePng(p.name, s);
        cairo_surface_destroy(s);
    }

    using namespace gen::pal;
    const gen::Rgba ice = gen::Hex(0xBFE4FF);
    // The key is the output path. Assigning a path twice would silently keep the later
    // description, and the files are written in sorted order, whatever the order of the
    // assignments below.
    std::map<std::string, Desc> ps;
    ps["particles\\activator_blue.psi"] = Glint(Blue, 14, 14).Range("Speed", 10, 30).Set("SizeEnd", 0.6);
    ps["particles\\activator_red.psi"] = Glint(Red, 14, 14).Range("Speed", 10, 30).Set("SizeEnd", 0.6);
    ps["particles\\amulet_trail.psi"] = Trail(A(Gold, 1), A(Orange, 0), 1.0);
    ps["particles\\amulet_trail2.psi"] = Trail(A(Cream, 0.8), A(Gold, 0), 0.6).Set("nEmission", 60);
    ps["particles\\ball_mech_explosion.psi"] = Burst(A(Cream, 1), A(Gold, 0), 240, 40);
    // A quick puff made from the slow smoke: 120 * 0.1 gives 12 puffs. Life drops to 0.6 at the
    // shortest, so the fades are cut to 0.05 + 0.5 = 0.55 to fit in it. The fades of 0.8 and 1.2
    // that Smoke sets would outlast the particle.
    ps["particles\\ball_mech_explosion2.psi"] = Smoke(Grey, 0.6, 10).Set("Lifetime", 0.1).Set("nEmission", 120)
        .Range("ParticleLife", 0.6, 1.0).Range("Speed", 30, 70).Set("FadeIn", 0.05).Set("FadeOut", 0.5);
    ps["particles\\black_fog.psi"] = Smoke(Ink, 0.7, 24);
    ps["particles\\bomb1-flight.psi"] = Trail(A(Yellow, 1), A(Red, 0), 0.9);
    ps["particles\\bomb2-flight.psi"] = Trail(A(ice, 1), A(Blue, 0), 0.9);
    ps["particles\\bomb1.psi"] = Sparks(A(Yellow, 1), A(Orange, 0));
    ps["particles\\bomb2.psi"] = Sparks(A(Cream, 1), A(Blue, 0));
    ps["particles\\bomb_mech_explosion.psi"] = Burst(A(Yellow, 1), A(Red, 0), 300, 60).Set("SizeStart", 1.6);
    ps["particles\\bomb_mech_explosion2.psi"] = Smoke(Slate, 0.7, 12).Set("Lifetime", 0.12).Set("nEmission", 150)
        .Range("ParticleLife", 0.8, 1.3).Range("Speed", 40, 100).Set("FadeIn", 0.05).Set("FadeOut", 0.6);
    ps["particles\\bonus_appears.psi"] = Fountain(A(Cream, 1), A(Gold, 0), 0.4);
    ps["particles\\bonus_explosion1-1.psi"] = Burst(A(Yellow, 1), A(Orange, 0), 260, 50, kTexStar);
    ps["particles\\bonus_explosion1-2.psi"] = Burst(A(Cream, 0.9), A(Gold, 0), 120, 30);
    ps["particles\\bonus_explosion2-1.psi"] = Burst(A(ice, 1), A(Blue, 0), 260, 50, kTexStar);
    ps["particles\\bonus_explosion2-2.psi"] = Burst(A(Cream, 0.9), A(Purple, 0), 120, 30);
    ps["particles\\bonus_trails.psi"] = Trail(A(Cream, 1), A(Purple, 0), 0.8).Put("Tex", kTexStar)
        .Set("bRandomAngle", 1);
    ps["particles\\bottle.psi"] = Glint(ice, 5, 10).Set("Direction", 0).Set("Spread", 0.6).Range("Speed", 10, 25);
    // Shards of glass rather than ice: the shape and fall are reused, and Colours overwrites all
    // eight colour attributes set by IceShards.
    ps["particles\\bottle_explosion.psi"] = IceShards(200, 20).Colours(A(Green, 1), A(Teal, 0.4));
    ps["particles\\box_mech_explosion.psi"] = Smoke(Parchment, 0.7, 14).Set("Lifetime", 0.1).Set("nEmission", 120)
        .Range("ParticleLife", 0.6, 1.0).Range("Speed", 30, 80).Range("Gravity", 60, 90).Set("FadeIn", 0.05)
        .Set("FadeOut", 0.5);
    // Group 1 is red and group 2 green. The name buffer is reused for each file, which works
    // because the map key is a separate std::string copy.
    for (int g = 1; g <= 2; ++g) {
        gen::Rgba c = g == 1 ? Red : Green;
        char name[64];
        std::snprintf(name, sizeof name, "particles\\button%d-1.psi", g);
        ps[name] = Glint(c, 10, 16);
        std::snprintf(name, sizeof name, "particles\\button%d-2.psi", g);
        // Takes the motion of fire but swaps the flame picture for the round spark, giving a soft
        // rising glow.
        ps[name] = Fire(A(Cream, 0.6), A(c, 0), 0.6).Put("Tex", kTexSpark);
        std::snprintf(name, sizeof name, "particles\\button%d-clear-1.psi", g);
        ps[name] = Burst(A(Cream, 1), A(c, 0), 200, 40, kTexStar);
        std::snprintf(name, sizeof name, "particles\\button%d-clear-2.psi", g);
        ps[name] = Smoke(c, 0.5, 16).Set("Lifetime", 0.1).Set("nEmission", 80).Range("ParticleLife", 0.5, 0.9)
            .Range("Speed", 30, 60).Set("FadeIn", 0.05).Set("FadeOut", 0.4);
        std::snprintf(name, sizeof name, "particles\\toggle_button_ps%d.psi", g);
        // A Lifetime of 0.6 at a rate of 30 makes about 18 bolts in all, where the plain recipe
        // keeps going at 14.
        ps[name] = Lightnings(A(g == 1 ? Red : Green, 1)).Set("Lifetime", 0.6).Set("nEmission", 30);
    }
    ps["particles\\cannon_fuse1.psi"] = Sparks(A(Yellow, 1), A(Red, 0));
    ps["particles\\cannon_fuse2.psi"] = Smoke(Grey, 0.35, 3).Set("nEmission", 6).Range("Speed", 10, 25)
        .Set("Spread", 0.6).Range("ParticleLife", 1.0, 1.6).Set("SizeStart", 0.3).Set("SizeEnd", 0.8);
    // Direction 0 is up, turning clockwise.
    ps["particles\\cannon_shot_up.psi"] = Shot(0);
    ps["particles\\cannon_shot_right.psi"] = Shot(kPi / 2);
    ps["particles\\cannon_shot_down.psi"] = Shot(kPi);
    ps["particles\\cannon_shot_left.psi"] = Shot(3 * kPi / 2);
    ps["particles\\cells_fire_small.psi"] = Fire(A(Yellow, 1), A(Red, 0), 0.6);
    ps["particles\\cells_on_fire_1.psi"] = Fire(A(Yellow, 1), A(Red, 0), 1.0);
    ps["particles\\cells_on_fire_2.psi"] = Smoke(Slate, 0.4, 12).Set("Direction", 0).Set("Spread", 0.5)
        .Range("Speed", 20, 35).Range("ParticleLife", 1.2, 1.8).Set("nEmission", 5);
    ps["particles\\coin_from_dusty.psi"] = Smoke(Parchment, 0.6, 10).Set("Lifetime", 0.1).Set("nEmission", 100)
        .Range("ParticleLife", 0.5, 0.9).Range("Speed", 20, 50).Set("FadeIn", 0.05).Set("FadeOut", 0.4);
    ps["particles\\coin_from_shape1.psi"] = Burst(A(Gold, 1), A(GoldDark, 0), 160, 30, kTexStar);
    ps["particles\\coin_from_shape2.psi"] = Burst(A(Cream, 1), A(Gold, 0), 90, 20);
    ps["particles\\coin_glow.psi"] = Glint(A(Gold, 0.8), 4, 4).Put("Tex", kTexSpark).Set("SizeStart", 1.6)
        .Set("SizeEnd", 2.0).Range("Speed", 0, 0);
    ps["particles\\coin_shine.psi"] = Glint(Cream, 3, 12);
    ps["particles\\disable_fire1.psi"] = Smoke(Cream, 0.7, 8).Set("Lifetime", 0.15).Set("nEmission", 90)
        .Set("Direction", 0).Set("Spread", 1.0).Range("Speed", 30, 70).Range("ParticleLife", 0.6, 1.0)
        .Set("FadeIn", 0.05).Set("FadeOut", 0.5);
    ps["particles\\disable_fire2.psi"] = Burst(A(ice, 1), A(Blue, 0), 150, 25);
    ps["particles\\drop_shining.psi"] = Glint(ice, 4, 8);
    ps["particles\\drop_shining1.psi"] = Glint(Cream, 6, 12).Set("SizeEnd", 0.8);
    ps["particles\\dynamite_particle.psi"] = Sparks(A(Cream, 1), A(Orange, 0));
    ps["particles\\freeze_single_break.psi"] = IceShards(160, 14);
    ps["particles\\freeze_spawn.psi"] = Glint(ice, 30, 18).Set("Lifetime", 0.4).Put("BlendMode", "0");
    // Adding can only brighten, so the dark wood colour would vanish in the glow mode. Mode 2 lets
    // it show. Put stores the same text that Set would produce from kOver.
    ps["particles\\from_trunk.psi"] = Burst(A(Parchment, 1), A(WoodDark, 0), 140, 30).Put("BlendMode", "2")
        .Put("Tex", kTexSmoke).Range("Gravity", 120, 180);
    ps["particles\\from_zhuk.psi"] = Burst(A(Green, 1), A(Yellow, 0), 120, 25, kTexStar);
    ps["particles\\house_morph_area_hit.psi"] = Burst(A(Cream, 1), A(Gold, 0), 200, 60, kTexStar)
        .Set("OriginXAmplitude", 40).Set("OriginYAmplitude", 30);
    ps["particles\\house_morph_trail.psi"] = Trail(A(Cream, 1), A(Gold, 0), 1.2);
    ps["particles\\ice_bomb.psi"] = IceShards(280, 40).Set("SizeStart", 1.3);
    // Item fog hides the piece under it: a thick cloud over the cell, many puffs at once.
    auto fog = [](const gen::Rgba& c) {
        // With a life of 2.5 to 3.5, a rate of 24 keeps about 72 puffs alive, against about 9 at
        // the rate of 3 in plain Smoke. Together with the full starting alpha and the larger size
        // this covers the cell, so lowering any of them can let the piece show.
        return Smoke(c, 1.0, 8).Set("nEmission", 24).Set("SizeStart", 1.5).Set("SizeEnd", 1.9).Set("FadeIn", 0.5);
    };
    ps["particles\\item_fog1.psi"] = fog(Grey);
    // The negative end value makes these puffs spin against those of the first fog.
    ps["particles\\item_fog2.psi"] = fog(Slate).Set("SpinEnd", -0.8);
    ps["particles\\item_fog3.psi"] = fog(gen::Lighter(Slate, 0.25)).Set("SizeEnd", 2.0);
    const gen::Rgba salut[3][2] = {{Red, Yellow}, {Blue, Cream}, {Green, Gold}};
    for (int i = 1; i <= 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "particles\\level_complete_salut%d.psi", i);
        // File numbers start at 1 and the table at 0, so salut1 takes the first row, red turning
        // to yellow. A new row needs the loop's limit raised as well.
        ps[name] = Firework(salut[i - 1][0], salut[i - 1][1]);
    }
    ps["particles\\staticbomb_background_lightnings.psi"] = Lightnings(A(ice, 1));
    ps["particles\\stone_explosion.psi"] = Burst(A(Grey, 1), A(Slate, 0), 220, 30).Put("Tex", kTexShard)
        .Put("BlendMode", "2").Range("Gravity", 300, 400).Set("SpinEnd", 5).Set("bRandomAngle", 1);
    ps["particles\\to_sunduk_green.psi"] = Trail(A(Green, 1), A(Teal, 0), 1.0);
    ps["graph\\m3\\Coin\\FrozenCoinIdleParticle.psi"] = Glint(ice, 3, 14).Set("SizeEnd", 0.8);

    std::map<std::string, Desc> psb;
    psb["particles\\bonus_appears.psb"] = Rays(A(Cream, 0.9), A(Gold, 0), 0.5, 30, 60, 0.6);
    psb["particles\\key.psb"] = Rays(A(Gold, 0.7), A(Orange, 0), -1, 6, 40, 0.4);
    psb["particles\\star_appears.psb"] = Rays(A(Yellow, 0.9), A(Cream, 0), 0.6, 24, 80, 0.8);
    psb["particles\\trunk_activated.psb"] = Rays(A(Green, 0.8), A(Yellow, 0), 0.8, 20, 70, 0.5);
    // A gold ring round the spot where a picture or a difference is found, lasting while the scene
    // makes it good.
    psb["hog\\open.psb"] = Rays(A(Gold, 0.95), A(Cream, 0), 0.3, 110, 10, 0.5).Range("SpawnRadius", 19, 23)
        .Range("BeamWidth", 9, 13).Range("BeamEndWiden", 1.0, 1.2).Range("BeamLScale", 1.0, 1.1)
        .Range("ParticleLife", 2.6, 3.0).Set("AppearingInterval", 0.08);
    psb["graph\\hog\\hint_finish.psb"] = Rays(A(Cream, 1), A(Teal, 0), 0.6, 40, 90, 1.0);

    for (const auto& e : ps) ctx.WriteText(e.first, e.second.Xml());
    for (const auto& e : psb) ctx.WriteText(e.first, e.second.Xml());
}

}  // namespace

BM_CONTENTGEN("particles", GenParticles);
