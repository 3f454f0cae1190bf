// Bitmap fonts: one texture of glyph pictures and a 2048-byte glyph file (256 records of
// x, y, w, h as little-endian u16; record i is character code 33 + i after the byte mapping).
#pragma once

#include "engine/pyx.h"

#include <cstdint>

class CFont {
public:
    struct Glyph {
        float tu0 = 0, tv0 = 0, tu1 = 0, tv1 = 0;
        uint8_t flags = 0;    // bit 0: the glyph exists
        uint16_t width = 0;
        uint16_t height = 0;
    };
    enum { GLYPH_EXISTS = 1, GLYPH_FILE_SIZE = 2048, GLYPH_COUNT = 256 };

    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Full data names ("fonts\\x.fnt", "fonts\\x.png").
    bool Load(const char* glyphFile, const char* textureFile);

    double GetLineHeight(double scale = 1.0) const;
    // Width of the text as one line (line feeds count as blanks).
    double GetTextWidth(const char* text, double scale = 1.0) const;
    // Returns the x after the last character. blend -1 means PYX_BLEND_ALPHABLEND.
    double Render(double x, double y, const char* text, uint32_t colour = 0xFFFFFFFF,
                  double scale = 1.0, int blend = -1) const;
    double RenderAlpha(double x, double y, const char* text, double alpha, double scale = 1.0,
                       int blend = -1) const;
    // Breaks the text in place for maxWidth: blanks become line feeds, the length stays.
    void WrapText(char* text, double scale, double maxWidth) const;

    // The byte mapping: bytes above 127 move down by two.
    static int MapChar(unsigned char c) { return c > 127 ? c - 2 : c; }
    // Advance of one mapped code (glyph width or blank advance), unscaled.
    unsigned Advance(int code) const;
    const Glyph* GlyphFor(int code) const;

    double xScale = 1.0;
    double yScale = 1.0;
    pyxTexture texture = 0;     // freed with the font
    uint32_t blankAdvance = 12;
    int tracking = -1;
    int lineGap = 0;
    uint32_t lineHeight = 0;
    Glyph glyphs[GLYPH_COUNT];
};
