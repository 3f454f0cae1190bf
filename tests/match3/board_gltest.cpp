// Levels 1 to 3 of the game's own data drawn by the real GL device (offscreen driver) once their
// pieces have settled: the pictures are kept as test artifacts (testtmp/board_gltest/board_gl/levelN.bmp),
// and pixels are read back over cells, holes and the frame.
#include "engine/CDataPack.h"
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

PYX* s_engine = nullptr;
CDataPack* s_pack = nullptr;
std::string s_out;
std::vector<std::string> s_boxes;

void RecordBox(const char* text, const char* caption) { s_boxes.push_back(std::string(text) + "|" + caption); }

class NullOwner : public CMessage {
public:
    void OnMessage(int, void*) override {}
};

struct Frame {
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[(size_t)y * kW + x]; }
};

int Brightness(uint32_t c) { return (int)((c >> 16) & 0xFF) + (int)((c >> 8) & 0xFF) + (int)(c & 0xFF); }

class BoardGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_engine = pyxCreate(PYX_VERSION);
        ASSERT_NE(s_engine, nullptr);
        s_engine->System_SetStateInt(PYX_SCREENWIDTH, kW);
        s_engine->System_SetStateInt(PYX_SCREENHEIGHT, kH);
        s_engine->System_SetStateBool(PYX_WINDOWED, true);
        s_engine->System_SetStateBool(PYX_SHOWSPLASH, false);
        s_engine->System_SetStateBool(PYX_USESOUND, false);
        ASSERT_TRUE(s_engine->System_Initiate()) << s_engine->System_GetErrorMessage();
        g_pPyx = s_engine;
        const std::string gameDir = BM_GAME_DIR;
        g_pPyxImpl->szAppPath = gameDir + "/";
        s_pack = new CDataPack();
        ASSERT_TRUE(s_pack->OpenFile(gameDir + "/data.bin")) << "no data.bin in " << gameDir;
        g_pDataPack = s_pack;
        g_pResourceManager = new CResourceManager();
        plat::SetMessageBoxHook(RecordBox);
        s_out = TestTempDir("board_gl");
    }
    static void TearDownTestSuite() {
        plat::SetMessageBoxHook(nullptr);
        delete g_pResourceManager;
        g_pResourceManager = nullptr;
        g_pDataPack = nullptr;
        delete s_pack;
        s_pack = nullptr;
        g_pPyx = nullptr;
        if (s_engine) {
            s_engine->System_Shutdown();
            s_engine->Release();
            s_engine = nullptr;
        }
    }

    static Frame Draw(CM3& board) {
        Frame f;
        f.px.assign((size_t)kW * kH, 0);
        if (!s_engine->Gfx_BeginScene()) return f;
        s_engine->Gfx_Clear(0xFF000000);
        board.Render();
        s_engine->Gfx_EndScene();
        plat::GLDevice* d = g_pPyxImpl->gfx->dev;
        d->BindSurface(d->BackBuffer());
        d->ReadPixels(0, 0, kW, kH, f.px.data());
        return f;
    }
};

}  // namespace

TEST_F(BoardGL, LevelsOneToThreeSettledAndFramed) {
    for (int level = 1; level <= 3; ++level) {
        s_boxes.clear();
        s_engine->Random_Seed(level);
        NullOwner owner;
        CM3 board;
        board.Init(&owner);
        board.InitLevel(level);
        ASSERT_TRUE(board.Ready) << level;
        EXPECT_TRUE(s_boxes.empty()) << "level " << level << ": " << (s_boxes.empty() ? "" : s_boxes[0]);

        // Halfway through the fly-in the pieces are on their way.
        for (int i = 0; i < 20; ++i) board.Update(1.0 / 60.0);
        Draw(board);
        s_engine->System_Snapshot((s_out + "/level" + std::to_string(level) + "_flying.bmp").c_str());

        for (int i = 0; i < 240; ++i) board.Update(1.0 / 60.0);
        ASSERT_FALSE(board.IntroRunning) << level;
        const Frame f = Draw(board);
        const std::string path = s_out + "/level" + std::to_string(level) + ".bmp";
        s_engine->System_Snapshot(path.c_str());
        EXPECT_EQ(access(path.c_str(), F_OK), 0) << path;

        int cells = 0;
        for (const CM3Cell* cell : board.Cells) {
            if (!cell) continue;
            ++cells;
            const int cx = (int)cell->X + 32, cy = (int)cell->Y + 32;
            // Every cell shows its floor and its item: never the bare background.
            EXPECT_GT(Brightness(f.At(cx, cy)), 60) << "level " << level << " cell " << cell->Col << "," << cell->Row;
            // The settled piece stands in its cell.
            ASSERT_NE(cell->Item, nullptr);
            EXPECT_DOUBLE_EQ(cell->Item->X, cell->X);
            EXPECT_DOUBLE_EQ(cell->Item->Y, cell->Y);
            // A cell with a hole above has the frame band over its top edge.
            if (!board.GetCell(cell->Col, cell->Row - 1)) {
                EXPECT_GT(Brightness(f.At(cx, (int)cell->Y - 4)), 150) << "frame above " << cell->Col << "," << cell->Row;
            }
            // Holes (inside or outside the board) show only the dimmed background.
            if (!board.GetCell(cell->Col + 1, cell->Row) && cell->Col + 1 < M3_COLS) {
                const int hx = (int)cell->X + 64 + 32;
                if (hx < kW) {
                    EXPECT_LT(Brightness(f.At(hx, cy)), 30) << "hole right of " << cell->Col << "," << cell->Row;
                }
            }
        }
        EXPECT_GT(cells, 40) << level;
        // The corner of the screen is only dimmed.
        EXPECT_LT(Brightness(f.At(5, 5)), 10);
    }
}

