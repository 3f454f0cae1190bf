// Graphics area: the device (window state, wide-screen fitting, reset and restore), scenes and
// the batch renderer, the dual quad, clipping and the view transform.
// Textures, render targets, direct access and snapshots are in PYX_GfxTexture.cpp.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

GfxVideoModeRequestFunc g_GfxVideoModeRequest = nullptr;

// ---- helpers shared by the graphics files ---------------------------------------------------

bool GfxDepthTest(PYX_Impl* e) {
    PyxGfx* g = e->gfx;
    bool hasDepth = g->curTarget ? g->curTarget->hasDepth : e->bZBuffer;
    return hasDepth && e->bZEnable;
}

void GfxFillMvp(PYX_Impl* e, const Matrix4& worldView, float* out) {
    Matrix4 m = worldView * e->gfx->proj * GfxToGLClip(!e->gfx->dev->WindowBound());
    memcpy(out, m.m, sizeof m.m);
}

uint32_t GfxGLName(PYX_Impl* e, pyxTexture tex) {
    PyxTextureEntry* t = tex ? e->gfx->Find(tex) : nullptr;
    if (t && t->paddedTwin && e->gfx->plainBatches) return t->paddedTwin;
    return t ? t->glName : 0;
}

// Where a vertex lands in the bound surface's pixels (x right, y up as GL counts rows).
static void ToPixels(const float* mvp, const int* viewport, const pyxVertex& v, double* px, double* py) {
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = v.x * mvp[j] + v.y * mvp[4 + j] + v.z * mvp[8 + j] + mvp[12 + j];
    const double w = c[3] != 0.0 ? c[3] : 1.0;
    *px = viewport[0] + (c[0] / w + 1.0) * 0.5 * viewport[2];
    *py = viewport[1] + (c[1] / w + 1.0) * 0.5 * viewport[3];
}

// The largest texel coordinate that pixel centres of the span [a, b) sample, texel coordinates
// running linearly from ta at a to tb at b.
static double LastSampled(double a, double b, double ta, double tb) {
    if (b < a) {
        std::swap(a, b);
        std::swap(ta, tb);
    }
    const double first = std::ceil(a - 0.5) + 0.5, last = std::ceil(b - 0.5) - 0.5;
    if (last < first || b - a <= 0.0) return std::max(ta, tb);
    const double at0 = ta + (first - a) / (b - a) * (tb - ta), at1 = ta + (last - a) / (b - a) * (tb - ta);
    return std::max(at0, at1);
}

// Whether every fragment of the queued batch comes out with alpha 1: opaque vertex colours and,
// when textured, an opaque picture sampled nowhere near its transparent margin (right of and below
// the picture in its padded texture; sampling clamps at the other edges). Linear filtering reaches
// half a texel, anisotropic filtering up to two. Quads that stand upright on the pixel grid are
// judged by the pixel centres they cover, so a picture drawn whole at its own size qualifies;
// anything else by its vertices.
static bool BatchIsOpaque(PYX_Impl* e, const plat::GLRenderState& st) {
    PyxGfx* g = e->gfx;
    const PyxTextureEntry* t = g->curTexture ? g->Find(g->curTexture) : nullptr;
    if (g->curTexture && (!t || !t->opaque)) return false;
    const int n = g->nPrim * g->curPrimType;
    for (int i = 0; i < n; ++i)
        if ((g->vertArray[i].col >> 24) != 0xFF) return false;
    if (!t) return true;
    const int w = t->imgW ? t->imgW : t->texW, h = t->imgH ? t->imgH : t->texH;
    const double margin = g->dev->Anisotropic() ? 2.0 : 0.5;
    const double limU = w >= t->texW ? 1e30 : w - margin, limV = h >= t->texH ? 1e30 : h - margin;
    if (limU > 1e29 && limV > 1e29) return true;
    const int* vp = g->dev->Viewport();
    for (int q = 0; q < g->nPrim; ++q) {
        const pyxVertex* v = g->vertArray + q * g->curPrimType;
        double maxU = 0, maxV = 0;
        bool upright = false;
        if (g->curPrimType == PYX_PRIM_QUADS && !t->mipmaps) {
            double x[4], y[4];
            for (int k = 0; k < 4; ++k) ToPixels(st.mvp, vp, v[k], &x[k], &y[k]);
            // Corners in the order top-left, top-right, bottom-right, bottom-left, with u along x
            // and v along y only.
            upright = x[0] == x[3] && x[1] == x[2] && y[0] == y[1] && y[2] == y[3] && v[0].tx == v[3].tx &&
                      v[1].tx == v[2].tx && v[0].ty == v[1].ty && v[2].ty == v[3].ty;
            if (upright) {
                maxU = LastSampled(x[0], x[1], double(v[0].tx) * t->texW, double(v[1].tx) * t->texW);
                maxV = LastSampled(y[0], y[3], double(v[0].ty) * t->texH, double(v[3].ty) * t->texH);
            }
        }
        if (!upright)
            for (int k = 0; k < g->curPrimType; ++k) {
                maxU = std::max(maxU, double(v[k].tx) * t->texW);
                maxV = std::max(maxV, double(v[k].ty) * t->texH);
            }
        // A hair's breadth over the limit is still no share of the margin that a filter weight
        // of 8 bits would give.
        if (maxU > limU + 1.0 / 1024 || maxV > limV + 1.0 / 1024) return false;
    }
    return true;
}

