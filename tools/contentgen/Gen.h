// contentgen: the registry every area adds its generator to, plus the shared drawing,
// file and sound helpers. A generator is a plain function writing files under ctx.outDir;
// register it from its own file (gen_<area>.cpp) with BM_CONTENTGEN("area", Function).
// Everything written must be the same bytes on every run: draw from gen::Rng, never from
// the clock or the C library's rand.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gen {

// ---- colours -----------------------------------------------------------------------------
struct Rgba {
    double r, g, b, a;
};
constexpr Rgba Hex(uint32_t rgb, double a = 1.0) {
    return Rgba{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}
Rgba Mix(const Rgba& a, const Rgba& b, double t);   // t = 0 gives a, 1 gives b
Rgba Lighter(const Rgba& c, double t);              // towards white
Rgba Darker(const Rgba& c, double t);               // towards black

// The one palette of the game. Add colours here rather than inventing them in a generator.
namespace pal {
constexpr Rgba Ink = Hex(0x1E1B2E);        // outlines, dark text
constexpr Rgba Night = Hex(0x2B2F55);      // deep backgrounds
constexpr Rgba Slate = Hex(0x4A5078);      // inactive, shadows on panels
constexpr Rgba Parchment = Hex(0xF4E6C8);  // panels, light text backgrounds
constexpr Rgba Cream = Hex(0xFFF8E8);      // highlights, light text
constexpr Rgba Wood = Hex(0x8A5A34);       // frames, borders
constexpr Rgba WoodDark = Hex(0x5B3A22);
constexpr Rgba Gold = Hex(0xF2B63D);       // accents, glow, coins
constexpr Rgba GoldDark = Hex(0xB97A16);
constexpr Rgba Red = Hex(0xE0483E);        // piece colours: red, orange, yellow, green, blue, purple
constexpr Rgba Orange = Hex(0xF28A2E);
constexpr Rgba Yellow = Hex(0xF7D44A);
constexpr Rgba Green = Hex(0x57B85A);
constexpr Rgba Blue = Hex(0x3F8FDB);
constexpr Rgba Purple = Hex(0x9A5BC9);
constexpr Rgba Teal = Hex(0x3BB3A8);       // buttons
constexpr Rgba TealDark = Hex(0x1F7A72);
constexpr Rgba Grey = Hex(0x9AA0B0);       // disabled
constexpr Rgba White = Hex(0xFFFFFF);      // glints and additive light
constexpr Rgba Steel = Hex(0xB5B8C2);      // chains, locks, bands, rivets
constexpr Rgba Ice = Hex(0xAFCDEA);        // ice, frost, snow
constexpr Rgba Dust = Hex(0x8A6A4A);       // dirt over a coin
}  // namespace pal

// ---- deterministic random numbers ----------------------------------------------------------
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t Next();                   // splitmix64
    double Uniform(double lo, double hi);
    int Int(int n);                    // 0 .. n-1 (n > 0)
private:
    uint64_t m_state;
};

// ---- drawing -------------------------------------------------------------------------------
cairo_surface_t* NewSurface(int w, int h);   // ARGB32, fully transparent
void SetColor(cairo_t* cr, const Rgba& c);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);  // path only
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);           // path only, a new sub-path
cairo_pattern_t* LinearGradient(double x0, double y0, double x1, double y1, const Rgba& c0, const Rgba& c1);
cairo_pattern_t* RadialGradient(double cx, double cy, double r, const Rgba& inner, const Rgba& outer);
// Fills the current path with a top-to-bottom gradient from `top` to `bottom` (path kept).
void FillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);
// Draw with a pattern and free it: fill the current path (FillPatternPreserve keeps the path), or
// paint the whole clip.
void FillPattern(cairo_t* cr, cairo_pattern_t* pattern);
void FillPatternPreserve(cairo_t* cr, cairo_pattern_t* pattern);
void PaintPattern(cairo_t* cr, cairo_pattern_t* pattern);
// A DejaVu face ("DejaVuSans-Bold.ttf") for cairo text; cached, never freed. Null if missing.
cairo_font_face_t* DejaVuFace(const char* fileName);
// Full path of a DejaVu font file.
std::string DejaVuPath(const char* fileName);
// Draws `text` (UTF-8) centred on (cx, cy) with the given face and size.
void CenteredText(cairo_t* cr, const char* text, double cx, double cy, cairo_font_face_t* face, double size,
                  const Rgba& color);

// A picture being drawn: a fresh surface with its context, both freed at the end of the scope.
struct GenContext;
struct Canvas {
    cairo_surface_t* s;
    cairo_t* cr;
    Canvas(int w, int h) : s(NewSurface(w, h)), cr(cairo_create(s)) { cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD); }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void Save(GenContext& ctx, const std::string& name);
};

// ---- the generator context -----------------------------------------------------------------
struct GenContext {
    std::string outDir;                          // root of the generated data, on-disk layout
    // Where files go that the game reads as plain files from its own folder, never from the pack
    // (the extra logos under "logo\"); empty means outDir.
    std::string gameDir;
    std::vector<std::string> written;            // game names of the files written, in order
    bool failed = false;                         // set by any helper that could not write
    // Pictures kept for the contact sheet (only when one was asked for); owned by the context.
    bool keepPictures = false;
    std::vector<std::pair<std::string, cairo_surface_t*>> pictures;

    // "graph\cursor.png" -> outDir + "/graph/cursor.png"; creates the folders on the way.
    std::string PathFor(const std::string& gameName);
    // Writes the surface as a deterministic PNG (RGBA, un-premultiplied, no time chunk, fixed zlib
    // settings). The surface stays the caller's.
    bool WritePng(const std::string& gameName, cairo_surface_t* surface);
    bool WriteText(const std::string& gameName, const std::string& text);
    // WritePng into gameDir instead of outDir.
    bool WritePlainPng(const std::string& gameName, cairo_surface_t* surface);
    bool WriteBinary(const std::string& gameName, const void* data, size_t size);
    // Encodes interleaved 16-bit PCM as Ogg Vorbis (fixed serial, fixed quality). Deterministic.
    bool WriteOgg(const std::string& gameName, const std::vector<int16_t>& pcm, int channels, int rate);
    void Fail(const std::string& message);       // prints a line on stderr and sets failed

    ~GenContext();
};

bool MakeDirs(const std::string& path);   // mkdir -p
// Encodes without writing a file (used by WriteOgg; handy for tests of other generators).
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& pcm, int channels, int rate, uint32_t serial);
std::vector<uint8_t> EncodePng(cairo_surface_t* surface);

// ---- the registry --------------------------------------------------------------------------
using GenFn = void (*)(GenContext&);
struct Generator {
    std::string name;
    GenFn fn;
};
std::vector<Generator>& Registry();        // unsorted; RunAll sorts by name
struct Registrar {
    Registrar(const char* name, GenFn fn);
};
// Runs every registered generator in name order. False if any set ctx.failed.
bool RunAll(GenContext& ctx);

}  // namespace gen

#define BM_GEN_CAT2(a, b) a##b
#define BM_GEN_CAT(a, b) BM_GEN_CAT2(a, b)
// BM_CONTENTGEN("fonts", GenFonts);  -- at namespace scope in the generator's own .cpp
#define BM_CONTENTGEN(name, fn) static ::gen::Registrar BM_GEN_CAT(s_contentgenRegistrar_, __LINE__)(name, fn)
