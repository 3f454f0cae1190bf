// Graphics area: textures (table of 32-bit ids, CPU shadow copies), render targets, the
// direct-access mesh layer and snapshots.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int NextPow2(int v) {
    int p = 1;
    while (p < v && p < (1 << 15)) p <<= 1;
    return p;
}

const int kMaxTextureSide = 8192;

// Tells the device what it may know of the w x h texels at the top left of rows `pitch` apart:
// the largest rectangle of opaque ones and the bounds of those not wholly transparent. Returns
// whether every one of them is opaque.
bool MarkOpaque(plat::GLDevice* dev, uint32_t glName, const uint32_t* argb, int w, int h, int pitch) {
    int opaque[4], seen[4];
    const bool all = plat::OpaqueBounds(argb, w, h, pitch, opaque, seen);
    dev->SetTexelBounds(glName, opaque, seen);
    return all;
}

pyxTexture AddEntry(PyxGfx* g, const PyxTextureEntry& t) {
    pyxTexture id = g->nextTexture++;
    if (g->nextTexture == 0) g->nextTexture = 1;
    g->textures[id] = t;
    return id;
}

// An entry for a texture of at least w x h (powers of two, the size callers are told); the
// device's texture is made by the caller. False when the size cannot be had.
bool NewEntry(PYX_Impl* e, int w, int h, bool mipmaps, PyxTextureEntry* t) {
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide || !e->gfx->dev->IsCreated()) return false;
    t->texW = NextPow2(w);
    t->texH = NextPow2(h);
    t->mipmaps = mipmaps;
    return true;
}

// The picture (rows `pitch` apart) copied into the top-left of a transparent texW x texH array.
std::vector<uint32_t> Padded(const uint32_t* argb, int w, int h, int pitch, int texW, int texH) {
    std::vector<uint32_t> padded(size_t(texW) * texH, 0);
    for (int y = 0; y < h; ++y) memcpy(&padded[size_t(y) * texW], argb + size_t(y) * pitch, size_t(w) * 4);
    return padded;
}

}  // namespace

// ---- textures -------------------------------------------------------------------------------

pyxTexture PYX_Impl::Texture_Create(int width, int height) {
    PyxTextureEntry t;
    if (NewEntry(this, width, height, false, &t)) {
        // Made empty: transparent black, given with the texture in one upload.
        const std::vector<uint32_t> zero(size_t(t.texW) * t.texH, 0);
        t.glName = gfx->dev->CreateTexture(t.texW, t.texH, false, zero.data());
        t.devW = t.texW;
        t.devH = t.texH;
    }
    if (!t.glName) {
        _PostError("Can't create texture");
        return 0;
    }
    return AddEntry(gfx, t);
}

// ---- pictures decoded ahead ------------------------------------------------------------------

// The file is read here, on the main thread, by the engine's own read (in the order asked);
// the queue's workers decode it.
void PYX_Impl::Texture_Prefetch(const char* filename) {
    if (!filename || !gfx->dev->IsCreated()) return;
    uint32_t bytes = 0;
    void* data = Resource_Load(filename, &bytes);
    if (!data) return;   // the load itself meets the miss again and reports it
    if (!gfx->prefetch) gfx->prefetch = new plat::ImageQueue();
    gfx->prefetch->Add(filename, data, bytes);
}

