// The window's frame as the device draws it: every draw recorded until the present, then drawn
// over what stood before, cell by cell of the window (16 x 16 pixels).
//
// Some draws stand frame after frame as they stood (the same vertices, state and texture
// contents): they are kept, drawn once into a framebuffer of the window's size and format (the
// kept picture), and matched in order against each new frame. A cell of the window then needs
// drawing only from the first draw that touches it and is not kept (or from the last draw that
// covers it with opaque pixels, after which nothing beneath shows): up to there the cell is what
// the kept draws left, which the kept picture holds for it (or which the window still holds,
// where the swap keeps the back buffer). Every draw from there on is drawn into the cell alone,
// in the frame's order, masked by depth: each cell's depth says from which draw on it is drawn,
// each draw is drawn at a depth of its place in the frame. The pixels come out as if the whole
// frame had been drawn: every pixel sees the same draws in the same order.
#include "engine/platform/GLDeviceFrame.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace plat {

namespace {

uint64_t Hash(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    // FNV-1a over 8 bytes at a time: fast enough for the few hundred kilobytes of a frame.
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n >= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    while (n--) h = (h ^ *p++) * 1099511628211ull;
    return h;
}

// A vertex in the pixels of the viewport (GL rows); false when it cannot be placed there.
bool ToPixel(const uint8_t* v, const float* m, const int32_t* vp, double* px, double* py) {
    float p[3];
    memcpy(p, v, sizeof p);
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    if (!(c[3] > 1e-9) || !std::isfinite(c[0]) || !std::isfinite(c[1])) return false;
    *px = vp[0] + (c[0] / c[3] + 1.0) * 0.5 * vp[2];
    *py = vp[1] + (c[1] / c[3] + 1.0) * 0.5 * vp[3];
    return true;
}

// The pixels that n vertices (`stride` bytes apart, x, y, z first) may cover in the viewport,
// with a pixel to spare on every side for the rasteriser's rounding and for lines.
GLBox Footprint(const uint8_t* v, int stride, int n, const float* m, const int32_t* vp) {
    const GLBox whole{vp[0] - 1, vp[1] - 1, vp[0] + vp[2] + 1, vp[1] + vp[3] + 1};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < n; ++i, v += stride) {
        double px, py;
        if (!ToPixel(v, m, vp, &px, &py)) return whole;
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    if (n <= 0 || x0 > x1) return GLBox();
    x0 = std::max(x0, -1e6);
    y0 = std::max(y0, -1e6);
    x1 = std::min(x1, 1e6);
    y1 = std::min(y1, 1e6);
    GLBox b{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1};
    return Intersect(b, whole);
}

// Whether any of n vertices (`stride` bytes apart, x, y, z first) lies, in the viewport's
// pixels, on the centre line of a row of pixels, closer than the coarsest subpixel grid a
// rasteriser may snap it to (1/16 of a pixel). An edge from it meets pixel centres exactly (a
// level edge a whole row of them), and the rasteriser gives those to one side of the edge or the
// other by which way up the framebuffer is: the window and the kept picture, drawn upside down
// by its transform, give them to opposite sides. A picture placed at half pixels lands so.
bool OnCentreRow(const uint8_t* v, int stride, int n, const float* m, const int32_t* vp) {
    for (int i = 0; i < n; ++i, v += stride) {
        double px, py;
        if (ToPixel(v, m, vp, &px, &py) && std::fabs(py - std::floor(py) - 0.5) < 1.0 / 32) return true;
    }
    return false;
}

// The pixel centres p + 0.5 of [a, b) (a pixel's breadth inside each edge, for the rasteriser's
// rounding) whose coordinate, running linearly from ta at a to tb at b, lies in [lo, hi].
void Centres(double a, double b, double ta, double tb, double lo, double hi, int* p0, int* p1) {
    *p0 = 0;
    *p1 = 0;
    if (b < a) {
        std::swap(a, b);
        std::swap(ta, tb);
    }
    if (b - a < 2.0) return;
    double x0 = a + 1.0, x1 = b - 1.0;   // centres at least a pixel inside
    if (ta != tb) {
        // t(x) = ta + (x - a) / (b - a) * (tb - ta), within [lo, hi].
        double xl = a + (lo - ta) / (tb - ta) * (b - a), xh = a + (hi - ta) / (tb - ta) * (b - a);
        if (xl > xh) std::swap(xl, xh);
        if (std::isfinite(xl)) x0 = std::max(x0, xl);
        if (std::isfinite(xh)) x1 = std::min(x1, xh);
    } else if (ta < lo || ta > hi) {
        return;
    }
    const int first = int(std::ceil(x0 - 0.5)), last = int(std::floor(x1 - 0.5));
    if (last < first) return;
    *p0 = first;
    *p1 = last + 1;
}

// The range of s in [0, 1] over which t = ta + s (tb - ta) lies in [lo, hi); false when none.
bool Within(double ta, double tb, double lo, double hi, double* s0, double* s1) {
    *s0 = 0.0;
    *s1 = 1.0;
    if (ta == tb) return ta >= lo && ta < hi;
    double a = (lo - ta) / (tb - ta), b = (hi - ta) / (tb - ta);
    if (a > b) std::swap(a, b);
    if (std::isfinite(a)) *s0 = std::max(*s0, a);
    if (std::isfinite(b)) *s1 = std::min(*s1, b);
    return *s0 <= *s1;
}

}  // namespace

GLBox Intersect(const GLBox& a, const GLBox& b) {
    GLBox r;
    r.x0 = std::max(a.x0, b.x0);
    r.y0 = std::max(a.y0, b.y0);
    r.x1 = std::min(a.x1, b.x1);
    r.y1 = std::min(a.y1, b.y1);
    if (r.Empty()) r = GLBox();
    return r;
}

GLRenderState GLDevice::Cmd::State() const {
    GLRenderState st;
    st.colorOp = key.colorOp;
    st.alphaBlend = (key.flags & 1) != 0;
    st.blend = (key.flags & 2) != 0;
    st.alphaTest = (key.flags & 4) != 0;
    st.depthTest = (key.flags & 8) != 0;
    st.depthWrite = (key.flags & 16) != 0;
    st.alphaFactor = key.alphaFactor;
    st.tex0 = key.tex0;
    st.tex1 = key.tex1;
    memcpy(st.mvp, key.mvp, sizeof st.mvp);
    return st;
}

// ---- cells ------------------------------------------------------------------------------------

bool GLCells::Span(const GLBox& b, int* c0, int* r0, int* c1, int* r1) const {
    if (b.Empty() || cols <= 0) return false;
    *c0 = std::max(0, b.x0 / kCell);
    *r0 = std::max(0, b.y0 / kCell);
    *c1 = std::min(cols - 1, (b.x1 - 1) / kCell);
    *r1 = std::min(rows - 1, (b.y1 - 1) / kCell);
    return *c0 <= *c1 && *r0 <= *r1;
}

bool GLCells::Inside(const GLBox& b, int* c0, int* r0, int* c1, int* r1) const {
    if (b.Empty() || cols <= 0) return false;
    *c0 = std::max(0, (b.x0 + kCell - 1) / kCell);
    *r0 = std::max(0, (b.y0 + kCell - 1) / kCell);
    *c1 = std::min(cols - 1, b.x1 / kCell - 1);
    *r1 = std::min(rows - 1, b.y1 / kCell - 1);
    return *c0 <= *c1 && *r0 <= *r1;
}

GLBox GLCells::Box(int c, int r, int w, int h) const {
    return GLBox{c * kCell, r * kCell, std::min((c + 1) * kCell, w), std::min((r + 1) * kCell, h)};
}

// ---- recording ------------------------------------------------------------------------------

bool GLDevice::Recording() const { return reuse_ && context_ && bound_ == &back_ && !frame_->direct; }

