// The OpenGL 3.3 core device under the engine's batch renderer: one shader program driven by the
// render state handed in with every draw (nothing is inferred from earlier draws), a dynamic
// vertex buffer, a static quad index buffer, textures and framebuffer-object render targets.
//
// The screen is the window's own framebuffer: the back buffer is a size (the logical screen, or
// the video mode when wide-screen fitting is on), drawn into the window's drawable through the
// viewport, scaled to fit and centred when the window has another size. Render targets keep row
// 0 at the top, like every texture; the window's rows run bottom-up, so the flip between the two
// is in the projection (FlipsRows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// How the fragment colour is formed.
enum GLColorOp {
    GLOP_MODULATE = 0,  // texture x vertex colour
    GLOP_ADD = 1,       // texture + vertex colour (alpha modulated)
    GLOP_DIFFUSE = 2,   // vertex colour, alpha texture x vertex alpha
    GLOP_TEXTURE = 3,   // texture colour, alpha texture alpha x factor (meshes)
    GLOP_DUAL = 4,      // texture 1 over texture 0 by the vertex alpha
};

struct GLRenderState {
    int colorOp = GLOP_MODULATE;
    bool alphaBlend = true;     // destination factor inverse source alpha, else one
    bool blend = true;          // false: every fragment is opaque, so blending would change nothing
    bool alphaTest = true;      // alpha at least 1/255
    bool depthTest = false;
    bool depthWrite = false;
    float alphaFactor = 1.0f;
    uint32_t tex0 = 0, tex1 = 0;// GL texture names, 0 = white
    float mvp[16] = {};         // row-major, row vectors, already in GL clip space
};

// Where a back buffer of bw x bh pixels sits in a window of ww x wh pixels: scaled by one factor
// to the largest size that fits, centred, the rest left as bars. The same fit serves drawable
// pixels (the picture) and window pixels (the mouse).
struct ViewFit {
    int x = 0, y = 0, w = 0, h = 0;   // the picture, top-left origin, window pixels
    double scaleX = 1.0, scaleY = 1.0;// window pixels per back-buffer pixel
    static ViewFit Compute(int bw, int bh, int ww, int wh);
    bool Covers(int ww, int wh) const { return x == 0 && y == 0 && w == ww && h == wh; }
    // Window pixels to back-buffer pixels and back (not clamped).
    void ToBack(double wx, double wy, double* bx, double* by) const;
    void ToWindow(double bx, double by, double* wx, double* wy) const;
};

// One drawing surface: the window (fbo 0) or a render target.
struct GLSurface {
    uint32_t fbo = 0;
    uint32_t color = 0;         // the render target's texture (not owned)
    uint32_t depth = 0;         // renderbuffer, 0 = none
    int width = 0, height = 0;  // for the window: the back-buffer size
};

class GLDevice {
public:
    GLDevice();
    ~GLDevice();

    // Makes a GL 3.3 core context on the (OpenGL-capable) SDL window and the device objects.
    // The window's framebuffer needs a depth buffer of its own when the screen is to have one
    // (plat::CreateWindow asks for it).
    bool Create(void* window, std::string* error);
    void Destroy();
    bool IsCreated() const { return context_ != nullptr; }
    std::string Renderer() const;
    // Makes the device's context current again (another GL user on the thread may have taken it).
    void MakeCurrent();

    // ---- surfaces ---------------------------------------------------------------------------
    // The back buffer's size: what the projection and the viewport of the screen map.
    bool SetBackBuffer(int width, int height, bool depth);
    const GLSurface& BackBuffer() const { return back_; }
    bool CreateSurface(uint32_t colorTexture, int width, int height, bool depth, GLSurface* out);
    void DestroySurface(GLSurface* s);
    void BindSurface(const GLSurface& s);  // also sets the viewport to the whole surface
    void SetViewport(int x, int y, int w, int h);  // in surface pixels, y from the top row
    void Clear(uint32_t argb, bool depth);
    // Starts a frame on the window: a picture that does not fill the window gets black bars.
    void BeginWindowFrame();
    // Swaps the window's buffers.
    void Present();
    // Asks for vertical sync (true) or none; false when the driver refuses the setting.
    bool SetSwapInterval(bool vsync);
    // Reads pixels of the bound surface, row 0 at the top, as ARGB; on the window in drawable
    // pixels (the back buffer as drawn, bars included). After a present this is the frame just
    // shown where the driver keeps the back buffer across the swap (copy swaps, as Mesa's).
    void ReadPixels(int x, int y, int w, int h, uint32_t* argb);
    // True while the bound surface is the window, whose rows run bottom-up.
    bool WindowBound() const { return bound_ == &back_; }
    // The window's drawable size (the back-buffer size when it cannot be read).
    void DrawableSize(int* w, int* h) const;
    // Where the back buffer lies in the drawable now.
    ViewFit CurrentFit() const;

