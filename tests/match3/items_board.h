// A hand-made board for the item tests: the fake engine with scriptable random draws, a CM3 as
// g_pM3 with 64-pixel cells at a fixed origin, and cells and items placed by position. Nothing is
// loaded; pictures are plain sprites of a given size.
#pragma once

#include "engine/platform/Mixer.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3.h"
#include "match3/items/CM3Item.h"
#include "tests/support/FakePyx.h"

#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace items_test {

// The fake engine whose Random_Float / Random_Int return the scripted values first, as given, then
// the fake's own stream; it counts the draws.
class ScriptedPyx : public FakePyx {
public:
    std::deque<float> floats;
    std::deque<int> ints;
    int floatCalls = 0;
    int intCalls = 0;

    float Random_Float(float min, float max) override {
        ++floatCalls;
        if (floats.empty()) return FakePyx::Random_Float(min, max);
        const float v = floats.front();
        floats.pop_front();
        return v;
    }
    int Random_Int(int min, int max) override {
        ++intCalls;
        if (ints.empty()) return FakePyx::Random_Int(min, max);
        const int v = ints.front();
        ints.pop_front();
        return v;
    }
};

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

struct ItemsBoard {
    static constexpr double kOriginX = 100.0;
    static constexpr double kOriginY = 50.0;
    static const int kCell = 64;

    ScriptedPyx pyx;
    PYX* previousPyx;
    CM3 board;
    std::vector<std::unique_ptr<CSprite>> sprites;

    ItemsBoard() : previousPyx(g_pPyx) {
        g_pPyx = &pyx;
        g_pM3 = &board;
        board.CellW = kCell;
        board.CellH = kCell;
        board.OriginX = kOriginX;
        board.OriginY = kOriginY;
    }
    ~ItemsBoard() {
        board.ClearBoard();
        g_pM3 = nullptr;
        g_pPyx = previousPyx;
    }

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
    static double CellX(int col) { return kOriginX + kCell * col; }
    static double CellY(int row) { return kOriginY + kCell * row; }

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

// A resource cache and a sound manager on a mixer without a device, installed for the test; board
// sounds are a real decoded fixture, so a test can see whether and when one was started.
struct ItemsSound {
    CResourceManager cache;
    CResourceManager* previousCache;
    plat::Mixer mixer;
    CSoundManager sound;
    bool ready;

    ItemsSound() : previousCache(g_pResourceManager) {
        g_pResourceManager = &cache;
        ready = sound.Init(&mixer);
    }
    ~ItemsSound() {
        sound.Shutdown();
        g_pResourceManager = previousCache;
    }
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