pyxTexture PYX_Impl::Texture_Load(const char* filename, uint32_t size, bool bMipmap) {
    if (!filename) return 0;
    plat::DecodedImage d;
    if (size != 0) {
        d.Decode(filename, size);
    } else if (!gfx->prefetch || !gfx->prefetch->Take(filename, &d)) {
        uint32_t bytes = 0;
        void* loaded = Resource_Load(filename, &bytes);
        if (!loaded) return 0;
        d.Decode(loaded, bytes);
        Resource_Free(loaded);
    }
    const bool ok = d.ok;
    const int w = d.w, h = d.h;
    const std::vector<uint32_t>& pixels = d.pixels;
    const std::string& why = d.why;
    const int pitch = plat::EdgeSize(w);
    PyxTextureEntry t;
    plat::GLDevice* dev = gfx->dev;
    if (ok && NewEntry(this, w, h, bMipmap, &t)) {
        if (bMipmap || (w == t.texW && h == t.texH)) {
            // A mip chain is made over the padded texture, as its sampling at reduced sizes has
            // always seen it.
            t.devW = t.texW;
            t.devH = t.texH;
            if (w == t.texW && h == t.texH) {
                t.glName = dev->CreateTexture(w, h, bMipmap, pixels.data());
            } else {
                const std::vector<uint32_t> padded = Padded(pixels.data(), w, h, pitch, t.texW, t.texH);
                t.glName = dev->CreateTexture(t.texW, t.texH, true, padded.data());
            }
        } else {
            // The picture at its own size, with the transparent column and row of its padded
            // texture that filtering at its right and bottom edges reaches, in one upload;
            // callers go on addressing it within the padded size.
            t.devW = pitch;
            t.devH = plat::EdgeSize(h);
            t.glName = dev->CreateTexture(t.devW, t.devH, false, pixels.data(), t.texW, t.texH);
            if (t.glName && gfx->keepPaddedTwins) {
                const std::vector<uint32_t> padded = Padded(pixels.data(), w, h, pitch, t.texW, t.texH);
                t.paddedTwin = dev->CreateTexture(t.texW, t.texH, false, padded.data());
            }
        }
    }
    if (!t.glName) {
        if (!ok) System_Log("Texture_Load: %s", why.c_str());
        _PostError("Can't create texture");
        return 0;
    }
    t.imgW = w;
    t.imgH = h;
    dev->SetTexelBounds(t.glName, d.opaque, d.seen);
    t.opaque = d.allOpaque;
    return AddEntry(gfx, t);
}

void PYX_Impl::Texture_Free(pyxTexture tex) {
    PyxGfx* g = gfx;
    PyxTextureEntry* e = g->Find(tex);
    if (!e || e->target) return;  // unknown ids and targets' own textures are left alone
    if (g->curTexture == tex && g->nPrim > 0) GfxFlush(this, g->vertArray == nullptr);
    g->dev->DeleteTexture(e->glName);
    g->dev->DeleteTexture(e->paddedTwin);
    g->textures.erase(tex);
    if (g->curTexture == tex) g->curTexture = 0;
}

int PYX_Impl::Texture_GetWidth(pyxTexture tex, bool bOriginal) {
    PyxTextureEntry* e = gfx->Find(tex);
    if (!e) return 0;
    return bOriginal ? e->imgW : e->texW;
}

int PYX_Impl::Texture_GetHeight(pyxTexture tex, bool bOriginal) {
    PyxTextureEntry* e = gfx->Find(tex);
    if (!e) return 0;
    return bOriginal ? e->imgH : e->texH;
}

uint32_t* PYX_Impl::Texture_Lock(pyxTexture tex, bool bReadOnly, int left, int top, int width, int height) {
    PyxTextureEntry* e = gfx->Find(tex);
    if (!e || e->target || e->locked) {
        _PostError("Can't lock texture");
        return nullptr;
    }
    if (width != 0 && height != 0) {
        if (left < 0 || top < 0 || width < 0 || height < 0 || left > e->texW - width || top > e->texH - height) {
            _PostError("Can't lock texture");
            return nullptr;
        }
    } else {
        left = top = 0;
        height = e->texH;
    }
    // The CPU copy exists only while the texture is locked: it is read back from the device
    // (GL keeps textures across resets, so no copy is needed for a lost device either). A
    // picture kept at its own size reads back into the top left, the rest transparent black.
    e->shadow.assign(size_t(e->texW) * e->texH, 0);
    if (!gfx->dev->ReadTexture(e->glName, e->devW, e->devH, e->shadow.data(), e->texW)) {
        std::vector<uint32_t>().swap(e->shadow);
        _PostError("Can't lock texture");
        return nullptr;
    }
    e->locked = true;
    e->lockReadOnly = bReadOnly;
    e->lockTop = top;
    e->lockBottom = top + height;
    // Rows are the texture's width apart.
    return e->shadow.data() + size_t(top) * e->texW + left;
}

