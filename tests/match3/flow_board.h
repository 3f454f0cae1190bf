// A board on the deterministic harness with what the level flow needs around it: the game's own
// dialog files, fonts for their texts, a player profile in a fresh folder, and a city that says
// what the level completes. Step() also runs the board's dialogs (fades and their messages).
#pragma once

#include "app/Activities.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "match3/items/CM3Item.h"
#include "tests/support/BoardHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace flow_test {

// Shortest distance from the cell to a coin or trunk (1000 when none is left).
inline int GoalDistance(const CM3* b, int col, int row) {
    int best = 1000;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const int type = CM3Cell::GetItemType(b->GetCell(c, r));
            if (type == M3_ITEM_COIN || type == M3_ITEM_TRUNK)
                best = std::min(best, std::abs(c - col) + std::abs(r - row));
        }
    return best;
}

// The bot's move: the matching swap whose nearer cell has the smallest `distance` (col, row) to a
// goal; among equals one at random with `rng`, else the first in board order. False when the
// board has no matching swap.
template <class Distance>
bool PickBotSwapBy(CM3* b, std::mt19937* rng, Distance distance, int* c1, int* r1, int* c2, int* r2) {
    struct Move {
        int c1, r1, c2, r2;
    };
    std::vector<Move> top;
    int best = 1 << 30;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            for (int d = 0; d < 2; ++d) {
                const int cc = c + (d == 0), rr = r + (d == 1);
                if (!b->CanSwap(c, r, cc, rr) || !b->SwapWouldMatch(c, r, cc, rr)) continue;
                const int score = std::min(distance(c, r), distance(cc, rr));
                if (score < best) top.clear();
                if (score <= best) {
                    best = score;
                    top.push_back({c, r, cc, rr});
                }
            }
    if (top.empty()) return false;
    const Move& m = top[rng ? (*rng)() % top.size() : 0];
    *c1 = m.c1, *r1 = m.r1, *c2 = m.c2, *r2 = m.r2;
    return true;
}

// The bot's move nearest to a coin or trunk.
inline bool PickBotSwap(CM3* b, std::mt19937* rng, int* c1, int* r1, int* c2, int* r2) {
    return PickBotSwapBy(b, rng, [b](int c, int r) { return GoalDistance(b, c, r); }, c1, r1, c2, r2);
}

// The city as the board sees it.
class FakeCity : public CCityView {
public:
    int elementForLevel = 0;
    int levelsToNext = 2;
    const char* title = "Mill";
    int askedLevel = -1;
    void Init(CMessage*) override {}
    int FindElementForLevel(int level) const override {
        const_cast<FakeCity*>(this)->askedLevel = level;
        return elementForLevel;
    }
    int CountLevelsToNextElement() const override { return levelsToNext; }
    const char* GetNextElementTitle() const override { return title; }
};

enum Mode { RELAXED, TIMED, MOVES };

// A 3 x 3 board of three kinds; `coins` plain coins on the top row (left to right), then the
// limits.
inline std::string FlowLevel(int coins, int timeLimit = 30, int movesLimit = 10) {
    std::string text = "<Level num=\"1\" TimeLimit=\"" + std::to_string(timeLimit) + "\" MovesLimit=\"" +
                       std::to_string(movesLimit) +
                       "\"><Item fname=\"gem_a\" /><Item fname=\"gem_b\" /><Item fname=\"gem_c\" />";
    for (int r = 0; r < 3; ++r) {
        text += "<Line num=\"" + std::to_string(r + 2) + "\">";
        for (int c = 0; c < 3; ++c) {
            text += "<Cell num=\"" + std::to_string(c + 5) + "\"";
            text += (r == 0 && c < coins) ? " Coin=\"1\"" : " AnyItem=\"1\"";
            text += " />";
        }
        text += "</Line>";
    }
    return text + "</Level>";
}

struct FlowBoard {
    board_test::BoardHarness h;
    CProfiles profiles;
    FakeCity city;
    std::string folder;
    CProfiles* savedProfiles = g_pProfiles;
    CCityView* savedHouse = g_pHouse;

    explicit FlowBoard(const std::string& name, Mode mode = RELAXED, int levelEntries = 4, unsigned seed = 1)
        : h(seed) {
        folder = TestTempDir("flow_" + name) + "/";
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        h.UseBoardDef();
        h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
        std::string table = "<Levels>";
        for (int i = 0; i < levelEntries; ++i) table += "<Level number=\"1\" />";
        table += "</Levels>";
        h.AddFile("level\\levels.xml", table);
        for (const char* font : {"FONT_title", "FONT_header", "FONT_button", "FONT_text", "FONT_text_dark"})
            AddFont(font);
        profiles.SetFolder(folder);
        profiles.LoadLevelTableFromText(table.c_str());
        profiles.AddProfile("Ada", mode == TIMED);
        profiles.SelectProfile(0);
        profiles.SetMovesLimitMode(mode == MOVES);
        profiles.SetEnabledHints(false);  // the in-level hints are tested with the hints; they would stop the clock here
        g_pProfiles = &profiles;
        g_pHouse = &city;
    }
    ~FlowBoard() {
        delete h.board;
        h.board = nullptr;
        g_pProfiles = savedProfiles;
        g_pHouse = savedHouse;
    }

    void AddFont(const char* name) {
        std::string glyphs(2048, '\0');
        for (int c = 33; c < 127; ++c) {
            const size_t at = (size_t)(c - 33) * 8;
            glyphs[at + 4] = 10;
            glyphs[at + 6] = 20;
        }
        const std::string base = std::string("flow_test_") + name;
        h.pyx.files["fonts\\" + base + ".fnt"] = glyphs;
        h.pyx.textureSizes["fonts\\" + base + ".png"] = {256, 32};
        g_pResourceManager->AddFont(name, (base + ".png").c_str(), (base + ".fnt").c_str(), 1.0, 1.0);
    }

    CM3* Start(const std::string& level) {
        CM3* b = h.Start(level);
        EXPECT_EQ(b->FailReason, nullptr);
        return b;
    }
    CM3* b() const { return h.board; }

    // One frame of the board and of every dialog it has open.
    void Step(int frames = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames && h.board; ++i) {
            h.Step(1, dt);
            CM3* board = h.board;
            CPicturesSet* const CM3::*sets[] = {&CM3::Hud, &CM3::MenuDialog, &CM3::LevelCompleteDialog,
                                               &CM3::LevelFailedDialog, &CM3::SkipDialog};
            for (auto member : sets)
                if (CPicturesSet* set = board->*member) set->Update((float)dt);
        }
    }
    // Frames until the condition holds (bounded); true when it did.
    template <class F>
    bool StepUntil(F done, double seconds = 20.0, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds; t += dt) {
            if (done()) return true;
            Step(1, dt);
        }
        return done();
    }

    // Takes every coin off the board, as if each had been collected.
    void CollectCoins() {
        for (CM3Cell* cell : b()->Cells) {
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_COIN) continue;
            CM3::DeleteItem(cell->Item);
            cell->Item = nullptr;
            ++b()->CoinsCollected;
        }
    }

    std::string Text(CPicturesSet* set, int id) const {
        const char* text = set ? set->GetElementText(id) : nullptr;
        return text ? text : "<none>";
    }

    // A profile manager reading what was saved in the folder.
    void Reload(CProfiles* into) const {
        into->SetFolder(folder);
        into->Load();
    }
};

}  // namespace flow_test
