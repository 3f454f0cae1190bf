// The shared helpers of contentgen: files, PNG and Ogg Vorbis writing, drawing, the registry.
#include "tools/contentgen/Gen.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <sys/stat.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace gen {

// ---- colours -----------------------------------------------------------------------------
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    // Alpha is blended along with the colour, and t is not clamped, so a value outside 0..1 goes
    // past a or b. A channel going from 0.2 to 0.6 at t = 0.25 gives 0.3.
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The white end carries c's own alpha, so the blend changes only the colour and leaves the opacity
// as it was. Darker does the same with black.
Rgba Lighter(const Rgba& c, double t) { return Mix(c, Rgba{1, 1, 1, c.a}, t); }
Rgba Darker(const Rgba& c, double t) { return Mix(c, Rgba{0, 0, 0, c.a}, t); }

// ---- random ------------------------------------------------------------------------------
uint64_t Rng::Next() {
    // The state moves by a fixed odd step and the lines below scramble a copy of it, so a sequence
    // depends only on the seed and the number of draws made.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// Drops 11 of the 64 bits to keep the 53 a double holds exactly, then divides by 2^53, giving a
// fraction from 0 to just under 1.
double Rng::Uniform(double lo, double hi) { return lo + (hi - lo) * ((Next() >> 11) * (1.0 / 9007199254740992.0)); }
// An n of 0 or less returns 0 without drawing, so the sequence does not advance in that case.
int Rng::Int(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

// ---- drawing -----------------------------------------------------------------------------
cairo_surface_t* NewSurface(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A new image surface is already cleared to zero, but be explicit: the bytes matter.
    cairo_t* cr = cairo_create(s);
    // CLEAR zeroes colour and alpha whatever the source is. With the default operator this paint
    // would cover the surface in opaque black, the default source of a new context.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

void SetColor(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corners overlap. A 40 by 20 box asked
    // for r = 15 gets 10, which gives round ends.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo_arc would draw a line from the caller's current point to the
    // first corner.
    cairo_new_sub_path(cr);
    // The arcs run top right, bottom right, bottom left, top left. cairo_arc joins each one to the
    // end of the previous one with a straight line, which makes three of the sides; closing the
    // path adds the top.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A unit circle is stretched to the two radii. Both must be non-zero, since a zero scale
    // cannot be inverted and puts the context into an error state.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path outlives the restore, but the scale does not, so a later stroke by the caller has
    // an even line width.
    cairo_restore(cr);
}

cairo_pattern_t* LinearGradient(double x0, double y0, double x1, double y1, const Rgba& c0, const Rgba& c1) {
    // The caller owns the returned pattern and normally hands it to one of the Fill or Paint
    // helpers, which free it. Beyond the two end points the end colours continue.
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, c0.r, c0.g, c0.b, c0.a);
    cairo_pattern_add_color_stop_rgba(p, 1, c1.r, c1.g, c1.b, c1.a);
    return p;
}

cairo_pattern_t* RadialGradient(double cx, double cy, double r, const Rgba& inner, const Rgba& outer) {
    // Everything farther out than r takes the outer colour, so a glow that should fade away needs
    // an outer alpha of 0.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    return p;
}

void FillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    FillPatternPreserve(cr, LinearGradient(0, y0, 0, y1, top, bottom));
}

void FillPattern(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this gives up only the caller's. The
    // pattern must not be used by the caller afterwards.
    cairo_pattern_destroy(pattern);
}

void FillPatternPreserve(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

void PaintPattern(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
}

void Canvas::Save(GenContext& ctx, const std::string& name) {
    cairo_surface_flush(s);
    // The result is not returned; a failure shows up in ctx.failed.
    ctx.WritePng(name, s);
}

std::string DejaVuPath(const char* fileName) { return std::string("/usr/share/fonts/truetype/dejavu/") + fileName; }

cairo_font_face_t* DejaVuFace(const char* fileName) {
    static FT_Library lib = nullptr;
    static std::map<std::string, cairo_font_face_t*> cache;
    auto it = cache.find(fileName);
    // A null entry counts as a hit too, so a missing font is looked for and reported only once.
    if (it != cache.end()) return it->second;
    if (!lib && FT_Init_FreeType(&lib) != 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, DejaVuPath(fileName).c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "contentgen: cannot open font %s\n", fileName);
        cache[fileName] = nullptr;
        return nullptr;
    }
    // The cairo face uses the FreeType face without taking it over, so the FreeType face and its
    // library must stay open as long as the cairo face is in use.
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    cache[fileName] = cf;
    return cf;
}

void CenteredText(cairo_t* cr, const char* text, double cx, double cy, cairo_font_face_t* face, double size,
                  const Rgba& color) {
    if (!face) return;
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    // With hinting and metric rounding off, glyph shapes and measured extents scale smoothly with
    // the size instead of snapping to whole pixels.
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text, &te);
    // Centres the inked box, not the advance width or the baseline. With cx = 50, width 20 and
    // x_bearing 1 the pen starts at 39 and the ink covers 40 to 60. Texts with different ascenders
    // or descenders therefore get different baselines for the same cy.
    cairo_move_to(cr, cx - te.width / 2 - te.x_bearing, cy - te.height / 2 - te.y_bearing);
    SetColor(cr, color);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

// ---- files -------------------------------------------------------------------------------
bool MakeDirs(const std::string& path) {
    if (path.empty()) return true;
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        // The prefix grows by one component each round: "a/b" makes "a", then "a/b". A leading
        // slash gives an empty prefix, which is skipped.
        cur = path.substr(0, j);
        if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        i = j + 1;
    }
    struct stat st;
    // EEXIST is also what mkdir reports for a plain file of that name, so the final check makes
    // sure that the path really is a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GenContext::PathFor(const std::string& gameName) {
    std::string rel = gameName;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    std::string full = outDir + "/" + rel;
    size_t slash = full.rfind('/');
    // The path is returned even when the folder could not be made; the failure is recorded in the
    // context.
    if (slash != std::string::npos && !MakeDirs(full.substr(0, slash))) Fail("cannot make folder for " + gameName);
    return full;
}

