// The bitmap fonts: glyph pictures rendered from DejaVu with FreeType, the 2048-byte glyph files
// and "fonts\fonts.xml".
//
// The game draws a glyph as its whole rectangle with the top at the pen's y and moves the pen by the
// rectangle's width plus the font's tracking ("marginw"); a glyph file has no bearings. So every
// glyph cell spans the full line (ascender to descender), and all cells of a font put the glyph's
// origin at the same distance from their left edge and reach the same distance past its advance:
// far enough for the ink that overhangs its advance on either side (an italic f's hook and tail),
// the outline and the shadow, plus one clear column on each side. The negative tracking takes
// that shared extra width back, so the pen moves by exactly the face's advance, and overhanging
// ink overlaps the neighbouring glyphs as the face means it to, never cut and never spaced apart.
#include "tools/contentgen/Gen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using gen::Rgba;

struct FontStyle {
    const char* name;      // the name the game finds it by (exact case)
    const char* file;      // base file name under "fonts\"
    const char* ttf;       // DejaVu face
    int px;                // pixel size
    Rgba top, bottom;      // fill gradient from the ascender line to the baseline
    Rgba outline;
    int outlineR;          // 0: none
    Rgba shadow;
    int shadowD;           // shadow offset right and down, 0: none
};

// Fonts are white or light where code tints them (labels, lists, edit boxes multiply the glyphs by
// their colour); the few that carry their colour themselves are drawn by picture sets in white.
const FontStyle kFonts[] = {
    {"FONT_title", "title", "DejaVuSerif-Bold.ttf", 34, gen::Lighter(gen::pal::Gold, 0.55), gen::pal::Gold,
     gen::pal::WoodDark, 2, gen::Hex(0x000000, 0.45), 2},
    {"FONT_header", "header", "DejaVuSerif-Bold.ttf", 26, gen::pal::Cream, gen::Lighter(gen::pal::Gold, 0.3),
     gen::pal::WoodDark, 2, gen::Hex(0x000000, 0.4), 1},
    {"FONT_button", "button", "DejaVuSans-Bold.ttf", 20, gen::pal::Cream, gen::Mix(gen::pal::Cream, gen::pal::Gold, 0.35),
     gen::pal::TealDark, 2, gen::Hex(0x000000, 0.35), 1},
    {"FONT_text", "text", "DejaVuSans.ttf", 19, gen::Hex(0xFFFFFF), gen::Hex(0xFFFFFF), gen::Hex(0x000000, 0), 0,
     gen::Hex(0x000000, 0.55), 1},
    {"FONT_text_dark", "text_dark", "DejaVuSans.ttf", 19, gen::pal::Ink, gen::pal::Ink, gen::Hex(0x000000, 0), 0,
     gen::Hex(0x000000, 0), 0},
    {"FONT_text_italic", "text_italic", "DejaVuSerif-Italic.ttf", 22, gen::pal::WoodDark, gen::Darker(gen::pal::WoodDark, 0.3),
     gen::Hex(0x000000, 0), 0, gen::Hex(0xFFFFFF, 0.35), 1},
    {"FONT_small", "small", "DejaVuSansCondensed.ttf", 15, gen::Hex(0xFFFFFF), gen::Hex(0xFFFFFF), gen::Hex(0x000000, 0),
     0, gen::Hex(0x000000, 0.55), 1},
    {"FONT_digits", "digits", "DejaVuSansCondensed-Bold.ttf", 28, gen::Hex(0xFFFFFF), gen::Lighter(gen::pal::Gold, 0.4),
     gen::pal::Ink, 2, gen::Hex(0x000000, 0.4), 2},
    {"username", "username", "DejaVuSans-Bold.ttf", 16, gen::Hex(0xFFFFFF), gen::Hex(0xFFFFFF), gen::pal::Ink, 1,
     gen::Hex(0x000000, 0), 0},
    {"HogFiguresOn", "hog_on", "DejaVuSansCondensed-Bold.ttf", 20, gen::pal::Cream, gen::Lighter(gen::pal::Gold, 0.5),
     gen::pal::WoodDark, 2, gen::Hex(0x000000, 0.4), 1},
    {"HogFiguresOff", "hog_off", "DejaVuSansCondensed-Bold.ttf", 20, gen::Hex(0x8C8A96), gen::Hex(0x76748A),
     gen::Hex(0x2B2F55, 0.6), 2, gen::Hex(0x000000, 0), 0},
};

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character shown for a glyph-file code. The game maps text bytes above 127 down by two, so
// code c >= 128 is the byte c + 2; codes 126 and 127 are shared by "~"/0x80 and DEL/0x81, and the
// ASCII character wins.
uint32_t CharForCode(int code) {
    if (code >= 33 && code <= 126) return static_cast<uint32_t>(code);
    if (code == 127) return 0;
    int byte = code + 2;
    if (byte > 255) return 0;
    if (byte < 0xA0) return kCp1252High[byte - 0x80];
    return static_cast<uint32_t>(byte);
}