void PYX_Impl::Texture_Unlock(pyxTexture tex) {
    PyxTextureEntry* e = gfx->Find(tex);
    if (!e || !e->locked) return;
    e->locked = false;
    if (!e->lockReadOnly) {
        // A picture kept at its own size takes only its own texels back: what was written beyond
        // them has nowhere to go (it never showed through the picture's coordinates, bar the
        // filtering at its right and bottom edges, which goes on seeing transparent black).
        const bool own = e->devW != e->texW || e->devH != e->texH;
        const int w = own ? e->imgW : e->texW, bottom = std::min(e->lockBottom, own ? e->imgH : e->texH);
        if (bottom > e->lockTop)
            gfx->dev->UploadTexture(e->glName, 0, e->lockTop, w, bottom - e->lockTop,
                                    e->shadow.data() + size_t(e->lockTop) * e->texW, e->texW, e->mipmaps);
        if (e->paddedTwin)
            gfx->dev->UploadTexture(e->paddedTwin, 0, e->lockTop, e->texW, e->lockBottom - e->lockTop,
                                    e->shadow.data() + size_t(e->lockTop) * e->texW, e->texW);
        const int ow = e->imgW ? e->imgW : e->texW, oh = e->imgH ? e->imgH : e->texH;
        e->opaque = MarkOpaque(gfx->dev, e->glName, e->shadow.data(), ow, oh, e->texW);
    }
    std::vector<uint32_t>().swap(e->shadow);
}

// ---- render targets -------------------------------------------------------------------------

bool GfxIsTarget(PYX_Impl* e, pyxTarget* t) {
    for (pyxTarget* p = e->gfx->targets; p; p = p->next)
        if (p == t) return true;
    return false;
}

pyxTarget* PYX_Impl::Target_Create(int width, int height, bool zbuffer) {
    PyxGfx* g = gfx;
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide || !g->dev->IsCreated()) {
        char buf[64];
        snprintf(buf, sizeof buf, "Can't create render target texture: %08x", 0x8876086cu);
        _PostError(buf);
        return nullptr;
    }
    PyxTextureEntry t;
    t.texW = NextPow2(width);
    t.texH = NextPow2(height);
    t.glName = g->dev->CreateTexture(t.texW, t.texH, false);   // cleared below, as a surface
    t.devW = t.texW;
    t.devH = t.texH;
    if (!t.glName) {
        char buf[64];
        snprintf(buf, sizeof buf, "Can't create render target texture: %08x", 0x8007000eu);
        _PostError(buf);
        return nullptr;
    }
    pyxTarget* target = new pyxTarget();
    target->width = t.texW;
    target->height = t.texH;
    target->hasDepth = zbuffer;
    if (!g->dev->CreateSurface(t.glName, t.texW, t.texH, zbuffer, &target->surface)) {
        g->dev->DeleteTexture(t.glName);
        delete target;
        _PostError("Can't create render target depth buffer");
        return nullptr;
    }
    t.target = target;
    target->tex = AddEntry(g, t);
    // Starts cleared, like a fresh surface.
    g->dev->BindSurface(target->surface);
    g->dev->Clear(0, zbuffer);
    g->dev->BindSurface(g->curTarget ? g->curTarget->surface : g->dev->BackBuffer());
    target->next = g->targets;
    g->targets = target;
    return target;
}

void PYX_Impl::Target_Free(pyxTarget* target) {
    PyxGfx* g = gfx;
    if (!target) return;
    pyxTarget** link = &g->targets;
    while (*link && *link != target) link = &(*link)->next;
    if (!*link) return;
    *link = target->next;
    if (g->curTarget == target) {
        GfxFlush(this, g->vertArray == nullptr);
        g->curTarget = nullptr;
        g->dev->BindSurface(g->dev->BackBuffer());
    }
    PyxTextureEntry* e = g->Find(target->tex);
    if (e) {
        if (g->curTexture == target->tex) g->curTexture = 0;
        g->dev->DeleteTexture(e->glName);
        g->textures.erase(target->tex);
    }
    g->dev->DestroySurface(&target->surface);
    delete target;
}

pyxTexture PYX_Impl::Target_GetTexture(pyxTarget* target) { return target ? target->tex : 0; }

// ---- direct access: meshes on the same device -----------------------------------------------

