// The shipped match-3 levels: each one of the table sets up playable, has coins
// as its goal that matches can reach, pairs its halves in their rows, and gives limits that leave
// room for every coin.
#include "tests/support/BoardHarness.h"

#include "match3/items/CM3CoinItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace board_test;

namespace {

// Starts every level file found between the two numbers below, under two seeds each, and inspects
// the board before any move is made. The helpers look up a coin by cell and decide whether a match
// next to it is possible. The test then scans the grid row by row, counting coins and halves, and
// compares the totals with the goal and limits from the level's info.
const int kFirstCoinLevel = 1;
const int kLastLevel = 54;

// Tries to open the file; number 7 becomes /content/level/007.xml under the source directory.
bool LevelFileExists(int number) {
    char name[64];
    std::snprintf(name, sizeof name, "/content/level/%03d.xml", number);
    FILE* f = std::fopen((std::string(BM_TEST_SOURCE_DIR) + name).c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Gives null for a missing cell and for a cell holding something else, so callers may ask past the
// edge. The type is tested before the cast, which would be invalid on another item.
const CM3CoinItem* CoinAt(const CM3& board, int col, int row) {
    const CM3Cell* cell = board.GetCell(col, row);
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_COIN ? static_cast<const CM3CoinItem*>(cell->Item) : nullptr;
}

// A neighbour, reached without a wall, whose piece a match can clear.
bool MatchCanReach(const CM3& board, int col, int row) {
    const int steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    const CM3Cell* cell = board.GetCell(col, row);
    for (const auto& s : steps) {
        const CM3Cell* n = board.GetCell(col + s[0], row + s[1]);
        if (!n || CM3Item::GetType(n->Item) != M3_ITEM_STANDART) continue;
        // The wall is looked up on the coin's own cell, on the side that faces the neighbour; a
        // step of {1, 0} asks for the right wall.
        const bool wall = s[0] > 0   ? CM3Cell::HasRightWall(cell)
                          : s[0] < 0 ? CM3Cell::HasLeftWall(cell)
                          : s[1] > 0 ? CM3Cell::HasBottomWall(cell)
                                     : CM3Cell::HasTopWall(cell);
        if (!wall) return true;
    }
    return false;
}

}  // namespace

TEST(CoinLevels, EveryLevelHasReachableCoinsPairedHalvesAndRoomInItsLimits) {
    int checked = 0;
    for (int index = kFirstCoinLevel; index <= kLastLevel; ++index) {
        if (!LevelFileExists(index)) continue;  // written with the rule it brings in
        for (unsigned seed : {1u, 7u}) {
            BoardHarness h(seed);
            // Has to be set before Start, which loads the level.
            h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
            CM3* board = h.Start("", index);
            ASSERT_NE(board, nullptr) << index;
            // Stops the whole test, since the checks below would mean nothing on a board that
            // failed to set up.
            ASSERT_EQ(board->FailReason, nullptr) << "level " << index << ": " << board->FailReason;
            const CM3LevelInfo& info = board->LevelInfo;
            EXPECT_GE(info.CoinsNeeded, 1) << "level " << index << " has a goal";
            EXPECT_GT(info.TimeLimit, 0) << index;
            // A goal of 5 coins asks for at least 10 moves here and a time limit of at least 75
            // below.
            EXPECT_GE(info.MovesLimit, 2 * info.CoinsNeeded) << "level " << index << ": moves for every coin";
            EXPECT_GE(info.TimeLimit, 15 * info.CoinsNeeded) << "level " << index << ": time for every coin";
            EXPECT_GT(board->CountPossibleMoves(), 0) << "level " << index << ", seed " << seed;
            int coins = 0;
            for (int r = 0; r < M3_ROWS; ++r) {
                int lefts = 0, rights = 0;
                for (int c = 0; c < M3_COLS; ++c) {
                    const CM3CoinItem* coin = CoinAt(*board, c, r);
                    if (!coin) continue;
                    // A pair of halves counts as one coin, through its left half.
                    if (coin->Kind != M3_COIN_RIGHT) ++coins;
                    if (coin->Kind == M3_COIN_LEFT) ++lefts;
                    if (coin->Kind == M3_COIN_RIGHT) ++rights;
                    if (coin->IsHalf()) {
                        // Looking to the right is enough: the scan meets each neighbouring pair at
                        // its left cell.
                        const CM3CoinItem* next = CoinAt(*board, c + 1, r);
                        EXPECT_FALSE(next && next->IsHalf()) << "level " << index << ": halves side by side at "
                                                             << c << "," << r << " join before the first move";
                    } else {
                        EXPECT_TRUE(MatchCanReach(*board, c, r)) << "level " << index << ": coin at " << c << "," << r;
                    }
                }
                EXPECT_EQ(lefts, rights) << "level " << index << ", row " << r << ": every half has its partner";
            }
            // Fewer coins than the goal is fine at the start, more is not.
            EXPECT_LE(coins, info.CoinsNeeded) << "level " << index << ": trunks and zhuks may bring more";
        }
        ++checked;
    }
    // Up to ten numbers may lack a file: with levels 1 to 54, at least 44 must have been checked.
    EXPECT_GE(checked, kLastLevel - kFirstCoinLevel + 1 - 10) << "the coin levels are shipped";
}
