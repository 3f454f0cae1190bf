#include "engine/platform/GLDevice.h"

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

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aCol;
layout(location = 2) in vec2 aUV0;
layout(location = 3) in vec2 aUV1;
uniform mat4 uMvp;
out vec4 vCol;
out vec2 vUV0;
out vec2 vUV1;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vCol = aCol;
    vUV0 = aUV0;
    vUV1 = aUV1;
}
)";

// Preceded by "#version 330 core" and the MODE, TEX0, TEX1 and ALPHA_TEST defines: one program per
// colour operation and kind of texture, so no fragment pays for the branches of the others.
// TEXn: 0 none, 1 a normalised texture, 2 a picture at its own size addressed by the coordinates
// of its padded texture: uMapN.xy is the padded size, so coordinates become texels exactly (the
// padded sizes are powers of two), clamped as edge clamping of the padded texture would (half a
// texel in at the left and top; at the right and bottom only where the picture fills the padded
// size, uMapN.zw), and the border colour, transparent black, stands for the margin. The alpha test is only
// compiled in where it can change the picture: a fragment of alpha below 1/255 blends to (almost
// exactly) nothing, so it matters only when the fragment writes depth; a shader without discard
// lets a software rasteriser keep its fast paths.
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
uniform vec4 uMap0;
uniform vec4 uMap1;
uniform bool uHasTex1;
uniform float uFactor;
out vec4 fragColor;
void main() {
#if TEX0 == 2
    vec4 t0 = texture(uTex0, clamp(vUV0 * uMap0.xy, vec2(0.5), uMap0.zw));
#elif TEX0 == 1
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
#if TEX1 == 2
    vec4 t1 = texture(uTex1, clamp(vUV1 * uMap1.xy, vec2(0.5), uMap1.zw));
#elif TEX1 == 1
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

GLDevice::GLDevice() {}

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

    vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vertexShader_ || !ProgramFor(GLOP_MODULATE, TEXK_NORMAL, TEXK_NONE, false)) {
        if (error && error->empty()) *error = "shader link failed";
        Destroy();
        return false;
    }

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &batchVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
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
    // Pictures: what lies beyond their right and bottom edges is the padded texture's margin.
    glGenSamplers(1, &pictureSampler_);
    glSamplerParameteri(pictureSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(pictureSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glSamplerParameterfv(pictureSampler_, GL_TEXTURE_BORDER_COLOR, transparent);
    glSamplerParameteri(pictureSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(pictureSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    SetFiltering(true);
    glBindSampler(0, sampler_);
    glBindSampler(1, sampler_);

    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    drawCalls = 0;
    return true;
}

const GLDevice::Program* GLDevice::ProgramFor(int mode, int kind0, int kind1, bool alphaTest) {
    // Texture 1 is sampled by the two-texture mode alone.
    if (mode != GLOP_DUAL) kind1 = TEXK_NONE;
    Program& p = programs_[((mode * 3 + kind0) * 3 + kind1) * 2 + (alphaTest ? 1 : 0)];
    if (p.id) return &p;
    char prefix[160];
    snprintf(prefix, sizeof prefix, "#version 330 core\n#define MODE %d\n#define TEX0 %d\n#define TEX1 %d\n#define ALPHA_TEST %d\n",
             mode, kind0, kind1, alphaTest ? 1 : 0);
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
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(id);
        fprintf(stderr, "GLDevice: shader link failed\n");
        return nullptr;
    }
    p.id = id;
    p.uMvp = glGetUniformLocation(id, "uMvp");
    p.uHasTex1 = glGetUniformLocation(id, "uHasTex1");
    p.uFactor = glGetUniformLocation(id, "uFactor");
    p.uMap0 = glGetUniformLocation(id, "uMap0");
    p.uMap1 = glGetUniformLocation(id, "uMap1");
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(id, "uTex1"), 1);
    return &p;
}

const GLDevice::TexInfo* GLDevice::Info(uint32_t tex) const {
    static const TexInfo normal;
    return tex < texInfo_.size() ? &texInfo_[tex] : &normal;
}

void GLDevice::Destroy() {
    if (!context_) return;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    DestroySurface(&back_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (pictureSampler_) glDeleteSamplers(1, &pictureSampler_);
    pictureSampler_ = 0;
    texInfo_.clear();
    if (quadIbo_) glDeleteBuffers(1, &quadIbo_);
    if (batchVbo_) glDeleteBuffers(1, &batchVbo_);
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
    // On the window only the back buffer's picture is cleared: the bars around it stay black.
    ViewFit f;
    int dw = 0, dh = 0;
    bool bars = false;
    if (bound_ == &back_) {
        DrawableSize(&dw, &dh);
        f = ViewFit::Compute(back_.width, back_.height, dw, dh);
        bars = !f.Covers(dw, dh);
    }
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 (argb >> 24) / 255.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depth) {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bars) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(f.x, dh - f.y - f.h, f.w, f.h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

void GLDevice::BeginWindowFrame() {
    if (!context_ || bound_ != &back_) return;
    int dw, dh;
    DrawableSize(&dw, &dh);
    if (ViewFit::Compute(back_.width, back_.height, dw, dh).Covers(dw, dh)) return;
    // The bars are nobody's drawing: keep them black whatever the buffers held before.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLDevice::Present() {
    if (!context_) return;
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

bool GLDevice::SetSwapInterval(bool vsync) {
    if (!context_) return false;
    return SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
}

void GLDevice::ReadPixels(int x, int y, int w, int h, uint32_t* argb) {
    if (!context_ || w <= 0 || h <= 0) return;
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

uint32_t GLDevice::CreateTexture(int width, int height, bool mipmaps, const uint32_t* argb, int padW, int padH) {
    if (!context_ || width <= 0 || height <= 0) return 0;
    const bool picture = !mipmaps && padW > 0 && padH > 0;
    const GLenum target = picture ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    GLuint t = 0;
    glGenTextures(1, &t);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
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
    if (mipmaps && argb) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(target, 0);
    if (texInfo_.size() <= t) texInfo_.resize(size_t(t) + 1);
    TexInfo& info = texInfo_[t];
    info = TexInfo();
    if (picture) {
        if (padW < width) padW = width;
        if (padH < height) padH = height;
        info.kind = TEXK_PICTURE;
        info.map[0] = float(padW);
        info.map[1] = float(padH);
        // Edge clamping of the padded texture holds at the picture's own edge only where the
        // picture fills it; elsewhere the margin (the border colour) lies beyond.
        info.map[2] = padW == width ? width - 0.5f : 1e30f;
        info.map[3] = padH == height ? height - 0.5f : 1e30f;
    }
    return t;
}

void GLDevice::UploadTexture(uint32_t tex, int width, int top, int bottom, const uint32_t* argb, bool mipmaps, int at) {
    if (!context_ || !tex || bottom <= top) return;
    const GLenum target = Info(tex)->kind == TEXK_PICTURE ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(target, 0, 0, at < 0 ? top : at, width, bottom - top, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    argb + size_t(top) * width);
    if (mipmaps && target == GL_TEXTURE_2D) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(target, 0);
}

void GLDevice::DeleteTexture(uint32_t tex) {
    if (!context_ || !tex) return;
    GLuint t = tex;
    glDeleteTextures(1, &t);
    if (tex < texInfo_.size()) texInfo_[tex] = TexInfo();
}

bool GLDevice::ReadTexture(uint32_t tex, int width, int height, uint32_t* argb) {
    if (!context_ || !tex || width <= 0 || height <= 0 || !argb) return false;
    const GLenum target = Info(tex)->kind == TEXK_PICTURE ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, tex);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    bool ok = w == width && h == height;
    if (ok) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    }
    glBindTexture(target, 0);
    return ok;
}

void GLDevice::SetFiltering(bool linear) {
    if (!sampler_) return;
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
        glSamplerParameterf(pictureSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, use);
    }
}

// ---- drawing --------------------------------------------------------------------------------

void GLDevice::ApplyState(const GLRenderState& st) {
    int mode = st.colorOp >= 0 && st.colorOp < kModes ? st.colorOp : GLOP_MODULATE;
    const bool test = st.alphaTest && st.depthTest && st.depthWrite;
    const TexInfo* i0 = st.tex0 ? Info(st.tex0) : nullptr;
    const TexInfo* i1 = st.tex1 ? Info(st.tex1) : nullptr;
    const int k0 = i0 ? i0->kind : TEXK_NONE, k1 = i1 ? i1->kind : TEXK_NONE;
    const Program* p = ProgramFor(mode, k0, k1, test);
    if (!p) return;
    glUseProgram(p->id);
    glUniformMatrix4fv(p->uMvp, 1, GL_FALSE, st.mvp);
    glUniform1i(p->uHasTex1, st.tex1 != 0);
    glUniform1f(p->uFactor, st.alphaFactor);
    if (i0 && p->uMap0 >= 0) glUniform4fv(p->uMap0, 1, i0->map);
    if (i1 && p->uMap1 >= 0) glUniform4fv(p->uMap1, 1, i1->map);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(k1 == TEXK_PICTURE ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D, st.tex1);
    glBindSampler(1, k1 == TEXK_PICTURE ? pictureSampler_ : sampler_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(k0 == TEXK_PICTURE ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D, st.tex0);
    glBindSampler(0, k0 == TEXK_PICTURE ? pictureSampler_ : sampler_);
    if (st.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, st.alphaBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    } else {
        // Source alpha 1 blends to the source exactly: a software rasteriser then copies.
        glDisable(GL_BLEND);
        ++unblendedDraws;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (st.depthTest) {
        glEnable(GL_DEPTH_TEST);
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
// by any queued draw, so the write needs no wait; the ring is orphaned when it wraps.
size_t GLDevice::StreamVertices(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    size_t at = (ringOffset_ + 95) / 96 * 96;  // fits both vertex strides
    if (at + bytes > kRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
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
    int nVerts = primitiveCount * perPrim;
    ApplyState(st);
    size_t at = StreamVertices(vertices, size_t(nVerts) * 24);
    BindBatchLayout(batchVbo_, 24, false, at);
    if (primitive == 4) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glDrawElements(GL_TRIANGLES, primitiveCount * 6, GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(primitive == 2 ? GL_LINES : GL_TRIANGLES, 0, nVerts);
    }
    ++drawCalls;
}

void GLDevice::DrawDualQuad(const void* vertices, const GLRenderState& st) {
    if (!context_) return;
    ApplyState(st);
    size_t at = StreamVertices(vertices, 4 * 32);
    BindBatchLayout(batchVbo_, 32, true, at);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls;
}

uint32_t GLDevice::CreateBuffer(bool indices, const void* data, size_t bytes) {
    if (!context_ || !data || !bytes) return 0;
    GLuint b = 0;
    glGenBuffers(1, &b);
    // Bound through the array target either way: the element target belongs to the VAO.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    (void)indices;
    return b;
}

void GLDevice::DeleteBuffer(uint32_t buffer) {
    if (!context_ || !buffer) return;
    GLuint b = buffer;
    glDeleteBuffers(1, &b);
}

void GLDevice::DrawMesh(uint32_t vertexBuffer, uint32_t indexBuffer, int triangleCount, const GLRenderState& st) {
    if (!context_ || !vertexBuffer || !indexBuffer || triangleCount <= 0) return;
    ApplyState(st);
    BindBatchLayout(vertexBuffer, 24, false, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_SHORT, nullptr);
    // The batch's quads need their own index pattern back on the shared VAO.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    ++drawCalls;
}

}  // namespace plat
