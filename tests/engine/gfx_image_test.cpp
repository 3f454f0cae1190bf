// PNG and JPEG decoding into ARGB: every PNG colour type the encoder can write, and JPEGs.
#include "engine/platform/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <jpeglib.h>

namespace {

// libpng's write callback. The io pointer is the output vector that was passed to
// png_set_write_fn, and each chunk is appended to it, so that vector must outlive the write
// struct.
void Put(png_structp png, png_bytep d, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), d, d + n);
}
// Nothing is buffered, so there is nothing to do, but the function has to exist: given a null
// flush callback, libpng installs its default one, which treats the io pointer as a FILE.
void Flush(png_structp) {}

// A 3 x 2 PNG of the given type; rows are raw bytes in that type's layout.
std::vector<uint8_t> Png(int colorType, int depth, const std::vector<std::vector<uint8_t>>& rows,
                         bool interlace = false, const png_color* palette = nullptr, int nPalette = 0,
                         const png_byte* trns = nullptr, int nTrns = 0, const png_color_16* trnsColor = nullptr) {
    // The width is fixed at 3 while the height follows the number of rows. Each row must hold a
    // full line in the chosen layout, for instance 24 bytes for 16-bit RGBA, since libpng reads
    // that much from the pointer without knowing the vector's size.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Put, Flush);
    png_set_IHDR(png, info, 3, png_uint_32(rows.size()), depth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, nPalette);
    // Palette pictures pass an alpha list, one byte per palette entry from the first on; grey ones
    // pass a single key colour that counts as transparent. Both have to be set before
    // png_write_info, which writes the chunk.
    if (trns || trnsColor) png_set_tRNS(png, info, trns, nTrns, trnsColor);
    png_write_info(png, info);
    // Adam7 needs the whole picture once per pass. libpng picks the pixels that belong to the
    // current pass out of the full rows, so the loop below feeds the same rows each time.
    int passes = interlace ? png_set_interlace_handling(png) : 1;
    for (int p = 0; p < passes; ++p)
        for (const auto& r : rows) png_write_row(png, r.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Makes a picture of one flat colour, so the lossy compression shifts the values very little. With
// one component r is the grey level and g and b are ignored.
std::vector<uint8_t> Jpeg(int w, int h, int comps, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    // The component count and colour space of the input have to be set before jpeg_set_defaults,
    // which derives the file's own colour space and sampling from them.
    c.input_components = comps;
    c.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * comps);
    for (int x = 0; x < w; ++x) {
        if (comps == 1) {
            row[x] = r;
        } else {
            row[3 * x] = r;
            row[3 * x + 1] = g;
            row[3 * x + 2] = b;
        }
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    // The buffer and its size are final only after jpeg_finish_compress. libjpeg allocated the
    // memory with malloc, and destroying the compressor does not release it, hence the copy and
    // the free below.
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

}  // namespace

TEST(GfxImage, PngColourTypes) {
    const png_color pal[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Two alpha values for three palette entries: the third, blue, has none and must decode as
    // opaque.
    const png_byte palAlpha[2] = {0, 128};
    png_color_16 greyKey{};
    greyKey.gray = 0x40;
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        std::vector<uint32_t> want;  // 3 x 2
    };
    // The wanted texels are 0xAARRGGBB, so the RGBA bytes 1, 2, 3, 4 become 0x04010203. 16-bit
    // samples shrink to 8 bits (AB CD gives 0xAB), and 2-bit grey is stretched by 0x55 per step,
    // so level 2 gives 0xAA. Colour under zero alpha is kept: the grey key 0x40 decodes to
    // 0x00404040, not to 0.
    const Case cases[] = {
        {"rgba 8", Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0}}),
         {0x04010203, 0x08050607, 0x0C090A0B, 0xFFFF0000, 0x8000FF00, 0x000000FF}},
        {"rgb 8", Png(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}),
         {0xFF010203, 0xFF040506, 0xFF070809, 0xFF090807, 0xFF060504, 0xFF030201}},
        {"rgba 16", Png(PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0xAB, 0xCD, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x12, 0x34, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0, 0, 0},
                                                        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
         {0xFFAB0000, 0xFF001200, 0x00000080, 0, 0, 0}},
        {"grey 8", Png(PNG_COLOR_TYPE_GRAY, 8, {{0, 0x80, 0xFF}, {1, 2, 3}}),
         {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF010101, 0xFF020202, 0xFF030303}},
        {"grey 2 bit", Png(PNG_COLOR_TYPE_GRAY, 2, {{0x1B}, {0xE4}}),  // 0,1,2 / 3,2,1
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555}},
        {"grey alpha", Png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0, 0, 0, 0, 0, 0}}),
         {0x20101010, 0x40303030, 0x60505050, 0, 0, 0}},
        {"grey with tRNS key", Png(PNG_COLOR_TYPE_GRAY, 8, {{0x40, 0x41, 0x40}, {0, 0, 0}}, false, nullptr, 0, nullptr, 0, &greyKey),
         {0x00404040, 0xFF414141, 0x00404040, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"palette with tRNS", Png(PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}, {2, 1, 0}}, false, pal, 3, palAlpha, 2),
         {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0xFF0000FF, 0x8000FF00, 0x00FF0000}},
        {"palette 4 bit", Png(PNG_COLOR_TYPE_PALETTE, 4, {{0x01, 0x20}, {0x22, 0x20}}, false, pal, 3),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
        {"interlaced", Png(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}, true),
         {0xFF010203, 0xFF040506, 0xFF070809, 0xFF090807, 0xFF060504, 0xFF030201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        std::string err;
        ASSERT_TRUE(plat::DecodeImage(c.png.data(), c.png.size(), &w, &h, &px, &err)) << err;
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        ASSERT_EQ(px.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(px[i], c.want[i]) << "pixel " << i << std::hex << " 0x" << px[i];
    }
}

TEST(GfxImage, JpegRgbAndGrey) {
    struct Case {
        int comps;
        uint8_t r, g, b;
        uint32_t want;
    } cases[] = {{3, 200, 100, 50, 0xFFC86432}, {1, 0x90, 0, 0, 0xFF909090}};
    for (const Case& c : cases) {
        std::vector<uint8_t> jpg = Jpeg(16, 8, c.comps, c.r, c.g, c.b);
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        ASSERT_TRUE(plat::DecodeImage(jpg.data(), jpg.size(), &w, &h, &px));
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 8);
        // Texel 37 is column 5 of row 2 in a picture 16 wide; as the colour is flat, one texel
        // stands for the rest. Alpha, red, green and blue are compared one by one with a tolerance
        // of 3, because JPEG does not bring values back exactly.
        for (int s : {24, 16, 8, 0}) EXPECT_NEAR(int((px[37] >> s) & 0xFF), int((c.want >> s) & 0xFF), 3) << s;
    }
}

