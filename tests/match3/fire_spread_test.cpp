// Fire: the flood from the torches and burning cells into the cleared cells, the ignition times,
// the thaw of frozen coins, the thinning after the player's own swap, the swap tick, the flames
// of a cell and the torches leaving the board.
#include "tests/match3/fire_board.h"

#include <gtest/gtest.h>

using fire_test::FireBoard;

namespace {

// A 5 x 7 board without runs, a torch in the middle of row 3 and a frozen coin in a corner far
// from everything (it keeps the fire state alive).
const std::vector<std::string> kCross = {
    "F1010",
    "10101",
    "01010",
    "10T01",
    "01010",
    "10101",
    "01010",
};

}  // namespace

// Chains of cleared cells from the torch in the four directions: down and right are reached in
// one pass (reading order), up and left need a pass per cell; each pass adds 0.2 s.
TEST(FireSpread, IgnitionTimesFollowThePasses) {
    FireBoard b(kCross);
    b.Mark({{2, 2}, {2, 1}, {2, 0}, {2, 4}, {2, 5}, {3, 3}, {4, 3}, {1, 3}, {0, 3}});
    b.board.SpreadFire(b.mask, false);
    struct Case { int col, row; double delay; int distance; };
    const Case cases[] = {
        {2, 2, 0.01, 1}, {2, 1, 0.21, 2}, {2, 0, 0.41, 3},  // up
        {2, 4, 0.01, 1}, {2, 5, 0.01, 2},                   // down
        {3, 3, 0.01, 1}, {4, 3, 0.01, 2},                   // right
        {1, 3, 0.01, 1}, {0, 3, 0.21, 2},                   // left
    };
    for (const Case& c : cases) {
        const CM3Cell* cell = b.At(c.col, c.row);
        EXPECT_NEAR(cell->FireStartDelay, c.delay, 1e-9) << c.col << "," << c.row;
        EXPECT_EQ(cell->FireDistance, c.distance) << c.col << "," << c.row;
        EXPECT_EQ(cell->FireStartMoves, 2) << "the torch's first fires last two moves";
        EXPECT_EQ(cell->FireStatus, 0) << "scheduled, not yet burning";
    }
    EXPECT_EQ(b.board.FireReach, 3);
    EXPECT_EQ(b.At(2, 6)->FireStartDelay, 0.0) << "not in the mask";
    EXPECT_EQ(b.At(3, 4)->FireStartDelay, 0.0);

    // The cells light when their delay runs out, with their moves and both flames.
    b.UseFlames();
    b.CellFrames(10, 0.01);  // 0.1 s
    EXPECT_EQ(b.At(2, 2)->FireStatus, 1);
    EXPECT_EQ(b.At(2, 2)->FireMovesLeft, 2);
    EXPECT_NE(b.At(2, 2)->FireSystems[0], nullptr);
    EXPECT_NE(b.At(2, 2)->FireSystems[1], nullptr);
    EXPECT_NEAR(b.At(2, 2)->FireTimer, 0.8 - 0.09, 1e-6);
    EXPECT_EQ(b.At(2, 1)->FireStatus, 0);
    b.CellFrames(15, 0.01);  // 0.25 s
    EXPECT_EQ(b.At(2, 1)->FireStatus, 1);
    EXPECT_EQ(b.At(0, 3)->FireStatus, 1);
    EXPECT_EQ(b.At(2, 0)->FireStatus, 0);
    b.CellFrames(20, 0.01);  // 0.45 s
    EXPECT_EQ(b.At(2, 0)->FireStatus, 1);
}

// Fire enters only cleared cells; walls and DisableFire keep it out, and a wall also keeps a frozen
// coin from thawing. A burning cell spreads like a torch, with its own moves and distance.
TEST(FireSpread, MaskWallsAndDisableFire) {
    FireBoard b({
        "0101F",
        "10101",
        "0101F",
        "10101",
    });
    b.Burning(1, 1, 5, 3);
    b.At(1, 1)->BottomWallOn = true;   // between (1,1) and (1,2)
    b.At(3, 1)->RightWallOn = true;    // between (3,1) and (4,1): the coin at (4,0) is not behind it
    b.At(0, 1)->Attr[CM3Cell::A_DisableFire] = 1;
    b.Mark({{1, 2}, {0, 1}, {1, 0}, {2, 1}, {3, 1}, {4, 1}});
    b.board.SpreadFire(b.mask, false);
    EXPECT_EQ(b.At(1, 2)->FireStartDelay, 0.0) << "across the wall";
    EXPECT_EQ(b.At(0, 1)->FireStartDelay, 0.0) << "DisableFire";
    EXPECT_NEAR(b.At(1, 0)->FireStartDelay, 0.01, 1e-9) << "upwards from a cell burning before the call";
    EXPECT_NEAR(b.At(2, 1)->FireStartDelay, 0.01, 1e-9);
    EXPECT_NEAR(b.At(3, 1)->FireStartDelay, 0.01, 1e-9);
    EXPECT_EQ(b.At(4, 1)->FireStartDelay, 0.0) << "behind the wall of (3,1)";
    EXPECT_EQ(b.At(3, 1)->FireStartMoves, 5);
    EXPECT_EQ(b.At(3, 1)->FireDistance, 5);
    EXPECT_EQ(b.At(1, 3)->FireStartDelay, 0.0) << "the burning cell's untouched neighbours stay";
    const CM3CoinItem* open = static_cast<const CM3CoinItem*>(b.At(4, 0)->Item);
    const CM3CoinItem* walled = static_cast<const CM3CoinItem*>(b.At(4, 2)->Item);
    EXPECT_FALSE(open->UnlockPending) << "no fire next to it";
    EXPECT_FALSE(walled->UnlockPending);
}

