#include "engine/platform/GLDevice.h"
#include "engine/platform/GLDeviceFrame.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// Texture coordinates are scaled here, once a vertex, for textures whose callers address them
// as a texture of another size (a picture kept at its own size inside its padded texture).
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aCol;
layout(location = 2) in vec2 aUV0;
layout(location = 3) in vec2 aUV1;
uniform mat4 uMvp;
uniform vec2 uScale0;
uniform vec2 uScale1;
uniform float uDepth;
out vec4 vCol;
out vec2 vUV0;
out vec2 vUV1;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    // A depth of the draw's own where the frame masks its draws by depth.
    if (uDepth >= 0.0) gl_Position.z = (2.0 * uDepth - 1.0) * gl_Position.w;
    vCol = aCol;
    vUV0 = aUV0 * uScale0;
    vUV1 = aUV1 * uScale1;
}
)";

// Preceded by "#version 330 core" and the MODE, TEX0, TEX1, ALPHA_TEST and CENSUS defines: one
// program per colour operation and kind of texture (0 none, 1 normalised, 2 a rectangle sampled
// in texels), so no fragment pays for the branches of the others. The alpha
// test is only compiled in where it can change the picture: a fragment of alpha below 1/255
// blends to (almost exactly) nothing, so it matters only when the fragment writes depth; a
// shader without discard lets a software rasteriser keep its fast paths. CENSUS 1 and 2 keep
// only the fragments a census counts (texels of alpha 0; fragments of alpha 1).
const char* kFragmentShader = R"(
in vec4 vCol;
in vec2 vUV0;
in vec2 vUV1;
#if TEX0 == 2
uniform sampler2DRect uTex0;
#else
uniform sampler2D uTex0;
#endif
#if TEX1 == 2
uniform sampler2DRect uTex1;
#else
uniform sampler2D uTex1;
#endif
uniform float uFactor;
out vec4 fragColor;
void main() {
#if TEX0
    vec4 t0 = texture(uTex0, vUV0);
#else
    vec4 t0 = vec4(1.0);
#endif
    vec4 c;
#if MODE == 0
    c = t0 * vCol;
#elif MODE == 1
    c = vec4(min(t0.rgb + vCol.rgb, vec3(1.0)), t0.a * vCol.a);
#elif MODE == 2
    c = vec4(vCol.rgb, t0.a * vCol.a);
#elif MODE == 3
    c = vec4(t0.rgb, t0.a * uFactor);
#else
#if TEX1
    vec4 t1 = texture(uTex1, vUV1);
#else
    vec4 t1 = vec4(1.0);
#endif
    c = mix(t0, t1, vCol.a);
#endif
#if ALPHA_TEST
    // Alpha test: at least 1 of 255.
    if (c.a * 255.0 < 0.5) discard;
#endif
#if CENSUS == 1
    if (t0.a > 0.0) discard;
#elif CENSUS == 2
    if (c.a < 1.0) discard;
#endif
    fragColor = c;
}
)";

GLuint Compile(GLenum kind, const char* src, std::string* error, const char* prefix = "") {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {prefix, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLDevice::GLDevice() : frame_(new Frame()) {}

GLDevice::~GLDevice() { Destroy(); }

bool GLDevice::Create(void* window, std::string* error) {
    Destroy();
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w) {
        if (error) *error = "no window";
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        if (error) *error = SDL_GetError();
        return false;
    }
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available";
        SDL_GL_DeleteContext(ctx);
        return false;
    }
    window_ = window;
    context_ = ctx;
    hasClipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    clipControl_ = hasClipControl_;

    vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vertexShader_ || !ProgramFor(GLOP_MODULATE, 1, 0, false, 0)) {
        if (error && error->empty()) *error = "shader link failed";
        Destroy();
        return false;
    }

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(2, rings_);
    for (uint32_t r : rings_) {
        glBindBuffer(GL_ARRAY_BUFFER, r);
        glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
    }
    ring_ = 0;
    batchVbo_ = rings_[0];
    ringOffset_ = 0;

    // Quad n is drawn as the triangles (4n, 4n+1, 4n+2) and (4n+2, 4n+3, 4n).
    std::vector<uint16_t> idx(kBatchQuads * 6);
    for (int n = 0; n < kBatchQuads; ++n) {
        uint16_t b = uint16_t(4 * n);
        uint16_t* q = &idx[n * 6];
        q[0] = b;
        q[1] = uint16_t(b + 1);
        q[2] = uint16_t(b + 2);
        q[3] = uint16_t(b + 2);
        q[4] = uint16_t(b + 3);
        q[5] = b;
    }
    glGenBuffers(1, &quadIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 2, idx.data(), GL_STATIC_DRAW);

    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SetFiltering(true);
    glBindSampler(0, sampler_);
    glBindSampler(1, sampler_);

    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    drawCalls = 0;
    return true;
}