class PyxDirectDevice : public pyxDirectDevice {
public:
    explicit PyxDirectDevice(PYX_Impl* e) : e_(e) {}

    struct Buffer {
        uint32_t glName = 0;
        bool indices = false;
        int count = 0;
        int maxIndex = -1;
    };
    struct State {
        Matrix4 world, view;
        pyxTexture tex;
        float factor;
    };

    void Begin() {
        world_ = Matrix4::Identity();
        view_ = e_->gfx->view;
        tex_ = 0;
        factor_ = 1.0f;
        saved_.clear();
    }

    pyxBuffer CreateVertexBuffer(const pyxVertex* vertices, int count) override {
        if (!vertices || count <= 0 || count > 65536) return 0;
        Buffer b;
        b.glName = e_->gfx->dev->CreateBuffer(false, vertices, size_t(count) * sizeof(pyxVertex));
        if (!b.glName) return 0;
        b.count = count;
        return Add(b);
    }
    pyxBuffer CreateIndexBuffer(const uint16_t* indices, int count) override {
        if (!indices || count <= 0) return 0;
        Buffer b;
        b.glName = e_->gfx->dev->CreateBuffer(true, indices, size_t(count) * 2);
        if (!b.glName) return 0;
        b.indices = true;
        b.count = count;
        for (int i = 0; i < count; ++i)
            if (indices[i] > b.maxIndex) b.maxIndex = indices[i];
        return Add(b);
    }
    void ReleaseBuffer(pyxBuffer buffer) override {
        auto it = buffers_.find(buffer);
        if (it == buffers_.end()) return;
        e_->gfx->dev->DeleteBuffer(it->second.glName);
        buffers_.erase(it);
    }
    void GetTransform(int which, pyxMatrix* out) override {
        if (!out) return;
        *out = (which == PYX_TRANSFORM_VIEW ? view_ : world_).ToPyx();
    }
    void SetTransform(int which, const pyxMatrix& m) override {
        if (which == PYX_TRANSFORM_VIEW)
            view_ = Matrix4::FromPyx(m);
        else if (which == PYX_TRANSFORM_WORLD)
            world_ = Matrix4::FromPyx(m);
    }
    void SetTexture(pyxTexture tex) override { tex_ = tex; }
    void SetAlphaFactor(float factor) override { factor_ = factor; }
    void DrawIndexedTriangles(pyxBuffer vertices, int vertexCount, pyxBuffer indices, int triangleCount) override {
        if (!e_->bSceneOpen || triangleCount <= 0) return;
        auto v = buffers_.find(vertices), i = buffers_.find(indices);
        if (v == buffers_.end() || i == buffers_.end() || v->second.indices || !i->second.indices) return;
        // Indices past the vertices would read outside the buffer.
        if (triangleCount > i->second.count / 3 || i->second.maxIndex >= v->second.count ||
            i->second.maxIndex >= vertexCount)
            return;
        plat::GLRenderState st;
        st.colorOp = plat::GLOP_TEXTURE;
        st.alphaBlend = true;
        st.depthTest = GfxDepthTest(e_);
        st.depthWrite = (e_->gfx->curBlend & PYX_BLEND_ZWRITE) != 0;
        st.alphaFactor = factor_;
        st.tex0 = GfxGLName(e_, tex_);
        GfxFillMvp(e_, world_ * view_, st.mvp);
        e_->gfx->dev->DrawMesh(v->second.glName, i->second.glName, triangleCount, st);
    }
    void SaveState() override { saved_.push_back(State{world_, view_, tex_, factor_}); }
    void RestoreState() override {
        if (saved_.empty()) return;
        const State& s = saved_.back();
        world_ = s.world;
        view_ = s.view;
        tex_ = s.tex;
        factor_ = s.factor;
        saved_.pop_back();
    }
    void EvictManagedResources() override {}

    void ReleaseAll() {
        for (auto& b : buffers_) e_->gfx->dev->DeleteBuffer(b.second.glName);
        buffers_.clear();
    }

private:
    pyxBuffer Add(const Buffer& b) {
        pyxBuffer id = next_++;
        if (next_ == 0) next_ = 1;
        buffers_[id] = b;
        return id;
    }

