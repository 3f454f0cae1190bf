// Fire and zhuks in play: a swap whose runs clear cells next to a torch lights them and thaws the
// frozen coin beside the torch; a run next to a waiting zhuk wakes it, and it walks after the
// next swap. Everything goes through the board's own swap, match chain and frames.
#include "tests/match3/fire_board.h"

#include <gtest/gtest.h>

using fire_test::FireBoard;

namespace {

// Swapping (2,1) and (2,2) makes a run of four in row 1 (under the torch) and one in row 2.
const std::vector<std::string> kTorchRows = {
    "FT232",
    "00101",
    "11010",
    "23232",
    "32323",
};

}  // namespace

TEST(FirePlay, ASwapUnderTheTorchLightsTheRunAndThawsTheCoin) {
    FireBoard b(kTorchRows);
    b.UseFlames();
    ASSERT_TRUE(b.board.SwapWouldMatch(2, 1, 2, 2));
    b.board.Swap(2, 1, 2, 2);
    bool lit = false, thawed = false;
    for (int i = 0; i < 240 && !(lit && thawed); ++i) {
        b.board.Update(1.0 / 60.0);
        lit = lit || b.At(1, 1)->FireStatus == 1;
        const CM3Item* corner = b.At(0, 0)->Item;
        thawed = thawed || CM3Item::GetType(corner) != M3_ITEM_COIN ||
                 static_cast<const CM3CoinItem*>(corner)->Kind != M3_COIN_FROZEN;
    }
    EXPECT_TRUE(lit) << "the cleared cell under the torch burns";
    EXPECT_TRUE(thawed) << "the frozen coin beside the torch thawed";
    EXPECT_EQ(b.At(1, 1)->FireStartMoves, 2);
    EXPECT_EQ(b.At(4, 2)->FireStartDelay, 0.0) << "row 2 is not next to the fire";
    EXPECT_EQ(b.At(4, 2)->FireStatus, 0);
}

TEST(FirePlay, ARunBesideAWaitingZhukWakesIt) {
    FireBoard b({
        "23232",
        "00101",
        "11010",
        "23232",
        "3232c",  // a coin to bring down keeps the level going
    });
    b.board.SpawnZhuk(0, 0, M3_ZHUK_PLAIN);
    b.CellFrames(70);
    ASSERT_EQ(b.At(0, 0)->ZhukState, 2);
    EXPECT_FALSE(b.board.IsCellSwappable(0, 0)) << "a zhuk's cell is not swapped";
    b.board.Swap(2, 1, 2, 2);
    int frames = 0;
    for (; frames < 240 && b.At(0, 0)->ZhukState == 2; ++frames) b.board.Update(1.0 / 60.0);
    EXPECT_EQ(b.At(0, 0)->ZhukState, 3) << "woken by the run below it";
    EXPECT_LT(frames, 60) << "when the run is resolved";
    EXPECT_EQ(b.At(0, 0)->ZhukWaitMoves, 0);
}
