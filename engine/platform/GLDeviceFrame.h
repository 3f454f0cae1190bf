// The draws of one frame of the window as GLDevice records them, and the draws it keeps drawn
// from frame to frame (private to the device: GLDevice.cpp and GLDeviceFrame.cpp).
#pragma once

#include "engine/platform/GLDevice.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

enum GLCmdKind { CMD_CLEAR = 1, CMD_BATCH = 2, CMD_DUAL = 3, CMD_MESH = 4 };

// A rectangle of drawable pixels, GL rows (0 at the bottom), x0 <= x < x1, y0 <= y < y1.
struct GLBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Area() const { return Empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
};
GLBox Intersect(const GLBox& a, const GLBox& b);

struct GLDevice::Cmd {
    // Everything that makes the draw what it is besides its vertices. Zero-filled before it is
    // set, so that two keys compare byte for byte, padding included.
    struct Key {
        int32_t kind, primitive, count;
        int32_t viewport[4];
        int32_t scissor[4];         // clears: the rectangle cleared (width 0: everything)
        uint32_t clearColor;
        int32_t clearDepth;
        int32_t colorOp;
        int32_t flags;              // alphaBlend 1, blend 2, alphaTest 4, depthTest 8, depthWrite 16
        float alphaFactor;
        uint32_t tex0, tex1, version0, version1;
        uint32_t vbo, ibo, vboVersion, iboVersion;
        uint32_t sampler;           // the sampler settings' version
        float mvp[16];
        uint32_t bytes;             // the vertices that follow in the frame's store
    } key;
    size_t at = 0;
    uint64_t hash = 0;
    // The pixels it may touch (one box a primitive) and those where each of its primitives is
    // known to leave opaque pixels (an empty box where none), in the frame's box lists.
    uint32_t firstBox = 0, boxCount = 0;
    uint32_t firstCover = 0, coverCount = 0;
    long long area = 0;                    // how many pixels it may touch, at most
    // Whether the kept picture would hold the same pixels of it as the window: not so where a
    // vertex lies on the centre line of a row of pixels (see OnCentreRow).
    bool keepable = true;

    GLRenderState State() const;
};

// The window's cells: squares of kCell x kCell drawable pixels, GL rows.
struct GLCells {
    static const int kCell = 16;
    int cols = 0, rows = 0;
    void Reset(int w, int h) {
        cols = w > 0 ? (w + kCell - 1) / kCell : 0;
        rows = h > 0 ? (h + kCell - 1) / kCell : 0;
    }
    int Count() const { return cols * rows; }
    // The cells a box touches (c0..c1, r0..r1 inclusive); false when none.
    bool Span(const GLBox& b, int* c0, int* r0, int* c1, int* r1) const;
    // The cells a box holds whole.
    bool Inside(const GLBox& b, int* c0, int* r0, int* c1, int* r1) const;
    GLBox Box(int c, int r, int w, int h) const;
};

// Some of the window's cells, marked, with the rows and the columns of each row that hold them.
struct GLCellMarks {
    std::vector<uint8_t> need;          // one flag a cell, row by row
    std::vector<int> lo, hi;            // per row: the columns holding its marks (hi < 0: none)
    int bottom = 0, top = -1, cols = 0; // the rows holding marks
    // None marked (clearing only what was marked, while the cells stay as they were).
    void Reset(const GLCells& cells);
    void Mark(int c, int r);
    bool Empty() const { return top < 0; }
};

// The boxes a draw is drawn in to reach the marked cells: boxes that never overlap and that
// together hold every marked cell.
std::vector<GLBox> GLBands(const GLCells& cells, int w, int h, const GLCellMarks& marks);
// Boxes that never overlap and that together hold the marked cells and no other pixel.
std::vector<GLBox> GLExactBands(const GLCells& cells, int w, int h, const GLCellMarks& marks);

struct GLDevice::Frame {
    // This frame's draws, their vertices and the pixels each may touch.
    std::vector<Cmd> cmds;
    std::vector<uint8_t> bytes;
    std::vector<GLBox> boxes, covers;
    // Something needed the window or a texture before the present: the frame's draws were made
    // as they stood, and the rest of it is drawn as it comes.
    bool direct = false;

    // The frame before: its draws, and those of them that were drawn anew although they stood
    // as in the frame before it (what keeping more would spare).
    std::vector<uint64_t> lastHashes;   // sorted
    std::vector<uint64_t> lastMissed;

    // The kept draws, in their order, with their vertices and boxes, and the framebuffer of the
    // window's size and format that holds, cell by cell, what the first keptIn[cell] of them
    // drew there (all of them where no other draw came between, kAll).
    std::vector<Cmd> kept;
    std::vector<uint8_t> keptBytes;
    std::vector<GLBox> keptBoxes;
    std::vector<int32_t> keptIn;
    static const int32_t kAll = 0x7FFFFFFF;
    static const int kSteadyLong = 30;     // frames a small set of standing draws waits to be kept
    uint32_t fbo = 0, color = 0, depth = 0;
    int keptW = 0, keptH = 0;
    bool unusable = false;              // the driver gave no framebuffer to keep them in

    // The window after the last present: whether it still holds that frame (the swap keeps the
    // back buffer, as software rasterisers do, checked at a few pixels every frame), and which
    // cells were drawn over the kept draws there.
    bool keepsBack = false, backChecked = false, backKnown = false;
    std::vector<uint8_t> lastDynamic;
    struct ProbePixel {
        int x, y;
        uint32_t argb;
    };
    std::vector<ProbePixel> probes;

    // Frames whose kept draws changed again soon after they were drawn wait before keeping more.
    uint64_t frameNo = 0, builtAt = 0, waitUntil = 0;
    int wait = 0;
    int steady = 0;                     // frames running that missed the same standing draws

    // Every depth the window's depth buffer holds is at least this (below 0: not known). A frame
    // drawn over the kept draws takes its depths below it, so that it need not clear the buffer
    // first: what earlier frames left there turns its draws away as the clear would.
    float depthFloor = -1.0f;

    GLCells cells;
    int w = 0, h = 0;                   // the window's drawable, this frame
    int windowDepth = -1;               // the window's depth bits (-1: not asked yet)
    int windowAlpha = 0;                // and alpha bits

    // How this frame's draws stand against a list of kept draws, cell by cell.
    struct Plan {
        std::vector<int> match;         // per draw: the kept draw it is, or -1 (drawn anew)
        std::vector<int> after;         // per kept draw: the first draw after the place where it stands
        // Per cell: the first draw that touches it not as kept (-1: none), how many kept draws
        // came before that one, and the last draw from which on the cell is covered (-1: none).
        std::vector<int> first, before, cover;
        std::vector<uint64_t> missed;   // draws drawn anew that stood as in the frame before
        long long keptArea = 0, missedArea = 0;
    };
    // Matches the draws with the kept ones in order (a few kept draws may have gone), or takes
    // `candidate` (per draw) as the match, and fills the cells.
    void Align(Plan* p) const;
    void Fill(Plan* p, const std::vector<GLBox>* goneBoxes, const std::vector<std::pair<int, int>>& gone) const;
    bool Same(const Cmd& c, const Cmd& k) const;

    void Forget() {
        cmds.clear();
        bytes.clear();
        boxes.clear();
        covers.clear();
        direct = false;
        lastHashes.clear();
        lastMissed.clear();
        backKnown = false;
        depthFloor = -1.0f;
    }
};

}  // namespace plat
