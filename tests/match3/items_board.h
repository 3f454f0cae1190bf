// The item tests' board: the deterministic board harness (fake engine, seeded and scriptable
// draws, a real CM3 made through Init and InitLevel) on a level whose 19 x 16 cells are all there
// and empty, with 64-pixel cells. Tests place items by position, give pictures as plain sprites of
// a size, and drive the items' own updates with fixed steps.
#pragma once

#include "engine/platform/Mixer.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3.h"
#include "match3/items/CM3Item.h"
#include "tests/support/BoardHarness.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace items_test {

using board_test::ScriptedRandomPyx;

// Any item type the tests need without its class: it draws nothing and dies like the simple kinds.
class PlainItem : public CM3Item {
public:
    explicit PlainItem(int type, bool* deleted = nullptr) : m_deleted(deleted) { Type = type; }
    ~PlainItem() override {
        if (m_deleted) *m_deleted = true;
    }
    void Render(int) override {}
    void Kill() override { KillIntoDyingList(); }

private:
    bool* m_deleted;
};

// Every cell of the grid, none with anything in it.
inline std::string EmptyGridLevel() {
    std::ostringstream text;
    text << "<Level><Item fname=\"kind\" />";
    for (int r = 0; r < M3_ROWS; ++r) {
        text << "<Line num=\"" << r << "\">";
        for (int c = 0; c < M3_COLS; ++c) text << "<Cell num=\"" << c << "\" />";
        text << "</Line>";
    }
    text << "</Level>";
    return text.str();
}

inline CM3& StartEmptyGrid(board_test::BoardHarness& h) {
    h.UseBoardDef(64, 64);
    h.UseLevelTable(1);
    h.AddKindPictures({"kind"});
    return *h.Start(EmptyGridLevel());
}

struct ItemsBoard {
    static const int kCell = 64;

    board_test::BoardHarness harness;
    ScriptedRandomPyx& pyx;
    CM3& board;
    std::vector<std::unique_ptr<CSprite>> sprites;

    ItemsBoard() : pyx(harness.pyx), board(StartEmptyGrid(harness)) {}

    double CellX(int col) const { return board.OriginX + kCell * col; }
    double CellY(int row) const { return board.OriginY + kCell * row; }

    CM3Cell* AddCell(int col, int row) {
        CM3Cell*& slot = board.Cells[M3CellIndex(col, row)];
        if (!slot) {
            slot = new CM3Cell();
            slot->Col = col;
            slot->Row = row;
            board.CellToScreen(col, row, &slot->X, &slot->Y);
        }
        return slot;
    }
    // Makes (col, row) a hole.
    void RemoveCell(int col, int row) {
        CM3Cell*& slot = board.Cells[M3CellIndex(col, row)];
        delete slot;
        slot = nullptr;
    }
    // The item becomes the cell's item, at rest in it.
    template <class T>
    T* Put(int col, int row, T* item) {
        CM3Cell* cell = AddCell(col, row);
        delete cell->Item;
        cell->Item = item;
        item->Col = item->TargetCol = col;
        item->Row = item->TargetRow = row;
        item->PlaceAtCell();
        return item;
    }
    CM3Item* ItemAt(int col, int row) const {
        const CM3Cell* cell = board.GetCell(col, row);
        return cell ? cell->Item : nullptr;
    }

    // A picture of the given size that draws through the fake engine.
    CSprite* Picture(double w, double h) {
        sprites.emplace_back(new CSprite());
        CSprite* s = sprites.back().get();
        s->width = w;
        s->height = h;
        s->texture = static_cast<pyxTexture>(0x1000 + sprites.size());  // clear of the fake's own ids
        s->tu1 = s->tv1 = 1.0f;
        return s;
    }
    // The level's piece kinds, each with the chance given and a 64 x 64 picture.
    void Kinds(const std::vector<double>& chances) {
        board.LevelInfo.KindCount = static_cast<int>(chances.size());
        for (size_t k = 0; k < chances.size(); ++k) {
            board.LevelInfo.Kinds[k].chance = chances[k];
            board.LevelInfo.Kinds[k].fname = "kind";
            board.Resources.KindPictures[k] = Picture(kCell, kCell);
        }
    }
};

// A sound manager on a mixer without a device, over the harness's resource cache; board sounds
// are a real decoded clip, so a test can see whether and when one was started.
struct ItemsSound {
    plat::Mixer mixer;
    CSoundManager sound;
    bool ready;

    ItemsSound() { ready = sound.Init(&mixer); }
    ~ItemsSound() { sound.Shutdown(); }
    // The board's sound `id` as the file `name` (a short mono clip); null when it cannot be had.
    CSoundEffect* Add(ItemsBoard& b, int id, const char* name) {
        std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/tests/framework/fixtures/sound_mono22k.ogg",
                         std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        b.pyx.files[std::string("sound\\") + name] = bytes.str();
        b.board.Sounds[id] = sound.GetSound(name);
        return b.board.Sounds[id];
    }
    // Where the sound's play cursor stands (0 right after a start).
    static uint32_t Position(CSoundEffect* e) {
        uint32_t p = 0;
        e->GetBuffer()->GetPosition(&p);
        return p;
    }
    // Mixes this many output frames (stereo), moving every playing sound on.
    void Mix(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        mixer.Mix(out.data(), frames);
    }
};

// The quads drawn so far, and their bounds.
struct QuadBox {
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};
inline QuadBox Bounds(const pyxQuad& q) {
    QuadBox b{q.v[0].x, q.v[0].y, q.v[0].x, q.v[0].y};
    for (const pyxVertex& v : q.v) {
        if (v.x < b.left) b.left = v.x;
        if (v.x > b.right) b.right = v.x;
        if (v.y < b.top) b.top = v.y;
        if (v.y > b.bottom) b.bottom = v.y;
    }
    return b;
}
inline double QuadAlpha(const pyxQuad& q) { return ((q.v[0].col >> 24) & 0xFF) / 255.0; }

}  // namespace items_test
