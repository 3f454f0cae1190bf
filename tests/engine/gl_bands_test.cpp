// The boxes a recorded draw is drawn in over the kept picture: each box is a draw of its own,
// blended, so a pixel in two boxes would be blended twice, and a marked cell outside every box
// would keep last frame's pixels.
#include "engine/platform/GLDeviceFrame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using plat::GLBox;
using plat::GLCells;

struct Marks {
    GLCells cells;
    int w = 0, h = 0;
    plat::GLCellMarks marks;

    Marks(int cols, int rows) {
        w = cols * GLCells::kCell - 5;   // the last column and row of cells cut short by the window
        h = rows * GLCells::kCell - 7;
        cells.Reset(w, h);
        marks.Reset(cells);
    }
    void Mark(int c, int r) { marks.Mark(c, r); }
    // Rows of '#' (marked) and '.', the first string the bottom row.
    static Marks From(const std::vector<std::string>& rows) {
        Marks m(int(rows[0].size()), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#') m.Mark(int(c), int(r));
        return m;
    }
    std::vector<GLBox> Bands() const { return plat::GLBands(cells, w, h, marks); }
    std::vector<GLBox> ExactBands() const { return plat::GLExactBands(cells, w, h, marks); }
    long long MarkedArea() const {
        long long a = 0;
        for (int r = 0; r < cells.rows; ++r)
            for (int c = 0; c < cells.cols; ++c)
                if (marks.need[size_t(r) * cells.cols + c]) a += cells.Box(c, r, w, h).Area();
        return a;
    }
};

// Every marked cell lies inside a box, and no two boxes share a pixel.
void ExpectSound(const Marks& m, const std::vector<GLBox>& boxes) {
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            ASSERT_TRUE(plat::Intersect(boxes[a], boxes[b]).Empty())
                << "boxes " << a << " and " << b << " overlap: [" << boxes[a].x0 << " " << boxes[a].y0 << " " << boxes[a].x1 << " "
                << boxes[a].y1 << "] [" << boxes[b].x0 << " " << boxes[b].y0 << " " << boxes[b].x1 << " " << boxes[b].y1 << "]";
    for (int r = 0; r < m.cells.rows; ++r)
        for (int c = 0; c < m.cells.cols; ++c) {
            if (!m.marks.need[size_t(r) * m.cells.cols + c]) continue;
            const GLBox cell = m.cells.Box(c, r, m.w, m.h);
            bool inside = false;
            for (const GLBox& b : boxes)
                inside = inside || (b.x0 <= cell.x0 && b.y0 <= cell.y0 && cell.x1 <= b.x1 && cell.y1 <= b.y1);
            ASSERT_TRUE(inside) << "cell " << c << "," << r << " is in no box";
        }
}

long long Area(const std::vector<GLBox>& boxes) {
    long long a = 0;
    for (const GLBox& b : boxes) a += b.Area();
    return a;
}

TEST(GLBands, ShapesComeOutCoveredWithoutOverlapAndWithoutMuchBesides) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        size_t most;        // at most this many boxes
        long long spare;    // pixels outside the marked cells, at most
    };
    const int k = GLCells::kCell * GLCells::kCell;
    const std::vector<Case> cases = {
        {"a block", {"........", ".####...", ".####...", ".####..."}, 1, 0},
        // Above a tall band, a row of two runs: taking the first would widen the band over the
        // second (which would be drawn twice there), so the band stops below them.
        {"two runs on a tall band", {"#########.", "#########.", "#########.", "#########.", "##.....##."}, 3, 0},
        {"a run over a gap", {"#########.", "##.....##.", "#########."}, 5, 0},
        {"a short gap bridged", {"##..##"}, 1, 2 * k},
        {"a diagonal", {"#.......", ".#......", "..#.....", "...#....", "....#..."}, 5, 10 * k},
        {"two blobs far apart", {"##..........##", "##..........##"}, 2, 0},
        {"a ring", {"#####", "#...#", "#...#", "#####"}, 4, 6 * k},
        {"the window's cut-off corner", {"......", "......", ".....#"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Marks m = Marks::From(c.rows);
        const std::vector<GLBox> boxes = m.Bands();
        ExpectSound(m, boxes);
        EXPECT_LE(boxes.size(), c.most);
        EXPECT_LE(Area(boxes) - m.MarkedArea(), c.spare);
    }
}

TEST(GLBands, ExactBandsHoldTheMarkedCellsAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        size_t boxes;   // as many boxes as this
    };
    const std::vector<Case> cases = {
        {"a block", {"........", ".####...", ".####...", ".####..."}, 1},
        {"a short gap stays a gap", {"##..##"}, 2},
        {"a wider run above a block", {"######", ".####.", ".####."}, 2},
        {"a run over a gap", {"#########.", "##.....##.", "#########."}, 4},
        {"a ring", {"#####", "#...#", "#...#", "#####"}, 4},
        {"a diagonal", {"#.......", ".#......", "..#.....", "...#....", "....#..."}, 5},
        {"the window's cut-off corner", {"......", "......", ".....#"}, 1},
        {"nothing marked", {"....", "...."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Marks m = Marks::From(c.rows);
        const std::vector<GLBox> boxes = m.ExactBands();
        ExpectSound(m, boxes);
        EXPECT_EQ(Area(boxes), m.MarkedArea());
        EXPECT_EQ(boxes.size(), c.boxes);
    }
}

TEST(GLBands, ScatteredCellsAreCoveredWithoutOverlapOnAWholeWindow) {
    // Scattered marks like those of particles drifting over a screen: sparse, clustered, dense.
    // One set of marks serves every mask, as it serves every draw of a frame: a reset leaves
    // nothing of the mask before.
    Marks m(80, 60);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        m.marks.Reset(m.cells);
        ASSERT_TRUE(m.marks.Empty());
        for (uint8_t flag : m.marks.need) ASSERT_EQ(flag, 0);
        const int kind = int(seed % 3);
        if (kind == 0) {
            for (int i = 0; i < 60; ++i) m.Mark(int(rng() % 80), int(rng() % 60));
        } else if (kind == 1) {
            for (int blob = 0; blob < 20; ++blob) {
                const int cx = int(rng() % 76), cy = int(rng() % 56), bw = 1 + int(rng() % 5), bh = 1 + int(rng() % 5);
                for (int r = cy; r < std::min(60, cy + bh); ++r)
                    for (int c = cx; c < std::min(80, cx + bw); ++c)
                        if (rng() % 4) m.Mark(c, r);
            }
        } else {
            for (int r = 10; r < 40; ++r)
                for (int c = 5; c < 70; ++c)
                    if (rng() % 3) m.Mark(c, r);
        }
        SCOPED_TRACE(seed);
        ExpectSound(m, m.Bands());
        // Drawn without a depth test, exact boxes must not take in one pixel besides the cells.
        const std::vector<GLBox> exact = m.ExactBands();
        ExpectSound(m, exact);
        EXPECT_EQ(Area(exact), m.MarkedArea());
        if (HasFatalFailure()) return;
    }
}

}  // namespace