const GLDevice::Program* GLDevice::ProgramFor(int mode, int tex0, int tex1, bool alphaTest, int census) {
    if (mode != GLOP_DUAL) tex1 = 0;   // texture 1 is sampled by the two-texture mode alone
    if (mode == GLOP_DIFFUSE && tex0 == 0) mode = GLOP_MODULATE;   // both give the vertex colour
    Program& p = programs_[((((mode * 3 + tex0) * 3 + tex1) * 2) + (alphaTest ? 1 : 0)) * 3 + census];
    if (p.id) return &p;
    char prefix[192];
    snprintf(prefix, sizeof prefix,
             "#version 330 core\n#define MODE %d\n#define TEX0 %d\n#define TEX1 %d\n#define ALPHA_TEST %d\n#define CENSUS %d\n",
             mode, tex0, tex1, alphaTest ? 1 : 0, census);
    std::string error;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, &error, prefix);
    if (!fs) {
        fprintf(stderr, "GLDevice: %s\n", error.c_str());
        return nullptr;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader_);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDeleteShader(fs);
    // The compiler's built-in functions take several megabytes and the game links a handful of
    // programs, most of them in its first frames: let the driver free them until the next one.
    glReleaseShaderCompiler();
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(id);
        fprintf(stderr, "GLDevice: shader link failed\n");
        return nullptr;
    }
    p.id = id;
    p.uMvp = glGetUniformLocation(id, "uMvp");
    p.uFactor = glGetUniformLocation(id, "uFactor");
    p.uScale0 = glGetUniformLocation(id, "uScale0");
    p.uScale1 = glGetUniformLocation(id, "uScale1");
    p.uDepth = glGetUniformLocation(id, "uDepth");
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(id, "uTex1"), 1);
    return &p;
}

int GLDevice::Kind(uint32_t tex) const {
    if (!tex) return 0;
    return tex < texInfo_.size() && texInfo_[tex].rect ? 2 : 1;
}

uint32_t GLDevice::Target(uint32_t tex) const { return Kind(tex) == 2 ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D; }

GLDevice::TexInfo& GLDevice::Info(uint32_t tex) {
    if (texInfo_.size() <= tex) texInfo_.resize(size_t(tex) + 1);
    return texInfo_[tex];
}

void GLDevice::Touched(uint32_t tex) {
    if (tex) ++Info(tex).version;
}

void GLDevice::Destroy() {
    if (!context_) return;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    frame_->Forget();
    DropKept();
    DestroySurface(&back_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (nearest_) glDeleteSamplers(1, &nearest_);
    nearest_ = 0;
    texInfo_.clear();
    bufferVersion_.clear();
    bufferVertices_.clear();
    if (quadIbo_) glDeleteBuffers(1, &quadIbo_);
    for (int r = 0; r < 2; ++r) {
        if (ringFences_[r]) glDeleteSync(static_cast<GLsync>(ringFences_[r]));
        ringFences_[r] = nullptr;
        if (rings_[r]) glDeleteBuffers(1, &rings_[r]);
        rings_[r] = 0;
    }
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Program& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
        p = Program();
    }
    if (vertexShader_) glDeleteShader(vertexShader_);
    vertexShader_ = 0;
    sampler_ = quadIbo_ = batchVbo_ = vao_ = 0;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    window_ = nullptr;
    bound_ = nullptr;
}