// A batch whose every vertex has alpha 0 leaves every pixel as it was: blended, each fragment's
// alpha is 0 (the picture's alpha times the vertex alpha), in normal and additive blending alike.
static bool BatchIsInvisible(PYX_Impl* e, const plat::GLRenderState& st) {
    PyxGfx* g = e->gfx;
    if (!st.blend || st.depthTest) return false;
    const int n = g->nPrim * g->curPrimType;
    for (int i = 0; i < n; ++i)
        if ((g->vertArray[i].col >> 24) != 0) return false;
    return true;
}

// The whole render state of the batch, from the blend bits alone.
static plat::GLRenderState BatchState(PYX_Impl* e) {
    PyxGfx* g = e->gfx;
    plat::GLRenderState st;
    int b = g->curBlend;
    // Colour-add wins over vertex colour when both are asked for.
    if (b & PYX_BLEND_COLORADD)
        st.colorOp = plat::GLOP_ADD;
    else if (b & PYX_BLEND_VERTEXCOLOR)
        st.colorOp = plat::GLOP_DIFFUSE;
    else
        st.colorOp = plat::GLOP_MODULATE;
    st.alphaBlend = (b & PYX_BLEND_ALPHABLEND) != 0;
    st.depthTest = GfxDepthTest(e);
    st.depthWrite = (b & PYX_BLEND_ZWRITE) != 0;
    st.tex0 = GfxGLName(e, g->curTexture);
    GfxFillMvp(e, g->view, st.mvp);
    // Normal blending of an opaque fragment gives the fragment itself, bit for bit (additive
    // blending does not).
    st.blend = g->plainBatches || !(st.alphaBlend && BatchIsOpaque(e, st));
    return st;
}

void GfxFlush(PYX_Impl* e, bool endScene) {
    PyxGfx* g = e->gfx;
    if (g->vertArray && g->nPrim > 0) {
        plat::GLRenderState st = BatchState(e);
        if (g->plainBatches || !BatchIsInvisible(e, st)) g->dev->DrawBatch(g->curPrimType, g->vertStore.data(), g->nPrim, st);
    }
    g->nPrim = 0;
    if (endScene) g->vertArray = nullptr;
}

// Switches the batch to a primitive type, texture and blend (after a flush).
static void SwitchBatch(PyxGfx* g, int prim, pyxTexture tex, int blend) {
    g->curPrimType = prim;
    g->curBlend = blend;
    g->curTexture = tex;
}

static Matrix4 ScreenProjection(PYX_Impl* e) {
    PyxGfx* g = e->gfx;
    return GfxScreenProjection(g->wsd, e->nScreenWidth, e->nScreenHeight, g->wsd.bActive != 0);
}

// ---- the device -------------------------------------------------------------------------------

