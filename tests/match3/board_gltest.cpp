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
#include "match3/items/CM3StandartItem.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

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
