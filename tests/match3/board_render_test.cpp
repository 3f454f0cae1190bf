// The board's drawing on the recording fake: the dim fill, the three alphas, the layer order and
// what goes where, and the frame pieces chosen from the eight neighbours with their turns.
#include "tests/support/BoardHarness.h"

#include "match3/items/CM3Item.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace board_test;

namespace {

const char* kKinds = "<Item fname=\"gem_a\" /><Item fname=\"gem_b\" /><Item fname=\"gem_c\" />";

// An item that records which layers it was asked for.
class LayerItem : public CM3Item {
public:
    explicit LayerItem(int type, std::vector<std::string>* calls) : m_calls(calls) { Type = type; }
    void Render(int layer) override { m_calls->push_back("R" + std::to_string(layer)); }
    void RenderUnder(int layer) override { m_calls->push_back("U" + std::to_string(layer)); }
    void Kill() override {}

private:
    std::vector<std::string>* m_calls;
};

std::string TextureName(const FakePyx& pyx, pyxTexture tex) {
    auto it = pyx.textures.find(tex);
    if (it == pyx.textures.end()) return "";
    const std::string& n = it->second.name;
    const size_t slash = n.find_last_of('\\');
    return slash == std::string::npos ? n : n.substr(slash + 1);
}

std::vector<const pyxQuad*> QuadsOf(const FakePyx& pyx, const std::string& name) {
    std::vector<const pyxQuad*> out;
    for (const pyxQuad& q : pyx.quads)
        if (TextureName(pyx, q.tex) == name) out.push_back(&q);
    return out;
}

int AlphaOf(const pyxQuad& q) { return (int)(q.v[0].col >> 24); }

CM3* StartLevel(BoardHarness& h, const std::string& lines) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
    return h.Start(std::string("<Level>") + kKinds + lines + "</Level>");
}

}  // namespace

TEST(BoardRender, BeforeTheLevelOnlyTheScreenIsDimmed) {
    BoardHarness h;
    h.UseBoardDef();
    CM3 board;
    board.Init(&h.owner);
    board.IntroRunning = false;
    h.pyx.ResetDrawing();
    board.Render();
    ASSERT_EQ(h.pyx.quads.size(), 1u);
    const pyxQuad& q = h.pyx.quads[0];
    EXPECT_EQ(q.tex, 0u);
    EXPECT_FLOAT_EQ(q.v[0].x, 0);
    EXPECT_FLOAT_EQ(q.v[2].x, 1024);
    EXPECT_FLOAT_EQ(q.v[2].y, 768);
    EXPECT_EQ(q.v[0].col & 0xFFFFFF, 0u);     // black
    EXPECT_EQ(AlphaOf(q), (int)(0.4 * 255 + 0.5));  // 102
}

// The dimming alpha, the cell alpha a and the floor alpha a' through intro, restart, HUD fade and exit.
TEST(BoardRender, TheThreeAlphas) {
    struct Case {
        const char* what;
        bool intro, restarted; double introTime; int hudState; double hudFade; bool exit, restart; double exitTime;
        double dim, cell, floor;
    };
    const Case cases[] = {
        {"playing", false, false, 0, 0, 1, false, false, 0, 1, 1, 1},
        {"intro", true, false, 0.25, 0, 1, false, false, 0, 0.25, 0.25, 0.25},
        {"intro after a restart", true, true, 0.25, 0, 1, false, false, 0, 1, 0.25, 1},
        {"hud fading", false, false, 0, 1, 0.5, false, false, 0, 0.5, 0.5, 0.5},
        {"hud shown: fade ignored", false, false, 0, 0, 0.5, false, false, 0, 1, 1, 1},
        {"intro and hud", true, false, 0.5, 2, 0.5, false, false, 0, 0.25, 0.25, 0.25},
        {"exit", false, false, 0, 1, 0.5, true, false, 0.75, 0.25, 0.25, 0.25},
        {"exit before a restart", false, false, 0, 0, 1, true, true, 0.75, 1, 1, 1},
    };
    BoardHarness h;
    CM3 board;
    for (const Case& k : cases) {
        board.IntroRunning = k.intro;
        board.Restarted = k.restarted;
        board.IntroTime = k.introTime;
        board.HudState = k.hudState;
        board.HudFade = k.hudFade;
        board.ExitRunning = k.exit;
        board.RestartAfterExit = k.restart;
        board.ExitTime = k.exitTime;
        EXPECT_DOUBLE_EQ(board.DimAlpha(), k.dim) << k.what;
        EXPECT_DOUBLE_EQ(board.CellAlpha(), k.cell) << k.what;
        EXPECT_DOUBLE_EQ(board.FloorAlpha(), k.floor) << k.what;
    }
    board.IntroRunning = false;
    board.ExitRunning = false;
    board.HudState = 0;
    EXPECT_DOUBLE_EQ(board.DimAlpha(0.5), 0.5);  // the frame's argument in place of 1.0
}