    // ---- textures ---------------------------------------------------------------------------
    // A texture of width x height texels, its pixels (tightly packed ARGB rows, or none: left
    // undefined for the caller's first upload) given at once. With a mip chain (made from the
    // pixels given) it is sampled by normalised coordinates, as usual.
    //
    // Given padW and padH (and no mip chain) it holds a picture of any size that callers address
    // as the top-left part of a larger, padded texture of padW x padH texels (powers of two), whose
    // margin is transparent black: the device turns their coordinates into texels of the
    // picture and samples exactly what the padded texture would give, edge clamping and the
    // transparent margin included, without keeping the margin.
    uint32_t CreateTexture(int width, int height, bool mipmaps, const uint32_t* argb = nullptr, int padW = 0,
                           int padH = 0);
    // Uploads rows [top, bottom) of a tightly packed ARGB picture `width` texels wide into the
    // texture's rows from `at` on (from `top` when at is negative).
    void UploadTexture(uint32_t tex, int width, int top, int bottom, const uint32_t* argb, bool mipmaps, int at = -1);
    void DeleteTexture(uint32_t tex);
    // Reads level 0 back as tightly packed ARGB rows (width x height of the texture).
    bool ReadTexture(uint32_t tex, int width, int height, uint32_t* argb);
    // Texture filtering: linear when on; anisotropic when off (linear where the driver has none,
    // or where its anisotropic sampling blurs pictures drawn at their own size).
    void SetFiltering(bool linear);
    bool FilterLinear() const { return filterLinear_; }
    // Whether sampling reaches further than linear filtering (anisotropy above 1 is in use).
    bool Anisotropic() const { return anisotropy_ > 1.0f; }
    // The viewport in the bound surface's pixels (x, y from GL's bottom row, width, height).
    const int* Viewport() const { return viewport_; }

    // ---- drawing ----------------------------------------------------------------------------
    // Batch vertices: 24-byte records (x, y, z, ARGB, u, v). primitive: 2 lines, 3 triangles,
    // 4 quads (drawn through the static index pattern).
    void DrawBatch(int primitive, const void* vertices, int primitiveCount, const GLRenderState& st);
    // One quad of 32-byte two-texture vertices (x, y, z, ARGB, u0, v0, u1, v1).
    void DrawDualQuad(const void* vertices, const GLRenderState& st);
    // Mesh buffers of the direct-access layer.
    uint32_t CreateBuffer(bool indices, const void* data, size_t bytes);
    void DeleteBuffer(uint32_t buffer);
    void DrawMesh(uint32_t vertexBuffer, uint32_t indexBuffer, int triangleCount, const GLRenderState& st);

    // Draw calls issued since Create (tests check the flush rules with it), and how many of them
    // went without blending.
    uint64_t drawCalls = 0;
    uint64_t unblendedDraws = 0;

    static const int kBatchVertices = 4000;
    static const int kBatchQuads = 1000;

private:
    void ApplyState(const GLRenderState& st);
    void BindBatchLayout(uint32_t vbo, int stride, bool dual, size_t offset);
    size_t StreamVertices(const void* data, size_t bytes);
    static const size_t kRingBytes = 4u << 20;
    size_t ringOffset_ = 0;

    void* window_ = nullptr;
    void* context_ = nullptr;
    struct Program {
        uint32_t id = 0;
        int uMvp = -1, uHasTex1 = -1, uFactor = -1, uMap0 = -1, uMap1 = -1;
    };
    static const int kModes = 5;
    // How a texture unit samples: nothing bound, a normalised texture, a picture addressed by the
    // coordinates of its padded texture.
    enum TexKind { TEXK_NONE = 0, TEXK_NORMAL = 1, TEXK_PICTURE = 2 };
    struct TexInfo {
        int kind = TEXK_NORMAL;
        float map[4] = {1, 1, 0, 0};   // pictures: padded size (coordinates to texels), upper clamp
    };
    // Programs by colour operation, kinds of texture 0 and 1 and alpha test, made on first use.
    static const int kPrograms = kModes * 3 * 3 * 2;
    Program programs_[kPrograms];
    uint32_t vertexShader_ = 0;
    const Program* ProgramFor(int mode, int kind0, int kind1, bool alphaTest);
    const TexInfo* Info(uint32_t tex) const;
    std::vector<TexInfo> texInfo_;  // by GL name
    uint32_t pictureSampler_ = 0;
    uint32_t vao_ = 0;
    uint32_t batchVbo_ = 0;
    uint32_t quadIbo_ = 0;
    uint32_t sampler_ = 0;
    bool filterLinear_ = true;
    float anisotropy_ = 1.0f;
    int viewport_[4] = {0, 0, 0, 0};
    GLSurface back_;            // the window; width and height are the back buffer's
    const GLSurface* bound_ = nullptr;
    int boundW_ = 0, boundH_ = 0;
};

}  // namespace plat