void GLDevice::MakeCurrent() {
    if (context_ && SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

std::string GLDevice::Renderer() const {
    if (!context_) return std::string();
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(r ? r : "?") + ", " + (v ? v : "?");
}

// ---- surfaces -------------------------------------------------------------------------------

bool GLDevice::CreateSurface(uint32_t colorTexture, int width, int height, bool depth, GLSurface* out) {
    if (!context_ || !colorTexture) return false;
    GLSurface s;
    s.width = width;
    s.height = height;
    glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    s.color = colorTexture;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (depth) {
        glGenRenderbuffers(1, &s.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) {
        DestroySurface(&s);
        if (bound_) glBindFramebuffer(GL_FRAMEBUFFER, bound_->fbo);
        return false;
    }
    if (bound_) glBindFramebuffer(GL_FRAMEBUFFER, bound_->fbo);
    *out = s;
    return true;
}

void GLDevice::DestroySurface(GLSurface* s) {
    if (!context_) return;
    if (bound_ == s) bound_ = nullptr;
    if (s->fbo) glDeleteFramebuffers(1, &s->fbo);  // the texture stays its owner's
    if (s->depth) glDeleteRenderbuffers(1, &s->depth);
    *s = GLSurface();
}

bool GLDevice::SetBackBuffer(int width, int height, bool depth) {
    if (!context_ || width <= 0 || height <= 0) return false;
    if (Recording()) DrawRecorded(false);
    DropKept();
    // The window's own framebuffer: nothing to make, only the size the screen maps.
    bool wasBound = bound_ == &back_;
    back_ = GLSurface();
    back_.width = width;
    back_.height = height;
    (void)depth;
    if (wasBound || !bound_) BindSurface(back_);
    return true;
}

void GLDevice::DrawableSize(int* w, int* h) const {
    int dw = 0, dh = 0;
    if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    if (dw <= 0 || dh <= 0) {
        dw = back_.width;
        dh = back_.height;
    }
    *w = dw;
    *h = dh;
}

ViewFit GLDevice::CurrentFit() const {
    int dw, dh;
    DrawableSize(&dw, &dh);
    return ViewFit::Compute(back_.width, back_.height, dw, dh);
}

void GLDevice::BindSurface(const GLSurface& s) {
    // The window's recorded draws go first: a render target's contents may be what they sample.
    if (&s != &back_ && Recording()) DrawRecorded(false);
    if (&s != &back_) Touched(s.color);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    bound_ = &s;
    boundW_ = s.width;
    boundH_ = s.height;
    SetViewport(0, 0, s.width, s.height);
}

void GLDevice::SetViewport(int x, int y, int w, int h) {
    if (bound_ != &back_) {
        // Render targets: row 0 is GL's bottom row, and it holds the picture's top.
        glViewport(x, y, w, h);
        viewport_[0] = x;
        viewport_[1] = y;
        viewport_[2] = w;
        viewport_[3] = h;
        return;
    }
    // The window: back-buffer pixels through the fit into drawable pixels, rows bottom-up.
    int dw, dh;
    DrawableSize(&dw, &dh);
    ViewFit f = ViewFit::Compute(back_.width, back_.height, dw, dh);
    double l = f.x + x * f.scaleX, r = f.x + (x + w) * f.scaleX;
    double t = f.y + y * f.scaleY, b = f.y + (y + h) * f.scaleY;
    int il = int(std::lround(l)), ir = int(std::lround(r)), it = int(std::lround(t)), ib = int(std::lround(b));
    viewport_[0] = il;
    viewport_[1] = dh - ib;
    viewport_[2] = ir - il > 0 ? ir - il : 1;
    viewport_[3] = ib - it > 0 ? ib - it : 1;
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

void GLDevice::Clear(uint32_t argb, bool depth) {
    if (!context_) return;
    Cmd& c = Record(CMD_CLEAR, nullptr, nullptr, 0);
    c.key.clearColor = argb;
    c.key.clearDepth = depth ? 1 : 0;
    if (bound_ == &back_) {
        // On the window only the back buffer's picture is cleared: the bars around it stay black.
        int dw = 0, dh = 0;
        DrawableSize(&dw, &dh);
        const ViewFit f = ViewFit::Compute(back_.width, back_.height, dw, dh);
        if (!f.Covers(dw, dh)) {
            c.key.scissor[0] = f.x;
            c.key.scissor[1] = dh - f.y - f.h;
            c.key.scissor[2] = f.w;
            c.key.scissor[3] = f.h;
        }
    } else {
        Touched(bound_ ? bound_->color : 0);
    }
    Submit();
}

void GLDevice::BeginWindowFrame() {
    if (!context_ || bound_ != &back_) return;
    int dw, dh;
    DrawableSize(&dw, &dh);
    if (ViewFit::Compute(back_.width, back_.height, dw, dh).Covers(dw, dh)) return;
    // The bars are nobody's drawing: keep them black whatever the buffers held before.
    Cmd& c = Record(CMD_CLEAR, nullptr, nullptr, 0);
    c.key.clearColor = 0xFF000000u;
    Submit();
}

void GLDevice::Present() {
    if (!context_) return;
    if (Recording()) DrawRecorded(true);
    frame_->direct = false;
    if (census_) {
        ++census_->frames;
        census_->last.swap(census_->lastFrame);
        census_->lastFrame.clear();
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    FramePresented();
}

bool GLDevice::SetSwapInterval(bool vsync) {
    if (!context_) return false;
    return SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
}

void GLDevice::ReadPixels(int x, int y, int w, int h, uint32_t* argb) {
    if (!context_ || w <= 0 || h <= 0) return;
    if (Recording()) DrawRecorded(false);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (bound_ != &back_) {
        glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
        return;
    }
    int dw, dh;
    DrawableSize(&dw, &dh);
    glReadBuffer(GL_BACK);
    glReadPixels(x, dh - y - h, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    // GL gives the bottom row first.
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        uint32_t* a = argb + size_t(top) * w;
        uint32_t* b = argb + size_t(bottom) * w;
        memcpy(row.data(), a, size_t(w) * 4);
        memcpy(a, b, size_t(w) * 4);
        memcpy(b, row.data(), size_t(w) * 4);
    }
}

// ---- the fit of the back buffer in the window ---------------------------------------------

ViewFit ViewFit::Compute(int bw, int bh, int ww, int wh) {
    ViewFit f;
    if (bw <= 0 || bh <= 0 || ww <= 0 || wh <= 0 || (bw == ww && bh == wh)) {
        f.w = ww > 0 ? ww : bw;
        f.h = wh > 0 ? wh : bh;
        return f;
    }
    double s = std::min(double(ww) / bw, double(wh) / bh);
    int pw = int(std::lround(bw * s)), ph = int(std::lround(bh * s));
    if (pw > ww) pw = ww;
    if (ph > wh) ph = wh;
    f.x = (ww - pw) / 2;
    f.y = (wh - ph) / 2;
    f.w = pw;
    f.h = ph;
    f.scaleX = double(pw) / bw;
    f.scaleY = double(ph) / bh;
    return f;
}

void ViewFit::ToBack(double wx, double wy, double* bx, double* by) const {
    *bx = (wx - x) / scaleX;
    *by = (wy - y) / scaleY;
}

void ViewFit::ToWindow(double bx, double by, double* wx, double* wy) const {
    *wx = x + bx * scaleX;
    *wy = y + by * scaleY;
}

// ---- textures -------------------------------------------------------------------------------

namespace {

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Levels 1 and up of the bound 2D texture, made from its level 0 texels (w x h, packed rows;
// null: read back from the texture). Sides that are powers of two are halved here, as the
// driver's own blit would (the same texels: tested against it), without the blit program the
// driver compiles at its first use and the wait for its rasteriser at every call; other sizes
// are left to the driver.
void MakeMipChain(int w, int h, const uint32_t* argb) {
    if (!PowerOfTwo(w) || !PowerOfTwo(h)) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    std::vector<uint32_t> level0;
    if (!argb) {
        level0.resize(size_t(w) * h);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, level0.data());
        argb = level0.data();
    }
    GLint format = GL_RGBA8;   // every level takes the format of level 0
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    std::vector<uint32_t> a, b((size_t(w) * h + 1) / 2);
    const uint32_t* from = argb;
    for (int level = 1; w > 1 || h > 1; ++level) {
        HalveImage(from, w, h, b.data());
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        glTexImage2D(GL_TEXTURE_2D, level, format, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, b.data());
        a.swap(b);
        from = a.data();
        b.resize(a.size());
    }
}

}  // namespace

uint32_t GLDevice::CreateTexture(int width, int height, bool mipmaps, const uint32_t* argb, int addressW,
                                 int addressH) {
    if (!context_ || width <= 0 || height <= 0) return 0;
    if (addressW <= 0) addressW = width;
    if (addressH <= 0) addressH = height;
    const bool rect = !mipmaps && (addressW != width || addressH != height);
    const GLenum target = rect ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    GLuint t = 0;
    glGenTextures(1, &t);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    // BGRA bytes (ARGB words on a little-endian machine), kept as 8 bits a channel. (The unsized
    // format would spare the software rasteriser turning them into its own order, but it takes
    // another layout there, sampled with other rounding in rectangle textures than in the rest:
    // a picture at its own size would no longer draw as its padded texture.)
    glTexImage2D(target, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t);
        glBindTexture(target, 0);
        return 0;
    }
    int levels = 0;
    if (mipmaps)
        for (int s = width > height ? width : height; s > 1; s >>= 1) ++levels;
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels);
    if (mipmaps && argb) MakeMipChain(width, height, argb);
    glBindTexture(target, 0);
    TexInfo& info = Info(t);
    const uint32_t version = info.version;
    info = TexInfo();
    info.version = version + 1;
    info.rect = rect;
    // A rectangle texture takes texels: the coordinates are scaled by the (power of two) size
    // callers address, which changes no bit of them but the exponent.
    info.scale[0] = rect ? float(addressW) : 1.0f;
    info.scale[1] = rect ? float(addressH) : 1.0f;
    info.texel[0] = float(addressW);
    info.texel[1] = float(addressH);
    info.w = width;
    info.h = height;
    info.mipmaps = mipmaps;
    return t;
}

void GLDevice::SetTexelBounds(uint32_t tex, const int* opaque, const int* seen) {
    if (!tex) return;
    if (Recording()) DrawRecorded(false);
    TexInfo& info = Info(tex);
    auto clip = [&info](const int* r, int* out) {
        const int c[4] = {std::max(0, r[0]), std::max(0, r[1]), std::min(info.w, r[2]), std::min(info.h, r[3])};
        const bool empty = c[2] <= c[0] || c[3] <= c[1];
        for (int i = 0; i < 4; ++i) out[i] = empty ? 0 : c[i];
    };
    clip(opaque, info.opaque);
    clip(seen, info.seen);
    info.seenKnown = true;
    ++info.version;
}

void GLDevice::UploadTexture(uint32_t tex, int x, int y, int w, int h, const uint32_t* argb, int pitch, bool mipmaps) {
    if (!context_ || !tex || w <= 0 || h <= 0 || !argb) return;
    if (Recording()) DrawRecorded(false);   // recorded draws sample what the texture held
    const GLenum target = Target(tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch > 0 ? pitch : 0);
    glTexSubImage2D(target, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The chain is made again from the whole of level 0 as it stands now.
    if (mipmaps && target == GL_TEXTURE_2D) MakeMipChain(Info(tex).w, Info(tex).h, nullptr);
    glBindTexture(target, 0);
    Touched(tex);
}

void GLDevice::DeleteTexture(uint32_t tex) {
    if (!context_ || !tex) return;
    if (Recording()) DrawRecorded(false);
    GLuint t = tex;
    glDeleteTextures(1, &t);
    TexInfo& info = Info(tex);
    const uint32_t version = info.version;
    info = TexInfo();
    info.version = version + 1;   // a texture made later under the same name is another one
}

bool GLDevice::ReadTexture(uint32_t tex, int width, int height, uint32_t* argb, int pitch) {
    if (!context_ || !tex || width <= 0 || height <= 0 || !argb) return false;
    const GLenum target = Target(tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, tex);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    bool ok = w == width && h == height;
    if (ok) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, pitch > 0 ? pitch : 0);
        glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    glBindTexture(target, 0);
    return ok;
}

void GLDevice::SetFiltering(bool linear) {
    if (!sampler_) return;
    if (Recording()) DrawRecorded(false);
    ++samplerVersion_;
    filterLinear_ = linear;
    // On: linear. Off: anisotropic, at most 4 (or 2) where the driver offers it, else linear.
    // Mip levels are taken whole (the nearest level); textures without a mip chain have their
    // highest level at 0, so this needs no chain.
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // Mesa's software rasterisers sample anisotropically even where a texel meets a pixel one to
    // one, which blurs every picture drawn at its own size: there the off setting stays linear.
    anisotropy_ = 1.0f;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool softwareBlurs = renderer && (strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe"));
    if (!softwareBlurs && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        GLfloat use = 1.0f;
        if (!linear) use = most >= 4.0f ? 4.0f : most >= 2.0f ? 2.0f : 1.0f;
        glSamplerParameterf(sampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, use);
        anisotropy_ = use;
    }
}

// ---- drawing --------------------------------------------------------------------------------

void GLDevice::ApplyState(const GLRenderState& st, int census, const Mask* mask) {
    int mode = st.colorOp >= 0 && st.colorOp < kModes ? st.colorOp : GLOP_MODULATE;
    const bool test = st.alphaTest && st.depthTest && st.depthWrite;
    const int k0 = Kind(st.tex0), k1 = Kind(st.tex1);
    const Program* p = ProgramFor(mode, k0, k1, test, census);
    if (!p) return;
    const bool masked = mask && mask->func;
    glUseProgram(p->id);
    glUniformMatrix4fv(p->uMvp, 1, GL_FALSE, st.mvp);
    glUniform1f(p->uFactor, st.alphaFactor);
    glUniform1f(p->uDepth, masked ? mask->depth : -1.0f);
    static const TexInfo plain;
    const TexInfo& i0 = st.tex0 && st.tex0 < texInfo_.size() ? texInfo_[st.tex0] : plain;
    const TexInfo& i1 = st.tex1 && st.tex1 < texInfo_.size() ? texInfo_[st.tex1] : plain;
    glUniform2fv(p->uScale0, 1, i0.scale);
    glUniform2fv(p->uScale1, 1, i1.scale);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(k1 == 2 ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D, st.tex1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(k0 == 2 ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D, st.tex0);
    // The kept picture is copied texel for texel.
    glBindSampler(0, st.tex0 && st.tex0 == frame_->color ? nearest_ : sampler_);
    // The window's alpha stays 1 (a compositing desktop would show through anything less): blended,
    // its alpha takes a + 1 (1 - a); unblended draws leave it alone. Render targets keep the alpha
    // drawn, which is what later draws of their textures blend by.
    const bool window = bound_ == &back_;
    if (st.blend) {
        glEnable(GL_BLEND);
        const GLenum dst = st.alphaBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
        if (window) glBlendFuncSeparate(GL_SRC_ALPHA, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_SRC_ALPHA, dst);
    } else {
        // Source alpha 1 blends to the source exactly: a software rasteriser then copies.
        glDisable(GL_BLEND);
    }
    const GLboolean colour = mask && !mask->colour ? GL_FALSE : GL_TRUE;
    glColorMask(colour, colour, colour, window && !st.blend ? GL_FALSE : colour);
    if (masked) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GLenum(mask->func));
        glDepthMask(mask->write ? GL_TRUE : GL_FALSE);
    } else if (st.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(st.depthWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
}

void GLDevice::BindBatchLayout(uint32_t vbo, int stride, bool dual, size_t offset) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const char* base = reinterpret_cast<const char*>(0) + offset;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 12);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, base + 16);
    if (dual) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, base + 24);
    } else {
        glDisableVertexAttribArray(3);
        glVertexAttrib2f(3, 0.0f, 0.0f);
    }
}