// Mode search, fitting flag, back-buffer size and format for the current windowed state.
// Returns false with an error text when the state in use cannot be had.
static bool ComputeVideoMode(PYX_Impl* e, bool* windowedFailed, bool* fullFailed) {
    PyxGfx* g = e->gfx;
    *windowedFailed = *fullFailed = false;
    plat::DisplayMode now;
    bool desktopOk = plat::GetDesktopMode(&now) && now.format != plat::PF_UNKNOWN;
    if (!desktopOk) {
        e->_PostError("Can't determine desktop video mode");
        *windowedFailed = true;
    }
    g->wsd.bModeFound = 0;
    if (g->wsd.bDesktopKnown) {
        g->modes = plat::ListDisplayModes();
        GfxFindWideScreenMode(&g->wsd, g->desktopMode, g->modes, g->bSkipExactDesktopMode, e->nScreenWidth,
                              e->nScreenHeight);
    } else {
        g->wsd.modeWidth = e->nScreenWidth;
        g->wsd.modeHeight = e->nScreenHeight;
    }
    g->wsd.bActive = e->bWideScreen && !e->bWindowed && g->wsd.bModeFound && g->wsd.bDesktopKnown;

    int fw = g->wsd.bActive ? g->wsd.modeWidth : e->nScreenWidth;
    int fh = g->wsd.bActive ? g->wsd.modeHeight : e->nScreenHeight;
    g->fullScreenFormat = GfxChooseFullScreenFormat(g->modes, fw, fh, e->nScreenBPP == 16);
    if (g->fullScreenFormat == plat::PF_UNKNOWN) {
        e->_PostError("Can't find appropriate full screen video mode");
        *fullFailed = true;
    }
    int format = e->bWindowed ? (desktopOk ? now.format : plat::PF_X8R8G8B8) : g->fullScreenFormat;
    e->nScreenBPP = GfxFormatRank(format) >= GfxFormatRank(plat::PF_X8R8G8B8) ? 32 : 16;
    if (e->bWindowed) {
        g->backW = e->nScreenWidth;
        g->backH = e->nScreenHeight;
    } else {
        g->backW = fw;
        g->backH = fh;
    }
    return !(e->bWindowed ? *windowedFailed : *fullFailed);
}

// Puts the window into the state in use and sizes the back buffer.
static bool ApplyWindowState(PYX_Impl* e) {
    PyxGfx* g = e->gfx;
    if (e->hwnd && !e->hwndParent) {
        if (e->bWindowed) {
            plat::SetWindowed(e->hwnd, e->nScreenWidth, e->nScreenHeight);
        } else {
            plat::DisplayMode m;
            m.width = g->backW;
            m.height = g->backH;
            m.refresh = g->desktopMode.refresh;
            m.format = g->fullScreenFormat;
            bool isDesktop = g->wsd.bDesktopKnown && m.width == g->desktopMode.width && m.height == g->desktopMode.height;
            plat::SetFullScreen(e->hwnd, m, isDesktop);
        }
    }
    if (!g->dev->SetBackBuffer(g->backW, g->backH, e->bZBuffer)) {
        e->_PostError("Can't create D3D device");
        return false;
    }
    return true;
}

// The batch state and the default transforms after the device objects are made.
static void InitDeviceObjects(PYX_Impl* e) {
    PyxGfx* g = e->gfx;
    g->dev->SetFiltering(e->bTextureFilter != 0);
    g->nPrim = 0;
    g->curPrimType = PYX_PRIM_QUADS;
    g->curBlend = PYX_BLEND_DEFAULT;
    g->curTexture = 0;
    g->curTarget = nullptr;
    g->dev->BindSurface(g->dev->BackBuffer());
    g->proj = ScreenProjection(e);
    g->view = Matrix4::Identity();
}

static bool GfxRestore(PYX_Impl* e) {
    if (!e->gfx->dev->IsCreated()) return false;
    InitDeviceObjects(e);
    if (e->procGfxRestoreFunc) return e->procGfxRestoreFunc();
    return true;
}

void PYX_Impl::_GfxConstruct() {
    gfx = new PyxGfx();
    gfx->vertStore.resize(PyxGfx::kVertexCapacity);
    gfx->dev = new plat::GLDevice();
    gfx->direct = GfxNewDirectDevice(this);
}

void PYX_Impl::_GfxDestruct() {
    if (!gfx) return;
    _GfxDone();
    GfxDeleteDirectDevice(gfx->direct);
    delete gfx->dev;
    delete gfx;
    gfx = nullptr;
}