GLDevice::Cmd& GLDevice::Record(int kind, const GLRenderState* st, const void* data, size_t bytes) {
    Frame& f = *frame_;
    f.cmds.emplace_back();
    Cmd& c = f.cmds.back();
    memset(&c.key, 0, sizeof c.key);
    c.key.kind = kind;
    memcpy(c.key.viewport, viewport_, sizeof c.key.viewport);
    if (st) {
        c.key.colorOp = st->colorOp;
        c.key.flags = (st->alphaBlend ? 1 : 0) | (st->blend ? 2 : 0) | (st->alphaTest ? 4 : 0) |
                      (st->depthTest ? 8 : 0) | (st->depthWrite ? 16 : 0);
        c.key.alphaFactor = st->alphaFactor;
        c.key.tex0 = st->tex0;
        c.key.tex1 = st->tex1;
        c.key.version0 = st->tex0 ? Info(st->tex0).version : 0;
        c.key.version1 = st->tex1 ? Info(st->tex1).version : 0;
        c.key.sampler = samplerVersion_;
        memcpy(c.key.mvp, st->mvp, sizeof c.key.mvp);
    }
    c.key.bytes = uint32_t(bytes);
    c.at = f.bytes.size();
    if (bytes) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        f.bytes.insert(f.bytes.end(), p, p + bytes);
    }
    return c;
}

void GLDevice::Submit() {
    Frame& f = *frame_;
    if (Recording()) return;   // drawn when the frame is presented
    const Cmd& c = f.cmds.back();
    Count(c, c.key.bytes ? &f.bytes[c.at] : nullptr);
    f.bytes.resize(c.at);
    f.cmds.pop_back();
}

void GLDevice::SetFrameReuse(bool on) {
    if (on == reuse_) return;
    if (Recording()) DrawRecorded(false);
    reuse_ = on;
    frame_->Forget();
    DropKept();
}

void GLDevice::SetClipControl(bool on) {
    on = on && hasClipControl_;
    if (on == clipControl_) return;
    if (Recording()) DrawRecorded(false);
    clipControl_ = on;
    frame_->Forget();
    DropKept();
}

void GLDevice::DropKept() {
    Frame& f = *frame_;
    f.kept.clear();
    f.keptBytes.clear();
    f.keptBoxes.clear();
    f.keptIn.clear();
    if (context_) {
        if (f.fbo) glDeleteFramebuffers(1, &f.fbo);
        if (f.color) glDeleteTextures(1, &f.color);
        if (f.depth) glDeleteRenderbuffers(1, &f.depth);
    }
    f.fbo = f.color = f.depth = 0;
    f.keptW = f.keptH = 0;
}

