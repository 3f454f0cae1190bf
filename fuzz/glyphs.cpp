// The bitmap fonts' readers on arbitrary bytes: "fonts\fonts.xml" through the resource cache and
// the 2048-byte glyph files. The input is the font list, a zero byte, then the bytes of the glyph
// file "fonts\fuzz.fnt" (a valid "fonts\ok.fnt" is always there too). Every font that loads must
// hold exactly what its glyph file says, and measuring, drawing and wrapping must stay sane.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CFont.h"
#include "tests/support/FakePyx.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

void Quiet(const char*, const char*) {}

uint16_t U16(const std::string& b, size_t at) {
    return (uint16_t)((uint8_t)b[at] | ((uint8_t)b[at + 1] << 8));
}

struct Env {
    FakePyx pyx;
    std::string okGlyphs;
    Env() {
        g_pPyx = &pyx;
        plat::SetMessageBoxHook(Quiet);
        pyx.textureSizes["fonts\\f.png"] = {256, 32};     // texture 256 x 32
        pyx.textureSizes["fonts\\odd.png"] = {300, 20};   // texture 512 x 32
        pyx.textureSizes["fonts\\one.png"] = {1, 1};
        okGlyphs.assign(CFont::GLYPH_FILE_SIZE, '\0');
        for (int i = 0; i < 94; ++i) {
            const size_t r = (size_t)i * 8;
            okGlyphs[r] = (char)((i % 16) * 16);
            okGlyphs[r + 2] = (char)((i / 16) * 5);
            okGlyphs[r + 4] = (char)(4 + i % 9);
            okGlyphs[r + 6] = (char)(3 + i % 5);
        }
        pyx.files["fonts\\ok.fnt"] = okGlyphs;
    }
};

// The font must match its glyph file record by record.
void CheckGlyphs(const CFont& font, const std::string& file) {
    if (file.size() != CFont::GLYPH_FILE_SIZE || !font.texture) Fail(__LINE__);
    const float tw = (float)g_pPyx->Texture_GetWidth(font.texture, false);
    const float th = (float)g_pPyx->Texture_GetHeight(font.texture, false);
    uint32_t tallest = 0;
    for (int i = 0; i < CFont::GLYPH_COUNT; ++i) {
        const CFont::Glyph& g = font.glyphs[i];
        const uint16_t x = U16(file, (size_t)i * 8), y = U16(file, (size_t)i * 8 + 2);
        const uint16_t w = U16(file, (size_t)i * 8 + 4), h = U16(file, (size_t)i * 8 + 6);
        const bool exists = w != 0 && h != 0;
        if (((g.flags & CFont::GLYPH_EXISTS) != 0) != exists) Fail(__LINE__);
        if (!exists) continue;
        if (g.width != w || g.height != h) Fail(__LINE__);
        if (g.tu0 != x / tw || g.tu1 != (x + w) / tw || g.tv0 != y / th || g.tv1 != (y + h) / th) Fail(__LINE__);
        if (h > tallest) tallest = h;
    }
    if (font.lineHeight != tallest) Fail(__LINE__);
}

// Drawing, measuring and wrapping with whatever the font list set up.
void Exercise(FakePyx& pyx, const CFont& font, const std::string& sample) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != '\n') all += (char)c;
    pyx.ResetDrawing();
    const double end = font.Render(10.0, 20.0, all.c_str(), 0xFF102030u, 1.5);
    size_t drawn = 0;
    double width = 0.0;
    for (unsigned char c : all) {
        const int code = CFont::MapChar(c);
        if (code == 13) continue;
        if (font.GlyphFor(code)) ++drawn;
    }
    if (pyx.quads.size() != drawn) Fail(__LINE__);
    for (const pyxQuad& q : pyx.quads)
        if (q.tex != font.texture || q.blend != PYX_BLEND_ALPHABLEND || q.v[0].col != 0xFF102030u) Fail(__LINE__);
    // One line: the pen moves by the measured width plus the tracking after the last character.
    width = font.GetTextWidth(all.c_str(), 1.5);
    const double expect = 10.0 + width + font.tracking * font.xScale * 1.5;
    if (std::isfinite(expect) && std::isfinite(end) &&
        std::fabs(end - expect) > 1e-6 * (1.0 + std::fabs(expect)))
        Fail(__LINE__);
    pyx.ResetDrawing();

    // Wrapping keeps the length and only turns blanks into line feeds.
    const std::string text = sample.substr(0, 600);
    for (double maxWidth : {0.0, 37.0, 300.0, 1e9}) {
        std::vector<char> buf(text.c_str(), text.c_str() + text.size() + 1);
        font.WrapText(buf.data(), 1.0, maxWidth);
        if (std::strlen(buf.data()) != std::strlen(text.c_str())) Fail(__LINE__);
        for (size_t i = 0; i < text.size() && text[i]; ++i)
            if (buf[i] != text[i] && !(text[i] == ' ' && buf[i] == '\n')) Fail(__LINE__);
        font.Render(0.0, 0.0, buf.data());
        pyx.ResetDrawing();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    FakePyx& pyx = env->pyx;
    const std::string input((const char*)data, size);
    const size_t zero = input.find('\0');
    const std::string list = input.substr(0, zero);
    const std::string glyphs = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    pyx.files["fonts\\fonts.xml"] = list;
    if (zero == std::string::npos) pyx.files.erase("fonts\\fuzz.fnt");
    else pyx.files["fonts\\fuzz.fnt"] = glyphs;

    // One glyph file on its own: only exactly 2048 bytes load.
    {
        CFont font;
        const bool ok = font.Load("fonts\\fuzz.fnt", "fonts\\f.png");
        if (ok != (zero != std::string::npos && glyphs.size() == CFont::GLYPH_FILE_SIZE)) Fail(__LINE__);
        if (ok) {
            CheckGlyphs(font, glyphs);
            Exercise(pyx, font, list);
        }
    }

    // The font list through the cache.
    {
        CResourceManager resources;
        g_pResourceManager = &resources;
        resources.LoadFonts();
        // Read as the game reads it: 8-bit text, deep nesting refused.
        TiXmlDocument doc;
        ParseXmlText(doc, list.c_str(), "fonts\\fonts.xml");
        std::set<std::string> seen;
        for (const TiXmlElement* el = doc.FirstChildElement(); el; el = el->NextSiblingElement()) {
            const char* name = el->Attribute("name");
            const char* fnt = el->Attribute("fnt");
            if (el->ValueStr() != "font" || !name || !fnt) continue;
            // The first font of a name is the one found.
            if (!seen.insert(name).second) continue;
            CFont* font = resources.FindFont(name);
            if (!font) continue;
            auto it = pyx.files.find(std::string("fonts\\") + fnt);
            if (it == pyx.files.end()) Fail(__LINE__);
            CheckGlyphs(*font, it->second);
            Exercise(pyx, *font, list);
        }
        resources.Clear();
        g_pResourceManager = nullptr;
    }
    if (!pyx.textures.empty()) Fail(__LINE__);   // every font gave its texture back
    pyx.loadedFiles.clear();
    pyx.log.clear();
    return 0;
}