TEST(BoardRender, LayersOfCellItemsAndDyingItems) {
    BoardHarness h;
    CM3* b = StartLevel(h, "<Line num=\"0\"><Cell num=\"0\" /></Line>");
    std::vector<std::string> cellCalls, incomingCalls, bonusCalls, pieceCalls;
    CM3Cell* cell = b->GetCell(0, 0);
    cell->Item = new LayerItem(M3_ITEM_STONE, &cellCalls);
    cell->IncomingItem = new LayerItem(M3_ITEM_STANDART, &incomingCalls);
    b->DyingItems.push_back(new LayerItem(M3_ITEM_BONUS, &bonusCalls));
    b->DyingItems.push_back(new LayerItem(M3_ITEM_STANDART, &pieceCalls));
    b->Render();
    const std::vector<std::string> expectedCell = {"R2", "R8", "R10", "R11", "U12", "R12", "R13", "R14", "R15", "R16",
                                                   "R18", "R19", "R20", "R22", "R31", "R35"};
    EXPECT_EQ(cellCalls, expectedCell);
    std::vector<std::string> expectedIncoming;
    for (const std::string& s : expectedCell)
        if (s[0] == 'R') expectedIncoming.push_back(s);
    EXPECT_EQ(incomingCalls, expectedIncoming);
    // A dying bonus draws its layer-25 picture three times; any other dying item on 25 and 29.
    EXPECT_EQ(bonusCalls, (std::vector<std::string>{"R25", "R25", "R25"}));
    EXPECT_EQ(pieceCalls, (std::vector<std::string>{"R25", "R29"}));
}

TEST(BoardRender, FloorTilesAlternateAndSelectionFades) {
    BoardHarness h;
    CM3* b = StartLevel(h, "<Line num=\"0\"><Cell num=\"0\" /><Cell num=\"1\" BombButton=\"1\" /><Cell num=\"2\" /></Line>");
    b->IntroRunning = false;
    h.pyx.ResetDrawing();
    b->Render();
    EXPECT_EQ(QuadsOf(h.pyx, "tile1.png").size(), 2u);  // (0,0) and (2,0): column + row even
    EXPECT_EQ(QuadsOf(h.pyx, "tile2.png").size(), 1u);
    EXPECT_EQ(QuadsOf(h.pyx, "tiles_back.png").size(), 3u);
    EXPECT_TRUE(QuadsOf(h.pyx, "sel1.png").empty());

    struct Case { int col; const char* picture; int alpha; };
    const Case cases[] = {{0, "sel1.png", 255}, {1, "sel2.png", (int)(0.2 * 255 + 0.5)}};
    for (const Case& k : cases) {
        b->HasSelection = true;
        b->SelectedCol = k.col;
        b->SelectedRow = 0;
        h.pyx.ResetDrawing();
        b->Render();
        const auto sel = QuadsOf(h.pyx, k.picture);
        ASSERT_EQ(sel.size(), 1u) << k.col;
        EXPECT_NEAR(AlphaOf(*sel[0]), k.alpha, 1) << k.col;
        EXPECT_FLOAT_EQ(sel[0]->v[0].x, (float)(b->GetCell(k.col, 0)->X - 2));
    }
}

