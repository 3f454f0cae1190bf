/*
 * Checks how bitmap fonts are loaded, measured, drawn and word-wrapped, and how the resource cache
 * builds its named fonts from an XML list. The tests write small glyph files byte by byte into a
 * fake pyx, let CFont or CResourceManager load them from there, and then read back the quads,
 * textures and free counts that the fake recorded. The fake has to outlive the fonts made under
 * it, because a font's destructor frees its texture through it. Expected widths and positions are
 * worked out by hand from a few glyph records.
 */
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The rectangle is in texels of the font texture: 'B' at x = 10 with w = 10 on a 64 wide texture
// gives tu0 = 10/64 and tu1 = 20/64.
struct Rec {
    int code;
    uint16_t x, y, w, h;
};

// A glyph file with the given records (code = character code after mapping).
std::string GlyphFile(std::initializer_list<Rec> recs, size_t size = 2048) {
    // Zero filling makes every code without a record read as w = 0. The default 2048 bytes hold
    // 256 records of 8 bytes.
    std::string data(size, '\0');
    for (const Rec& r : recs) {
        // The first record belongs to code 33, so 'A' (65) starts at (65 - 33) * 8 = 256. A code
        // below 33 would wrap around in size_t, and a record ending past `size` would be written
        // outside the string.
        const size_t at = (size_t)(r.code - 33) * 8;
        const uint16_t v[4] = {r.x, r.y, r.w, r.h};
        for (int k = 0; k < 4; ++k) {
            // Low byte first, whatever the byte order of the machine: 300 is stored as 0x2C, 0x01.
            data[at + k * 2] = (char)(v[k] & 0xFF);
            data[at + k * 2 + 1] = (char)(v[k] >> 8);
        }
    }
    return data;
}

// Codes 126 and 190 are what the bytes 0x80 and 0xC0 map to. The widths and heights differ, so a
// mixed-up record changes an expected number.
const std::initializer_list<Rec> kRecords = {
    {'A', 0, 0, 10, 20}, {'B', 10, 0, 10, 16}, {'C', 20, 0, 0, 5},   // 'C' has no glyph (w = 0)
    {126, 30, 0, 8, 8},  {190, 40, 8, 7, 5},
};

class FontTest : public ::testing::Test {
protected:
    // Declared before the font, so it is destroyed after it and still exists when the font frees
    // its texture.
    ScopedFakePyx pyx;
    CFont font;
    void SetUp() override {
        pyx->files["fonts\\f.fnt"] = GlyphFile(kRecords);
        pyx->textureSizes["fonts\\f.png"] = {64, 32};
        // A fatal failure here keeps the test body from running with an unloaded font.
        ASSERT_TRUE(font.Load("fonts\\f.fnt", "fonts\\f.png"));
    }
};