TEST(GfxImage, BrokenDataFailsCleanly) {
    std::vector<uint8_t> png = Png(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}});
    std::vector<uint8_t> jpg = Jpeg(16, 16, 3, 1, 2, 3);
    std::vector<uint8_t> hugePng = png;
    // The 8-byte signature and the header chunk's 4-byte length and 4-byte type come first, so
    // byte 16 is the top byte of the big-endian width.
    hugePng[16] = 0x7F;  // width 0x7F000003 in the header
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"unknown format", {'B', 'M', 0, 0, 0, 0}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png cut short", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png too large", hugePng},
        {"jpeg cut in the header", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int w = -1, h = -1;
        std::vector<uint32_t> px(3, 7);
        std::string err;
        EXPECT_FALSE(plat::DecodeImage(c.data.data(), c.data.size(), &w, &h, &px, &err));
        EXPECT_FALSE(err.empty());
    }
}

// The scan of a picture after decoding: against a search of every rectangle, on pictures of
// sparse, dense and full opaque texels, partly transparent ones, none visible, single rows and
// columns, each read from rows wider than the picture whose extra texels are opaque.
TEST(GfxImage, OpaqueBoundsFindALargestOpaqueRectangleAndTheVisibleBounds) {
    // The fixed seed gives the same pictures on each run, so a failure can be repeated. The
    // generator's low bits have short periods, which is why the lowest 8 are shifted away, leaving
    // 24-bit values.
    uint32_t seed = 99;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const struct { int w, h, opaquePct, clearPct; } cases[] = {
        {9, 7, 30, 40}, {9, 7, 70, 10}, {12, 10, 90, 5}, {12, 10, 97, 0}, {8, 8, 100, 0}, {6, 5, 0, 100},
        {6, 5, 0, 60},  {1, 9, 60, 20}, {11, 1, 60, 20}, {16, 3, 85, 15}, {5, 16, 85, 0},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.opaquePct << "% opaque, round " << round);
            // Three extra texels per row stay opaque. A scan that ran past the picture's width, or
            // took the width for the row length, would then find too large a rectangle or too wide
            // visible bounds.
            const int pitch = c.w + 3;
            std::vector<uint32_t> px(size_t(pitch) * c.h, 0xFF123456u);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    // One roll from 0 to 99 picks the kind of texel. With 30% opaque and 40%
                    // clear, 0 to 29 gives alpha 255, 30 to 69 gives alpha 0 with a random colour
                    // left in, and 70 to 99 gives an alpha from 1 to 254, which is visible but not
                    // opaque.
                    const int roll = int(next() % 100);
                    const uint32_t rgb = next() & 0xFFFFFF;
                    px[size_t(y) * pitch + x] = roll < c.opaquePct ? 0xFF000000u | rgb
                                                : roll < c.opaquePct + c.clearPct ? rgb
                                                                                  : (1 + next() % 254) << 24 | rgb;
                }
            auto at = [&](int x, int y) { return px[size_t(y) * pitch + x]; };
            long long largest = 0;
            // Left, top, right, bottom, with right and bottom exclusive. The first two start at
            // their largest value and the last two at 0, so the first visible texel sets all four.
            int seen[4] = {c.w, c.h, 0, 0};
            bool all = true;
            for (int y0 = 0; y0 < c.h; ++y0)
                for (int x0 = 0; x0 < c.w; ++x0) {
                    all = all && at(x0, y0) >> 24 == 0xFF;
                    if (at(x0, y0) >> 24) {
                        seen[0] = std::min(seen[0], x0), seen[1] = std::min(seen[1], y0);
                        seen[2] = std::max(seen[2], x0 + 1), seen[3] = std::max(seen[3], y0 + 1);
                    }
                    // Tries each rectangle that has its top left corner at this texel. That is
                    // slow, but the pictures are at most 16 texels on a side, and it shares no
                    // shortcut with the scan under test.
                    for (int y1 = y0 + 1; y1 <= c.h; ++y1)
                        for (int x1 = x0 + 1; x1 <= c.w; ++x1) {
                            bool full = true;
                            for (int y = y0; y < y1 && full; ++y)
                                for (int x = x0; x < x1 && full; ++x) full = at(x, y) >> 24 == 0xFF;
                            if (full) largest = std::max(largest, (long long)(x1 - x0) * (y1 - y0));
                        }
                }
            // Any visible texel makes the right edge at least 1, so 0 here means that nothing was
            // visible. The bounds are then expected to be four zeros, not the starting width and
            // height.
            if (seen[2] == 0) seen[0] = seen[1] = 0;
            int gotOpaque[4] = {-1, -1, -1, -1}, gotSeen[4] = {-1, -1, -1, -1};
            EXPECT_EQ(plat::OpaqueBounds(px.data(), c.w, c.h, pitch, gotOpaque, gotSeen), all);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(gotSeen[i], seen[i]) << "seen " << i;
            const int* r = gotOpaque;
            // Several rectangles can share the largest area, so the areas are compared and not the
            // positions. The checks below then make sure that the one returned lies inside the
            // picture and is opaque throughout.
            EXPECT_EQ((long long)(r[2] - r[0]) * (r[3] - r[1]), largest)
                << r[0] << "," << r[1] << " - " << r[2] << "," << r[3];
            if (largest == 0) {
                for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], 0);
                continue;
            }
            // This has to stop the test on failure, because the loop below indexes the texels with
            // these bounds.
            ASSERT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= c.w && r[3] <= c.h && r[0] < r[2] && r[1] < r[3]);
            for (int y = r[1]; y < r[3]; ++y)
                for (int x = r[0]; x < r[2]; ++x) EXPECT_EQ(at(x, y) >> 24, 0xFFu) << x << "," << y;
        }
    }
}

