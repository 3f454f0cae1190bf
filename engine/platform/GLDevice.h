// The OpenGL 3.3 core device under the engine's batch renderer: one shader program driven by the
// render state handed in with every draw (nothing is inferred from earlier draws), a dynamic
// vertex buffer, a static quad index buffer, textures, framebuffer-object surfaces and a
// back-buffer surface that is blitted to the window at present.
//
// Surfaces (back buffer, render targets) keep row 0 at the top, like every texture: the final
// blit to the window flips the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    bool alphaTest = true;      // alpha at least 1/255
    bool depthTest = false;
    bool depthWrite = false;
    float alphaFactor = 1.0f;
    uint32_t tex0 = 0, tex1 = 0;// GL texture names, 0 = white
    float mvp[16];              // row-major, row vectors, already in GL clip space
};

// One drawing surface: the back buffer or a render target.
struct GLSurface {
    uint32_t fbo = 0;
    uint32_t color = 0;         // texture (render target) or renderbuffer (back buffer)
    uint32_t depth = 0;         // renderbuffer, 0 = none
    int width = 0, height = 0;
};

class GLDevice {
public:
    GLDevice();
    ~GLDevice();

    // Makes a GL 3.3 core context on the (OpenGL-capable) SDL window and the device objects.
    bool Create(void* window, std::string* error);
    void Destroy();
    bool IsCreated() const { return context_ != nullptr; }
    std::string Renderer() const;
    // Makes the device's context current again (another GL user on the thread may have taken it).
    void MakeCurrent();

    // ---- surfaces ---------------------------------------------------------------------------
    bool SetBackBuffer(int width, int height, bool depth);
    const GLSurface& BackBuffer() const { return back_; }
    bool CreateSurface(uint32_t colorTexture, int width, int height, bool depth, GLSurface* out);
    void DestroySurface(GLSurface* s);
    void BindSurface(const GLSurface& s);  // also sets the viewport to the whole surface
    void SetViewport(int x, int y, int w, int h);  // in surface pixels, y from the top row
    void Clear(uint32_t argb, bool depth);
    // Blits the back buffer to the window (fitted to any drawable size) and swaps.
    void Present();
    void SetSwapInterval(bool vsync);
    // Reads pixels of the bound surface, row 0 at the top, as ARGB.
    void ReadPixels(int x, int y, int w, int h, uint32_t* argb);

    // ---- textures ---------------------------------------------------------------------------
    uint32_t CreateTexture(int width, int height, bool mipmaps);
    // Uploads rows [top, bottom) of a tightly packed ARGB picture of the texture's width.
    void UploadTexture(uint32_t tex, int width, int top, int bottom, const uint32_t* argb, bool mipmaps);
    void DeleteTexture(uint32_t tex);
    // Texture filtering for the engine's filter setting (linear either way, see the .cpp).
    void SetFiltering(bool anisotropic);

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

    // Draw calls issued since Create (tests check the flush rules with it).
    uint64_t drawCalls = 0;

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
        int uMvp = -1, uHasTex1 = -1, uAlphaTest = -1, uFactor = -1;
    };
    static const int kModes = 5;
    Program programs_[kModes][2];   // by colour operation, then with / without texture 0
    uint32_t vao_ = 0;
    uint32_t batchVbo_ = 0;
    uint32_t quadIbo_ = 0;
    uint32_t sampler_ = 0;
    float maxAniso_ = 0.0f;
    GLSurface back_;
    const GLSurface* bound_ = nullptr;
    int boundW_ = 0, boundH_ = 0;
};

}  // namespace plat