// Frame pieces of one cell from the existence of its eight neighbours.
TEST(BoardBorder, PiecesFromTheNeighbours) {
    using B = CM3;
    auto bit = [](int n) { return 1u << n; };
    struct Case {
        const char* what;
        unsigned neighbours;
        int sides[4];      // top, right, bottom, left
        bool corners[4];   // top-left, top-right, bottom-left, bottom-right
    };
    const int S = B::BORDER_STRAIGHT, L = B::BORDER_SHORT_L, R = B::BORDER_SHORT_R, LR = B::BORDER_SHORT_LR;
    const Case cases[] = {
        {"alone", 0, {S, S, S, S}, {true, true, true, true}},
        {"inside", 0xFFu, {-1, -1, -1, -1}, {false, false, false, false}},
        {"right neighbour", bit(B::N_RIGHT), {S, -1, S, S}, {true, false, true, false}},
        // Top of an L's foot: the cell up-left continues the board past the top side's start.
        {"inner corner up-left", bit(B::N_LEFT) | bit(B::N_TOP_LEFT), {L, S, S, -1}, {false, true, false, true}},
        // The cell above an L's foot: the bottom-right cell continues past the right side's finish.
        {"inner corner down-right", bit(B::N_BOTTOM) | bit(B::N_BOTTOM_RIGHT), {S, R, -1, S}, {true, true, false, false}},
        {"both top diagonals", bit(B::N_LEFT) | bit(B::N_RIGHT) | bit(B::N_TOP_LEFT) | bit(B::N_TOP_RIGHT),
         {LR, -1, S, -1}, {false, false, false, false}},
        // Diagonals alone: no corner where the diagonal cell exists, short pieces on both sides.
        {"top-left diagonal only", bit(B::N_TOP_LEFT), {L, S, S, R}, {false, true, true, true}},
        {"bottom diagonals", bit(B::N_BOTTOM_LEFT) | bit(B::N_BOTTOM_RIGHT), {S, R, LR, L}, {true, true, false, false}},
    };
    for (const Case& k : cases) {
        int sides[4];
        bool corners[4];
        CM3::BorderPieces(k.neighbours, sides, corners);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(sides[i], k.sides[i]) << k.what << " side " << i;
            EXPECT_EQ(corners[i], k.corners[i]) << k.what << " corner " << i;
        }
    }
}

// Over every neighbour pattern: a side gets a piece exactly when no cell is across it, and a
// corner exactly when its two sides and its diagonal are open.
TEST(BoardBorder, EveryPatternIsConsistent) {
    for (unsigned mask = 0; mask < 256; ++mask) {
        int sides[4];
        bool corners[4];
        CM3::BorderPieces(mask, sides, corners);
        const int across[4] = {CM3::N_TOP, CM3::N_RIGHT, CM3::N_BOTTOM, CM3::N_LEFT};
        for (int s = 0; s < 4; ++s) EXPECT_EQ(sides[s] < 0, (mask >> across[s] & 1u) != 0) << mask;
        int cornersDrawn = 0;
        for (bool c : corners) cornersDrawn += c;
        int openCorners = 0;
        const int diag[4][3] = {{CM3::N_TOP, CM3::N_LEFT, CM3::N_TOP_LEFT}, {CM3::N_TOP, CM3::N_RIGHT, CM3::N_TOP_RIGHT},
                                {CM3::N_BOTTOM, CM3::N_LEFT, CM3::N_BOTTOM_LEFT},
                                {CM3::N_BOTTOM, CM3::N_RIGHT, CM3::N_BOTTOM_RIGHT}};
        for (const auto& d : diag) openCorners += !((mask >> d[0] | mask >> d[1] | mask >> d[2]) & 1u);
        EXPECT_EQ(cornersDrawn, openCorners) << mask;
    }
}

