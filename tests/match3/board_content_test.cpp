// The shipped match-3 levels and board_def.xml, read from content/ through the real loaders.
#include "tests/support/BoardHarness.h"

#include "match3/items/CM3StandartItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace board_test;

namespace {

// Runs one shipped level on the board harness. fileRoot has to be set before Start(), which loads
// the level, so that the reads go to the real content directory. The seed fixes the random
// choices, so a failing case can be repeated.
struct Shipped {
    BoardHarness h;
    explicit Shipped(int index, unsigned seed = 1) : h(seed) {
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        h.Start("", index);
    }
};

}  // namespace

TEST(ShippedBoardDef, SixtyFourPixelCellsAndBothTileSets) {
    Shipped s(1);
    EXPECT_EQ(s.h.board->CellW, 64);
    EXPECT_EQ(s.h.board->CellH, 64);
    // Checks that the three files were really requested, so the cell size above cannot come from
    // defaults alone. The names must match the recorded ones exactly, backslashes included.
    const std::vector<std::string>& loaded = s.h.pyx.loadedFiles;
    for (const char* name : {"graph\\m3\\border\\board_def.xml", "level\\levels.xml", "level\\001.xml"})
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), name), loaded.end()) << name;
}

// Every shipped level sets up on several seeds with no ready-made run, a move, and the features
// it is there to show.
TEST(ShippedLevels, SetUpPlayableWithTheirFeatures) {
    // walls is indexed by wall kind, and entry 0 is never compared. Level 2, for example, expects
    // kinds 2 and 3 but not kind 1.
    struct Case { int index; int minKinds; bool walls[4]; bool stones; bool chains; bool holesInside; };
    const Case cases[] = {
        {1, 5, {false, false, false, false}, false, true, true},
        {2, 6, {false, false, true, true}, true, false, true},
        {3, 6, {false, true, true, true}, true, true, true},
    };
    for (const Case& k : cases) {
        for (unsigned seed : {1u, 7u, 99u}) {
            Shipped s(k.index, seed);
            CM3* b = s.h.board;
            ASSERT_TRUE(b->Ready) << k.index;
            EXPECT_EQ(b->FailReason, nullptr);
            EXPECT_GE(b->LevelInfo.KindCount, k.minKinds);
            M3Snapshot snap;
            b->SnapshotItems(&snap);
            // A null second argument is enough here because only the number of matches matters.
            EXPECT_EQ(b->FindMatches(snap, nullptr), 0) << "level " << k.index << " seed " << seed << "\n" << s.h.Picture();
            EXPECT_GT(b->CountPossibleMoves(), 0) << "level " << k.index << " seed " << seed;
            bool walls[4] = {};
            bool stones = false, chains = false, fixed = false;
            // The limits start beyond any expected column or row, so the first cell replaces them.
            // Columns 2 to 5 and rows 1 to 3 would span 4 * 3 = 12 places, and fewer than 12 cells
            // then means a hole inside the box.
            int minC = 99, maxC = -1, minR = 99, maxR = -1, cells = 0;
            for (const CM3Cell* cell : b->Cells) {
                if (!cell) continue;
                ++cells;
                minC = std::min(minC, cell->Col);
                maxC = std::max(maxC, cell->Col);
                minR = std::min(minR, cell->Row);
                maxR = std::max(maxR, cell->Row);
                // A cell stores only its bottom and right walls, and both kinds are marked here. A
                // kind must lie in 0 to 3 to stay within the array.
                walls[cell->GetBottomWallKind()] = walls[cell->GetRightWallKind()] = true;
                stones = stones || (cell->Item && cell->Item->Type == M3_ITEM_STONE);
                chains = chains || (cell->Item && cell->Item->Chained);
                // Has no column in the case table because every level listed there must have at
                // least one such cell.
                fixed = fixed || cell->Attr[CM3Cell::A_Item] != 0;
                // On screen, inside the 1024x768 picture with room for the frame.
                EXPECT_GE(cell->X, 16);
                // 1008 is 1024 - 16 and 752 is 768 - 16, so a 64-pixel cell may start at 944
                // across and 688 down at the most.
                EXPECT_LE(cell->X + 64, 1008);
                EXPECT_GE(cell->Y, 16);
                EXPECT_LE(cell->Y + 64, 752);
            }
            for (int w = 1; w <= 3; ++w) EXPECT_EQ(walls[w], k.walls[w]) << "level " << k.index << " wall kind " << w;
            EXPECT_EQ(stones, k.stones) << k.index;
            EXPECT_EQ(chains, k.chains) << k.index;
            EXPECT_TRUE(fixed) << k.index;
            // Irregular: holes within the bounding box.
            EXPECT_EQ(cells < (maxC - minC + 1) * (maxR - minR + 1), k.holesInside) << k.index;
        }
    }
}

// Every level of the table lies on the screen with room for its frame, and below the board's bar
// along the top: no cell is covered by it.
TEST(ShippedLevels, EveryBoardFitsBelowTheBar) {
    std::ifstream png(std::string(BM_BINARY_DIR) + "/content-gen/graph/m3/hud/hud_panel.png", std::ios::binary);
    unsigned char head[24] = {};
    // Stops the test when the generated picture is missing. The zeroed buffer would otherwise give
    // a bar height of 0 and weaken the check below.
    ASSERT_TRUE(png.read(reinterpret_cast<char*>(head), sizeof(head))) << "build the game data";
    // A PNG keeps its height in bytes 20 to 23, most significant byte first: 0, 0, 0, 64 gives 64.
    // The bytes are unsigned so that values above 127 do not turn negative in the shifts.
    const int barHeight = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/content/level/levels.xml", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int levels = 0;
    // The space after the name keeps a tag such as <Levels> out of the count. The loop below takes
    // the levels to be numbered from 1 without gaps.
    for (size_t at = table.find("<Level "); at != std::string::npos; at = table.find("<Level ", at + 1)) ++levels;
    ASSERT_GT(levels, 0);
    for (int index = 1; index <= levels; ++index) {
        Shipped s(index);
        ASSERT_TRUE(s.h.board->Ready) << index;
        for (const CM3Cell* cell : s.h.board->Cells) {
            if (!cell) continue;
            // Equality is allowed: a cell starting at barHeight touches the bar without lying
            // under it.
            EXPECT_GE(cell->Y, barHeight) << "level " << index << ": the bar covers the cell " << cell->Col << "," << cell->Row;
            EXPECT_GE(cell->X, 16) << "level " << index;
            EXPECT_LE(cell->X + 64, 1008) << "level " << index;
            EXPECT_LE(cell->Y + 64, 752) << "level " << index;
        }
    }
}
