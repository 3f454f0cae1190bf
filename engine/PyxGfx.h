// Graphics area state of PYX_Impl (device, wide-screen fitting, batch, textures, targets), and
// the wide-screen fitting math as pure functions over (desktop, mode list).
#pragma once

#include "engine/Matrix4.h"
#include "engine/platform/Display.h"
#include "engine/platform/GLDevice.h"
#include "engine/pyx.h"

#include <cstdint>
#include <map>
#include <vector>

namespace plat { class GLDevice; }

// ---- wide-screen fitting ------------------------------------------------------------------
struct WideScreenData {
    uint8_t bActive = 0;        // fitting in use (full screen, wide screen on, a mode found)
    uint8_t bDesktopKnown = 0;
    uint8_t bModeFound = 0;
    double desktopAspect = 0.0; // desktop width / height
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    int32_t modeWidth = 0;
    int32_t modeHeight = 0;
    int32_t translateX = 0;     // logical units
    int32_t translateY = 0;
};

// Back-buffer format preference: A8R8G8B8 5 ... R5G6B5 1, anything else 0.
int GfxFormatRank(int format);
// The best format among the modes of size w x h (only 16-bit formats when only16); PF_UNKNOWN
// when there is none.
int GfxChooseFullScreenFormat(const std::vector<plat::DisplayMode>& modes, int w, int h, bool only16);
// The mode search for a logical screen W x H. The desktop fields of wd must be set by the caller
// (bDesktopKnown, desktopAspect); desktop is the adapter's current mode for the exact pass.
void GfxFindWideScreenMode(WideScreenData* wd, const plat::DisplayMode& desktop,
                           const std::vector<plat::DisplayMode>& modes, bool skipExactDesktop, int W, int H);
// Offsets that scale the logical screen W x H to the mode's height or width and centre it.
void GfxFitInto(WideScreenData* wd, int modeW, int modeH, int W, int H);
int GfxWideScreenBorder(const WideScreenData& wd);
void GfxScreenToGame(const WideScreenData& wd, int W, int H, float* x, float* y);
// Projection of the logical screen (fitted into the mode when fitted) in the engine's clip
// convention: x right, y up (+1 is the top row), z 0..1.
Matrix4 GfxScreenProjection(const WideScreenData& wd, int W, int H, bool fitted);
// Projection of a clipping rectangle (top-left x, y; width, height in target pixels).
Matrix4 GfxClipProjection(int x, int y, int w, int h);
// Engine clip space to the GL surface, z 0..1 to -1..1. Render targets keep row 0 at the top
// (rowsTopDown, the picture flipped into GL's bottom-up rows); the window is drawn as it is.
Matrix4 GfxToGLClip(bool rowsTopDown);

// ---- device state -------------------------------------------------------------------------
// What the device query reports at the start of a scene; tests force the lost states.
enum GfxDeviceState {
    GFX_DEVICE_OK = 0,
    GFX_DEVICE_LOST = 1,          // nothing can be drawn yet
    GFX_DEVICE_NOTRESET = 2,      // lost, can be reset now
};

// Called when a lost device can be reset: the game's settings re-apply the whole video mode
// (1024 x 768, full screen = not windowed, wide screen on) and call ResetDevice next frame.
// Without it the engine resets the device itself at the next scene.
typedef void (*GfxVideoModeRequestFunc)(int width, int height, bool fullScreen, bool wideScreen);
extern GfxVideoModeRequestFunc g_GfxVideoModeRequest;

struct pyxTarget {
    int width = 0;              // texture size (a power of two)
    int height = 0;
    pyxTexture tex = 0;         // in the texture table, owned by the target
    bool hasDepth = false;
    plat::GLSurface surface;    // framebuffer object over the texture
    pyxTarget* next = nullptr;
};