bool PYX_Impl::_GfxInit() {
    PyxGfx* g = gfx;
    std::string err;
    if (!g->dev->Create(hwnd, &err)) {
        System_Log("OpenGL: %s", err.c_str());
        _PostError("Can't create D3D interface");
        return false;
    }

    g->wsd = WideScreenData();
    g->bSkipExactDesktopMode = false;
    if (plat::GetDesktopMode(&g->desktopMode) && g->desktopMode.width > 0 && g->desktopMode.height > 0) {
        g->wsd.desktopWidth = g->desktopMode.width;
        g->wsd.desktopHeight = g->desktopMode.height;
        g->wsd.desktopAspect = double(g->desktopMode.width) / g->desktopMode.height;
        g->wsd.bDesktopKnown = 1;
    }
    // The device starts in the state asked for before System_Initiate (a window only where the
    // game allows one); one configuration, so the screen does not flash full screen first.
    if (bRequestedWindowed && g_CanWorkInWindowedMode) bWindowed = true;

    bool winFailed, fullFailed;
    if (!ComputeVideoMode(this, &winFailed, &fullFailed)) {
        g->dev->Destroy();
        return false;
    }
    if (!ApplyWindowState(this)) {
        g->dev->Destroy();
        return false;
    }
    bool swapSet = g->dev->SetSwapInterval(nFPS == PYX_FPS_VSYNC);
    bVsyncCap = nFPS == PYX_FPS_VSYNC && !swapSet;
    nDisplayRefresh = g->desktopMode.refresh;
    nVsyncProbeFrames = 0;
    bSceneOpen = false;
    g->vertArray = nullptr;
    InitDeviceObjects(this);
    Gfx_Clear(0);
    return true;
}

void PYX_Impl::_GfxDone() {
    PyxGfx* g = gfx;
    if (!g) return;
    g->vertArray = nullptr;
    g->nPrim = 0;
    bSceneOpen = false;
    GfxReleaseResources(this);
    g->dev->Destroy();
}

void PYX_Impl::_GfxOnTextureFilterChanged() {
    if (gfx->dev->IsCreated()) {
        GfxFlush(this, gfx->vertArray == nullptr);
        gfx->dev->SetFiltering(bTextureFilter != 0);
    }
}

bool PYX_Impl::_GfxOnFPSChanged(int, int newFps) {
    bool vsync = newFps == PYX_FPS_VSYNC;
    bool set = gfx->dev->SetSwapInterval(vsync);
    bVsyncCap = vsync && !set;
    nVsyncProbeFrames = 0;
    return set;
}

void PYX_Impl::_GfxOnWindowResized(int w, int h) {
    // A stand-alone window keeps its back buffer: the viewport fits it into any drawable.
    if (!hwndParent || w <= 0 || h <= 0 || !gfx->dev->IsCreated()) return;
    nScreenWidth = w;
    nScreenHeight = h;
    gfx->backW = w;
    gfx->backH = h;
    if (gfx->dev->SetBackBuffer(w, h, bZBuffer)) GfxRestore(this);
}

void PYX_Impl::_GfxSetTitle() {
    if (hwnd) plat::SetWindowTitle(hwnd, szWinTitle.c_str());
}

bool PYX_Impl::ResetDevice() {
    PyxGfx* g = gfx;
    if (!g->dev->IsCreated()) return false;
    if (!g_CanWorkInWindowedMode) bWindowed = false;
    if (g->vertArray) GfxFlush(this, false);
    bool winFailed, fullFailed;
    if (!ComputeVideoMode(this, &winFailed, &fullFailed)) return false;
    if (!ApplyWindowState(this)) return false;
    // GL keeps its objects: the lost state ends with the reset.
    g->forcedState = GFX_DEVICE_OK;
    bool restored = GfxRestore(this);
    if (g->vertArray) {
        // Reset in the middle of a scene: carry on drawing into the new back buffer.
        g->dev->BindSurface(g->dev->BackBuffer());
    }
    (void)restored;
    return true;
}

int PYX_Impl::Gfx_GetWideScreenBorder() { return GfxWideScreenBorder(gfx->wsd); }

bool PYX_Impl::Gfx_IsWideScreenMode(int width, int height) {
    PyxGfx* g = gfx;
    if (!g->wsd.bDesktopKnown) return false;
    WideScreenData saved = g->wsd;
    if (g->modes.empty()) g->modes = plat::ListDisplayModes();
    GfxFindWideScreenMode(&g->wsd, g->desktopMode, g->modes, g->bSkipExactDesktopMode, width, height);
    bool found = g->wsd.bModeFound != 0;
    g->wsd = saved;
    return found;
}

