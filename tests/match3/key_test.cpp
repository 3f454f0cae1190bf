// Keys: which way a key slides over cleared cells (its tie-breaks), the walk into a locked coin
// after a swap, the swap rule, and the wait while its row is busy with a hit.
#include "tests/match3/hit_board.h"

#include <gtest/gtest.h>

using hit_test::HitBoard;

namespace {

// Checks the item's type before the cast, so a cell that holds anything but a key gives nullptr.
// Callers that dereference the result straight away rely on the map having put a key there.
CM3KeyItem* KeyAt(HitBoard& b, int col, int row) {
    CM3Item* item = b.ItemAt(col, row);
    return CM3Item::GetType(item) == M3_ITEM_KEY ? static_cast<CM3KeyItem*>(item) : nullptr;
}

}  // namespace

TEST(KeySlide, DirectionAndLengthOfTheSlide) {
    struct Case {
        const char* name;
        std::string row;                      // the key stands at column 3
        // Columns missing from this list count as not cleared, even where a case's goal is a
        // locked coin: in "012kX12" with 0, 1 and 2 cleared the key still goes right to 4.
        std::vector<int> cleared;             // columns of row 0 set in the mask
        void (*prepare)(HitBoard&);
        int target;                           // -1: the key stays
    };
    auto none = [](HitBoard&) {};
    const Case cases[] = {
        {"longer run to the right", "012k012", {2, 4, 5}, none, 5},
        {"longer run to the left", "012k012", {1, 2, 4}, none, 1},
        {"equal runs, no coin in the row: left", "012k012", {1, 2, 4, 5}, none, 1},
        {"equal runs, a coin anywhere to the right: right", "012k01c", {1, 2, 4, 5}, none, 5},
        {"equal runs, a coin to the left only: left", "c12k012", {1, 2, 4, 5}, none, 1},
        {"a run ending in a locked coin wins over a longer one", "012kX12", {0, 1, 2}, none, 4},
        {"the run stops right after a locked coin", "012k0X2", {4, 6}, none, 5},
        {"a locked coin on the left beats a longer right run", "0X2k012", {2, 4, 5, 6}, none, 1},
        {"a wall stops the run", "012k012", {4, 5}, [](HitBoard& b) { b.At(4, 0)->RightWallOn = true; }, 4},
        {"a wall beside the key", "012k012", {4, 5}, [](HitBoard& b) { b.At(3, 0)->RightWallOn = true; }, -1},
        {"a hole stops the run", "012k.12", {4, 5}, none, -1},
        {"a piece that a key swap left blocked",  "012k012", {4, 5},
         [](HitBoard& b) { static_cast<CM3StandartItem*>(b.ItemAt(4, 0))->KeyBlocked = 1; }, -1},
        {"a pending bonus in the cell", "012k012", {4, 5}, [](HitBoard& b) { b.At(4, 0)->PendingBonusKind = 1; }, -1},
        {"a busy cell", "012k012", {4, 5}, [](HitBoard& b) { b.At(4, 0)->Busy[1] = true; }, -1},
        {"a locked coin under ice is no goal", "012kX12", {}, [](HitBoard& b) { b.At(4, 0)->HasIce = true; }, -1},
        {"nothing cleared", "012k012", {}, none, -1},
    };
    for (const Case& k : cases) {
        // Each case gets a fresh board, because walls, ice, busy flags and a moving key would
        // otherwise carry over into the next one.
        HitBoard b({k.row, "1234012"});
        k.prepare(b);
        M3HitMask mask;
        mask.Clear();
        for (int c : k.cleared) mask.Cells[M3CellIndex(c, 0)] = 1;
        // Passing true forces the slide. With false the key would stay, as no piece here is marked
        // SwapMatched.
        b.board.SlideKeys(mask, true);
        CM3KeyItem* key = KeyAt(b, 3, 0);
        // SlideKeys only starts the move, so the key is still found in column 3 whatever its
        // target is.
        ASSERT_NE(key, nullptr) << k.name;
        if (k.target < 0) {
            EXPECT_FALSE(key->Moving) << k.name;
            continue;
        }
        EXPECT_TRUE(key->Moving) << k.name;
        EXPECT_EQ(key->TargetCol, k.target) << k.name;
        // The time grows with the distance, 0.3 s for each cell: target 5 or 1 is two cells away
        // and takes 0.6 s, target 4 takes 0.3 s.
        EXPECT_DOUBLE_EQ(key->SlideDuration, 0.3 * std::abs(k.target - 3)) << k.name;
        // Min and max make the range work for both directions and include both ends: target 1
        // checks columns 1, 2 and 3, so the key's own cell is held too.
        for (int c = std::min(3, k.target); c <= std::max(3, k.target); ++c)
            EXPECT_TRUE(b.At(c, 0)->Busy[2]) << k.name << ": cell " << c << " is held for the key";
    }
}