// Writes vertices into the next free stretch of the streaming ring. The stretch is not in use
// by any queued draw, so the write needs no wait; when the ring is full the other one is taken,
// once the draws that read it last are done.
size_t GLDevice::StreamVertices(const void* data, size_t bytes) {
    size_t at = (ringOffset_ + 95) / 96 * 96;  // fits both vertex strides
    if (at + bytes > kRingBytes) {
        ringFences_[ring_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        ring_ ^= 1;
        batchVbo_ = rings_[ring_];
        if (ringFences_[ring_]) {
            GLsync fence = static_cast<GLsync>(ringFences_[ring_]);
            while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
            }
            glDeleteSync(fence);
            ringFences_[ring_] = nullptr;
        }
        at = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    void* p = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes),
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (p) {
        memcpy(p, data, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes), data);
    }
    ringOffset_ = at + bytes;
    return at;
}

void GLDevice::DrawBatch(int primitive, const void* vertices, int primitiveCount, const GLRenderState& st) {
    if (!context_ || primitiveCount <= 0) return;
    int perPrim = primitive == 2 ? 2 : (primitive == 3 ? 3 : 4);
    int maxPrim = kBatchVertices / perPrim;
    if (primitiveCount > maxPrim) primitiveCount = maxPrim;
    ++drawCalls;
    if (!st.blend) ++unblendedDraws;
    if (perPrim == 4 && cutQuads && CutToSeen(vertices, primitiveCount, st, &cut_)) vertices = cut_.data();
    Cmd& c = Record(CMD_BATCH, &st, vertices, size_t(primitiveCount) * perPrim * 24);
    c.key.primitive = perPrim;
    c.key.count = primitiveCount;
    Submit();
}

