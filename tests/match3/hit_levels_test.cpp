// The shipped levels that bring in walls, fogs, keys, leaves, drops and bottles set up with what
// they are there to show, each piece of it placed so that it can act.
#include "tests/support/BoardHarness.h"

#include "match3/items/CM3BottleItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3DropItem.h"

#include <gtest/gtest.h>

using namespace board_test;

namespace {

// A level from the content folder of the source tree, picked by index, with the harness it runs
// in. The tests read the board as set up and never step it.
struct Shipped {
    BoardHarness h;
    explicit Shipped(int index) {
        // The root has to be in place before Start, since the level is set up during that call.
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        h.Start("", index);
    }
    template <class F>
    int Count(F pred) const {
        int n = 0;
        // Holes are null in Cells, so that check comes before pred is called; each match adds 1.
        for (const CM3Cell* cell : h.board->Cells) n += cell && pred(*cell);
        return n;
    }
};

// The type check guards the cast and also covers an empty cell, as GetType gives -1 for null. The
// 0 means no coin, so it must stay distinct from the kinds the tests ask for.
int CoinKind(const CM3Cell& cell) {
    return CM3Item::GetType(cell.Item) == M3_ITEM_COIN ? static_cast<const CM3CoinItem*>(cell.Item)->Kind : 0;
}

}  // namespace

TEST(HitLevels, WallsFogChainsAndIce) {
    Shipped s(13);
    ASSERT_NE(s.h.board, nullptr);
    ASSERT_EQ(s.h.board->FailReason, nullptr);
    for (int kind = 1; kind <= 3; ++kind) {
        // A cell whose right and bottom walls are both of this kind counts once, which is enough
        // as only presence matters.
        const int walls = s.Count([&](const CM3Cell& c) {
            return c.GetRightWallKind() == kind || c.GetBottomWallKind() == kind;
        });
        EXPECT_GT(walls, 0) << "wall kind " << kind;
    }
    // Every wall stands between two cells of the board.
    for (const CM3Cell* cell : s.h.board->Cells) {
        if (!cell) continue;
        // A wall is stored on the cell to its left or above it, so its other side is at Col + 1 or
        // Row + 1.
        if (cell->RightWallOn) {
            EXPECT_NE(s.h.board->GetCell(cell->Col + 1, cell->Row), nullptr) << cell->Col << "," << cell->Row;
        }
        if (cell->BottomWallOn) {
            EXPECT_NE(s.h.board->GetCell(cell->Col, cell->Row + 1), nullptr) << cell->Col << "," << cell->Row;
        }
    }
    EXPECT_GT(s.Count([](const CM3Cell& c) { return c.FogBlocks; }), 0);
    EXPECT_GT(s.Count([](const CM3Cell& c) { return c.Item && c.Item->Chained; }), 0);
    EXPECT_GT(s.Count([](const CM3Cell& c) { return c.IcePending || c.HasIce; }), 0);
    EXPECT_GT(s.Count([](const CM3Cell& c) { return CoinKind(c) == M3_COIN_STONED; }), 0);
}

TEST(HitLevels, KeysLeavesDropsBottlesAndBlackFog) {
    Shipped s(14);
    CM3* b = s.h.board;
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->FailReason, nullptr);
    EXPECT_GT(s.Count([](const CM3Cell& c) { return CM3Item::GetType(c.Item) == M3_ITEM_LEAF; }), 0);
    EXPECT_GT(s.Count([](const CM3Cell& c) { return c.Attr[CM3Cell::A_BlackFog] != 0; }), 0);
    int keys = 0, drops = 0, bottles = 0;
    for (const CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        const int type = CM3Item::GetType(cell->Item);
        if (type == M3_ITEM_KEY) {
            // A locked coin in the key's row.
            ++keys;
            bool lock = false;
            for (int c = 0; c < M3_COLS; ++c) {
                const CM3Cell* other = b->GetCell(c, cell->Row);
                // Holes are passed over here, unlike in the column searches below, because the
                // whole row counts.
                lock = lock || (other && CoinKind(*other) == M3_COIN_LOCKED);
            }
            EXPECT_TRUE(lock) << "key at " << cell->Col << "," << cell->Row;
        } else if (type == M3_ITEM_DROP) {
            // A mould further down the drop's column, with no hole on the way.
            ++drops;
            bool mould = false;
            for (int r = cell->Row + 1; r < M3_ROWS && !mould; ++r) {
                const CM3Cell* below = b->GetCell(cell->Col, r);
                // A hole ends the search with mould still false, so a mould beyond it does not
                // count.
                if (!below) break;
                mould = CoinKind(*below) == M3_COIN_SHAPE;
            }
            EXPECT_TRUE(mould) << "drop at " << cell->Col << "," << cell->Row;
        } else if (type == M3_ITEM_BOTTLE && static_cast<const CM3BottleItem*>(cell->Item)->Active) {
            // Its lower cell below, a drop-source cell above.
            ++bottles;
            // Only the active half of a bottle is followed, so a pair counts once and its lower
            // half is checked from here.
            const CM3Cell* lower = b->GetCell(cell->Col, cell->Row + 1);
            ASSERT_NE(lower, nullptr);
            EXPECT_EQ(CM3Item::GetType(lower->Item), M3_ITEM_BOTTLE);
            bool source = false;
            for (int r = cell->Row - 1; r >= 0 && !source; --r) {
                const CM3Cell* above = b->GetCell(cell->Col, r);
                if (!above) break;
                source = above->Attr[CM3Cell::A_Kaplja] != 0;
            }
            EXPECT_TRUE(source) << "bottle at " << cell->Col << "," << cell->Row;
        }
    }
    // The checks in the loop run only for pieces that are found, so a level without them would
    // pass; these counts rule that out.
    EXPECT_GT(keys, 0);
    EXPECT_GT(drops, 0);
    EXPECT_GT(bottles, 0);
}
