// The OpenGL 3.3 core device under the engine's batch renderer: one shader program driven by the
// render state handed in with every draw (nothing is inferred from earlier draws), a dynamic
// vertex buffer, a static quad index buffer, textures and framebuffer-object render targets.
//
// The screen is the window's own framebuffer: the back buffer is a size (the logical screen, or
// the video mode when wide-screen fitting is on), drawn into the window's drawable through the
// viewport, scaled to fit and centred when the window has another size. Render targets keep row
// 0 at the top, like every texture; the window's rows run bottom-up, so the flip between the two
// is in the projection (FlipsRows).
//
// What is drawn into the window is kept until the frame is presented, and then drawn: draws that
// are the same as in the frames before (the same vertices, state and texture contents) and that
// no changed draw beneath them touches are kept drawn in a framebuffer of the window's size and
// copied into the window in one go, the rest drawn over it in their order (GLDevice::FrameReuse).
// The window shows the same pixels as if every draw had been made at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct GLBox;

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

// What the fragments of the draws cost: counted by the device, draw by draw, while a census is
// handed to it (a measuring aid of the benchmarks: every draw waits for its counts).
struct GLCensus {
    uint64_t blended = 0;       // fragments drawn with blending
    uint64_t unblended = 0;     // and without
    uint64_t transparent = 0;   // blended fragments whose texel has alpha 0 (they change nothing)
    uint64_t opaque = 0;        // blended fragments of alpha 1 (blending gives the fragment itself)
    uint64_t copied = 0;        // pixels copied from the kept draws into the window
    uint64_t frames = 0;        // frames presented
    uint64_t reused = 0;        // of them drawn over the kept draws
    uint64_t rebuilt = 0;       // of them that drew the kept draws anew
    // The draws of the last frame presented, in their order (and of the frame being drawn).
    struct Draw {
        uint32_t tex = 0;
        int primitives = 0;
        bool blended = true, kept = false;
        uint64_t fragments = 0, transparent = 0, opaque = 0;
    };
    std::vector<Draw> last, lastFrame;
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
    // Draws what the frame holds and swaps the window's buffers.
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
    // undefined for the caller's uploads) given at once. With a mip chain (made from the pixels
    // given) it is sampled at reduced sizes from its smaller levels.
    //
    // Callers address the texture by the coordinates of a texture of addressW x addressH texels
    // (0: its own size; powers of two): coordinate u samples texel u x addressW, as it would in a
    // texture of that size (the device keeps such a texture, without a mip chain, as a rectangle
    // texture, and turns coordinates into texels once a vertex, by the power of two).
    uint32_t CreateTexture(int width, int height, bool mipmaps, const uint32_t* argb = nullptr, int addressW = 0,
                           int addressH = 0);
    // Uploads w x h texels at (x, y) from ARGB rows `pitch` texels apart (0: w).
    void UploadTexture(uint32_t tex, int x, int y, int w, int h, const uint32_t* argb, int pitch = 0,
                       bool mipmaps = false);
    void DeleteTexture(uint32_t tex);
    // What is known of the texture's texels (x0, y0, x1, y1 each, in the texels callers address;
    // an empty rectangle, nothing): those of `opaque` are opaque, so where sampling stays inside
    // them, normal blending gives the fragment itself and hides whatever was drawn beneath; those
    // outside `seen` have alpha 0, so where sampling stays outside, blending changes nothing.
    void SetTexelBounds(uint32_t tex, const int* opaque, const int* seen);
    // Reads level 0 back as ARGB rows `pitch` texels apart (0: tightly packed); width x height
    // must be the texture's size.
    bool ReadTexture(uint32_t tex, int width, int height, uint32_t* argb, int pitch = 0);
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

    // Keeping unchanged draws of the window from frame to frame (on by default). Off, every
    // frame is drawn as it comes; the pixels are the same either way.
    void SetFrameReuse(bool on);
    bool FrameReuse() const { return reuse_; }
    // Counts the fragments of every draw while set (null: no counting).
    void SetCensus(GLCensus* census) { census_ = census; }

