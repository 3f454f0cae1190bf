// The match-3 board's readers on arbitrary bytes. The first byte picks the file, the rest is it:
//   0 (and anything not below): a level file "level\NNN.xml", read, centred, set up (the re-roll
//      included), run for a few frames and drawn;
//   1: the board geometry "graph\m3\border\board_def.xml", then a small level on it.
// The board's invariants are checked after each: cells where their position says, items in their
// own cells, piece colours among the level's kinds.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "match3/CM3.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/support/FakePyx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

void Quiet(const char*, const char*) {}

class NullOwner : public CMessage {
public:
    void OnMessage(int, void*) override {}
};

const char* kBoardDef =
    "<Layout CellW=\"64\" CellH=\"64\" CellOriginX=\"0\" CellOriginY=\"0\" />"
    "<set n=\"1\" tile=\"t.png\" glow=\"t.png\" selected=\"t.png\" mouse_highlight=\"t.png\" />"
    "<set n=\"2\" tile=\"t.png\" glow=\"t.png\" selected=\"t.png\" mouse_highlight=\"t.png\" />";

// Four rows of four, three kinds: the set-up finds a layout with moves at once (a board without
// any would make it try the full ten thousand times), with a stone, a wall and a chain on it.
const char* kSmallLevel =
    "<Level><Item fname=\"a\" /><Item fname=\"b\" /><Item fname=\"c\" />"
    "<Line num=\"0\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" RightBoards=\"1\" />"
    "<Cell num=\"2\" AnyItem=\"1\" /><Cell num=\"3\" AnyItem=\"1\" /></Line>"
    "<Line num=\"1\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" Chain=\"1\" />"
    "<Cell num=\"2\" AnyItem=\"1\" /><Cell num=\"3\" AnyItem=\"1\" /></Line>"
    "<Line num=\"2\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" />"
    "<Cell num=\"2\" AnyItem=\"1\" /><Cell num=\"3\" AnyItem=\"1\" /></Line>"
    "<Line num=\"3\"><Cell num=\"0\" Stone=\"2\" /><Cell num=\"1\" AnyItem=\"1\" />"
    "<Cell num=\"2\" AnyItem=\"1\" /><Cell num=\"3\" Item=\"2\" /></Line>"
    "</Level>";

struct Env {
    FakePyx pyx;
    Env() {
        g_pPyx = &pyx;
        plat::SetMessageBoxHook(Quiet);
        g_pResourceManager = new CResourceManager();
        pyx.textureSizes["graph\\m3\\border\\t.png"] = {124, 124};
        pyx.textureSizes["graph\\m3\\a.png"] = {64, 64};
        pyx.textureSizes["graph\\m3\\b.png"] = {130, 64};
        pyx.files["level\\levels.xml"] = "<Levels><Level number=\"1\" /></Levels>";
    }
};

void CheckBoard(const CM3& board) {
    const int kinds = board.LevelInfo.KindCount;
    if (kinds < 0 || kinds > CM3LevelInfo::kMaxKinds) Fail(__LINE__);
    if (board.CellW < 0 || board.CellH < 0) Fail(__LINE__);
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = board.Cells[M3CellIndex(c, r)];
            if (!cell) continue;
            if (cell->Col != c || cell->Row != r) Fail(__LINE__);
            const CM3Item* item = cell->Item;
            if (!item) continue;
            if (item->Col != c || item->Row != r) Fail(__LINE__);
            if (item->Type == M3_ITEM_STANDART && kinds > 0) {
                const int colour = static_cast<const CM3StandartItem*>(item)->GetColour();
                if (colour < 0 || colour >= kinds) Fail(__LINE__);
            }
        }
    }
}

void Play(const std::string& levelText) {
    NullOwner owner;
    CM3 board;
    board.Init(&owner);
    board.ClearBoard();
    board.ReadLevelText(levelText.c_str(), "fuzz level");
    board.CentreBoard();
    board.SetupLevel();
    board.Ready = true;
    CheckBoard(board);
    for (int i = 0; i < 5; ++i) board.Update(0.25);
    board.Render();
    CheckBoard(board);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    env.pyx.Random_Seed(1);
    if (data[0] == 1) {
        env.pyx.files["graph\\m3\\border\\board_def.xml"] = text;
        Play(kSmallLevel);
    } else {
        env.pyx.files["graph\\m3\\border\\board_def.xml"] = kBoardDef;
        Play(text);
    }
    // Nothing of one input may stay for the next: what the fake recorded would grow without end.
    env.pyx.ResetDrawing();
    env.pyx.log.clear();
    env.pyx.loadedFiles.clear();
    return 0;
}