void GenContext::Fail(const std::string& message) {
    std::fprintf(stderr, "contentgen: %s\n", message.c_str());
    failed = true;
}

bool GenContext::WriteBinary(const std::string& gameName, const void* data, size_t size) {
    std::string path = PathFor(gameName);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Fail("cannot write " + path);
        return false;
    }
    // A size of 0 makes an empty file and never touches data, which may then be null.
    bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Buffered bytes may reach the disk only here, so its result counts as well.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        Fail("short write on " + path);
        return false;
    }
    written.push_back(gameName);
    return true;
}

bool GenContext::WriteText(const std::string& gameName, const std::string& text) {
    return WriteBinary(gameName, text.data(), text.size());
}

static void PngWriteToVector(png_structp png, png_bytep data, png_size_t len) {
    // The pointer is the output vector that EncodePng gave to png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
static void PngFlush(png_structp) {}

std::vector<uint8_t> EncodePng(cairo_surface_t* surface) {
    std::vector<uint8_t> out;
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    // An empty result is the failure signal that WritePng tests for.
    if (!src || w <= 0 || h <= 0) return out;

    // Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Reading whole 32-bit words puts alpha in the top byte on either byte order. The surface
        // must have four bytes per pixel, and rows are stride bytes apart.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            uint8_t* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Avoids dividing by zero and gives every fully transparent pixel the same four bytes.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
            } else {
                // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128
                // gives (16320 + 64) / 128 = 128. The cap stops a colour larger than its alpha
                // from wrapping round in the byte.
                d[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (r * 255 + a / 2) / a));
                d[1] = static_cast<uint8_t>(std::min<uint32_t>(255, (g * 255 + a / 2) / a));
                d[2] = static_cast<uint8_t>(std::min<uint32_t>(255, (b * 255 + a / 2) / a));
                d[3] = static_cast<uint8_t>(a);
            }
        }
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below jumps back to here. The partly written bytes are dropped
    // so that the caller sees an empty result.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
    png_set_compression_level(png, 9);
    png_set_compression_strategy(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * w * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool GenContext::WritePng(const std::string& gameName, cairo_surface_t* surface) {
    std::vector<uint8_t> bytes = EncodePng(surface);
    if (bytes.empty()) {
        Fail("cannot encode " + gameName);
        return false;
    }
    if (!WriteBinary(gameName, bytes.data(), bytes.size())) return false;
    // Takes a reference, not a copy, so the picture outlives the caller's Canvas. Drawing on the
    // surface after this also changes the kept picture.
    if (keepPictures) pictures.emplace_back(gameName, cairo_surface_reference(surface));
    return true;
}

bool GenContext::WritePlainPng(const std::string& gameName, cairo_surface_t* surface) {
    if (gameDir.empty()) return WritePng(gameName, surface);
    const std::string packed = outDir;
    // PathFor builds on outDir, so swapping it for the call sends the file to gameDir. It has to
    // be put back before returning, as later writes use the same context.
    outDir = gameDir;
    const bool ok = WritePng(gameName, surface);
    outDir = packed;
    return ok;
}

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& pcm, int channels, int rate, uint32_t serial) {
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 2 || rate <= 0) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));

    ogg_packet hdr, hdrComm, hdrCode;
    // A Vorbis stream must open with these three packets in this order. The flush after them ends
    // the page, so that audio starts on a fresh one.
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    ogg_page og;
    auto emit = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) emit(og);

    // An incomplete last frame is dropped: 7 samples in stereo give 3 frames.
    const size_t frames = pcm.size() / channels;
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808; the next round gets n = 0, which tells the
        // encoder that the input has ended. Empty input goes straight to that round.
        size_t n = std::min(chunk, frames - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // Splits the interleaved samples into one float buffer per channel, scaled to -1 up to
            // just under 1.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = pcm[(pos + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // The encoder buffers input, so one chunk may yield several blocks or none.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                // Hands out a page only once enough data has gathered, or at the end of the
                // stream.
                while (ogg_stream_pageout(&os, &og) != 0) {
                    emit(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Writes out whatever is left in the last page, and ends the loop even if no end-of-stream
        // page was seen.
        if (n == 0) {
            while (ogg_stream_flush(&os, &og) != 0) emit(og);
            eos = true;
        }
    }
    // Torn down in reverse order of setup; vi goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool GenContext::WriteOgg(const std::string& gameName, const std::vector<int16_t>& pcm, int channels, int rate) {
    // The serial comes from the name so every file has its own, and the same one every run.
    uint32_t serial = 2166136261u;
    // An FNV-1a hash. The cast to an unsigned byte gives the same serial whether char is signed or
    // not.
    for (char c : gameName) serial = (serial ^ static_cast<uint8_t>(c)) * 16777619u;
    // Clearing the top bit keeps the serial non-negative when EncodeOgg casts it to int.
    std::vector<uint8_t> bytes = EncodeOgg(pcm, channels, rate, serial & 0x7FFFFFFF);
    if (bytes.empty()) {
        Fail("cannot encode " + gameName);
        return false;
    }
    return WriteBinary(gameName, bytes.data(), bytes.size());
}

GenContext::~GenContext() {
    // Releases the references that WritePng took.
    for (auto& p : pictures) cairo_surface_destroy(p.second);
}

// ---- registry ----------------------------------------------------------------------------
std::vector<Generator>& Registry() {
    // Built on first use, because Registrar objects in other source files run during static
    // initialisation, in no fixed order between files.
    static std::vector<Generator> list;
    return list;
}

Registrar::Registrar(const char* name, GenFn fn) { Registry().push_back(Generator{name, fn}); }

bool RunAll(GenContext& ctx) {
    std::vector<Generator> list = Registry();
    // Registration order can change with the link order, so sorting by name fixes the run order.
    // Generators sharing a name keep the order they were registered in.
    std::stable_sort(list.begin(), list.end(), [](const Generator& a, const Generator& b) { return a.name < b.name; });
    for (const Generator& g : list) {
        g.fn(ctx);
        // Stops at the first failure, so the generators later in the order do not run.
        if (ctx.failed) {
            std::fprintf(stderr, "contentgen: generator \"%s\" failed\n", g.name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace gen
