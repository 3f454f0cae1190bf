/*
 * Starts an engine, draws the global render list into a frame, and turns pixel arrays into PNG
 * files. DrawRenderList takes its scene calls from the engine passed in but its device from
 * g_pPyxImpl, so both must refer to the same running engine. The pixels it returns can go straight
 * to SaveFramePng, as both use rows of w packed ARGB values.
 */
#include "tests/support/LiveEngine.h"

#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"

#include <png.h>

#include <cstdio>
#include <vector>

PYX* StartLiveEngine(int w, int h) {
    PYX* engine = pyxCreate(PYX_VERSION);
    if (!engine) return nullptr;
    engine->System_SetStateInt(PYX_SCREENWIDTH, w);
    engine->System_SetStateInt(PYX_SCREENHEIGHT, h);
    engine->System_SetStateBool(PYX_WINDOWED, true);
    engine->System_SetStateBool(PYX_SHOWSPLASH, false);
    engine->System_SetStateBool(PYX_USESOUND, false);
    if (!engine->System_Initiate()) {
        std::fprintf(stderr, "the engine does not start: %s\n", engine->System_GetErrorMessage());
        engine->Release();
        return nullptr;
    }
    return engine;
}

std::vector<uint32_t> DrawRenderList(PYX* engine, int w, int h) {
    std::vector<uint32_t> px((size_t)w * h, 0);
    if (!engine->Gfx_BeginScene()) return px;
    // Opaque black: an empty frame reads as 0xFF000000 if alpha is stored, unlike the zeros of a
    // scene that did not begin.
    engine->Gfx_Clear(0xFF000000);
    if (g_pRenderList) g_pRenderList->RenderAll();
    engine->Gfx_EndScene();
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    d->BindSurface(d->BackBuffer());
    d->ReadPixels(0, 0, w, h, px.data());
    return px;
}

namespace {
bool SavePng(const std::string& path, const uint32_t* argb, int w, int h, bool alpha) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also cleans up here. The null tests come first because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = alpha ? 4 : 3;
    std::vector<png_byte> row((size_t)w * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb[(size_t)y * w + x];
            png_byte* p = &row[(size_t)x * channels];
            // The casts keep the low byte: 0x80FF4020 gives FF, 40, 20, then 80 for alpha.
            p[0] = (png_byte)(c >> 16);
            p[1] = (png_byte)(c >> 8);
            p[2] = (png_byte)c;
            if (alpha) p[3] = (png_byte)(c >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(out) == 0;
}
}  // namespace

bool SaveFramePng(const std::string& path, const uint32_t* argb, int w, int h) {
    return SavePng(path, argb, w, h, false);
}

bool SavePicturePng(const std::string& path, const uint32_t* argb, int w, int h) {
    return SavePng(path, argb, w, h, true);
}