TEST_F(FontTest, LoadReadsTheGlyphRecords) {
    EXPECT_EQ(font.lineHeight, 20u);
    EXPECT_EQ(font.blankAdvance, 12u);
    EXPECT_EQ(font.tracking, -1);
    EXPECT_EQ(font.lineGap, 0);
    const CFont::Glyph* b = font.GlyphFor('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 10);
    EXPECT_EQ(b->height, 16);
    EXPECT_FLOAT_EQ(b->tu0, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->tu1, 20.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->tv0, 0.0f);
    EXPECT_FLOAT_EQ(b->tv1, 16.0f / 32.0f);
    // Three ways to have no glyph: a record with w = 0, a record left all zero, and a blank (32),
    // which lies before the first record.
    EXPECT_EQ(font.GlyphFor('C'), nullptr);
    EXPECT_EQ(font.GlyphFor('D'), nullptr);
    EXPECT_EQ(font.GlyphFor(' '), nullptr);
    EXPECT_EQ(pyx->loadsFreed, 1);
}

// Each case gets a fresh fake, so its counters start at zero. The font is still alive when the
// textures are checked, so a texture left over from a failed Load can't be hidden by the
// destructor.
TEST(FontLoad, RefusesBadFiles) {
    struct Case {
        const char* what;
        size_t glyphSize;   // 0: no glyph file
        bool texture;
    } cases[] = {
        {"glyph file one byte short", 2047, true},
        {"glyph file one byte long", 2049, true},
        {"no glyph file", 0, true},
        {"no texture", 2048, false},
    };
    for (const Case& c : cases) {
        ScopedFakePyx pyx;
        if (c.glyphSize) pyx->files["g.fnt"] = GlyphFile({{'A', 0, 0, 10, 20}}, c.glyphSize);
        if (c.texture) pyx->textureSizes["t.png"] = {64, 32};
        CFont font;
        EXPECT_FALSE(font.Load("g.fnt", "t.png")) << c.what;
        EXPECT_EQ(font.texture, 0u) << c.what;
        EXPECT_TRUE(pyx->textures.empty()) << c.what;   // no texture left behind
        // The glyph bytes are given back on failure too, including when they were fine and only
        // the texture was missing.
        EXPECT_EQ(pyx->loadsFreed, c.glyphSize ? 1 : 0) << c.what;
    }
}

// Fonts loaded from the same files don't share a texture: the second font adds its own, and
// destroying it frees that one while the fixture's font keeps the first.
TEST_F(FontTest, DestroyingTheFontFreesItsTexture) {
    {
        CFont other;
        ASSERT_TRUE(other.Load("fonts\\f.fnt", "fonts\\f.png"));
        EXPECT_EQ(pyx->textures.size(), 2u);
    }
    EXPECT_EQ(pyx->textures.size(), 1u);
    EXPECT_EQ(pyx->texturesFreed, 1);
}

// The width is the sum of the advances plus one tracking between neighbours, all times scale and
// xScale. "A B" gives 10 - 1 + 12 - 1 + 10 = 30, and "AB" at scale 2 gives (10 - 1 + 10) * 2 = 38.
TEST_F(FontTest, TextWidth) {
    struct Case {
        const char* text;
        double scale, xScale;
        double width;
    } cases[] = {
        {"", 1, 1, 0},
        {"A", 1, 1, 10},
        {"AB", 1, 1, 19},                  // tracking -1 between, none after the last
        {"A B", 1, 1, 30},
        {"A\nB", 1, 1, 30},                // a line feed measures as a blank
        {"A\rB", 1, 1, 19},                // carriage returns are skipped
        {"C", 1, 1, 12},                   // a record with w = 0 is a blank
        {"D", 1, 1, 12},                   // no record at all
        {"\x01", 1, 1, 12},
        {"AB", 2, 1, 38},
        {"AB", 1, 0.5, 9.5},
        {"\xC0", 1, 1, 7},                 // 0xC0 maps to code 190
        {"\x80", 1, 1, 8},                 // 0x80 maps to code 126
    };
    for (const Case& c : cases) {
        // xScale stays set on the font from one case to the next, so it is assigned every time.
        font.xScale = c.xScale;
        EXPECT_DOUBLE_EQ(font.GetTextWidth(c.text, c.scale), c.width) << '"' << c.text << '"';
    }
}

// Bytes from 0x80 up are expected two lower (0xC0 = 192 gives 190, 0xFF = 255 gives 253), while
// 127 and below stay as they are. This makes 0x80 and '~' share code 126.
TEST_F(FontTest, ByteMapping) {
    EXPECT_EQ(CFont::MapChar(0xC0), 190);
    EXPECT_EQ(CFont::MapChar(0x80), 126);
    EXPECT_EQ(CFont::MapChar(0xFF), 253);
    EXPECT_EQ(CFont::MapChar(127), 127);
    EXPECT_EQ(CFont::MapChar('A'), 'A');

    // A hex escape takes in every hex digit that follows it, so these bytes must not be followed
    // by a letter from A to F or a digit.
    font.Render(0, 0, "\xC0\x80~");
    ASSERT_EQ(pyx->quads.size(), 3u);
    EXPECT_FLOAT_EQ(pyx->quads[0].v[0].tx, 40.0f / 64.0f);   // record of code 190
    EXPECT_FLOAT_EQ(pyx->quads[0].v[0].ty, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(pyx->quads[1].v[0].tx, 30.0f / 64.0f);   // 0x80 draws the glyph of '~'
    EXPECT_FLOAT_EQ(pyx->quads[2].v[0].tx, 30.0f / 64.0f);
}

// Corners 0, 1 and 2 are top left, top right and bottom right. Glyphs hang from the given y: 'A'
// ends at 50 + 20 = 70 and 'B' at 50 + 16 = 66. The returned x is 100 + 9 + 9 = 118, one tracking
// less than where the last quad ends (119). A blend of -1 selects PYX_BLEND_ALPHABLEND, and 1 is
// passed on.
TEST_F(FontTest, RenderPlacesGlyphsAndReturnsTheEndX) {
    const double end = font.Render(100, 50, "AB", 0x80FF0000u, 1.0, -1);
    EXPECT_DOUBLE_EQ(end, 118);   // tracking also after the last glyph
    ASSERT_EQ(pyx->quads.size(), 2u);
    const pyxQuad& a = pyx->quads[0];
    const pyxQuad& b = pyx->quads[1];
    EXPECT_FLOAT_EQ(a.v[0].x, 100);
    EXPECT_FLOAT_EQ(a.v[1].x, 110);
    EXPECT_FLOAT_EQ(a.v[2].y, 70);
    EXPECT_FLOAT_EQ(b.v[0].x, 109);
    EXPECT_FLOAT_EQ(b.v[2].x, 119);
    EXPECT_FLOAT_EQ(b.v[2].y, 66);
    EXPECT_FLOAT_EQ(b.v[0].tx, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(b.v[1].tx, 20.0f / 64.0f);
    EXPECT_FLOAT_EQ(b.v[2].ty, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.v[i].col, 0x80FF0000u);
    EXPECT_EQ(a.blend, PYX_BLEND_ALPHABLEND);
    EXPECT_EQ(a.tex, font.texture);

    pyx->ResetDrawing();
    font.Render(0, 0, "A", 0xFFFFFFFFu, 1.0, 1);
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_EQ(pyx->quads[0].blend, 1);
}

TEST_F(FontTest, RenderScalesWidthAndHeightSeparately) {
    font.xScale = 2.0;
    font.yScale = 0.5;
    const double end = font.Render(0, 0, "A", 0xFFFFFFFFu, 3.0);
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_FLOAT_EQ(pyx->quads[0].v[1].x, 60);   // 10 x 2 x 3
    EXPECT_FLOAT_EQ(pyx->quads[0].v[2].y, 30);   // 20 x 0.5 x 3
    EXPECT_DOUBLE_EQ(end, 54);                   // 60 - 1 x 2 x 3
    EXPECT_DOUBLE_EQ(font.GetLineHeight(3.0), 30);
}

// The returned x belongs to the last line, not to the widest one, and the CR adds neither an
// advance nor a tracking.
TEST_F(FontTest, LineFeedsAndBlanks) {
    font.lineGap = 3;
    const double end = font.Render(100, 50, "A\r\nB C");
    ASSERT_EQ(pyx->quads.size(), 2u);   // blanks, CR and LF draw nothing
    // Next line at the start x plus one blank advance and one tracking; line height + gap lower.
    EXPECT_FLOAT_EQ(pyx->quads[1].v[0].x, 111);
    EXPECT_FLOAT_EQ(pyx->quads[1].v[0].y, 73);
    // After B: 111 + 10 - 1, blank 12 - 1, 'C' (no glyph) 12 - 1.
    EXPECT_DOUBLE_EQ(end, 142);
}

// Half alpha is 0.5 * 255 = 127.5, which has to come out as 0x80; cutting off the fraction would
// give 0x7F.
TEST_F(FontTest, RenderAlphaIsWhiteWithTheAlphaByte) {
    font.RenderAlpha(0, 0, "A", 0.5);
    font.RenderAlpha(0, 0, "A", 1.0);
    ASSERT_EQ(pyx->quads.size(), 2u);
    EXPECT_EQ(pyx->quads[0].v[0].col, 0x80FFFFFFu);
    EXPECT_EQ(pyx->quads[1].v[3].col, 0xFFFFFFFFu);
}

// "AAA" is 3 * 10 - 2 = 28 wide and "AAA AAA" is 28 - 1 + 12 - 1 + 28 = 66, so two words fit in 70
// and three (104) don't. Ten letters make 91, too wide for any limit here but 200.
TEST_F(FontTest, WrapText) {
    // Glyphs 'A' 10 wide, blank 12, tracking -1.
    struct Case {
        const char* text;
        double maxWidth;
        const char* want;
    } cases[] = {
        {"AAA AAA AAA", 70, "AAA AAA\nAAA"},           // holds the first two words
        {"AAA AAA AAA", 200, "AAA AAA AAA"},           // all fits
        {"AA AA AA AA", 30, "AA\nAA\nAA\nAA"},
        {"AAAAAAAAAA", 50, "AAAAAAAAAA"},              // no blank: not broken
        {"AAAAAAAAAA AA", 50, "AAAAAAAAAA\nAA"},       // breaks at the first blank after it
        // Earlier lines that fit are left alone when a later word is too long.
        {"AA AA\nAAAAAAAAAA", 60, "AA AA\nAAAAAAAAAA"},
        {"AAA AAA AAAAAAAAAA", 70, "AAA AAA\nAAAAAAAAAA"},
        {"AAA\r\nAAA AAA", 70, "AAA\r\nAAA AAA"},      // a line feed restarts the width
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        std::string buf = c.text;
        // Wrapping works in place by turning blanks into line feeds, so the text needs no extra
        // room. On an empty string &buf[0] is its terminating null.
        font.WrapText(&buf[0], 1.0, c.maxWidth);
        EXPECT_EQ(buf, c.want) << '"' << c.text << "\" at " << c.maxWidth;
        EXPECT_EQ(buf.size(), strlen(c.text));
    }
    // Scale counts: at scale 2 the first two words no longer fit.
    std::string buf = "AAA AAA AAA";
    // Two words now take 66 * 2 = 132, while a single one takes 56 and still fits.
    font.WrapText(&buf[0], 2.0, 70);
    EXPECT_EQ(buf, "AAA\nAAA\nAAA");
}

// ---- the cache's font list ------------------------------------------------------------------

class FontListTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    void SetUp() override {
        pyx->files["fonts\\a.fnt"] = GlyphFile(kRecords);
        pyx->files["fonts\\b.fnt"] = GlyphFile(kRecords);
        pyx->textureSizes["fonts\\a.png"] = {64, 32};
        pyx->textureSizes["fonts\\b.png"] = {64, 32};
    }
};

TEST_F(FontListTest, LoadFontsRegistersEveryFontWithItsOptions) {
    pyx->files["fonts\\fonts.xml"] =
        "<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\"/>\n"
        "<other name=\"x\"/>\n"
        "<font name=\"Small\" tex=\"b.png\" fnt=\"b.fnt\" marginw=\"2\" marginh=\"3\" spacew=\"7\" "
        "scalew=\"0.5\"/>\n";
    // Set before LoadFonts, which takes the screen factors from it: 2048 / 1024 = 2 and 1536 / 768
    // = 2.
    pyx->intStates[PYX_SCREENWIDTH] = 2048;
    pyx->intStates[PYX_SCREENHEIGHT] = 1536;
    CResourceManager cache;
    ASSERT_TRUE(cache.LoadFonts());
    CFont* main = cache.FindFont("Main");
    CFont* small = cache.FindFont("Small");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(main->tracking, -1);
    EXPECT_EQ(main->lineGap, 0);
    EXPECT_EQ(main->blankAdvance, 12u);
    EXPECT_EQ(main->xScale, 2.0);   // the screen factors
    EXPECT_EQ(main->yScale, 2.0);
    EXPECT_EQ(small->tracking, 2);
    EXPECT_EQ(small->lineGap, 3);
    EXPECT_EQ(small->blankAdvance, 7u);
    // A "scalew" takes the place of the screen factor and isn't multiplied with it, which would
    // give 1.0. The height has no such attribute in this entry and keeps the factor 2.
    EXPECT_EQ(small->xScale, 0.5);
    EXPECT_EQ(small->yScale, 2.0);
    EXPECT_EQ(cache.FindFont("main"), nullptr);   // font names are exact
    EXPECT_EQ(cache.FindFont("Other"), nullptr);

    // A later mode change replaces every scale, "scalew" included.
    pyx->intStates[PYX_SCREENWIDTH] = 1024;
    pyx->intStates[PYX_SCREENHEIGHT] = 768;
    EXPECT_TRUE(cache.ApplyFontScale());
    EXPECT_EQ(small->xScale, 1.0);
    EXPECT_EQ(small->yScale, 1.0);
    EXPECT_EQ(main->xScale, 1.0);

    cache.Clear();
    EXPECT_TRUE(pyx->textures.empty());
}

// ... and says on stderr which file, and which font, it could not use.
TEST_F(FontListTest, LoadFontsStopsAtTheFirstBadFont) {
    struct Case {
        const char* what;
        const char* xml;
        bool firstKept;
        const char* named;   // besides the file, on stderr
    } cases[] = {
        {"no file", nullptr, false, "cannot be read"},
        {"parse error", "<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\"", false, "does not parse"},
        {"missing fnt", "<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\"/><font name=\"B\" tex=\"b.png\"/>", true,
         "(B)"},
        {"missing files", "<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\"/><font name=\"B\" tex=\"x.png\" fnt=\"b.fnt\"/>",
         true, "font B cannot be loaded (fonts\\x.png, fonts\\b.fnt)"},
    };
    for (const Case& c : cases) {
        // The fake is shared by all cases, so the list of the case before must be overwritten or
        // removed.
        if (c.xml) pyx->files["fonts\\fonts.xml"] = c.xml;
        else pyx->files.erase("fonts\\fonts.xml");
        CResourceManager cache;
        // Only one stderr capture may be open at a time, so it is closed before the checks.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cache.LoadFonts()) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("fonts\\fonts.xml"), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << c.what << ": " << err;
        // Fonts listed before the bad one stay registered although LoadFonts reports failure.
        EXPECT_EQ(cache.FindFont("Main") != nullptr, c.firstKept) << c.what;
        EXPECT_EQ(cache.FindFont("B"), nullptr) << c.what;
    }
}

TEST_F(FontListTest, AddFontUsesTheFontsFolderAndFirstRegistrationWins) {
    CResourceManager cache;
    CFont* first = cache.AddFont("F", "a.png", "a.fnt", 1.5, 0.5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->xScale, 1.5);
    EXPECT_EQ(first->yScale, 0.5);
    CFont* second = cache.AddFont("F", "b.png", "b.fnt", 1.0, 1.0);
    ASSERT_NE(second, nullptr);
    // The second font is loaded and returned, but a search by name keeps finding the first. Both
    // hold a texture, and the failed "G" leaves none, hence two at the end.
    EXPECT_EQ(cache.FindFont("F"), first);
    EXPECT_EQ(cache.AddFont("G", "a.png", "missing.fnt", 1, 1), nullptr);
    EXPECT_EQ(cache.FindFont("G"), nullptr);
    EXPECT_EQ(pyx->textures.size(), 2u);
}

}  // namespace