void PYX_Impl::Gfx_ScreenToGame(float* x, float* y) {
    GfxScreenToGame(gfx->wsd, nScreenWidth, nScreenHeight, x, y);
}

// ---- scenes and the batch -------------------------------------------------------------------

bool PYX_Impl::Gfx_BeginScene(pyxTarget* target) {
    PyxGfx* g = gfx;
    if (!g->dev->IsCreated()) return false;
    g->dev->MakeCurrent();
    // GL contexts are not lost; the query stays so that a lost device can be shown and handled.
    if (g->forcedState == GFX_DEVICE_LOST) return false;
    if (g->forcedState == GFX_DEVICE_NOTRESET) {
        if (g_GfxVideoModeRequest) {
            g_GfxVideoModeRequest(1024, 768, !bWindowed, true);
        } else {
            bWideScreen = true;
            ResetDevice();
        }
        return false;
    }
    if (g->vertArray || bSceneOpen) {
        _PostError("Gfx_BeginScene: Scene is already being rendered");
        return false;
    }
    if (target && !GfxIsTarget(this, target)) {
        _PostError("Gfx_BeginScene: Can't set render target");
        return false;
    }
    if (target) {
        g->dev->BindSurface(target->surface);
        g->proj = GfxScreenProjection(g->wsd, target->width, target->height, false);
    } else {
        g->dev->BindSurface(g->dev->BackBuffer());
        g->dev->BeginWindowFrame();
        g->proj = ScreenProjection(this);
    }
    g->curTarget = target;
    g->view = Matrix4::Identity();
    g->vertArray = g->vertStore.data();
    g->nPrim = 0;
    bSceneOpen = true;
    return true;
}

void PYX_Impl::Gfx_EndScene() {
    PyxGfx* g = gfx;
    if (!bSceneOpen) return;
    if (g->bDirectOpen) Gfx_EndDirectAccess();
    GfxFlush(this, true);
    bSceneOpen = false;
    if (!g->curTarget) g->dev->Present();
}

void PYX_Impl::Gfx_Clear(uint32_t color) {
    PyxGfx* g = gfx;
    if (!g->dev->IsCreated()) return;
    g->dev->Clear(color, GfxDepthTest(this));
}

void PYX_Impl::Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color, float z) {
    PyxGfx* g = gfx;
    if (!g->vertArray) return;
    if (g->curPrimType != PYX_PRIM_LINES || g->nPrim >= PyxGfx::kVertexCapacity / PYX_PRIM_LINES ||
        g->curTexture != 0 || g->curBlend != PYX_BLEND_DEFAULT) {
        GfxFlush(this, false);
        SwitchBatch(g, PYX_PRIM_LINES, 0, PYX_BLEND_DEFAULT);
    }
    pyxVertex* v = g->vertArray + g->nPrim * PYX_PRIM_LINES;
    v[0] = pyxVertex{x1, y1, z, color, 0.0f, 0.0f};
    v[1] = pyxVertex{x2, y2, z, color, 0.0f, 0.0f};
    ++g->nPrim;
}

void PYX_Impl::Gfx_RenderTriangle(const pyxTriangle* triple) {
    PyxGfx* g = gfx;
    if (!g->vertArray || !triple) return;
    if (g->curPrimType != PYX_PRIM_TRIANGLES || g->nPrim >= PyxGfx::kVertexCapacity / PYX_PRIM_TRIANGLES ||
        g->curTexture != triple->tex || g->curBlend != triple->blend) {
        GfxFlush(this, false);
        SwitchBatch(g, PYX_PRIM_TRIANGLES, triple->tex, triple->blend);
    }
    memcpy(g->vertArray + g->nPrim * PYX_PRIM_TRIANGLES, triple->v, sizeof triple->v);
    ++g->nPrim;
}

void PYX_Impl::Gfx_RenderQuad(const pyxQuad* quad) {
    PyxGfx* g = gfx;
    if (!g->vertArray || !quad) return;
    if (g->curPrimType != PYX_PRIM_QUADS || g->nPrim >= PyxGfx::kQuadCapacity || g->curTexture != quad->tex ||
        g->curBlend != quad->blend) {
        GfxFlush(this, false);
        SwitchBatch(g, PYX_PRIM_QUADS, quad->tex, quad->blend);
    }
    memcpy(g->vertArray + g->nPrim * PYX_PRIM_QUADS, quad->v, sizeof quad->v);
    ++g->nPrim;
}

