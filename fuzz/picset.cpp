// The picture-set reader on arbitrary bytes: it must never crash or loop, whatever the XML says,
// and every element it adds must be well formed enough to update and draw.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/BoardCells.h"
#include "framework/scene/CPicturesSet.h"

// The recording fake engine is not part of the game's libraries; it is compiled in here so
// that pictures, fonts and files exist without a window.
#include "tests/support/FakePyx.cpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

struct Board : BoardCells {
    void CellToScreen(int col, int row, double* x, double* y) const override {
        *x = 60.0 * col + 40.0;
        *y = 60.0 * row + 20.0;
    }
    int CellWidth() const override { return 60; }
    int CellHeight() const override { return 60; }
};

void Quiet(const char*, const char*) {}

struct Env {
    FakePyx pyx;
    CResourceManager resources;
    Board board;
    Env() {
        g_pPyx = &pyx;
        g_pResourceManager = &resources;
        g_pBoardCells = &board;
        plat::SetMessageBoxHook(Quiet);
        // Names the seeds use: pictures of several sizes, frames 0..3, one font.
        pyx.textureSizes["a.png"] = {100, 40};
        pyx.textureSizes["b.png"] = {30, 20};
        pyx.textureSizes["big.png"] = {1024, 768};
        pyx.textureSizes["small.png"] = {100, 50};
        for (int i = 0; i < 4; ++i) pyx.textureSizes["f" + std::to_string(i) + ".png"] = {8, 8};
        std::string glyphs(2048, '\0');
        for (int c = 33; c < 127; ++c) {
            glyphs[(size_t)(c - 33) * 8 + 4] = 10;
            glyphs[(size_t)(c - 33) * 8 + 6] = 20;
        }
        pyx.files["fonts\\f.fnt"] = glyphs;
        pyx.textureSizes["fonts\\f.png"] = {256, 32};
        resources.AddFont("f", "f.png", "f.fnt", 1.0, 1.0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    env->pyx.files["dialogs\\fuzz.xml"].assign((const char*)data, size);
    {
        CPicturesSet set(nullptr, 0);
        set.Load("dialogs\\fuzz.xml");
        // Whatever the file, the set holds no more than a file may bring.
        if (set.elements.size() > CPicturesSet::kMaxElements) abort();
        if (set.customValues.size() > CPicturesSet::kMaxCustomValues) abort();
        std::map<int, size_t> perId;
        for (const CPicturesSet::Element& e : set.elements)
            if (++perId[e.id] > CPicturesSet::kMaxSharedId) abort();
        for (const CPicturesSet::Element& e : set.elements) {
            if (e.id == 0 || e.type < CPicturesSet::ELEMENT_TEXTURE || e.type > CPicturesSet::ELEMENT_GHOST)
                abort();
            if (e.type == CPicturesSet::ELEMENT_SEQUENCE) {
                auto* seq = static_cast<const CPicturesSet::Sequence*>(e.resource);
                if (!seq || seq->frameCount <= 0 || (size_t)seq->frameCount != seq->frames.size()) abort();
            }
            if (e.type == CPicturesSet::ELEMENT_TEXT && e.ownsResource && !e.text) abort();
        }
        set.Show(0);
        set.Update(0.02f);
        set.Render();
        env->pyx.ResetDrawing();
    }
    env->pyx.loadedFiles.clear();
    env->pyx.log.clear();
    return 0;
}
