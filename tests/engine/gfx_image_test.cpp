// PNG and JPEG decoding into ARGB: every PNG colour type the encoder can write, and JPEGs.
#include "engine/platform/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

void Put(png_structp png, png_bytep d, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), d, d + n);
}
void Flush(png_structp) {}

// A 3 x 2 PNG of the given type; rows are raw bytes in that type's layout.
std::vector<uint8_t> Png(int colorType, int depth, const std::vector<std::vector<uint8_t>>& rows,
                         bool interlace = false, const png_color* palette = nullptr, int nPalette = 0,
                         const png_byte* trns = nullptr, int nTrns = 0, const png_color_16* trnsColor = nullptr) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Put, Flush);
    png_set_IHDR(png, info, 3, png_uint_32(rows.size()), depth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, nPalette);
    if (trns || trnsColor) png_set_tRNS(png, info, trns, nTrns, trnsColor);
    png_write_info(png, info);
    int passes = interlace ? png_set_interlace_handling(png) : 1;
    for (int p = 0; p < passes; ++p)
        for (const auto& r : rows) png_write_row(png, r.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> Jpeg(int w, int h, int comps, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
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
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

}  // namespace

TEST(GfxImage, PngColourTypes) {
    const png_color pal[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const png_byte palAlpha[2] = {0, 128};
    png_color_16 greyKey{};
    greyKey.gray = 0x40;
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        std::vector<uint32_t> want;  // 3 x 2
    };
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
        for (int s : {24, 16, 8, 0}) EXPECT_NEAR(int((px[37] >> s) & 0xFF), int((c.want >> s) & 0xFF), 3) << s;
    }
}

TEST(GfxImage, BrokenDataFailsCleanly) {
    std::vector<uint8_t> png = Png(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}});
    std::vector<uint8_t> jpg = Jpeg(16, 16, 3, 1, 2, 3);
    std::vector<uint8_t> hugePng = png;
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