pyxVertex* PYX_Impl::Gfx_StartBatch(int prim_type, pyxTexture tex, int blend, int* max_prim) {
    PyxGfx* g = gfx;
    if (!g->vertArray) return nullptr;
    // Only the three primitive types have a vertex count; anything else would index past the array.
    if (prim_type != PYX_PRIM_LINES && prim_type != PYX_PRIM_TRIANGLES && prim_type != PYX_PRIM_QUADS)
        return nullptr;
    GfxFlush(this, false);
    SwitchBatch(g, prim_type, tex, blend);
    if (max_prim) *max_prim = PyxGfx::kVertexCapacity / prim_type;
    return g->vertArray;
}

void PYX_Impl::Gfx_FinishBatch(int nprim) {
    PyxGfx* g = gfx;
    if (!g->vertArray) return;
    int cap = PyxGfx::kVertexCapacity / g->curPrimType;
    if (nprim < 0) nprim = 0;
    if (nprim > cap) nprim = cap;  // never draw past what the array holds
    g->nPrim = nprim;
}

void PYX_Impl::Gfx_SetClipping(int x, int y, int w, int h) {
    PyxGfx* g = gfx;
    if (!g->dev->IsCreated()) return;
    int tw = g->curTarget ? g->curTarget->width : nScreenWidth;
    int th = g->curTarget ? g->curTarget->height : nScreenHeight;
    bool whole = w == 0;
    if (whole) {
        x = y = 0;
        w = tw;
        h = th;
    } else {
        if (x < 0) {
            w += x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            y = 0;
        }
        if (x + w > tw) w = tw - x;
        if (y + h > th) h = th - y;
        if (w < 1) w = 1;
        if (h < 1) h = 1;
    }
    GfxFlush(this, g->vertArray == nullptr);
    if (!g->curTarget && g->wsd.bActive) {
        // The logical screen sits scaled inside the back buffer: clip in back-buffer pixels.
        if (whole) {
            g->dev->SetViewport(0, 0, g->backW, g->backH);
            g->proj = ScreenProjection(this);
            return;
        }
        double ky = double(nScreenHeight) / g->wsd.modeHeight, kx = double(nScreenWidth) / g->wsd.modeWidth;
        double k = ky > kx ? ky : kx;
        int px = int((x + g->wsd.translateX) / k + 0.5), py = int((y + g->wsd.translateY) / k + 0.5);
        int pw = int(w / k + 0.5), ph = int(h / k + 0.5);
        g->dev->SetViewport(px, py, pw > 0 ? pw : 1, ph > 0 ? ph : 1);
    } else {
        g->dev->SetViewport(x, y, w, h);
    }
    g->proj = GfxClipProjection(x, y, w, h);
}

void PYX_Impl::Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale) {
    PyxGfx* g = gfx;
    GfxFlush(this, g->vertArray == nullptr);
    if (vscale == 0.0f) {
        g->view = Matrix4::Identity();
        return;
    }
    g->view = Matrix4::Translate(-x, -y, 0.0f) * Matrix4::Scale(hscale, vscale, 1.0f) * Matrix4::RotateZ(-rot) *
              Matrix4::Translate(x + dx, y + dy, 0.0f);
}

void PYX_Impl::Gfx_RenderDualQuad(const pyxDualQuad* quad) {
    PyxGfx* g = gfx;
    if (!g->vertArray || !quad) return;
    GfxFlush(this, false);
    plat::GLRenderState st;
    st.colorOp = plat::GLOP_DUAL;
    st.alphaBlend = true;
    st.depthTest = GfxDepthTest(this);
    st.depthWrite = false;
    st.tex0 = GfxGLName(this, quad->tex0);
    st.tex1 = GfxGLName(this, quad->tex1);
    GfxFillMvp(this, g->view, st.mvp);
    g->dev->DrawDualQuad(quad->v, st);
    // What follows draws as quads with the dual quad's blend and no texture.
    SwitchBatch(g, PYX_PRIM_QUADS, 0, quad->blend);
}