void GLDevice::DrawDualQuad(const void* vertices, const GLRenderState& st) {
    if (!context_) return;
    ++drawCalls;
    if (!st.blend) ++unblendedDraws;
    Cmd& c = Record(CMD_DUAL, &st, vertices, 4 * 32);
    c.key.primitive = 4;
    c.key.count = 1;
    Submit();
}

uint32_t GLDevice::CreateBuffer(bool indices, const void* data, size_t bytes) {
    if (!context_ || !data || !bytes) return 0;
    GLuint b = 0;
    glGenBuffers(1, &b);
    // Bound through the array target either way: the element target belongs to the VAO.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (bufferVersion_.size() <= b) bufferVersion_.resize(size_t(b) + 1, 0);
    ++bufferVersion_[b];
    // Meshes are judged by their vertices (see Describe): the pixels they may touch, and where the
    // driver cannot turn the kept picture by the clip origin, whether they meet pixel centres.
    if (bufferVertices_.size() <= b) bufferVertices_.resize(size_t(b) + 1);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (indices) bufferVertices_[b].clear();
    else bufferVertices_[b].assign(p, p + bytes / 24 * 24);
    return b;
}

void GLDevice::DeleteBuffer(uint32_t buffer) {
    if (!context_ || !buffer) return;
    if (Recording()) DrawRecorded(false);
    GLuint b = buffer;
    glDeleteBuffers(1, &b);
    if (buffer < bufferVersion_.size()) ++bufferVersion_[buffer];
    if (buffer < bufferVertices_.size()) std::vector<uint8_t>().swap(bufferVertices_[buffer]);
}

void GLDevice::DrawMesh(uint32_t vertexBuffer, uint32_t indexBuffer, int triangleCount, const GLRenderState& st) {
    if (!context_ || !vertexBuffer || !indexBuffer || triangleCount <= 0) return;
    ++drawCalls;
    if (!st.blend) ++unblendedDraws;
    Cmd& c = Record(CMD_MESH, &st, nullptr, 0);
    c.key.primitive = 3;
    c.key.count = triangleCount;
    c.key.vbo = vertexBuffer;
    c.key.ibo = indexBuffer;
    c.key.vboVersion = vertexBuffer < bufferVersion_.size() ? bufferVersion_[vertexBuffer] : 0;
    c.key.iboVersion = indexBuffer < bufferVersion_.size() ? bufferVersion_[indexBuffer] : 0;
    Submit();
}

}  // namespace plat
