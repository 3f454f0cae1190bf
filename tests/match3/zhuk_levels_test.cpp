// The shipped levels of the zhuks and of fire, read from content/ through the real loaders: each
// is reached by the level table, sets up playable, and brings in what it is there to show.
#include "tests/support/BoardHarness.h"

#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3Zhuk.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace board_test;

namespace {

// The index of the table's Level entry for the file number (0: none).
int IndexOfFile(int file) {
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/content/level/levels.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    TiXmlDocument table;
    table.Parse(text.str().c_str());
    if (table.Error()) return 0;
    for (int i = 1; i < 200; ++i) {
        const int n = CM3::LevelFileNumber(table, i);
        if (n == 0) return 0;
        if (n == file) return i;
    }
    return 0;
}

}  // namespace

TEST(ZhukLevels, ReachedPlayableAndShowingTheirFeatures) {
    struct Case { int file; int torches; int frozen; int bugCoins; int disableFire; std::set<int> kinds; bool pen; };
    const Case cases[] = {
        {17, 0, 0, 0, 0, {1, 2, 3, 5}, true},
        {97, 2, 6, 0, 8, {2, 3, 5}, false},
        {100, 1, 3, 1, 4, {1, 2, 3, 4, 5}, true},
    };
    std::set<int> allKinds;
    for (const Case& k : cases) {
        const int index = IndexOfFile(k.file);
        ASSERT_GT(index, 0) << "level file " << k.file << " is not in the table";
        for (unsigned seed : {1u, 5u}) {
            BoardHarness h(seed);
            h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
            CM3* b = h.Start("", index);
            ASSERT_TRUE(b->Ready) << k.file;
            EXPECT_EQ(b->FailReason, nullptr) << k.file;
            EXPECT_EQ(b->LevelInfo.FileNumber, k.file);
            M3Snapshot snap;
            b->SnapshotItems(&snap);
            EXPECT_EQ(b->FindMatches(snap, nullptr), 0) << k.file << "\n" << h.Picture();
            EXPECT_GT(b->CountPossibleMoves(), 0) << k.file;
            int torches = 0, frozen = 0, bugs = 0, disable = 0;
            std::set<int> kinds;
            bool pen = false;
            for (const CM3Cell* cell : b->Cells) {
                if (!cell) continue;
                torches += CM3Cell::GetItemType(cell) == M3_ITEM_FIRESOURCE;
                if (CM3Cell::GetItemType(cell) == M3_ITEM_COIN) {
                    const int kind = static_cast<const CM3CoinItem*>(cell->Item)->Kind;
                    frozen += kind == M3_COIN_FROZEN;
                    bugs += kind == M3_COIN_WITHBUG;
                }
                disable += cell->Attr[CM3Cell::A_DisableFire] != 0;
                if (cell->ZhukState == 0) continue;
                kinds.insert(cell->ZhukKind);
                // A pen: no neighbour the zhuk could ever step to (walls, holes, the grid's edge).
                bool closed = true;
                const int d[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
                for (const auto& n : d) {
                    const bool wall = n[0] > 0 ? CM3Cell::HasRightWall(cell) : n[0] < 0 ? CM3Cell::HasLeftWall(cell)
                                    : n[1] > 0 ? CM3Cell::HasBottomWall(cell) : CM3Cell::HasTopWall(cell);
                    if (!wall && b->GetCell(cell->Col + n[0], cell->Row + n[1])) closed = false;
                }
                pen = pen || closed;
            }
            EXPECT_EQ(torches, k.torches) << k.file;
            EXPECT_EQ(frozen, k.frozen) << k.file;
            EXPECT_EQ(bugs, k.bugCoins) << k.file;
            EXPECT_EQ(disable, k.disableFire) << k.file;
            EXPECT_EQ(kinds, k.kinds) << k.file;
            EXPECT_EQ(pen, k.pen) << k.file;
            allKinds.insert(kinds.begin(), kinds.end());

            // A few seconds of the level's own frames: the zhuks fade in and wait, the torches stay
            // while a frozen coin is left (and leave at once in a level without one).
            h.Step(240);
            for (const CM3Cell* cell : b->Cells) {
                if (cell && cell->ZhukState != 0) {
                    EXPECT_EQ(cell->ZhukState, 2) << k.file;
                }
                if (CM3Cell::GetItemType(cell) == M3_ITEM_FIRESOURCE) {
                    EXPECT_FALSE(cell->Item->Removing) << k.file;
                }
            }
            EXPECT_EQ(b->FireState == 2, k.frozen == 0) << k.file;
        }
    }
    EXPECT_EQ(allKinds.size(), static_cast<size_t>(M3_ZHUK_KIND_COUNT));
}