struct PyxTextureEntry {
    uint32_t glName = 0;
    int texW = 0, texH = 0;     // the size callers address (powers of two, the picture padded)
    int imgW = 0, imgH = 0;     // the picture's own size (0 unless loaded from an image)
    // What the device holds: texW x texH, or for a picture without a mip chain the picture at
    // its own size with one transparent column at its right and one transparent row below it
    // where it does not fill the padded size, sampled through the caller's coordinates as the
    // padded texture was (clamped at the edges, transparent black beyond the picture).
    int devW = 0, devH = 0;
    bool mipmaps = false;
    // Every texel of the picture (imgW x imgH, or the whole texture when it was made empty) has
    // alpha 255: quads that sample only the picture need no blending.
    bool opaque = false;
    pyxTarget* target = nullptr;   // set for a render target's texture
    std::vector<uint32_t> shadow;  // ARGB, texW x texH, row 0 at the top; only while locked
    bool locked = false;
    bool lockReadOnly = true;
    int lockTop = 0, lockBottom = 0;
    // Tests: the same picture padded into a texture of texW x texH, as pictures were kept before
    // they were kept at their own size (see PyxGfx::plainBatches).
    uint32_t paddedTwin = 0;
};

class PyxDirectDevice;
namespace plat { class ImageQueue; }

struct PyxGfx {
    plat::GLDevice* dev = nullptr;

    WideScreenData wsd;
    plat::DisplayMode desktopMode;
    bool bSkipExactDesktopMode = false;
    std::vector<plat::DisplayMode> modes;  // ascending
    int fullScreenFormat = plat::PF_UNKNOWN;
    int backW = 0, backH = 0;              // back buffer in use

    Matrix4 view = Matrix4::Identity();
    Matrix4 proj = Matrix4::Identity();

    // The batch: vertices collect here between flushes ("locked" while vertArray is set).
    static const int kVertexCapacity = 4000;
    static const int kQuadCapacity = 1000;
    std::vector<pyxVertex> vertStore;
    pyxVertex* vertArray = nullptr;
    int nPrim = 0;
    int curPrimType = PYX_PRIM_QUADS;
    int curBlend = PYX_BLEND_DEFAULT;
    pyxTexture curTexture = 0;
    bool bRelockAfterDirect = false;
    bool bDirectOpen = false;

    std::map<uint32_t, PyxTextureEntry> textures;
    uint32_t nextTexture = 1;

    pyxTarget* targets = nullptr;
    pyxTarget* curTarget = nullptr;

    int forcedState = GFX_DEVICE_OK;       // tests: what the device query reports
    // Tests: every batch drawn as it comes, blended, from pictures padded to powers of two (their
    // twins, made while keepPaddedTwins is set), as the engine drew before opaque batches went
    // unblended, wholly transparent ones undrawn, pictures at their own size and unchanged draws
    // kept from frame to frame: the same pixels either way.
    bool plainBatches = false;
    bool keepPaddedTwins = false;

    PyxDirectDevice* direct = nullptr;
    plat::ImageQueue* prefetch = nullptr;  // pictures decoded ahead (made at the first prefetch)

    PyxTextureEntry* Find(pyxTexture t) {
        auto it = textures.find(t);
        return it == textures.end() ? nullptr : &it->second;
    }
};

// ---- shared by the graphics files (PYX_Gfx*.cpp) ---------------------------------------------
class PYX_Impl;
void GfxFlush(PYX_Impl* e, bool endScene);
bool GfxDepthTest(PYX_Impl* e);
void GfxFillMvp(PYX_Impl* e, const Matrix4& worldView, float* out);
uint32_t GfxGLName(PYX_Impl* e, pyxTexture tex);
bool GfxIsTarget(PYX_Impl* e, pyxTarget* t);
void GfxReleaseResources(PYX_Impl* e);   // every texture, target and mesh buffer
PyxDirectDevice* GfxNewDirectDevice(PYX_Impl* e);
void GfxDeleteDirectDevice(PyxDirectDevice* d);