// A match far away thaws every frozen coin next to a torch or a burning cell, each once in a call
// however many passes the flood takes; once the torches are gone nothing spreads or thaws.
TEST(FireSpread, EachFrozenCoinThawsOncePerCall) {
    FireBoard b({
        "FT010",
        "F0101",
        "01010",
        "1010F",
    });
    b.Burning(1, 1, 2, 1);  // next to the coin at (0,1) and to the torch
    b.Mark({{1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {3, 0}});  // a winding chain: many passes
    b.board.SpreadFire(b.mask, true);
    EXPECT_TRUE(static_cast<CM3CoinItem*>(b.At(0, 0)->Item)->UnlockPending);
    EXPECT_TRUE(static_cast<CM3CoinItem*>(b.At(0, 1)->Item)->UnlockPending);
    EXPECT_TRUE(static_cast<CM3CoinItem*>(b.At(4, 3)->Item)->UnlockPending) << "next to (3,3), reached by the flood";
    EXPECT_EQ(b.board.DebrisList.size(), 3u) << "one burst of ice per coin";
    EXPECT_GT(b.At(3, 0)->FireStartDelay, 0.4) << "the chain took several passes";

    // A later call thaws again those next to the torch and the burning cell (the coins are still
    // frozen until their own update); cells only scheduled do not spread yet.
    b.mask.Clear();
    b.Mark({{4, 0}});
    b.board.SpreadFire(b.mask, false);
    EXPECT_EQ(b.board.DebrisList.size(), 5u);
    EXPECT_EQ(b.At(4, 0)->FireStartDelay, 0.0);

    b.board.FireState = 2;
    b.board.SpreadFire(b.mask, false);
    EXPECT_EQ(b.board.DebrisList.size(), 5u);
}

// A big fire of the player's own swap in the first 360 s: every cell counted beyond eight takes a
// move from a burning cell near the torch (distance below half the reach), in reading order.
TEST(FireSpread, ThinningAfterThePlayersSwapOnly) {
    struct Case { bool byPlayer; double elapsed; int lost; };
    const Case cases[] = {{true, 10.0, 4}, {false, 10.0, 0}, {true, 360.0, 0}};
    for (const Case& c : cases) {
        FireBoard b({
            "F1010",
            "10101",
            "01010",
            "10101",
        });
        // 12 burning cells: six near (distance 1), six far (distance 8); reach 10.
        for (int i = 0; i < 12; ++i) b.Burning(i % 5, 1 + i / 5, 3, i < 6 ? 1 : 8);
        b.board.FireReach = 10;
        b.board.ElapsedTime = c.elapsed;
        b.board.SpreadFire(b.mask, c.byPlayer);
        int lost = 0;
        for (int i = 0; i < 12; ++i) {
            const CM3Cell* cell = b.At(i % 5, 1 + i / 5);
            lost += 3 - cell->FireMovesLeft;
            if (i >= 4) {
                EXPECT_EQ(cell->FireMovesLeft, 3) << "only the first near cells lose a move";
            }
        }
        EXPECT_EQ(lost, c.lost) << c.byPlayer << " " << c.elapsed;
    }
}

// Every valid swap takes a move from each fire and restarts its burn time; after 180 s of level
// time the moves stay.
TEST(FireCounters, SwapsBurnTheFiresDownUntil180s) {
    for (double elapsed : {100.0, 180.0}) {
        FireBoard b({"F0101"});
        b.Burning(1, 0, 2, 1);
        b.Burning(2, 0, 0, 1);
        b.At(1, 0)->FireBurnTime = b.At(2, 0)->FireBurnTime = 3.0;
        b.board.ElapsedTime = elapsed;
        b.board.TickFireCounters();
        EXPECT_EQ(b.At(1, 0)->FireMovesLeft, elapsed < 180.0 ? 1 : 2) << elapsed;
        EXPECT_EQ(b.At(2, 0)->FireMovesLeft, 0) << "never below 0";
        EXPECT_EQ(b.At(1, 0)->FireBurnTime, 0.0);
        EXPECT_EQ(b.At(2, 0)->FireBurnTime, 0.0);
    }
}

// A fire goes out a second after its last move; once the torches are gone a cell lit less than
// 0.8 s before keeps burning until its timer runs out; a cleared cell that is going out lights again.
TEST(FireCell, GoingOutAndLightingAgain) {
    FireBoard b({"F0101"});
    b.UseFlames();
    b.At(1, 0)->FireStartDelay = 0.01;
    b.At(1, 0)->FireStartMoves = 1;
    b.At(2, 0)->FireStartDelay = 0.01;
    b.At(2, 0)->FireStartMoves = 1;
    b.CellFrames(1, 0.01);
    ASSERT_EQ(b.At(1, 0)->FireStatus, 1);
    b.board.TickFireCounters();  // moves 0, burn time 0
    b.CellFrames(49, 0.02);       // 0.98 s
    EXPECT_EQ(b.At(1, 0)->FireStatus, 1);
    b.CellFrames(3, 0.02);
    EXPECT_EQ(b.At(1, 0)->FireStatus, 2) << "out a second after the last move";
    EXPECT_EQ(b.At(2, 0)->FireStatus, 2);

    // Cleared while going out: it lights again at once with its start moves.
    b.Mark({{1, 0}});
    b.board.SpreadFire(b.mask, false);
    EXPECT_NEAR(b.At(1, 0)->FireStartDelay, 0.01, 1e-12);
    b.CellFrames(1, 0.01);
    EXPECT_EQ(b.At(1, 0)->FireStatus, 1);
    EXPECT_EQ(b.At(1, 0)->FireMovesLeft, 1);

    // The torches leave: the fire lit 0.01 s ago burns on until 0.8 s after it lit.
    b.board.FireState = 2;
    b.CellFrames(35, 0.02);  // 0.7 s
    EXPECT_EQ(b.At(1, 0)->FireStatus, 1);
    b.CellFrames(6, 0.02);
    EXPECT_EQ(b.At(1, 0)->FireStatus, 2);
    // The stopped flames fade out; the cell stays going out while the torches are gone.
    b.CellFrames(30, 0.02);
    EXPECT_EQ(b.At(1, 0)->FireSystems[0], nullptr);
    EXPECT_EQ(b.At(1, 0)->FireSystems[1], nullptr);
    EXPECT_EQ(b.At(1, 0)->FireStatus, 2);
}

// A level without frozen coins loses its torches in its first frame; one with a frozen coin keeps
// them while the coin stays frozen.
TEST(FireSources, TorchesLeaveOnceNoFrozenCoinIsLeft) {
    for (bool frozen : {false, true}) {
        FireBoard b({frozen ? "F0T01" : "c0T01", "10101"});
        b.board.Update(1.0 / 60.0);
        EXPECT_EQ(b.board.FireState, frozen ? 0 : 2) << frozen;
        EXPECT_EQ(b.At(2, 0)->Item->Removing != 0, !frozen) << frozen;
    }
}

// After a fire reached distance 16 and every cell has gone out, each torch's fires last two moves
// longer, once per event.
TEST(FireSources, FarFireMakesEveryTorchLastLonger) {
    FireBoard b({"FT0T0", "10101"});
    auto torch = [&](int c) { return static_cast<CM3FireSourceItem*>(b.At(c, 0)->Item); };
    EXPECT_EQ(torch(1)->steps_to_fire_off, 2);
    b.board.FireReach = 16;
    b.At(4, 1)->FireStatus = 1;  // without flames: it goes out in its own frame, after the torches'
    b.CellFrames(1);
    EXPECT_EQ(torch(1)->steps_to_fire_off, 2) << "a cell still burns";
    EXPECT_EQ(b.At(4, 1)->FireStatus, 0);
    b.CellFrames(1);
    EXPECT_EQ(torch(1)->steps_to_fire_off, 4);
    EXPECT_EQ(torch(3)->steps_to_fire_off, 4);
    EXPECT_EQ(b.board.FireReach, 0);
    b.board.FireReach = 15;
    b.CellFrames(1);
    EXPECT_EQ(torch(1)->steps_to_fire_off, 4);
}

// A torch burns with its own flame; marked for removal it fades out in its cell, then dies
// through its flame: the flame stops emitting and the torch is finished once the flame is gone.
TEST(FireSources, TorchFadesOutThroughItsFlame) {
    FireBoard b({"cT010", "10101"});
    b.UseFlames();
    CM3FireSourceItem* torch = static_cast<CM3FireSourceItem*>(b.At(1, 0)->Item);
    b.CellFrames(1);
    ASSERT_NE(torch->FlameFx, nullptr);
    EXPECT_TRUE(torch->Appearing);
    b.CellFrames(61);
    EXPECT_FALSE(torch->Appearing);
    ASSERT_TRUE(b.board.RemoveFireSources());
    EXPECT_TRUE(torch->Removing);
    b.CellFrames(12);  // removal progress 10 per second
    ASSERT_EQ(b.At(1, 0)->Item, nullptr) << "the cell gave the torch up";
    ASSERT_EQ(b.board.DyingItems.size(), 1u);
    EXPECT_EQ(b.board.DyingItems[0], torch);
    EXPECT_TRUE(torch->Dying);
    EXPECT_FALSE(torch->Finished) << "its flame still fades";
    for (int i = 0; i < 60 && !torch->Finished; ++i) torch->Update(1.0 / 60.0);
    EXPECT_TRUE(torch->Finished);
    EXPECT_EQ(torch->FlameFx, nullptr);
}