    // Draw calls issued since Create (tests check the flush rules with it), and how many of them
    // went without blending.
    uint64_t drawCalls = 0;
    uint64_t unblendedDraws = 0;
    // Frames presented over the kept draws, frames that drew the kept draws anew, and of the
    // first those that started from what the window still held.
    uint64_t framesOverKept = 0, framesKeptAnew = 0, framesOverWindow = 0;
    // Tests: false, a frame never starts from what the window held, but from the kept picture.
    bool trustWindow = true;
    // Tests: false, every quad is drawn whole, not cut down to the texels it shows.
    bool cutQuads = true;
    // Whether the kept picture is turned upside down by the clip origin, where the driver can
    // (on by default), or by the transform alone, as on drivers that cannot. Keeps anew.
    void SetClipControl(bool on);

    static const int kBatchVertices = 4000;
    static const int kBatchQuads = 1000;

private:
    struct Cmd;
    struct Frame;
    struct Program {
        uint32_t id = 0;
        int uMvp = -1, uFactor = -1, uScale0 = -1, uScale1 = -1, uDepth = -1;
    };
    // What the device knows of a texture name: how its coordinates are scaled, and a count of
    // the changes of its contents (kept draws that sample it are kept only while it stands).
    struct TexInfo {
        bool rect = false;                      // a rectangle texture, sampled in texels
        float scale[2] = {1.0f, 1.0f};          // coordinates to what the sampler takes
        float texel[2] = {1.0f, 1.0f};          // coordinates to texels
        int w = 0, h = 0;                       // as made
        bool mipmaps = false;
        int opaque[4] = {0, 0, 0, 0};           // texels known opaque (x0, y0, x1, y1)
        int seen[4] = {0, 0, 0, 0};             // and beyond which all have alpha 0
        bool seenKnown = false;
        uint32_t version = 0;
        // The texel coordinates (u0, v0, u1, v1) from which sampling can reach a seen texel:
        // texel k is reached from (k - 0.5, k + 1.5), here with `spare` more on each side.
        void SeenReach(double spare, double r[4]) const {
            r[0] = seen[0] > 0 ? seen[0] - 0.5 - spare : -1e300;
            r[1] = seen[1] > 0 ? seen[1] - 0.5 - spare : -1e300;
            r[2] = seen[2] < w ? seen[2] + 0.5 + spare : 1e300;
            r[3] = seen[3] < h ? seen[3] + 0.5 + spare : 1e300;
        }
    };
    // Fragment programs: by colour operation, the kinds of textures 0 and 1 (none, normal,
    // rectangle), alpha test, and what a census counts (0 nothing: the game's own; 1 texels of
    // alpha 0; 2 fragments of alpha 1).
    static const int kModes = 5;
    static const int kPrograms = kModes * 3 * 3 * 2 * 3;
    const Program* ProgramFor(int mode, int tex0, int tex1, bool alphaTest, int census);
    int Kind(uint32_t tex) const;
    uint32_t Target(uint32_t tex) const;
    TexInfo& Info(uint32_t tex);
    void Touched(uint32_t tex);