TEST(KeySlide, OnlyAPlayersMatchMovesKeysUnlessForced) {
    HitBoard b({"012k012"});
    M3HitMask mask;
    mask.Clear();
    mask.Cells[M3CellIndex(4, 0)] = 1;
    b.board.SlideKeys(mask, false);
    EXPECT_FALSE(KeyAt(b, 3, 0)->Moving);
    // Board and mask stay the same between the two calls. The mark on the piece in the cleared
    // cell is the only difference, so it alone lets the unforced slide start.
    b.ItemAt(4, 0)->SwapMatched = 1;
    b.board.SlideKeys(mask, false);
    EXPECT_TRUE(KeyAt(b, 3, 0)->Moving);
}

TEST(KeyUnlock, ASwappedKeyWalksIntoTheLockedCoinAndOpensIt) {
    HitBoard b({"0kX", "123"});
    // Both pointers are taken before the walk, since the key leaves its cell at the end and could
    // not be looked up there for the last checks.
    CM3KeyItem* key = KeyAt(b, 1, 0);
    CM3CoinItem* coin = static_cast<CM3CoinItem*>(b.ItemAt(2, 0));
    // The arguments are the two swapped cells. The key stands in the second one, and the lock at
    // column 2 is found as its neighbour.
    ASSERT_TRUE(b.board.StartKeyUnlock(0, 0, 1, 0));
    EXPECT_FALSE(b.board.StartKeyUnlock(0, 0, 1, 0)) << "a moving key starts no second walk";
    EXPECT_TRUE(key->IntoCoin);
    EXPECT_TRUE(b.board.IsKeyMoving(key));
    const size_t debris = b.board.DebrisList.size();
    bool faded = false;
    for (int i = 0; i < 18; ++i) {  // 0.3 s
        b.CellFrames(1);
        if (key->MoveAlpha < 1.0) faded = true;
        EXPECT_GE(key->MoveAlpha, 0.0);
    }
    EXPECT_TRUE(faded) << "the key fades over its last 40 px";
    EXPECT_EQ(coin->Kind, M3_COIN_LOCKED);
    // The walk of one cell lasts 18 frames and the coin is still locked after them; the next frame
    // opens it, drops the lock and empties the key's cell.
    b.CellFrames(1);
    EXPECT_EQ(coin->Kind, M3_COIN_PLAIN) << "the coin is plain at once";
    EXPECT_EQ(b.board.DebrisList.size(), debris + 1) << "the lock falls off";
    EXPECT_EQ(b.ItemAt(1, 0), nullptr) << "the key is gone";
    EXPECT_TRUE(key->Dying);
    EXPECT_FALSE(b.At(1, 0)->Busy[2]);
    EXPECT_FALSE(b.At(2, 0)->Busy[2]);
}