    PYX_Impl* e_;
    std::map<pyxBuffer, Buffer> buffers_;
    pyxBuffer next_ = 1;
    Matrix4 world_ = Matrix4::Identity(), view_ = Matrix4::Identity();
    pyxTexture tex_ = 0;
    float factor_ = 1.0f;
    std::vector<State> saved_;
};

PyxDirectDevice* GfxNewDirectDevice(PYX_Impl* e) { return new PyxDirectDevice(e); }
void GfxDeleteDirectDevice(PyxDirectDevice* d) { delete d; }

bool PYX_Impl::Gfx_BeginDirectAccess(pyxDirectDevice** device, void** vertexBuffer) {
    PyxGfx* g = gfx;
    if (!g->dev->IsCreated()) return false;
    if (g->vertArray) {
        GfxFlush(this, true);
        g->bRelockAfterDirect = true;
    }
    g->direct->Begin();
    g->bDirectOpen = true;
    if (device) *device = g->direct;
    if (vertexBuffer) *vertexBuffer = g->vertStore.data();
    return true;
}

void PYX_Impl::Gfx_EndDirectAccess() {
    PyxGfx* g = gfx;
    if (g->bRelockAfterDirect) {
        g->vertArray = g->vertStore.data();
        g->nPrim = 0;
        g->bRelockAfterDirect = false;
    }
    g->curTexture = 0;
    g->bDirectOpen = false;
}

// ---- releasing everything -------------------------------------------------------------------

void GfxReleaseResources(PYX_Impl* e) {
    PyxGfx* g = e->gfx;
    delete g->prefetch;
    g->prefetch = nullptr;
    if (g->direct) g->direct->ReleaseAll();
    while (g->targets) e->Target_Free(g->targets);
    for (auto& t : g->textures) {
        g->dev->DeleteTexture(t.second.glName);
        g->dev->DeleteTexture(t.second.paddedTwin);
    }
    g->textures.clear();
    g->curTexture = 0;
    g->curTarget = nullptr;
}

// ---- snapshots ------------------------------------------------------------------------------

static bool WriteBmp(const char* path, int w, int h, const std::vector<uint32_t>& argb) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    int rowBytes = (w * 3 + 3) & ~3;
    uint32_t dataSize = uint32_t(rowBytes) * h;
    uint8_t hdr[54] = {0};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) hdr[at + i] = uint8_t(v >> (8 * i));
    };
    hdr[0] = 'B';
    hdr[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    hdr[26] = 1;
    hdr[28] = 24;
    put32(34, dataSize);
    bool ok = fwrite(hdr, 1, sizeof hdr, f) == sizeof hdr;
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int y = h - 1; ok && y >= 0; --y) {  // bottom row first
        const uint32_t* src = &argb[size_t(y) * w];
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uint8_t(src[x]);
            row[3 * x + 1] = uint8_t(src[x] >> 8);
            row[3 * x + 2] = uint8_t(src[x] >> 16);
        }
        ok = fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return fclose(f) == 0 && ok;
}

void PYX_Impl::System_Snapshot(const char* filename) {
    PyxGfx* g = gfx;
    if (!g->dev->IsCreated()) return;
    std::string path;
    if (filename) {
        path = filename;
    } else {
        // The first unused number, so no shot is ever overwritten.
        for (int n = 0; n < 1000; ++n) {
            char name[32];
            snprintf(name, sizeof name, "shot%03d.bmp", n);
            std::string p = szAppPath + name;
            struct stat st;
            if (stat(p.c_str(), &st) != 0) {
                path = p;
                break;
            }
        }
        if (path.empty()) return;
    }
    // What the window shows: the back buffer as drawn into the drawable, bars included.
    g->dev->BindSurface(g->dev->BackBuffer());
    int w = 0, h = 0;
    g->dev->DrawableSize(&w, &h);
    std::vector<uint32_t> px(size_t(w) * h);
    g->dev->ReadPixels(0, 0, w, h, px.data());
    if (g->curTarget) g->dev->BindSurface(g->curTarget->surface);
    if (!WriteBmp(path.c_str(), w, h, px)) System_Log("Can't write snapshot %s", path.c_str());
}