// An L-shaped board: short pieces beside its inner corner, corner caps only outside, each side
// turned clockwise with half-size quads in the frame alpha and blend mode 2.
TEST(BoardBorder, AnLShapedBoardOnScreen) {
    BoardHarness h;
    // (0,0) (0,1) (1,1): the inner corner is at the top-left of (1,1).
    CM3* b = StartLevel(h, "<Line num=\"0\"><Cell num=\"0\" /></Line><Line num=\"1\"><Cell num=\"0\" /><Cell num=\"1\" /></Line>");
    b->IntroRunning = false;
    h.pyx.ResetDrawing();
    b->RenderBorder(1.0);
    std::map<std::string, int> count;
    for (const pyxQuad& q : h.pyx.quads) {
        ++count[TextureName(h.pyx, q.tex)];
        EXPECT_EQ(q.blend, 2);
        EXPECT_EQ(q.v[0].col, 0xFFFFFFFFu);
    }
    EXPECT_EQ(count["straight_shortl.png"], 1);  // top of (1,1)
    EXPECT_EQ(count["straight_shortr.png"], 1);  // right of (0,0)
    EXPECT_EQ(count["straight_border.png"], 6);
    EXPECT_EQ(count["straight_shortlr.png"], 0);
    // (0,0) top-left and top-right, (0,1) bottom-left, (1,1) top-right and bottom-right.
    EXPECT_EQ(count["border_corner.png"], 5);
    EXPECT_EQ(h.pyx.quads.size(), 13u);

    // The right side of (0,0): a quarter turn clockwise, half size (28x132 picture -> 14 wide, 66 tall).
    const CM3Cell* c00 = b->GetCell(0, 0);
    const auto right = QuadsOf(h.pyx, "straight_shortr.png");
    ASSERT_EQ(right.size(), 1u);
    const pyxQuad& q = *right[0];
    EXPECT_FLOAT_EQ(q.v[0].x, (float)(c00->X + 64 - 3));
    EXPECT_FLOAT_EQ(q.v[0].y, (float)(c00->Y - 1));
    EXPECT_FLOAT_EQ(q.v[2].x - q.v[0].x, 14.0f);
    EXPECT_FLOAT_EQ(q.v[2].y - q.v[0].y, 66.0f);
    // The picture's top-left corner sits at the quad's top-right.
    EXPECT_FLOAT_EQ(q.v[1].tx, 0.0f);
    EXPECT_FLOAT_EQ(q.v[1].ty, 0.0f);
    EXPECT_GT(q.v[0].ty, 0.0f);  // the quad's top-left shows the picture's bottom-left
    EXPECT_FLOAT_EQ(q.v[0].tx, 0.0f);

    // The frame fades with the intro (not restarted) like the dimming.
    b->IntroRunning = true;
    b->IntroTime = 0.5;
    h.pyx.ResetDrawing();
    b->RenderBorder(1.0);
    ASSERT_FALSE(h.pyx.quads.empty());
    EXPECT_EQ(AlphaOf(h.pyx.quads[0]), 128);
}

TEST(BoardRender, WallsAndChainsOnTheirLayers) {
    BoardHarness h;
    h.AddPicture("graph\\m3\\Chain.png", 120, 120);
    CM3* b = StartLevel(h, "<Line num=\"0\"><Cell num=\"0\" Item=\"1\" Chain=\"1\" RightBoards=\"1\" BottomWall=\"1\" /><Cell num=\"1\" Item=\"2\" /></Line>"
                           "<Line num=\"1\"><Cell num=\"0\" Item=\"3\" /><Cell num=\"1\" Item=\"3\" /></Line>");
    b->IntroRunning = false;
    b->GetCell(0, 0)->Item->ChainAppear = 0.5;
    h.pyx.ResetDrawing();
    b->Render();
    EXPECT_EQ(QuadsOf(h.pyx, "board_intercell_boards.png").size(), 1u);
    EXPECT_EQ(QuadsOf(h.pyx, "board_intercell_boards_shadow.png").size(), 1u);
    EXPECT_EQ(QuadsOf(h.pyx, "board_intercell_wall.png").size(), 1u);
    EXPECT_EQ(QuadsOf(h.pyx, "board_intercell_wall_shadow.png").size(), 1u);
    const auto chain = QuadsOf(h.pyx, "Chain.png");
    ASSERT_EQ(chain.size(), 2u);  // the chain and its flash
    EXPECT_EQ(AlphaOf(*chain[0]), 128);
    EXPECT_EQ(AlphaOf(*chain[1]), 128);
    EXPECT_NE(chain[1]->blend, chain[0]->blend);  // the flash is additive
}