TEST(KeyUnlock, TheLeftLockFirstAndNeverThroughAWall) {
    {
        HitBoard b({"XkX"});
        // Both cells given are the key's own, and with a lock on either side the left one is
        // taken.
        ASSERT_TRUE(b.board.StartKeyUnlock(1, 0, 1, 0));
        EXPECT_EQ(KeyAt(b, 1, 0)->TargetCol, 0);
    }
    {
        HitBoard b({"XkX"});
        // The right wall of column 0 stands between the left lock and the key, which leaves only
        // the lock at column 2.
        b.At(0, 0)->RightWallOn = true;
        ASSERT_TRUE(b.board.StartKeyUnlock(1, 0, 1, 0));
        EXPECT_EQ(KeyAt(b, 1, 0)->TargetCol, 2);
    }
    {
        HitBoard b({"0k1"});
        EXPECT_FALSE(b.board.StartKeyUnlock(1, 0, 2, 0)) << "no lock beside it";
    }
}

TEST(KeyUnlock, ALockedCoinBesideAKeyAtRestDrawsItIn) {
    HitBoard b({"0kX"});
    // Nothing calls StartKeyUnlock here: one frame of the cells is enough for the resting key to
    // start by itself.
    b.CellFrames(1);
    EXPECT_TRUE(KeyAt(b, 1, 0)->Moving);
    HitBoard walled({"0kX"});
    walled.At(1, 0)->RightWallOn = true;
    walled.CellFrames(1);
    EXPECT_FALSE(KeyAt(walled, 1, 0)->Moving);
}

TEST(KeyUnlock, TheSwapRuleSeesTheSwappedBoard) {
    HitBoard b({"k0X", "123"});
    M3Snapshot swapped;
    b.board.SnapshotItems(&swapped);
    // Only the snapshot is swapped, giving "0kX" with the key next to the lock, while the board
    // itself keeps "k0X".
    std::swap(swapped.Items[M3CellIndex(0, 0)], swapped.Items[M3CellIndex(1, 0)]);
    EXPECT_TRUE(b.board.IsKeySwapValid(swapped, 0, 0, 1, 0));
    M3Snapshot unswapped;
    b.board.SnapshotItems(&unswapped);
    EXPECT_FALSE(b.board.IsKeySwapValid(unswapped, 0, 0, 0, 1)) << "the key stays away from the lock";
    // The wall goes up after the snapshot was taken and still changes the answer, so the rule has
    // to see the board's walls as they are now.
    b.At(1, 0)->RightWallOn = true;
    EXPECT_FALSE(b.board.IsKeySwapValid(swapped, 0, 0, 1, 0)) << "a wall between";
}

TEST(KeySlide, AKeyWaitsWhileItsRowIsBusyWithAHit) {
    HitBoard b({"0kX", "123"});
    ASSERT_TRUE(b.board.StartKeyUnlock(1, 0, 1, 0));
    CM3KeyItem* key = KeyAt(b, 1, 0);
    // The hit is on column 0, off the key's path to column 2 but in the same row, which is enough
    // to hold the key.
    b.At(0, 0)->HitEffect = true;
    b.At(0, 0)->HitGlow = 5.0;
    b.At(0, 0)->DestroyDelay = 10.0;
    // 30 frames are 0.5 s, longer than the 0.3 s walk, so a key that did not wait would already be
    // gone.
    b.CellFrames(30);
    EXPECT_EQ(key->SlideTime, 0.0);
    b.At(0, 0)->DestroyDelay = 0.0;
    b.CellFrames(30);
    EXPECT_EQ(b.ItemAt(1, 0), nullptr) << "the walk went on once the hit was done";
}

TEST(KeySlide, AKeyThatSlidesIntoAnEmptyCellTakesIt) {
    HitBoard b({"0k 12", "12340"});
    CM3KeyItem* key = KeyAt(b, 1, 0);
    // Starts the move directly, without SlideKeys or StartKeyUnlock, so only the arrival is
    // tested: the same key object must change cells and its Col must follow.
    key->StartMove(2);
    b.CellFrames(30);
    EXPECT_EQ(b.ItemAt(2, 0), key);
    EXPECT_EQ(b.ItemAt(1, 0), nullptr);
    EXPECT_FALSE(key->Moving);
    EXPECT_EQ(key->Col, 2);
}
