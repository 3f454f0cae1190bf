// The font pages are as tall as their glyphs need, not a power of two: the glyph coordinates are
// fractions of the page's own height. Text drawn from such a page by a live engine (real GL on the
// offscreen driver) must match, to the bit, the same text drawn from the page padded with clear
// rows to a power of two, at whole and fractional positions and at the scales the game uses.
#include "engine/CDataPack.h"
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "framework/Globals.h"
#include "framework/scene/CFont.h"

#include "tests/support/FakePyx.h"
#include "tests/support/LiveEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

class FontPageGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_engine = StartLiveEngine(kW, kH);
        ASSERT_NE(s_engine, nullptr);
        s_savedPyx = g_pPyx;
        g_pPyx = s_engine;
        const std::string gameDir = BM_GAME_DIR;
        s_pack = new CDataPack();
        ASSERT_TRUE(s_pack->OpenFile(gameDir + "/data.bin"))
            << "no data.bin in " << gameDir << " (build the game_data target first)";
        s_savedPack = g_pDataPack;
        g_pDataPack = s_pack;
        // Plain files (the padded copies) come from a folder of the test's own.
        s_dir = TestTempDir("font_page_gl");
        std::filesystem::create_directories(s_dir + "/fonts");
        g_pPyxImpl->szAppPath = s_dir + "/";
    }
    static void TearDownTestSuite() {
        g_pDataPack = s_savedPack;
        delete s_pack;
        s_pack = nullptr;
        g_pPyx = s_savedPyx;
        if (s_engine) {
            s_engine->System_Shutdown();
            s_engine->Release();
            s_engine = nullptr;
        }
    }

    // The text of each case drawn on black and read back.
    struct Case {
        double x, y, scale;
    };
    static std::vector<uint32_t> Draw(const CFont& font, const char* text, const std::vector<Case>& cases) {
        std::vector<uint32_t> px((size_t)kW * kH, 0);
        if (!s_engine->Gfx_BeginScene()) return px;
        s_engine->Gfx_Clear(0xFF000000);
        for (const Case& c : cases) font.Render(c.x, c.y, text, 0xFFFFFFFF, c.scale);
        s_engine->Gfx_EndScene();
        plat::GLDevice* d = g_pPyxImpl->gfx->dev;
        d->BindSurface(d->BackBuffer());
        d->ReadPixels(0, 0, kW, kH, px.data());
        return px;
    }

    static PYX* s_engine;
    static PYX* s_savedPyx;
    static CDataPack* s_pack;
    static CDataPack* s_savedPack;
    static std::string s_dir;
};

PYX* FontPageGL::s_engine = nullptr;
PYX* FontPageGL::s_savedPyx = nullptr;
CDataPack* FontPageGL::s_pack = nullptr;
CDataPack* FontPageGL::s_savedPack = nullptr;
std::string FontPageGL::s_dir;

long Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    long n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n;
}

TEST_F(FontPageGL, TextFromAPageOfItsOwnHeightMatchesThePaddedPage) {
    // The game's tallest page and one of its text pages.
    for (const char* name : {"title", "text_italic"}) {
        SCOPED_TRACE(name);
        const std::string fnt = std::string("fonts\\") + name + ".fnt";
        const std::string tex = std::string("fonts\\") + name + ".png";
        CFont own;
        ASSERT_TRUE(own.Load(fnt.c_str(), tex.c_str()));
        const int w = s_engine->Texture_GetWidth(own.texture, true);
        const int h = s_engine->Texture_GetHeight(own.texture, true);
        const int pitch = s_engine->Texture_GetWidth(own.texture, false);
        int pow2 = 1;
        while (pow2 < h) pow2 <<= 1;
        ASSERT_LT(h, pow2) << "the page is a power of two already: nothing is compared";
        ASSERT_EQ(w & (w - 1), 0) << "the padded copy would differ in its width too";

        // The same page with clear rows below it up to the power of two, and the same glyph file.
        std::vector<uint32_t> padded((size_t)w * pow2, 0);
        const uint32_t* src = s_engine->Texture_Lock(own.texture, true);
        ASSERT_NE(src, nullptr);
        for (int y = 0; y < h; ++y) std::memcpy(&padded[(size_t)y * w], src + (size_t)y * pitch, (size_t)w * 4);
        s_engine->Texture_Unlock(own.texture);
        const std::string base = std::string("fonts/") + name + "_padded";
        ASSERT_TRUE(SavePicturePng(s_dir + "/" + base + ".png", padded.data(), w, pow2));
        uint32_t size = 0;
        void* glyphs = s_engine->Resource_Load(fnt.c_str(), &size);
        ASSERT_NE(glyphs, nullptr);
        {
            std::ofstream out(s_dir + "/" + base + ".fnt", std::ios::binary);
            out.write(static_cast<const char*>(glyphs), size);
        }
        s_engine->Resource_Free(glyphs);
        CFont tall;
        const std::string tallFnt = std::string("fonts\\") + name + "_padded.fnt";
        const std::string tallTex = std::string("fonts\\") + name + "_padded.png";
        ASSERT_TRUE(tall.Load(tallFnt.c_str(), tallTex.c_str()));
        ASSERT_EQ(s_engine->Texture_GetHeight(tall.texture, true), pow2);

        // Whole pixels, fractions of a pixel, and scaled up and down (filtering between texels).
        const std::vector<Case> cases = {{24, 16, 1.0}, {31.37, 150.61, 1.0}, {18, 300, 1.25}, {27.5, 470.25, 0.8},
                                         {12.25, 600.5, 1.6}};
        const char* text = "Brightmoor QUIET jigsaw 0123 \xC4\xE9\xDF?";
        const std::vector<uint32_t> a = Draw(own, text, cases);
        const std::vector<uint32_t> b = Draw(tall, text, cases);
        long lit = 0;
        for (uint32_t c : a) lit += (c & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 20000) << "the text hardly shows";
        EXPECT_EQ(Differing(a, b), 0);

        // The comparison sees glyph rectangles that are off by the slack rows.
        CFont wrong;
        ASSERT_TRUE(wrong.Load(fnt.c_str(), tex.c_str()));
        for (CFont::Glyph& g : wrong.glyphs) {
            g.tv0 = g.tv0 * h / pow2;
            g.tv1 = g.tv1 * h / pow2;
        }
        EXPECT_GT(Differing(Draw(wrong, text, cases), b), 1000);
    }
}

}  // namespace