    // How a draw meets the depth buffer when the frame masks it to some cells of the window: not
    // at all (its own state), or at a depth of its own, written or tested.
    struct Mask {
        int func = 0;           // 0 none, else the GL depth function of the test
        bool write = false;
        bool colour = true;     // colours written
        float depth = -1.0f;    // the depth every fragment takes (below 0: the vertices' own)
    };
    void ApplyState(const GLRenderState& st, int census = 0, const Mask* mask = nullptr);
    void BindBatchLayout(uint32_t vbo, int stride, bool dual, size_t offset);
    size_t StreamVertices(const void* data, size_t bytes);
    // The draws of the frame: recorded while the window is bound, drawn when it is presented
    // (or as soon as anything else needs the window or a texture a recorded draw samples).
    bool Recording() const;
    Cmd& Record(int kind, const GLRenderState* st, const void* data, size_t bytes);
    void Submit();   // draws the draw just recorded at once unless the frame is being recorded
    // Draws a recorded draw (its vertices at v), with the census's fragments kept out when
    // census is set, masked by depth, and only inside clip (when not empty).
    void Execute(const Cmd& c, const uint8_t* v, int census = 0, const Mask* mask = nullptr, const int* clip = nullptr);
    void Count(const Cmd& c, const uint8_t* v, const Mask* mask = nullptr, const int* clip = nullptr);
    // A recorded draw counted inside each of the boxes (window pixels) it touches; unmasked, a
    // batch of several primitives is drawn in each box with those of them that touch it.
    void CountIn(const Cmd& c, const Mask* mask, const std::vector<GLBox>& boxes);
    // How many of the boxes the draw touches.
    long long Reached(const Cmd& c, const std::vector<GLBox>& boxes) const;
    bool Touches(const Cmd& c, const GLBox& b) const;   // any of the draw's boxes meets b
    // One recorded draw drawn several times over (box by box, or counted pass by pass) streams
    // its vertices once: the stretch they went to, while `sameDraw_` holds. Box by box, the
    // draw's state stays set after the first box (`skipState_`).
    bool sameDraw_ = false;
    bool skipState_ = false;
    std::vector<uint8_t> subset_;       // the primitives of a draw that touch one box
    const uint8_t* streamedFrom_ = nullptr;
    size_t streamedAt_ = 0, streamedEnd_ = 0;
    int streamedRing_ = -1;
    void DrawRecorded(bool mayReuse);
    void DropKept();
    // The parts of drawing a frame over the kept draws (GLDeviceFrame.cpp).
    void Describe(bool boxes);
    GLBox Seen(const uint8_t* quad, const Cmd& cmd, const TexInfo& t) const;
    bool CutToSeen(const void* vertices, int quads, const GLRenderState& st, std::vector<uint8_t>* out) const;
    std::vector<uint8_t> cut_;
    bool MakeKept(int w, int h);
    void DrawRects(const std::vector<int>& rects, uint32_t argb, uint32_t texture, const Mask* mask,
                   const std::vector<float>* depths = nullptr);
    void FillDepth(const std::vector<float>& cellDepth, float rest, bool clear = true);
    void ReadProbes(bool check);
    bool SoftwareKeepsBack();
    uint32_t nearest_ = 0;      // a sampler that takes texels whole (copies from the kept draws)
    void BindKept(bool on);
    bool intoKept_ = false;
    bool hasClipControl_ = false;   // the driver can take the clip origin at the top
    bool clipControl_ = false;      // and the kept picture is turned so (see BindKept)

    // Vertices stream through two rings taken in turn: a ring is written again only once the
    // draws that read it are done (a fence set when it was left), never re-allocated. A ring
    // holds about the busiest frame (the loading screen streams a little under half a megabyte);
    // a frame that streams more goes on in the other ring.
    static const size_t kRingBytes = 512u << 10;
    size_t ringOffset_ = 0;
    int ring_ = 0;
    uint32_t rings_[2] = {0, 0};
    void* ringFences_[2] = {nullptr, nullptr};

    void* window_ = nullptr;
    void* context_ = nullptr;
    Program programs_[kPrograms];
    uint32_t vertexShader_ = 0;
    std::vector<TexInfo> texInfo_;  // by GL name
    std::vector<uint32_t> bufferVersion_;  // by GL name
    // The vertex buffers' vertices (24 bytes each, x, y, z first), by GL name, kept only on a driver
    // without clip control: there, where a mesh lands is judged as a batch's vertices are (a mesh
    // without them is drawn every frame).
    std::vector<std::vector<uint8_t>> bufferVertices_;
    uint32_t vao_ = 0;
    uint32_t batchVbo_ = 0;         // the ring being written
    uint32_t quadIbo_ = 0;
    uint32_t sampler_ = 0;
    bool filterLinear_ = true;
    float anisotropy_ = 1.0f;
    uint32_t samplerVersion_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
    GLSurface back_;            // the window; width and height are the back buffer's
    const GLSurface* bound_ = nullptr;
    int boundW_ = 0, boundH_ = 0;

    bool reuse_ = true;
    GLCensus* census_ = nullptr;
    std::unique_ptr<Frame> frame_;
};

}  // namespace plat