bool GLDevice::MakeKept(int w, int h) {
    Frame& f = *frame_;
    if (f.fbo && f.keptW == w && f.keptH == h) return true;
    DropKept();
    if (f.unusable) return false;
    glGenTextures(1, &f.color);
    glBindTexture(GL_TEXTURE_2D, f.color);
    // The window's own byte order, so that copying it back is a copy.
    glTexImage2D(GL_TEXTURE_2D, 0, f.windowAlpha ? GL_RGBA8 : GL_RGB8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &f.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, f.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
    glGenFramebuffers(1, &f.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, back_.fbo);
    if (!ok) {
        DropKept();
        f.unusable = true;
        return false;
    }
    if (!nearest_) {
        glGenSamplers(1, &nearest_);
        glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    f.keptW = w;
    f.keptH = h;
    return true;
}

// The kept picture is drawn upside down, its row 0 the window's top row: the window's own
// framebuffer is drawn so by the driver, and a framebuffer of the other orientation would round
// the slanting edges of turned pictures onto other pixels. It is turned by the clip origin at
// the top where the driver has clip control: the rasteriser then also gives pixel centres that
// lie on an edge to the side the window's gives them. Else the transform turns it, and draws
// that meet such centres are drawn every frame instead of kept (see OnCentreRow).
void GLDevice::BindKept(bool on) {
    glBindFramebuffer(GL_FRAMEBUFFER, on ? frame_->fbo : back_.fbo);
    intoKept_ = on;
    if (clipControl_) glClipControl(on ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

// ---- drawing one recorded draw ----------------------------------------------------------------

void GLDevice::Execute(const Cmd& c, const uint8_t* v, int census, const Mask* mask, const int* clip) {
    const Cmd::Key& k = c.key;
    // Anything else that writes the window's depth leaves it unknown.
    if (!intoKept_ && bound_ == &back_ &&
        (k.kind == CMD_CLEAR ? k.clearDepth != 0 : mask && mask->func ? mask->write : (k.flags & 24) == 24))
        frame_->depthFloor = -1.0f;
    // Into the kept picture everything is drawn upside down (see BindKept).
    const int flipH = intoKept_ ? frame_->h : 0;
    auto flipBox = [flipH](GLBox b) {
        if (flipH) b = GLBox{b.x0, flipH - b.y1, b.x1, flipH - b.y0};
        return b;
    };
    if (k.kind == CMD_CLEAR) {
        if (mask && mask->func) {
            // Masked, a clear is a rectangle of its colour drawn without blending.
            GLBox b = k.scissor[2] > 0 ? GLBox{k.scissor[0], k.scissor[1], k.scissor[0] + k.scissor[2], k.scissor[1] + k.scissor[3]}
                                       : GLBox{-1, -1, 1 << 20, 1 << 20};
            if (clip) b = Intersect(b, GLBox{clip[0], clip[1], clip[2], clip[3]});
            if (b.Empty()) return;
            DrawRects({b.x0, b.y0, b.x1, b.y1}, k.clearColor, 0, mask);
            return;
        }
        // The window (and the kept picture of it) is cleared to alpha 1, whatever the colour's own.
        const float alpha = bound_ == &back_ ? 1.0f : (k.clearColor >> 24) / 255.0f;
        glClearColor(((k.clearColor >> 16) & 0xFF) / 255.0f, ((k.clearColor >> 8) & 0xFF) / 255.0f,
                     (k.clearColor & 0xFF) / 255.0f, alpha);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLbitfield bits = GL_COLOR_BUFFER_BIT;
        if (k.clearDepth) {
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (k.scissor[2] > 0) {
            const GLBox b = flipBox(GLBox{k.scissor[0], k.scissor[1], k.scissor[0] + k.scissor[2], k.scissor[1] + k.scissor[3]});
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    GLRenderState st = c.State();
    int vp[4] = {k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]};
    if (flipH) {
        vp[1] = flipH - vp[1] - vp[3];
        if (!clipControl_)
            for (int i : {1, 5, 9, 13}) st.mvp[i] = -st.mvp[i];
    }
    // A lone picture quad with a large opaque inside is drawn there without blending (the same
    // pixels: normal blending of alpha 1 gives the fragment itself) and blended around it. Each
    // part is a draw of its own: for a small inside the four extra draws cost a software
    // rasteriser more than the blending they spare.
    const long long kOpaqueSplit = 256 * 256;
    GLBox inside;
    if (k.kind == CMD_BATCH && k.primitive == 4 && k.count == 1 && c.coverCount == 1 && st.blend && !census) {
        inside = frame_->covers[c.firstCover];
        if (inside.Area() < kOpaqueSplit) inside = GLBox();
    }
    GLBox limit{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
    if (clip) limit = Intersect(limit, GLBox{clip[0], clip[1], clip[2], clip[3]});
    if (!inside.Empty()) inside = Intersect(inside, limit);
    const int parts = inside.Empty() ? 1 : 5;
    size_t at = 0;
    bool streamed = false;
    for (int part = 0; part < parts; ++part) {
        GLBox area = limit;
        if (parts > 1) {
            // The inside, then the bands above, below, left and right of it.
            const GLBox bands[5] = {inside,
                                    {limit.x0, inside.y1, limit.x1, limit.y1},
                                    {limit.x0, limit.y0, limit.x1, inside.y0},
                                    {limit.x0, inside.y0, inside.x0, inside.y1},
                                    {inside.x1, inside.y0, limit.x1, inside.y1}};
            area = Intersect(bands[part], limit);
            if (area.Empty()) continue;
            st.blend = part != 0;
        }
        if (!skipState_ || parts > 1) ApplyState(st, census, mask);
        if (census) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        if (clip || parts > 1) {
            GLBox a{std::max(area.x0, -32768), std::max(area.y0, -32768), std::min(area.x1, 32767), std::min(area.y1, 32767)};
            a = flipBox(a);
            glEnable(GL_SCISSOR_TEST);
            glScissor(a.x0, a.y0, std::max(0, a.x1 - a.x0), std::max(0, a.y1 - a.y0));
        }
        glViewport(vp[0], vp[1], vp[2], vp[3]);
        if (k.kind == CMD_MESH) {
            BindBatchLayout(k.vbo, 24, false, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, k.ibo);
            glDrawElements(GL_TRIANGLES, k.count * 3, GL_UNSIGNED_SHORT, nullptr);
            // The batch's quads need their own index pattern back on the shared VAO.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        } else {
            const bool dual = k.kind == CMD_DUAL;
            if (!streamed) {
                if (sameDraw_ && v == streamedFrom_ && streamedRing_ == ring_ && streamedEnd_ == ringOffset_ &&
                    streamedEnd_ - streamedAt_ == k.bytes) {
                    at = streamedAt_;
                } else {
                    at = StreamVertices(v, k.bytes);
                    streamedFrom_ = v;
                    streamedAt_ = at;
                    streamedEnd_ = ringOffset_;
                    streamedRing_ = ring_;
                }
                streamed = true;
            }
            BindBatchLayout(batchVbo_, dual ? 32 : 24, dual, at);
            if (dual || k.primitive == 4) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
                glDrawElements(GL_TRIANGLES, (dual ? 1 : k.count) * 6, GL_UNSIGNED_SHORT, nullptr);
            } else {
                glDrawArrays(k.primitive == 2 ? GL_LINES : GL_TRIANGLES, 0, k.count * k.primitive);
            }
        }
        glDisable(GL_SCISSOR_TEST);
        if (census) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

// Draws a recorded draw with its fragments counted into the census (and, when blended, those
// of alpha-0 texels and of alpha 1 apart, by drawing it again with nothing written).
void GLDevice::Count(const Cmd& c, const uint8_t* v, const Mask* mask, const int* clip) {
    if (!census_ || c.key.kind == CMD_CLEAR) {
        Execute(c, v, 0, mask, clip);
        return;
    }
    GLuint q = 0;
    glGenQueries(1, &q);
    auto counted = [&](int pass) {
        glBeginQuery(GL_SAMPLES_PASSED, q);
        Execute(c, v, pass, mask, clip);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 n = 0;
        glGetQueryObjectui64v(q, GL_QUERY_RESULT, &n);
        return uint64_t(n);
    };
    GLCensus::Draw d;
    d.tex = c.key.tex0;
    d.primitives = c.key.count;
    d.blended = (c.key.flags & 2) != 0;
    d.kept = mask != nullptr || sameDraw_;   // drawn over the kept draws
    d.fragments = counted(0);
    if (d.blended && !(c.key.flags & 8)) {
        if (c.key.tex0) d.transparent = counted(1);
        d.opaque = counted(2);
    }
    glDeleteQueries(1, &q);
    (d.blended ? census_->blended : census_->unblended) += d.fragments;
    census_->transparent += d.transparent;
    census_->opaque += d.opaque;
    census_->lastFrame.push_back(d);
}

bool GLDevice::Touches(const Cmd& c, const GLBox& b) const {
    const Frame& f = *frame_;
    for (uint32_t k = 0; k < c.boxCount; ++k)
        if (!Intersect(f.boxes[c.firstBox + k], b).Empty()) return true;
    return false;
}

long long GLDevice::Reached(const Cmd& c, const std::vector<GLBox>& boxes) const {
    long long n = 0;
    for (const GLBox& b : boxes) n += Touches(c, b);
    return n;
}

void GLDevice::CountIn(const Cmd& c, const Mask* mask, const std::vector<GLBox>& boxes) {
    const Frame& f = *frame_;
    sameDraw_ = true;
    streamedFrom_ = nullptr;
    const bool split = !mask && c.key.kind == CMD_BATCH && c.key.count > 1 && c.boxCount == uint32_t(c.key.count);
    const size_t per = split ? size_t(c.key.bytes) / size_t(c.key.count) : 0;
    bool first = true;
    for (const GLBox& b : boxes) {
        bool touches = false;
        int picked = 0;
        if (split) {
            // The primitives are copied out only from the first that misses the box on: until
            // then they are the batch's own, in its order.
            bool copying = false;
            for (uint32_t k = 0; k < c.boxCount; ++k) {
                const uint8_t* from = &f.bytes[c.at + k * per];
                if (!Intersect(f.boxes[c.firstBox + k], b).Empty()) {
                    if (copying) subset_.insert(subset_.end(), from, from + per);
                    ++picked;
                } else if (!copying) {
                    subset_.assign(&f.bytes[c.at], from);
                    copying = true;
                }
            }
            touches = picked > 0;
        } else {
            touches = Touches(c, b);
        }
        if (!touches) continue;
        const int box[4] = {b.x0, b.y0, b.x1, b.y1};
        skipState_ = !first && !census_;
        first = false;
        if (split && picked < c.key.count) {
            Cmd sub = c;
            sub.coverCount = 0;
            sub.key.count = picked;
            sub.key.bytes = uint32_t(subset_.size());
            streamedFrom_ = nullptr;   // other vertices at the same address
            Count(sub, subset_.data(), mask, box);
        } else {
            Count(c, c.key.bytes ? &f.bytes[c.at] : nullptr, mask, box);
        }
    }
    sameDraw_ = false;
    skipState_ = false;
}

// Rectangles of drawable pixels (x0, y0, x1, y1 each) in the bound surface, without blending: of
// one colour, or taken texel for texel from a texture of the surface's size. The mask's depth
// is the rectangles' own, or each takes its own from `depths`.
void GLDevice::DrawRects(const std::vector<int>& rects, uint32_t argb, uint32_t texture, const Mask* mask,
                         const std::vector<float>* depths) {
    const Frame& f = *frame_;
    const int w = f.w, h = f.h;
    if (rects.empty() || w <= 0 || h <= 0) return;
    Cmd c;
    memset(&c.key, 0, sizeof c.key);
    c.key.kind = CMD_BATCH;
    c.key.primitive = 4;
    c.key.viewport[2] = w;
    c.key.viewport[3] = h;
    c.key.colorOp = texture ? GLOP_MODULATE : GLOP_DIFFUSE;
    c.key.tex0 = texture;
    c.key.alphaFactor = 1.0f;
    float* m = c.key.mvp;
    m[0] = 2.0f / w;
    m[5] = 2.0f / h;
    m[10] = 2.0f;
    m[12] = m[13] = m[14] = -1.0f;
    m[15] = 1.0f;
    std::vector<float> vert;
    const size_t n = rects.size() / 4;
    const float z = mask && mask->depth >= 0.0f ? mask->depth : 0.0f;
    Mask own;
    if (mask) own = *mask;
    own.depth = -1.0f;   // the vertices' own depth
    for (size_t at = 0; at < n; at += size_t(kBatchQuads)) {
        const size_t count = std::min(n - at, size_t(kBatchQuads));
        vert.assign(count * 24, 0.0f);
        for (size_t i = 0; i < count; ++i) {
            const int* r = &rects[(at + i) * 4];
            const float xs[4] = {float(r[0]), float(r[2]), float(r[2]), float(r[0])};
            const float ys[4] = {float(r[1]), float(r[1]), float(r[3]), float(r[3])};
            for (int k = 0; k < 4; ++k) {
                float* p = &vert[(i * 4 + k) * 6];
                p[0] = xs[k];
                p[1] = ys[k];
                p[2] = depths ? (*depths)[at + i] : z;
                uint32_t col = texture ? 0xFFFFFFFFu : argb;
                memcpy(&p[3], &col, 4);
                p[4] = xs[k] / float(w);
                p[5] = texture == f.color ? 1.0f - ys[k] / float(h) : ys[k] / float(h);   // kept upside down
            }
        }
        c.key.count = int(count);
        c.key.bytes = uint32_t(count * 4 * 24);
        Execute(c, reinterpret_cast<const uint8_t*>(vert.data()), 0, mask ? &own : nullptr, nullptr);
    }
}

// Gives every cell of the bound surface its depth (rest where cellDepth is below 0, and for the
// bars beyond the cells).
void GLDevice::FillDepth(const std::vector<float>& cellDepth, float rest, bool clear) {
    const Frame& f = *frame_;
    if (clear) {
        glDepthMask(GL_TRUE);
        glClearDepth(rest);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Runs of cells of one depth along each row, one rectangle each at its depth.
    std::vector<int> rects;
    std::vector<float> depths;
    for (int r = 0; r < f.cells.rows; ++r)
        for (int c = 0; c < f.cells.cols;) {
            const float d = cellDepth[size_t(r) * f.cells.cols + c];
            int e = c + 1;
            while (e < f.cells.cols && cellDepth[size_t(r) * f.cells.cols + e] == d) ++e;
            if (d >= 0.0f && d != rest) {
                const GLBox a = f.cells.Box(c, r, f.w, f.h), b = f.cells.Box(e - 1, r, f.w, f.h);
                rects.insert(rects.end(), {a.x0, a.y0, b.x1, b.y1});
                depths.push_back(d);
            }
            c = e;
        }
    Mask m;
    m.func = GL_ALWAYS;
    m.write = true;
    m.colour = false;
    DrawRects(rects, 0, 0, &m, &depths);
}

// ---- what the frame's draws are -------------------------------------------------------------

// Hashes every draw; with boxes, also the pixels each primitive may touch and those where it
// leaves opaque pixels: an upright quad of opaque vertex alpha, blended normally (or not at all),
// untextured or sampling only texels known opaque (both taps of linear filtering inside them,
// at a pixel's breadth from the quad's edges).
void GLDevice::Describe(bool withBoxes) {
    Frame& f = *frame_;
    f.boxes.clear();
    f.covers.clear();
    const GLBox window{0, 0, f.w, f.h};
    for (Cmd& c : f.cmds) {
        const Cmd::Key& k = c.key;
        c.hash = Hash(&k, sizeof k);
        if (k.bytes) c.hash = Hash(&f.bytes[c.at], k.bytes, c.hash);
        c.firstBox = uint32_t(f.boxes.size());
        c.firstCover = uint32_t(f.covers.size());
        c.boxCount = c.coverCount = 0;
        c.area = 0;
        c.keepable = true;
        if (!withBoxes) continue;
        const GLBox vp{k.viewport[0] - 1, k.viewport[1] - 1, k.viewport[0] + k.viewport[2] + 1,
                       k.viewport[1] + k.viewport[3] + 1};
        if (k.kind == CMD_CLEAR) {
            const GLBox b = k.scissor[2] > 0 ? Intersect(window, GLBox{k.scissor[0], k.scissor[1], k.scissor[0] + k.scissor[2],
                                                                        k.scissor[1] + k.scissor[3]})
                                             : window;
            f.boxes.push_back(b);
            f.covers.push_back(b);
        } else if (k.kind == CMD_MESH) {
            // Its triangles lie within the hull of the buffer's vertices (anywhere in the
            // viewport when they are not known).
            const std::vector<uint8_t>* mesh = k.vbo < bufferVertices_.size() ? &bufferVertices_[k.vbo] : nullptr;
            if (mesh && !mesh->empty()) {
                const int count = int(mesh->size() / 24);
                f.boxes.push_back(Intersect(window, Footprint(mesh->data(), 24, count, k.mvp, k.viewport)));
                c.keepable = clipControl_ || !OnCentreRow(mesh->data(), 24, count, k.mvp, k.viewport);
            } else {
                f.boxes.push_back(Intersect(window, vp));
                c.keepable = clipControl_;
            }
        } else {
            const int stride = k.kind == CMD_DUAL ? 32 : 24;
            const int per = k.kind == CMD_DUAL ? 4 : k.primitive;
            const uint8_t* v = &f.bytes[c.at];
            // What can cover: normal blending (or none) of alpha texture x vertex alpha.
            const TexInfo* t = k.tex0 && k.tex0 < texInfo_.size() ? &texInfo_[k.tex0] : nullptr;
            const bool normal = !(k.flags & 2) || (k.flags & 1);
            const bool canCover = k.kind == CMD_BATCH && per == 4 && normal && k.colorOp != GLOP_TEXTURE &&
                                  k.colorOp != GLOP_DUAL && (!k.tex0 || (t && !t->mipmaps && t->opaque[2] > t->opaque[0])) &&
                                  !Anisotropic();
            // What can leave pixels as they were: blending of alpha texture x vertex alpha, where
            // sampling reaches only texels of alpha 0.
            const bool canFade = k.kind == CMD_BATCH && per == 4 && (k.flags & 2) && t && t->seenKnown &&
                                 !t->mipmaps && k.colorOp != GLOP_TEXTURE && k.colorOp != GLOP_DUAL && !Anisotropic();
            for (int p = 0; p < k.count; ++p) {
                const uint8_t* q = v + size_t(p) * per * stride;
                if (c.keepable && !clipControl_ && OnCentreRow(q, stride, per, k.mvp, k.viewport)) c.keepable = false;
                GLBox box = Intersect(window, Footprint(q, stride, per, k.mvp, k.viewport));
                if (canFade && !box.Empty()) box = Intersect(box, Seen(q, c, *t));
                f.boxes.push_back(box);
                if (!canCover) continue;
                GLBox cover;
                double x[4], y[4];
                float u[4], w[4];
                uint32_t col[4];
                bool ok = true;
                for (int i = 0; i < 4 && ok; ++i) {
                    ok = ToPixel(q + i * 24, k.mvp, k.viewport, &x[i], &y[i]);
                    memcpy(&col[i], q + i * 24 + 12, 4);
                    memcpy(&u[i], q + i * 24 + 16, 4);
                    memcpy(&w[i], q + i * 24 + 20, 4);
                    ok = ok && (col[i] >> 24) == 0xFF;
                }
                // Upright: the quad's corners in the order top-left, top-right, bottom-right,
                // bottom-left of the picture, u along x and v along y only.
                auto near = [](double a, double b) { return std::fabs(a - b) < 1e-4; };
                ok = ok && near(x[0], x[3]) && near(x[1], x[2]) && near(y[0], y[1]) && near(y[2], y[3]) &&
                     u[0] == u[3] && u[1] == u[2] && w[0] == w[1] && w[2] == w[3];
                if (ok) {
                    double lo[2] = {-1e300, -1e300}, hi[2] = {1e300, 1e300};
                    double su = 1, sv = 1;
                    if (t) {
                        // Texel coordinates; both taps inside the opaque texels, the edges of
                        // the texture clamping onto themselves.
                        su = t->texel[0];
                        sv = t->texel[1];
                        const double m = 1.0 / 64;
                        if (t->opaque[0] > 0) lo[0] = t->opaque[0] + 0.5 + m;
                        if (t->opaque[1] > 0) lo[1] = t->opaque[1] + 0.5 + m;
                        if (t->opaque[2] < t->w) hi[0] = t->opaque[2] - 0.5 - m;
                        if (t->opaque[3] < t->h) hi[1] = t->opaque[3] - 0.5 - m;
                    }
                    int px0, px1, py0, py1;
                    Centres(x[0], x[1], u[0] * su, u[1] * su, lo[0], hi[0], &px0, &px1);
                    Centres(y[0], y[3], w[0] * sv, w[3] * sv, lo[1], hi[1], &py0, &py1);
                    const GLBox vpIn{k.viewport[0], k.viewport[1], k.viewport[0] + k.viewport[2], k.viewport[1] + k.viewport[3]};
                    cover = Intersect(Intersect(GLBox{px0, py0, px1, py1}, vpIn), window);
                }
                f.covers.push_back(cover);
            }
        }
        c.boxCount = uint32_t(f.boxes.size()) - c.firstBox;
        c.coverCount = uint32_t(f.covers.size()) - c.firstCover;
        for (uint32_t b = 0; b < c.boxCount; ++b) c.area += f.boxes[c.firstBox + b].Area();
    }
}

// The pixels of a quad whose samples may reach texels not wholly transparent: for a quad that
// is a parallelogram on the screen with the picture's u along one pair of its sides and v along
// the other, the part over which linear filtering reaches the texture's seen texels (the
// texture's edges clamping onto themselves), a pixel to spare on every side; else all of it.
GLBox GLDevice::Seen(const uint8_t* q, const Cmd& c, const TexInfo& t) const {
    const Cmd::Key& k = c.key;
    const GLBox all{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
    double x[4], y[4];
    float u[4], w[4];
    for (int i = 0; i < 4; ++i) {
        if (!ToPixel(q + i * 24, k.mvp, k.viewport, &x[i], &y[i])) return all;
        memcpy(&u[i], q + i * 24 + 16, 4);
        memcpy(&w[i], q + i * 24 + 20, 4);
    }
    if (std::fabs(x[0] + x[2] - x[1] - x[3]) > 1e-3 || std::fabs(y[0] + y[2] - y[1] - y[3]) > 1e-3) return all;
    if (u[0] != u[3] || u[1] != u[2] || w[0] != w[1] || w[2] != w[3]) return all;
    if (t.seen[2] <= t.seen[0]) return GLBox();   // nothing but alpha 0
    double reach[4];
    t.SeenReach(0.0, reach);
    double s0, s1, r0, r1;
    if (!Within(double(u[0]) * t.texel[0], double(u[1]) * t.texel[0], reach[0], reach[2], &s0, &s1) ||
        !Within(double(w[0]) * t.texel[1], double(w[3]) * t.texel[1], reach[1], reach[3], &r0, &r1))
        return GLBox();
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    for (double a : {s0, s1})
        for (double b : {r0, r1}) {
            const double px = x[0] + a * (x[1] - x[0]) + b * (x[3] - x[0]), py = y[0] + a * (y[1] - y[0]) + b * (y[3] - y[0]);
            bx0 = std::min(bx0, px);
            by0 = std::min(by0, py);
            bx1 = std::max(bx1, px);
            by1 = std::max(by1, py);
        }
    return GLBox{int(std::floor(bx0)) - 1, int(std::floor(by0)) - 1, int(std::ceil(bx1)) + 1, int(std::ceil(by1)) + 1};
}

// Quads of a picture whose texels of alpha 0 make up much of it are cut down to the part that
// sampling can reach a texel of another alpha from (the rest would leave every pixel as it was):
// a soft particle on a large transparent square shades a third of its pixels. The cut quad keeps
// the picture where it lay, only the corners move. Returns whether any quad was cut (into out).
bool GLDevice::CutToSeen(const void* vertices, int quads, const GLRenderState& st, std::vector<uint8_t>* out) const {
    const TexInfo* t = st.tex0 && st.tex0 < texInfo_.size() ? &texInfo_[st.tex0] : nullptr;
    if (!t || !t->seenKnown || t->mipmaps || t->seen[2] <= t->seen[0] || t->seen[3] <= t->seen[1] || !st.blend ||
        st.colorOp == GLOP_TEXTURE || st.colorOp == GLOP_DUAL || Anisotropic() || st.tex1)
        return false;
    const float* m = st.mvp;
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] == 0.0f) return false;   // not affine
    double reach[4];
    t->SeenReach(0.125, reach);   // an eighth of a texel to spare
    const uint8_t* in = static_cast<const uint8_t*>(vertices);
    bool any = false;
    for (int p = 0; p < quads; ++p) {
        const uint8_t* q = in + size_t(p) * 96;
        float xyz[4][3], u[4], w[4];
        uint32_t col[4];
        for (int i = 0; i < 4; ++i) {
            memcpy(xyz[i], q + i * 24, 12);
            memcpy(&col[i], q + i * 24 + 12, 4);
            memcpy(&u[i], q + i * 24 + 16, 4);
            memcpy(&w[i], q + i * 24 + 20, 4);
        }
        // A parallelogram of one colour, u along its first side and v along its second.
        bool ok = col[1] == col[0] && col[2] == col[0] && col[3] == col[0] && u[0] == u[3] && u[1] == u[2] &&
                  w[0] == w[1] && w[2] == w[3];
        for (int j = 0; j < 3 && ok; ++j) {
            const double d = double(xyz[0][j]) + xyz[2][j] - xyz[1][j] - xyz[3][j];
            ok = std::fabs(d) <= 1e-5 * (1.0 + std::fabs(xyz[0][j]) + std::fabs(xyz[2][j]));
        }
        double s0, s1, r0, r1;
        if (!ok || !Within(double(u[0]) * t->texel[0], double(u[1]) * t->texel[0], reach[0], reach[2], &s0, &s1) ||
            !Within(double(w[0]) * t->texel[1], double(w[3]) * t->texel[1], reach[1], reach[3], &r0, &r1))
            continue;
        // Only where it spares a good part of the quad.
        if ((s1 - s0) * (r1 - r0) > 0.7) continue;
        if (!any) {
            out->assign(in, in + size_t(quads) * 96);
            any = true;
        }
        uint8_t* o = out->data() + size_t(p) * 96;
        const double as[4] = {s0, s1, s1, s0}, bs[4] = {r0, r0, r1, r1};
        for (int i = 0; i < 4; ++i) {
            float v[3];
            for (int j = 0; j < 3; ++j)
                v[j] = float(xyz[0][j] + as[i] * (double(xyz[1][j]) - xyz[0][j]) + bs[i] * (double(xyz[3][j]) - xyz[0][j]));
            const float uu = float(u[0] + as[i] * (double(u[1]) - u[0]));
            const float ww = float(w[0] + bs[i] * (double(w[3]) - w[0]));
            memcpy(o + i * 24, v, 12);
            memcpy(o + i * 24 + 16, &uu, 4);
            memcpy(o + i * 24 + 20, &ww, 4);
        }
    }
    return any;
}

bool GLDevice::Frame::Same(const Cmd& c, const Cmd& k) const {
    return c.hash == k.hash && memcmp(&c.key, &k.key, sizeof c.key) == 0 &&
           (c.key.bytes == 0 || memcmp(&bytes[c.at], &keptBytes[k.at], c.key.bytes) == 0);
}

// Matches the draws with the kept ones in their order: a draw is kept when it is the next kept
// draw, or one of the few after it (those skipped have gone from the frame).
void GLDevice::Frame::Align(Plan* p) const {
    const int n = int(cmds.size()), nk = int(kept.size());
    p->match.assign(size_t(n), -1);
    p->after.assign(size_t(nk), n);
    std::vector<std::pair<int, int>> gone;   // (draw before which it went, kept draw)
    int j = 0;
    for (int i = 0; i < n; ++i) {
        int hit = -1;
        for (int look = j; look < nk && look < j + 8; ++look)
            if (Same(cmds[size_t(i)], kept[size_t(look)])) {
                hit = look;
                break;
            }
        if (hit < 0) continue;
        for (int g = j; g < hit; ++g) {
            gone.emplace_back(i, g);
            p->after[size_t(g)] = i;
        }
        p->match[size_t(i)] = hit;
        p->after[size_t(hit)] = i + 1;
        j = hit + 1;
    }
    for (int g = j; g < nk; ++g) gone.emplace_back(n, g);
    Fill(p, &keptBoxes, gone);
}

// The cells: for each, the first draw that touches it and is not kept (a kept draw that has gone
// counts where it stood), and the last draw that covers it with opaque pixels before then (a
// kept draw covering it hides whatever came before, so the count starts again after it).
void GLDevice::Frame::Fill(Plan* p, const std::vector<GLBox>* goneBoxes, const std::vector<std::pair<int, int>>& gone) const {
    const int n = int(cmds.size());
    const size_t nc = size_t(cells.Count());
    p->first.assign(nc, -1);
    p->before.assign(nc, 0);
    p->cover.assign(nc, -1);
    p->missed.clear();
    p->keptArea = p->missedArea = 0;
    size_t g = 0;
    int consumed = 0;   // kept draws matched or gone so far
    auto touch = [&](const GLBox& b, int i) {
        int c0, r0, c1, r1;
        if (!cells.Span(b, &c0, &r0, &c1, &r1)) return;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const size_t at = size_t(r) * cells.cols + c;
                if (p->first[at] < 0) {
                    p->first[at] = i;
                    p->before[at] = consumed;
                }
            }
    };
    for (int i = 0; i <= n; ++i) {
        for (; g < gone.size() && gone[g].first == i; ++g) {
            const Cmd& k = kept[size_t(gone[g].second)];
            consumed = gone[g].second;
            for (uint32_t b = 0; b < k.boxCount; ++b) touch((*goneBoxes)[k.firstBox + b], i);
            consumed = gone[g].second + 1;
        }
        if (i == n) break;
        const Cmd& c = cmds[size_t(i)];
        const bool isKept = p->match[size_t(i)] >= 0;
        if (isKept) {
            consumed = p->match[size_t(i)] + 1;
            p->keptArea += c.area;
        } else {
            for (uint32_t b = 0; b < c.boxCount; ++b) touch(boxes[c.firstBox + b], i);
            if (c.keepable && std::binary_search(lastHashes.begin(), lastHashes.end(), c.hash)) {
                p->missed.push_back(c.hash);
                p->missedArea += c.area;
            }
        }
        for (uint32_t b = 0; b < c.coverCount; ++b) {
            int c0, r0, c1, r1;
            if (!cells.Inside(covers[c.firstCover + b], &c0, &r0, &c1, &r1)) continue;
            for (int r = r0; r <= r1; ++r)
                for (int cc = c0; cc <= c1; ++cc) {
                    const size_t at = size_t(r) * cells.cols + cc;
                    if (isKept) p->first[at] = -1;
                    p->cover[at] = i;
                }
        }
    }
    std::sort(p->missed.begin(), p->missed.end());
}

void GLCellMarks::Reset(const GLCells& cells) {
    if (cols != cells.cols || need.size() != size_t(cells.Count())) {
        cols = cells.cols;
        need.assign(size_t(cells.Count()), 0);
        lo.assign(size_t(cells.rows), INT_MAX);
        hi.assign(size_t(cells.rows), -1);
    } else {
        for (int r = bottom; r <= top; ++r) {
            for (int c = lo[size_t(r)]; c <= hi[size_t(r)]; ++c) need[size_t(r) * cols + c] = 0;
            lo[size_t(r)] = INT_MAX;
            hi[size_t(r)] = -1;
        }
    }
    bottom = int(lo.size());
    top = -1;
}

void GLCellMarks::Mark(int c, int r) {
    need[size_t(r) * cols + c] = 1;
    lo[size_t(r)] = std::min(lo[size_t(r)], c);
    hi[size_t(r)] = std::max(hi[size_t(r)], c);
    bottom = std::min(bottom, r);
    top = std::max(top, r);
}

// The marked cells exactly, and nothing besides: the runs of marked cells along each row, a run
// taken together with the one below it where both span the same columns.
std::vector<GLBox> GLExactBands(const GLCells& cells, int w, int h, const GLCellMarks& marks) {
    std::vector<GLBox> out;
    std::vector<size_t> open;   // bands that took a run from the row below
    std::vector<size_t> next;
    for (int r = marks.bottom; r <= marks.top; ++r) {
        next.clear();
        if (marks.hi[size_t(r)] >= 0)
            for (int cc = marks.lo[size_t(r)]; cc <= marks.hi[size_t(r)];) {
                if (!marks.need[size_t(r) * cells.cols + cc]) {
                    ++cc;
                    continue;
                }
                int e = cc;
                while (e + 1 <= marks.hi[size_t(r)] && marks.need[size_t(r) * cells.cols + e + 1]) ++e;
                const GLBox a = cells.Box(cc, r, w, h), b = cells.Box(e, r, w, h);
                bool grown = false;
                for (size_t o : open)
                    if (out[o].x0 == a.x0 && out[o].x1 == b.x1) {
                        out[o].y1 = b.y1;
                        next.push_back(o);
                        grown = true;
                        break;
                    }
                if (!grown) {
                    out.push_back(GLBox{a.x0, a.y0, b.x1, b.y1});
                    next.push_back(out.size() - 1);
                }
                cc = e + 1;
            }
        open.swap(next);
    }
    return out;
}

// The marked cells as runs along each row (a run goes on over a few unmarked cells), runs in
// rows one above the other taken together where that adds little. The boxes never overlap: a
// pixel in two of them would be blended twice. Each box is a draw of its own, and every pixel
// outside the marked cells that a box takes in is one rasterised and masked for nothing: many
// boxes cost draws, few cost pixels. Past kMaxBands, the box around them all.
std::vector<GLBox> GLBands(const GLCells& cells, int w, int h, const GLCellMarks& marks) {
    const std::vector<uint8_t>& need = marks.need;
    const std::vector<int>&lo = marks.lo, &hi = marks.hi;
    const int kGap = 3, kMaxBands = 32;
    struct Band {
        GLBox box;
        long long own;   // the pixels of its runs
        int row;         // the last row it took a run from
    };
    std::vector<Band> bands;
    std::vector<GLBox> runs;
    auto overlap = [](const GLBox& a, const GLBox& b) { return !Intersect(a, b).Empty(); };
    for (int r = marks.bottom; r <= marks.top; ++r) {
        if (hi[size_t(r)] < 0) continue;
        runs.clear();
        for (int cc = lo[size_t(r)]; cc <= hi[size_t(r)];) {
            if (!need[size_t(r) * cells.cols + cc]) {
                ++cc;
                continue;
            }
            int last = cc;
            for (int e = cc + 1; e <= hi[size_t(r)] && e - last <= kGap + 1; ++e)
                if (need[size_t(r) * cells.cols + e]) last = e;
            const GLBox a = cells.Box(cc, r, w, h), b = cells.Box(last, r, w, h);
            runs.push_back(GLBox{a.x0, a.y0, b.x1, b.y1});
            cc = last + 1;
        }
        for (size_t j = 0; j < runs.size(); ++j) {
            const GLBox& run = runs[j];
            bool taken = false;
            for (size_t o = 0; o < bands.size() && !taken; ++o) {
                Band& band = bands[o];
                if (band.row != r - 1 || band.box.x1 <= run.x0 || run.x1 <= band.box.x0) continue;
                const GLBox grown{std::min(band.box.x0, run.x0), band.box.y0, std::max(band.box.x1, run.x1), run.y1};
                if (grown.Area() * 4 > (band.own + run.Area()) * 5) continue;
                bool clash = false;
                for (size_t k = 0; k < runs.size() && !clash; ++k) clash = k != j && overlap(grown, runs[k]);
                for (size_t k = 0; k < bands.size() && !clash; ++k) clash = k != o && overlap(grown, bands[k].box);
                if (clash) continue;
                band.box = grown;
                band.own += run.Area();
                band.row = r;
                taken = true;
            }
            if (!taken) bands.push_back(Band{run, run.Area(), r});
        }
    }
    std::vector<GLBox> out;
    for (const Band& b : bands) out.push_back(b.box);
    if (out.size() > size_t(kMaxBands)) {
        GLBox all = out[0];
        for (const GLBox& b : out) all = GLBox{std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
        out.assign(1, all);
    }
    return out;
}

// ---- the window kept from frame to frame ----------------------------------------------------------

// Software rasterisers present by copying the back buffer, which keeps what it held.
bool GLDevice::SoftwareKeepsBack() {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r && (strstr(r, "llvmpipe") || strstr(r, "softpipe") || strstr(r, "swrast"));
}

// A few pixels of the window read after drawing a frame, and read again before drawing over it
// the next: should the window not hold the frame presented, it is drawn whole from then on.
void GLDevice::ReadProbes(bool check) {
    Frame& f = *frame_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back_.fbo);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (check) {
        for (const Frame::ProbePixel& p : f.probes) {
            uint32_t v = 0;
            glReadPixels(p.x, p.y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &v);
            if (v != p.argb) {
                f.keepsBack = false;
                f.backKnown = false;
                break;
            }
        }
        return;
    }
    // Where the frame changed, and a corner.
    f.probes.clear();
    const std::vector<uint8_t>& dyn = f.lastDynamic;
    const size_t nc = dyn.size();
    for (size_t i = 0, step = std::max<size_t>(1, nc / 7); i < nc && f.probes.size() < 3; i += step)
        for (size_t k = i; k < std::min(nc, i + step); ++k)
            if (dyn[k]) {
                const GLBox b = f.cells.Box(int(k % f.cells.cols), int(k / f.cells.cols), f.w, f.h);
                f.probes.push_back({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, 0});
                break;
            }
    f.probes.push_back({f.w / 3, f.h / 3, 0});
    for (Frame::ProbePixel& p : f.probes) glReadPixels(p.x, p.y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &p.argb);
}

// ---- the frame ----------------------------------------------------------------------------------

// Draws what the frame recorded. At the present (mayReuse) over the kept draws where they serve;
// before it (something needs the window or a texture now) as it stands, and the rest of the
// frame as it comes.
void GLDevice::DrawRecorded(bool mayReuse) {
    Frame& f = *frame_;
    if (f.cmds.empty()) return;
    ++f.frameNo;
    int dw = 0, dh = 0;
    DrawableSize(&dw, &dh);
    const int n = int(f.cmds.size());
    if (f.windowDepth < 0) {
        GLint bits = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, back_.fbo);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        GLint alpha = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
        while (glGetError() != GL_NO_ERROR) {
        }
        f.windowDepth = bits;
        f.windowAlpha = alpha;
        f.keepsBack = SoftwareKeepsBack();
    }
    bool reusable = mayReuse && !f.unusable && f.windowDepth > 0 && n < 8000 && f.cmds[0].key.kind == CMD_CLEAR &&
                    f.cmds[0].key.scissor[2] == 0;
    for (const Cmd& c : f.cmds)
        if (c.key.flags & 8) reusable = false;   // depth-tested draws depend on more than their order
    if (f.w != dw || f.h != dh || (f.fbo && (f.keptW != dw || f.keptH != dh))) {
        DropKept();
        f.backKnown = false;
        f.depthFloor = -1.0f;
    }
    f.w = dw;
    f.h = dh;
    f.cells.Reset(dw, dh);
    Describe(reusable);
    const size_t nc = size_t(f.cells.Count());
    const GLBox window{0, 0, dw, dh};
    // The window as the last present left it.
    bool backOk = reusable && f.keepsBack && f.backKnown && trustWindow && f.lastDynamic.size() == nc;
    if (backOk) {
        ReadProbes(true);
        backOk = f.backKnown;
    }

    Frame::Plan plan;
    const bool haveKept = reusable && !f.kept.empty() && f.fbo && f.keptIn.size() == nc;
    if (haveKept) {
        f.Align(&plan);
    } else if (reusable) {
        plan.match.assign(size_t(n), -1);
        f.Fill(&plan, nullptr, {});
    }
    const long long screen = (long long)dw * dh;
    long long direct = 0;
    for (const Cmd& c : f.cmds) direct += c.area;

    // 0: every draw into the window; 1: over the kept draws; 2: the kept draws anew.
    int mode = haveKept ? 1 : 0;
    // Draws that stand but are not kept, the same two frames running, and worth keeping: the
    // first kept draws of a screen must cover the window once over.
    f.steady = !plan.missed.empty() && plan.missed == f.lastMissed ? f.steady + 1 : 0;
    const bool steady = f.steady >= 2 && f.frameNo >= f.waitUntil;
    // Standing draws of a smaller area are worth keeping too once they have stood a while.
    const bool worth = plan.missedArea >= (haveKept ? screen / 4 : screen) ||
                       (haveKept && f.steady >= Frame::kSteadyLong && plan.missedArea >= screen / 64);
    if (reusable && steady && worth) mode = 2;

    // Over the kept draws: from which draw on each cell is drawn, and how it starts.
    std::vector<int> from(nc, -1);           // -1: the cell stands as it is
    std::vector<uint8_t> start(nc, 0);       // 0 nothing to do first, 1 the kept picture, 2 the clear
    std::vector<uint8_t> dynamic(nc, 0);
    std::vector<int32_t> grow;               // cells whose kept picture holds too much: (cell, how many)
    if (mode == 1) {
        long long masked = backOk ? 0 : screen * 6 / 10;
        for (size_t c = 0; c < nc; ++c) {
            dynamic[c] = plan.first[c] >= 0;
            const int32_t in = f.keptIn[c];
            const bool partial = in != Frame::kAll;
            const bool needed = backOk ? (dynamic[c] || f.lastDynamic[c]) : (dynamic[c] || partial);
            if (!needed) continue;
            int best = -1, how = 0;
            if (plan.cover[c] >= 0) best = plan.cover[c];
            const bool keptOk = partial ? (plan.first[c] < 0 || in <= plan.before[c]) : plan.first[c] < 0;
            if (keptOk) {
                // From the first draw after the last kept draw the kept picture holds there.
                const int s = partial ? plan.after[size_t(std::max(in, 1) - 1)] : n;
                if (s > best) best = s, how = 1;
            }
            if (best < 1) best = 1, how = 2;
            if (plan.first[c] >= 0 && !keptOk && plan.before[c] >= 1) {
                grow.push_back(int32_t(c));
                grow.push_back(plan.before[c]);
            }
            from[c] = best;
            start[c] = uint8_t(how);
            if (how == 1 && backOk) masked += 256 * 6 / 10;
        }
        // The draws over it: each inside the cells that draw it by then.
        for (int i = 1; i < n; ++i) {
            const Cmd& c = f.cmds[size_t(i)];
            for (uint32_t b = 0; b < c.boxCount; ++b) {
                int c0, r0, c1, r1;
                if (!f.cells.Span(f.boxes[c.firstBox + b], &c0, &r0, &c1, &r1)) continue;
                long long cells = 0;
                for (int r = r0; r <= r1; ++r)
                    for (int cc = c0; cc <= c1; ++cc) {
                        const int s = from[size_t(r) * f.cells.cols + cc];
                        cells += s >= 0 && s <= i;
                    }
                masked += std::min(cells * 256, f.boxes[c.firstBox + b].Area());
            }
        }
        if (masked * 10 >= direct * 9) mode = 0;
    }

    const int32_t kAll = Frame::kAll;
    const float step = 1.0f / float(n + 2);
    auto drawAt = [&](int i) { return float(i + 1) * step; };
    auto from_ = [&](int s) { return (float(s) + 0.5f) * step; };
    glBindFramebuffer(GL_FRAMEBUFFER, back_.fbo);
    if (mode == 2 && !MakeKept(dw, dh)) mode = 0;
    if (mode == 2) {
        // The draws that stood in the frame before become the kept draws.
        plan.match.assign(size_t(n), -1);
        std::vector<int> keep;
        for (int i = 0; i < n; ++i)
            if (f.cmds[size_t(i)].keepable && std::binary_search(f.lastHashes.begin(), f.lastHashes.end(), f.cmds[size_t(i)].hash)) {
                plan.match[size_t(i)] = int(keep.size());
                keep.push_back(i);
            }
        if (keep.empty() || keep[0] != 0) {
            mode = 0;
        } else {
            plan.after.assign(keep.size(), n);
            for (size_t k = 0; k < keep.size(); ++k) plan.after[k] = keep[k] + 1;
            f.Fill(&plan, nullptr, {});
            f.kept.clear();
            f.keptBytes.clear();
            f.keptBoxes.clear();
            for (int i : keep) {
                Cmd k = f.cmds[size_t(i)];
                k.at = f.keptBytes.size();
                if (k.key.bytes) f.keptBytes.insert(f.keptBytes.end(), &f.bytes[f.cmds[size_t(i)].at], &f.bytes[f.cmds[size_t(i)].at] + k.key.bytes);
                k.firstBox = uint32_t(f.keptBoxes.size());
                f.keptBoxes.insert(f.keptBoxes.end(), f.boxes.begin() + f.cmds[size_t(i)].firstBox,
                                   f.boxes.begin() + f.cmds[size_t(i)].firstBox + f.cmds[size_t(i)].boxCount);
                f.kept.push_back(k);
            }
            f.keptIn.assign(nc, kAll);
            // The first kept draw (the clear) is in the kept picture everywhere.
            for (size_t c = 0; c < nc; ++c) {
                dynamic[c] = plan.first[c] >= 0;
                if (dynamic[c]) f.keptIn[c] = std::max(plan.before[c], 1);
            }
            // The kept picture: each kept draw in the cells that take it.
            BindKept(true);
            Execute(f.cmds[0], nullptr);
            std::vector<float> depth(nc);
            for (size_t c = 0; c < nc; ++c)
                depth[c] = f.keptIn[c] == kAll ? 1.0f : from_(plan.after[size_t(std::max(f.keptIn[c], 1) - 1)]);
            FillDepth(depth, 1.0f);
            Mask m;
            m.func = GL_LESS;
            for (size_t k = 1; k < keep.size(); ++k) {
                m.depth = drawAt(keep[k]);
                const Cmd& c = f.cmds[size_t(keep[k])];
                Count(c, c.key.bytes ? &f.bytes[c.at] : nullptr, &m);
            }
            BindKept(false);
            if (f.frameNo - f.builtAt < 8) f.wait = std::min(std::max(2 * f.wait, 4), 120);
            else f.wait = 0;
            f.waitUntil = f.frameNo + uint64_t(f.wait);
            f.builtAt = f.frameNo;
            ++framesKeptAnew;
            if (census_) ++census_->rebuilt;
        }
    }
    if (mode == 1) {
        ++framesOverKept;
        if (backOk) ++framesOverWindow;
        if (census_) ++census_->reused;
        // How each cell starts: the kept picture, or the clear the frame starts with.
        std::vector<int> copy, clear;
        if (!backOk) copy = {0, 0, dw, dh};
        for (int r = 0; r < f.cells.rows; ++r)
            for (int c = 0; c < f.cells.cols;) {
                const uint8_t how = start[size_t(r) * f.cells.cols + c];
                int e = c + 1;
                while (e < f.cells.cols && start[size_t(r) * f.cells.cols + e] == how) ++e;
                const GLBox a = f.cells.Box(c, r, dw, dh), b = f.cells.Box(e - 1, r, dw, dh);
                if (how == 1 && backOk) copy.insert(copy.end(), {a.x0, a.y0, b.x1, b.y1});
                if (how == 2) clear.insert(clear.end(), {a.x0, a.y0, b.x1, b.y1});
                c = e;
            }
        if (census_)
            for (size_t r = 0; r < copy.size(); r += 4) census_->copied += uint64_t(copy[r + 2] - copy[r]) * (copy[r + 3] - copy[r + 1]);
        DrawRects(copy, 0, f.color, nullptr);
        DrawRects(clear, f.cmds[0].key.clearColor, 0, nullptr);
        // Each draw inside the cells that draw it: the depths of the frame lie in (lo, lo + span),
        // under what the window's depth holds where that is known (a window that keeps its
        // pixels keeps its depth too), else the depth is cleared first. Neighbouring depths of
        // the frame stay eight steps of the depth buffer apart.
        const double quantum = 1.0 / double((1u << std::min(f.windowDepth, 24)) - 1u);
        const float span = float(std::min(1.0, 16.0 * quantum * double(n + 2)));
        const bool carry = f.keepsBack && f.depthFloor - span >= span;
        const float lo = carry ? f.depthFloor - span : 1.0f - span;
        auto within = [lo, span](float d) { return lo + d * span; };
        std::vector<float> depth(nc, -1.0f);
        int lowest = n;
        for (size_t c = 0; c < nc; ++c)
            if (from[c] >= 0) depth[c] = within(from_(from[c])), lowest = std::min(lowest, from[c]);
        if (lowest < n) {
            // Each draw inside the cells that draw it by then: inside exactly those cells, without a
            // depth test, where that takes few more draws than a few boxes over them would; else in
            // those boxes, the cells it must leave alone turned away by their depths. A draw more
            // costs the rasteriser about what the depth test costs on kPixelsPerDraw pixels.
            const long long kPixelsPerDraw = 1500;
            struct Over {
                int i;
                bool masked;
                std::vector<GLBox> boxes;
            };
            std::vector<Over> overs;
            bool anyMasked = false;
            // At most this many draws more in a frame: the driver holds memory for every draw of a
            // frame, and a frame where much changes would otherwise take thousands.
            long long extraLeft = 300;
            GLCellMarks marks;
            for (int i = std::max(lowest, 1); i < n; ++i) {
                const Cmd& c = f.cmds[size_t(i)];
                marks.Reset(f.cells);
                for (uint32_t b = 0; b < c.boxCount; ++b) {
                    int c0, r0, c1, r1;
                    if (!f.cells.Span(f.boxes[c.firstBox + b], &c0, &r0, &c1, &r1)) continue;
                    for (int r = r0; r <= r1; ++r)
                        for (int cc = c0; cc <= c1; ++cc) {
                            const int s = from[size_t(r) * f.cells.cols + cc];
                            if (s >= 0 && s <= i) marks.Mark(cc, r);
                        }
                }
                if (marks.Empty()) continue;
                std::vector<GLBox> exact = GLExactBands(f.cells, dw, dh, marks);
                std::vector<GLBox> merged = GLBands(f.cells, dw, dh, marks);
                long long area = 0;
                for (const GLBox& b : exact) area += b.Area();
                const long long extra = Reached(c, exact) - Reached(c, merged);
                if (extra * kPixelsPerDraw <= area && extra <= extraLeft) {
                    extraLeft -= extra;
                    overs.push_back(Over{i, false, std::move(exact)});
                } else {
                    overs.push_back(Over{i, true, std::move(merged)});
                    anyMasked = true;
                }
            }
            if (anyMasked) {
                // Only the cells the masked draws reach need their depths: a masked draw never
                // leaves its boxes, and elsewhere the window's depth stays at or above the floor.
                std::vector<uint8_t> reach(nc, 0);
                for (const Over& o : overs) {
                    if (!o.masked) continue;
                    for (const GLBox& b : o.boxes) {
                        int c0, r0, c1, r1;
                        if (!f.cells.Span(b, &c0, &r0, &c1, &r1)) continue;
                        for (int r = r0; r <= r1; ++r)
                            for (int cc = c0; cc <= c1; ++cc) reach[size_t(r) * f.cells.cols + cc] = 1;
                    }
                }
                for (size_t c = 0; c < nc; ++c)
                    if (!reach[c]) depth[c] = -1.0f;
                FillDepth(depth, 1.0f, !carry);
                f.depthFloor = lo;
            }
            Mask m;
            m.func = GL_GREATER;
            for (const Over& o : overs) {
                m.depth = within(drawAt(o.i));
                CountIn(f.cmds[size_t(o.i)], o.masked ? &m : nullptr, o.boxes);
            }
        }
        // Cells where a draw not kept now comes before kept draws the kept picture holds: it
        // keeps fewer of them there from now on.
        if (!grow.empty()) {
            BindKept(true);
            std::vector<int> rects;
            std::vector<float> depth2(nc, -1.0f);
            GLCellMarks marks;
            marks.Reset(f.cells);
            int highest = 0;
            for (size_t g = 0; g < grow.size(); g += 2) {
                const size_t c = size_t(grow[g]);
                f.keptIn[c] = grow[g + 1];
                marks.Mark(int(c % f.cells.cols), int(c / f.cells.cols));
                const GLBox b = f.cells.Box(int(c % f.cells.cols), int(c / f.cells.cols), dw, dh);
                rects.insert(rects.end(), {b.x0, b.y0, b.x1, b.y1});
                const int until = plan.after[size_t(std::max(f.keptIn[c], 1) - 1)];
                depth2[c] = from_(until);
                highest = std::max(highest, until);
            }
            DrawRects(rects, f.kept[0].key.clearColor, 0, nullptr);
            FillDepth(depth2, 0.0f);
            // The kept draws are drawn into those cells alone.
            const std::vector<GLBox> boxes = GLBands(f.cells, dw, dh, marks);
            Mask m;
            m.func = GL_LESS;
            for (int i = 1; i < highest && i < n; ++i) {
                if (plan.match[size_t(i)] < 0) continue;
                m.depth = drawAt(i);
                CountIn(f.cmds[size_t(i)], &m, boxes);
            }
            BindKept(false);
        }
    }
    if (mode != 1) {
        for (const Cmd& c : f.cmds) Count(c, c.key.bytes ? &f.bytes[c.at] : nullptr);
        if (haveKept || mode == 2)
            for (size_t c = 0; c < nc; ++c) dynamic[c] = plan.first.empty() ? 1 : plan.first[c] >= 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, back_.fbo);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    (void)window;

    // What the next frame compares with.
    f.lastHashes.clear();
    for (const Cmd& c : f.cmds) f.lastHashes.push_back(c.hash);
    std::sort(f.lastHashes.begin(), f.lastHashes.end());
    f.lastMissed.swap(plan.missed);
    if (mode == 2) f.lastMissed.clear();
    f.lastDynamic.swap(dynamic);
    f.backKnown = mayReuse && reusable && f.keepsBack;
    if (f.backKnown) ReadProbes(false);
    if (!mayReuse) {
        f.direct = true;
        f.backKnown = false;
        f.lastHashes.clear();
    }
    f.cmds.clear();
    f.bytes.clear();
}

}  // namespace plat