// Decoding with the edge a texture of the picture's own size keeps: the same texels, rows one
// longer where the width is not a power of two and one more row where the height is not, those
// extra texels transparent black; PNGs plain, interlaced and of a palette, and JPEGs.
TEST(GfxImage, EdgeDecodingAddsATransparentColumnAndRowToOddSides) {
    // Unlike Png above, this takes any width and makes up its own rows: palette indices, or RGBA
    // bytes whose alpha varies as well.
    auto png = [](int w, int h, int colorType, bool interlace) {
        std::vector<uint8_t> out;
        png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_set_write_fn(p, &out, Put, Flush);
        png_set_IHDR(p, info, w, h, 8, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color pal[7];
        for (int i = 0; i < 7; ++i) pal[i] = png_color{png_byte(40 * i), png_byte(255 - 30 * i), png_byte(9 * i)};
        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(p, info, pal, 7);
        png_write_info(p, info);
        const int bytes = colorType == PNG_COLOR_TYPE_PALETTE ? 1 : 4;
        std::vector<uint8_t> row(size_t(w) * bytes);
        for (int pass = 0, passes = interlace ? png_set_interlace_handling(p) : 1; pass < passes; ++pass)
            for (int y = 0; y < h; ++y) {
                // The remainder by 7 keeps each index inside the seven-entry palette. The RGBA
                // values wrap at 256, which does no harm, since the test compares two decodings
                // with each other and not with these bytes.
                for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(bytes == 1 ? (i + y) % 7 : 1 + 37 * i + 11 * y);
                png_write_row(p, row.data());
            }
        png_write_end(p, nullptr);
        png_destroy_write_struct(&p, &info);
        return out;
    };
    const struct {
        const char* name;
        int w, h;
        std::vector<uint8_t> data;
    } cases[] = {
        {"rgba 3 x 2", 3, 2, png(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, false)},
        {"rgba 4 x 3", 4, 3, png(4, 3, PNG_COLOR_TYPE_RGB_ALPHA, false)},
        {"interlaced 17 x 9", 17, 9, png(17, 9, PNG_COLOR_TYPE_RGB_ALPHA, true)},
        {"palette 5 x 7", 5, 7, png(5, 7, PNG_COLOR_TYPE_PALETTE, false)},
        {"rgba 8 x 4", 8, 4, png(8, 4, PNG_COLOR_TYPE_RGB_ALPHA, false)},
        {"rgba 1 x 1", 1, 1, png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, false)},
        {"jpeg 15 x 9", 15, 9, Jpeg(15, 9, 3, 200, 30, 90)},
        {"jpeg 16 x 8", 16, 8, Jpeg(16, 8, 1, 77, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0, ew = 0, eh = 0;
        std::vector<uint32_t> plain, edged;
        ASSERT_TRUE(plat::DecodeImage(c.data.data(), c.data.size(), &w, &h, &plain));
        // The last argument asks for the edge. The width and height reported must still be the
        // picture's own; the wider rows show only in the size of the texel array.
        ASSERT_TRUE(plat::DecodeImage(c.data.data(), c.data.size(), &ew, &eh, &edged, nullptr, true));
        EXPECT_EQ(ew, c.w);
        EXPECT_EQ(eh, c.h);
        // n & (n - 1) is 0 just for powers of two. A 17 x 9 picture therefore gets 18 x 10 texels
        // and an 8 x 4 one stays as it is, while 3 x 2 grows in width alone, to 4 x 2.
        const int pitch = (c.w & (c.w - 1)) ? c.w + 1 : c.w, rows = (c.h & (c.h - 1)) ? c.h + 1 : c.h;
        EXPECT_EQ(plat::EdgeSize(c.w), pitch);
        ASSERT_EQ(edged.size(), size_t(pitch) * rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < pitch; ++x) {
                // The two arrays have different row lengths, c.w for the plain one and pitch for
                // the other, so each needs its own index.
                const uint32_t want = x < c.w && y < c.h ? plain[size_t(y) * c.w + x] : 0u;
                EXPECT_EQ(edged[size_t(y) * pitch + x], want) << x << "," << y;
            }
    }
}

// The queue of pictures decoded ahead on its workers: what it hands back is what decoding there
// and then gives (broken files included), first added first taken under one name, files passed
// over dropped, names never added refused; pictures still queued or being decoded when it goes
// are freed. Run a few rounds over many files, so that takes meet workers at every stage.
TEST(GfxImage, QueueHandsBackWhatDecodingGivesInTheOrderAdded) {
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 24; ++i) {   // 3 x 2 to 3 x 5 pictures, some interlaced
        std::vector<std::vector<uint8_t>> rows(size_t(2 + i % 4), std::vector<uint8_t>(12));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < 12; ++x) rows[y][x] = uint8_t(i * 31 + y * 7 + x);
        files.push_back(Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, rows, i % 4 == 1));
    }
    // This one is interlaced and loses its second half. It must still come back in its turn, with
    // the same result and the same reason as decoding it directly.
    files[5].resize(files[5].size() / 2);   // broken
    files.push_back(Jpeg(16, 8, 3, 10, 200, 30));
    auto name = [](size_t i) { return "pic" + std::to_string(i); };
    // The queue takes over the buffer passed to Add, so each call gets a fresh malloc'd copy that
    // the test never frees. The originals stay in files for the comparison.
    auto copy = [&files](size_t i) {
        void* p = malloc(files[i].size());
        memcpy(p, files[i].data(), files[i].size());
        return p;
    };
    // Decodes the same bytes on the test's own thread and compares field by field, including the
    // error text and the opaque and visible bounds.
    auto same = [&files](size_t i, const plat::DecodedImage& got) {
        plat::DecodedImage want;
        want.Decode(files[i].data(), files[i].size());
        EXPECT_EQ(got.ok, want.ok) << i;
        EXPECT_EQ(got.w, want.w) << i;
        EXPECT_EQ(got.h, want.h) << i;
        EXPECT_EQ(got.pixels, want.pixels) << i;
        EXPECT_EQ(got.why, want.why) << i;
        EXPECT_EQ(got.allOpaque, want.allOpaque) << i;
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(got.opaque[k] == want.opaque[k] && got.seen[k] == want.seen[k]) << i;
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        plat::ImageQueue queue;
        for (size_t i = 0; i < files.size(); ++i) queue.Add(name(i).c_str(), copy(i), files[i].size());
        // One result object serves all the takes, so Take has to replace each field: what the
        // broken picture 5 leaves in it must not show in picture 6.
        plat::DecodedImage got;
        for (size_t i = 0; i < 10; ++i) {
            ASSERT_TRUE(queue.Take(name(i).c_str(), &got)) << i;
            same(i, got);
        }
        ASSERT_TRUE(queue.Take(name(15).c_str(), &got));   // 10 to 14 are passed over
        same(15, got);
        EXPECT_FALSE(queue.Take(name(12).c_str(), &got));
        EXPECT_FALSE(queue.Take("never added", &got));
        // Of the 25 files, 0 to 15 are gone, either taken or passed over, which leaves 9. The two
        // refused takes just before must not have dropped anything, or the count would be lower.
        EXPECT_EQ(queue.Waiting(), files.size() - 16);
        // One name twice: the first one first.
        queue.Add("twice", copy(2), files[2].size());
        queue.Add("twice", copy(3), files[3].size());
        // Pictures 16 to 24 were added earlier and are dropped on the way to this one. The second
        // "twice" lies behind it and has to stay.
        ASSERT_TRUE(queue.Take("twice", &got));
        same(2, got);
        ASSERT_TRUE(queue.Take("twice", &got));
        same(3, got);
        EXPECT_EQ(queue.Waiting(), 0u);   // the rest was passed over by "twice"
        // A name that was passed over can be added again. Odd rounds take the picture and even
        // rounds leave it queued, so the queue is destroyed with 9 pictures or with 10.
        queue.Add(name(24).c_str(), copy(24), files[24].size());
        if (round % 2) {
            ASSERT_TRUE(queue.Take(name(24).c_str(), &got));
            same(24, got);
        }
        for (size_t i = 16; i < files.size(); ++i) queue.Add(name(i).c_str(), copy(i), files[i].size());
        // The queue goes with these queued or in the workers' hands.
    }
}