struct Cell {
    int code = 0;
    int w = 0, h = 0;
    int x = 0, y = 0;               // place in the atlas
    std::vector<float> fill, edge;  // coverage of the glyph and of its outline, w x h
    int fillTop = 0;                // y of the ascender line inside the cell
    int baseline = 0;
};

float At(const std::vector<float>& a, int w, int h, int x, int y) {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0.f : a[static_cast<size_t>(y) * w + x];
}

// Premultiplied "over" of colour c with coverage k onto (r, g, b, a).
void Over(float& r, float& g, float& b, float& a, const Rgba& c, float k) {
    float ca = static_cast<float>(c.a) * k;
    r = static_cast<float>(c.r) * ca + r * (1 - ca);
    g = static_cast<float>(c.g) * ca + g * (1 - ca);
    b = static_cast<float>(c.b) * ca + b * (1 - ca);
    a = ca + a * (1 - ca);
}

bool RenderFont(gen::GenContext& ctx, FT_Library lib, const FontStyle& st, std::string& xml) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, gen::DejaVuPath(st.ttf).c_str(), 0, &face) != 0) {
        ctx.Fail(std::string("cannot open ") + st.ttf);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, st.px);
    const int asc = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int desc = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int pad = st.outlineR;
    const int sh = st.shadowD;

    std::vector<Cell> cells;
    int spaceAdvance = st.px / 3;
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) spaceAdvance = static_cast<int>((face->glyph->advance.x + 32) >> 6);

    // The overhangs of the whole font: how far ink reaches left of a glyph's origin, and right of
    // its advance, at most.
    int overLeft = 0, overRight = 0;
    for (int code = 33; code <= 253; ++code) {
        uint32_t ch = CharForCode(code);
        if (!ch || FT_Get_Char_Index(face, ch) == 0) continue;
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        if (g->bitmap.width == 0) continue;
        const int adv = static_cast<int>((g->advance.x + 32) >> 6);
        overLeft = std::max(overLeft, -g->bitmap_left);
        overRight = std::max(overRight, g->bitmap_left + static_cast<int>(g->bitmap.width) - adv);
    }
    const int kClear = 1;  // a clear column on each side of every cell
    const int extra = overLeft + overRight + 2 * kClear + 2 * pad + sh;

    for (int code = 33; code <= 253; ++code) {
        uint32_t ch = CharForCode(code);
        if (!ch || FT_Get_Char_Index(face, ch) == 0) continue;
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        const int adv = static_cast<int>((g->advance.x + 32) >> 6);
        const int bl = g->bitmap_left, bw = static_cast<int>(g->bitmap.width), bh = static_cast<int>(g->bitmap.rows);
        Cell c;
        c.code = code;
        c.w = adv + extra;
        c.h = asc + desc + 2 * pad + sh;
        c.fillTop = pad;
        c.baseline = pad + asc;
        c.fill.assign(static_cast<size_t>(c.w) * c.h, 0.f);
        const int ox = kClear + pad + overLeft + bl, oy = pad + asc - g->bitmap_top;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= c.w || ty >= c.h) continue;  // tall accents are cut at the line
                c.fill[static_cast<size_t>(ty) * c.w + tx] = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.f;
            }
        // The outline: the glyph grown by a soft-edged disc.
        c.edge = c.fill;
        if (pad > 0) {
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    float m = 0;
                    for (int dy = -pad - 1; dy <= pad + 1; ++dy)
                        for (int dx = -pad - 1; dx <= pad + 1; ++dx) {
                            float k = std::clamp(pad + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.f, 1.f);
                            if (k > 0) m = std::max(m, At(c.fill, c.w, c.h, x + dx, y + dy) * k);
                        }
                    c.edge[static_cast<size_t>(y) * c.w + x] = m;
                }
        }
        cells.push_back(std::move(c));
    }

    // Shelf packing into a 512-wide atlas, one pixel apart.
    const int atlasW = 512;
    int px = 1, py = 1, rowH = 0;
    for (Cell& c : cells) {
        if (px + c.w + 1 > atlasW) {
            px = 1;
            py += rowH + 1;
            rowH = 0;
        }
        c.x = px;
        c.y = py;
        px += c.w + 1;
        rowH = std::max(rowH, c.h);
    }
    // The page is as tall as its last shelf and one clear row: textures are made at the picture's
    // own size, and the glyph coordinates are taken from it.
    const int atlasH = py + rowH + 1;

    cairo_surface_t* atlas = gen::NewSurface(atlasW, atlasH);
    cairo_surface_flush(atlas);
    unsigned char* data = cairo_image_surface_get_data(atlas);
    const int stride = cairo_image_surface_get_stride(atlas);
    uint8_t records[2048] = {};
    for (const Cell& c : cells) {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                if (sh > 0) Over(r, g, b, a, st.shadow, At(c.edge, c.w, c.h, x - sh, y - sh));
                if (pad > 0) Over(r, g, b, a, st.outline, c.edge[static_cast<size_t>(y) * c.w + x]);
                double t = std::clamp((y - c.fillTop) / std::max(1.0, double(c.baseline - c.fillTop)), 0.0, 1.0);
                Over(r, g, b, a, gen::Mix(st.top, st.bottom, t), c.fill[static_cast<size_t>(y) * c.w + x]);
                auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
                uint32_t pa = q(a), pr = std::min(q(r), pa), pg = std::min(q(g), pa), pb = std::min(q(b), pa);
                auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(c.y + y) * stride) + (c.x + x);
                *dst = (pa << 24) | (pr << 16) | (pg << 8) | pb;
            }
        const int i = c.code - 33;
        const uint16_t v[4] = {static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), static_cast<uint16_t>(c.w),
                               static_cast<uint16_t>(c.h)};
        for (int k = 0; k < 4; ++k) {
            records[i * 8 + k * 2] = static_cast<uint8_t>(v[k] & 0xFF);
            records[i * 8 + k * 2 + 1] = static_cast<uint8_t>(v[k] >> 8);
        }
    }
    cairo_surface_mark_dirty(atlas);
    const std::string base = std::string("fonts\\") + st.file;
    bool ok = ctx.WritePng(base + ".png", atlas) && ctx.WriteBinary(base + ".fnt", records, sizeof records);
    cairo_surface_destroy(atlas);
    FT_Done_Face(face);

    char line[256];
    std::snprintf(line, sizeof line, "<font name=\"%s\" tex=\"%s.png\" fnt=\"%s.fnt\" marginw=\"%d\" spacew=\"%d\" />\n",
                  st.name, st.file, st.file, -extra, spaceAdvance + extra);
    xml += line;
    return ok;
}

void GenFonts(gen::GenContext& ctx) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        ctx.Fail("cannot start FreeType");
        return;
    }
    std::string xml =
        "<!-- The game's bitmap fonts. tex and fnt are relative to fonts\\; marginw is the extra advance after\n"
        "     each character, spacew the advance of a blank. Written by contentgen. -->\n";
    for (const FontStyle& st : kFonts)
        if (!RenderFont(ctx, lib, st, xml)) break;
    FT_Done_FreeType(lib);
    ctx.WriteText("fonts\\fonts.xml", xml);
}

}  // namespace

BM_CONTENTGEN("fonts", GenFonts);
