/*
 * Measures, draws and wraps byte strings with a bitmap font. Load fills the glyph table, the line
 * height and the texture that the other methods read, so it has to succeed first. Measuring,
 * drawing and wrapping walk the text alike: each byte goes through MapChar, carriage returns are
 * skipped, and a code without a glyph advances by blankAdvance.
 */
#include "framework/scene/CFont.h"

#include "framework/Globals.h"
#include "framework/scene/QuadBuilder.h"

#include <cmath>
#include <cstring>

namespace {

// Put together from bytes, so neither alignment nor the machine's byte order matters: 0x2C, 0x01
// gives 300.
inline uint16_t ReadU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

}  // namespace

CFont::CFont() {}

CFont::~CFont() {
    if (texture && g_pPyx) g_pPyx->Texture_Free(texture);
}

bool CFont::Load(const char* glyphFile, const char* textureFile) {
    if (!g_pPyx || !glyphFile || !textureFile) return false;
    uint32_t size = 0;
    void* data = g_pPyx->Resource_Load(glyphFile, &size);
    if (!data) return false;
    // The exact size keeps the loops below inside the buffer: 256 records of 8 bytes.
    if (size != GLYPH_FILE_SIZE) {
        g_pPyx->Resource_Free(data);
        return false;
    }
    uint16_t rec[GLYPH_COUNT][4];
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < GLYPH_COUNT; ++i)
        for (int k = 0; k < 4; ++k) rec[i][k] = ReadU16(p + i * 8 + k * 2);
    g_pPyx->Resource_Free(data);

    pyxTexture tex = g_pPyx->Texture_Load(textureFile, 0, false);
    if (!tex) return false;
    // The old texture goes only after the new one has loaded, so a failed Load leaves the font as
    // it was.
    if (texture) g_pPyx->Texture_Free(texture);
    texture = tex;
    const float tw = (float)g_pPyx->Texture_GetWidth(tex, false);
    const float th = (float)g_pPyx->Texture_GetHeight(tex, false);

    lineHeight = 0;
    for (int i = 0; i < GLYPH_COUNT; ++i) {
        Glyph& g = glyphs[i];
        const uint16_t x = rec[i][0], y = rec[i][1], w = rec[i][2], h = rec[i][3];
        if (w == 0 || h == 0) {
            // The flag is cleared because an earlier Load may have set it.
            g.flags &= ~GLYPH_EXISTS;
            continue;
        }
        g.flags |= GLYPH_EXISTS;
        g.width = w;
        g.height = h;
        // Texture coordinates are fractions: x 64 and width 16 in a 256 pixel wide texture give
        // 0.25 to 0.3125.
        g.tu0 = x / tw;
        g.tu1 = (x + w) / tw;
        g.tv0 = y / th;
        g.tv1 = (y + h) / th;
        if (h > lineHeight) lineHeight = h;
    }
    blankAdvance = 12;
    return true;
}

const CFont::Glyph* CFont::GlyphFor(int code) const {
    if (code <= 32) return nullptr;
    const int i = code - 33;
    if (i >= GLYPH_COUNT || !(glyphs[i].flags & GLYPH_EXISTS)) return nullptr;
    return &glyphs[i];
}

unsigned CFont::Advance(int code) const {
    const Glyph* g = GlyphFor(code);
    return g ? g->width : blankAdvance;
}

double CFont::GetLineHeight(double scale) const { return lineHeight * yScale * scale; }

double CFont::GetTextWidth(const char* text, double scale) const {
    if (!text) return 0.0;
    const double k = xScale * scale;
    double w = 0.0;
    for (const char* s = text; *s; ++s) {
        const int c = MapChar((unsigned char)*s);
        if (c == 13) continue;
        w += Advance(c) * k;
        // Tracking goes between characters: three glyphs 10 wide with tracking -1 measure 28.
        if (s[1]) w += tracking * k;
    }
    return w;
}

double CFont::Render(double x, double y, const char* text, uint32_t colour, double scale, int blend) const {
    if (!text || !g_pPyx) return x;
    const double k = xScale * scale;
    const double startX = x;
    const int quadBlend = blend == -1 ? PYX_BLEND_ALPHABLEND : blend;
    for (const char* s = text; *s; ++s) {
        const int c = MapChar((unsigned char)*s);
        if (c == 13) continue;
        if (c == 10) {
            y += (double)lineHeight + lineGap;
            x = startX;
        }
        const Glyph* g = GlyphFor(c);
        if (!g) {
            x += blankAdvance * k;
        } else {
            const float l = (float)x, r = (float)(x + g->width * k);
            const float t = (float)y, b = (float)(y + g->height * scale * yScale);
            const pyxQuad q = MakeRectQuad(l, t, r, b, texture, g->tu0, g->tv0, g->tu1, g->tv1, colour, quadBlend);
            g_pPyx->Gfx_RenderQuad(&q);
            x += g->width * k;
        }
        // Added after the last character too, unlike in GetTextWidth.
        x += tracking * k;
    }
    return x;
}

double CFont::RenderAlpha(double x, double y, const char* text, double alpha, double scale, int blend) const {
    return Render(x, y, text, WhiteWithAlpha(alpha), scale, blend);
}

void CFont::WrapText(char* text, double scale, double maxWidth) const {
    if (!text) return;
    const double k = xScale * scale;
    double w = 0.0;
    size_t lineStart = 0;   // just after the last line feed: earlier lines already fit
    for (size_t i = 0; text[i]; ++i) {
        const int c = MapChar((unsigned char)text[i]);
        if (c == 13) continue;
        if (c == 10) {
            w = 0.0;
            lineStart = i + 1;
            continue;
        }
        w += Advance(c) * k;
        if (text[i + 1]) w += tracking * k;
        if (w > maxWidth) {
            // Looks back for the last blank of this line: in "ab cd" overflowing at 'd', the blank
            // at index 2 becomes the line feed and measuring restarts at 'c'. A word too long for
            // a line has no such blank; it stays whole and the break comes at the blank after it.
            size_t j = i + 1;
            while (j > lineStart && text[j - 1] != ' ') --j;
            if (j > lineStart) {
                text[j - 1] = '\n';
                i = j - 1;   // the loop goes on just after the new line feed
                lineStart = j;
                w = 0.0;
            }
        }
    }
}