namespace {

// The standard piece of a cell, or null.
CM3Item* PieceAt(CM3& board, int col, int row) {
    CM3Cell* cell = board.GetCell(col, row);
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_STANDART ? cell->Item : nullptr;
}

// Puts a bonus of the kind in place of the piece of a cell and sets it off; false when the cell
// holds no piece.
bool FireBonusAt(CM3& board, int col, int row, int kind) {
    CM3Cell* cell = board.GetCell(col, row);
    if (!PieceAt(board, col, row)) return false;
    delete cell->Item;
    CM3BonusItem* bonus = new CM3BonusItem();
    bonus->SetKind(kind, true);
    bonus->Col = bonus->TargetCol = col;
    bonus->Row = bonus->TargetRow = row;
    bonus->PlaceAtCell();
    bonus->Appearing = 0;
    cell->Item = bonus;
    // A star goes off on the colour of the piece it was swapped with.
    if (kind == M3_BONUS_STAR) {
        bonus->PartnerColour = 0;
        bonus->PartnerCol = col;
        bonus->PartnerRow = row;
    }
    return bonus->Activate(false, false);
}

}  // namespace

// Hidden by the player, the board leaves nothing over the town: while rockets and charges fly,
// a star strikes, blasts throw debris and pieces sparkle, the screen under the hidden board stays
// the black it was cleared to.
TEST_F(BoardGL, AHiddenBoardLeavesNothingOfItsEffectsOverTheTown) {
    s_engine->Random_Seed(5);
    NullOwner owner;
    CM3 board;
    board.Init(&owner);
    board.InitLevel(3);
    ASSERT_TRUE(board.Ready);
    for (int i = 0; i < 240; ++i) board.Update(1.0 / 60.0);
    ASSERT_FALSE(board.IntroRunning);

    // Power-ups of four kinds go off over the board; more pieces sparkle.
    int minC = M3_COLS, maxC = -1, minR = M3_ROWS, maxR = -1;
    for (const CM3Cell* cell : board.Cells)
        if (PieceAt(board, cell ? cell->Col : 0, cell ? cell->Row : 0)) {
            minC = std::min(minC, cell->Col);
            maxC = std::max(maxC, cell->Col);
            minR = std::min(minR, cell->Row);
            maxR = std::max(maxR, cell->Row);
        }
    auto fireNear = [&](int col, int row, int kind) {
        for (int d = 0; d < 6; ++d)
            for (int dc = -d; dc <= d; ++dc)
                for (int dr = -d; dr <= d; ++dr)
                    if (FireBonusAt(board, col + dc, row + dr, kind)) return true;
        return false;
    };
    ASSERT_TRUE(fireNear(minC + 1, minR + 1, M3_BONUS_ROCKET));
    ASSERT_TRUE(fireNear(maxC - 1, minR + 1, M3_BONUS_DYNABOX));
    ASSERT_TRUE(fireNear(minC + 1, maxR - 1, M3_BONUS_STAR));
    // The dynamite goes off beside a stone, which breaks into debris.
    const CM3Cell* stone = nullptr;
    for (const CM3Cell* cell : board.Cells)
        if (!stone && cell && CM3Item::GetType(cell->Item) == M3_ITEM_STONE) stone = cell;
    ASSERT_NE(stone, nullptr);
    ASSERT_TRUE(fireNear(stone->Col, stone->Row, M3_BONUS_DYNAMITE));
    for (int c = minC; c <= maxC; c += 2)
        if (CM3Item* piece = PieceAt(board, c, (minR + maxR) / 2)) piece->Sparkle = 1;
    for (int i = 0; i < 6; ++i) board.Update(1.0 / 60.0);

    board.HudState = 2;
    board.HudFade = 0.0;
    bool flights = false, debris = false, sparkles = false, strikes = false;
    for (int frame = 0; frame < 90; ++frame) {
        board.Update(1.0 / 60.0);
        flights = flights || !board.Flights.empty();
        debris = debris || !board.DebrisList.empty();
        for (const CM3Cell* cell : board.Cells) {
            const CM3Item* item = cell ? cell->Item : nullptr;
            sparkles = sparkles || (item && item->SparkleFx);
            if (CM3Item::GetType(item) == M3_ITEM_BONUS) strikes = strikes || static_cast<const CM3BonusItem*>(item)->StrikesStarted;
        }
        const Frame f = Draw(board);
        int lit = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Brightness(f.At(x, y)) > 24 && lit++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        if (lit) s_engine->System_Snapshot((s_out + "/hidden_board.bmp").c_str());
        ASSERT_EQ(lit, 0) << "frame " << frame << ": something of the board is drawn at (" << firstX << ", " << firstY << ")";
    }
    EXPECT_TRUE(flights) << "no projectile flew";
    EXPECT_TRUE(debris) << "nothing broke into debris";
    EXPECT_TRUE(sparkles) << "no piece sparkled";
    EXPECT_TRUE(strikes) << "the star struck nothing";
}
