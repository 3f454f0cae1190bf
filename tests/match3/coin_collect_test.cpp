// Collecting coins: which cleared neighbours take a plain coin, what keeps a coin in place, the
// cleaning of a dusty coin, the count of coins on the board, and what counts as collected.
#include "tests/match3/coin_board.h"

#include "app/CProfiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace coin_test;

namespace {

// Updates the dying items as the board does and deletes the finished ones.
void RunDyingItems(CM3& board, int frames) {
    // Each pass stands for one frame of 1/60 s, so 60 passes let the items live for one second.
    for (int i = 0; i < frames; ++i) {
        // The index moves on only past an item that stays. After an erase the next item has slid
        // into slot k, so stepping there would skip its update for this frame.
        for (size_t k = 0; k < board.DyingItems.size();) {
            CM3Item* item = board.DyingItems[k];
            item->Update(1.0 / 60.0);
            if (item->Finished) {
                // The pointer leaves the list before the item is deleted, so the list never holds
                // a dead item. Tests must not read a coin through their own pointer once it has
                // finished here.
                board.DyingItems.erase(board.DyingItems.begin() + static_cast<long>(k));
                CM3::DeleteItem(item);
            } else {
                ++k;
            }
        }
    }
}

}  // namespace

// Calls HitCoins directly on a fresh board for each case, without running a frame, so Removing
// shows the decision of that one call. Only the four side neighbours count, and only when the mask
// does not come from a blast.
TEST(CoinCollect, ClearedNeighbourTakesAPlainCoinUnlessSomethingStandsBetween) {
    struct Case {
        const char* what;
        int col, row;          // the cleared cell; the coin is at (5, 5)
        bool blast;
        int wall;              // 0 none, 1 bottom wall of the coin's cell, 2 right wall of the coin's cell,
                               // 3 right wall of (4, 5), 4 bottom wall of (5, 4)
        bool taken;
    } cases[] = {
        {"below", 5, 6, false, 0, true},
        {"above", 5, 4, false, 0, true},
        {"right", 6, 5, false, 0, true},
        {"left", 4, 5, false, 0, true},
        {"diagonal", 6, 6, false, 0, false},
        {"two cells away", 7, 5, false, 0, false},
        {"its own cell only, by a blast", 5, 5, true, 0, false},
        {"a blast next to it", 5, 6, true, 0, false},
        {"wall below", 5, 6, false, 1, false},
        {"wall on its right", 6, 5, false, 2, false},
        {"wall on its left", 4, 5, false, 3, false},
        {"wall above", 5, 4, false, 4, false},
        {"a wall elsewhere", 5, 6, false, 2, true},
    };
    for (const Case& k : cases) {
        CoinBoard b;
        CM3CoinItem* coin = b.Coin(5, 5, M3_COIN_PLAIN);
        // A cell stores only its bottom and right walls. The coin's upper edge is therefore the
        // bottom wall of (5, 4) and its left edge the right wall of (4, 5). In the last case the
        // wall is on the right while the cleared cell is below, so it does not matter.
        if (k.wall == 1) b.board.GetCell(5, 5)->BottomWallOn = true;
        if (k.wall == 2) b.board.GetCell(5, 5)->RightWallOn = true;
        if (k.wall == 3) b.board.GetCell(4, 5)->RightWallOn = true;
        if (k.wall == 4) b.board.GetCell(5, 4)->BottomWallOn = true;
        const M3HitMask mask = CoinBoard::Mask({{k.col, k.row}});
        b.board.HitCoins(mask, k.blast);
        EXPECT_EQ(coin->Removing != 0, k.taken) << k.what;
    }
}

// Every case starts from a plain coin at rest and changes one thing about the coin or its cell.
// The mask clears two neighbours, below and left, and either alone would take an unhindered coin,
// so a refusal can only come from the changed state.
TEST(CoinCollect, CoinsThatCannotBeTakenYet) {
    struct Case {
        const char* what;
        void (*set)(CM3CoinItem*, CM3Cell*);
    } cases[] = {
        {"item fog over it", [](CM3CoinItem*, CM3Cell* c) { c->HasFog = c->FogBlocks = true; }},
        {"ice over it", [](CM3CoinItem*, CM3Cell* c) { c->HasIce = true; }},
        {"on a toggle space", [](CM3CoinItem*, CM3Cell* c) { c->IsToggleSpace = true; }},
        {"its countdown runs", [](CM3CoinItem* coin, CM3Cell*) { coin->Countdown = 0.5; }},
        {"dust still fading", [](CM3CoinItem* coin, CM3Cell*) { coin->DustFade = 0.3; }},
        {"locked", [](CM3CoinItem* coin, CM3Cell*) { coin->Kind = M3_COIN_LOCKED; }},
        {"a mould", [](CM3CoinItem* coin, CM3Cell*) { coin->Kind = M3_COIN_SHAPE; }},
        {"stoned", [](CM3CoinItem* coin, CM3Cell*) { coin->Kind = M3_COIN_STONED; }},
        {"with a bug", [](CM3CoinItem* coin, CM3Cell*) { coin->Kind = M3_COIN_WITHBUG; }},
    };
    for (const Case& k : cases) {
        CoinBoard b;
        CM3CoinItem* coin = b.Coin(5, 5, M3_COIN_PLAIN);
        k.set(coin, b.board.GetCell(5, 5));
        const M3HitMask mask = CoinBoard::Mask({{5, 6}, {4, 5}});
        b.board.HitCoins(mask, false);
        EXPECT_EQ(coin->Removing, 0) << k.what;
        // The hit must not be stored either, or the coin would react to it later, once the
        // obstacle is gone.
        EXPECT_EQ(coin->UnlockPending, 0) << k.what;
    }
}

// Frame updates the cells first and runs the coin step last, so a hit given in one frame reaches
// the coin's own update only in the next. That is why an empty frame follows the first hit before
// the kind is checked.
TEST(CoinCollect, DustyCoinIsCleanedFirstAndTakenOnlyOnceItsDustHasFaded) {
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(5, 5, M3_COIN_DUSTY);
    const M3HitMask below = CoinBoard::Mask({{5, 6}});
    b.Frame(&below);
    EXPECT_EQ(coin->Removing, 0) << "the first clearing only cleans it";
    b.Frame();
    ASSERT_EQ(coin->Kind, M3_COIN_PLAIN);
    EXPECT_EQ(coin->UnlockPending, 0);
    EXPECT_GT(coin->DustFade, 0.9);

    b.Frame(&below);
    EXPECT_EQ(coin->Removing, 0) << "a clearing while the dust fades does not take it";

    // Sixty frames are one second, enough for a fade that still stood above 0.9 to run out. The
    // exact comparison with 0.0 needs the fade to end on zero itself, not just near it.
    b.Frames(60);
    EXPECT_EQ(coin->DustFade, 0.0);
    b.Frame(&below);
    EXPECT_NE(coin->Removing, 0) << "collectable once the dust is gone";
}

TEST(CoinCollect, DustyCoinWaitsForItsCellsHitDelay) {
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(5, 5, M3_COIN_DUSTY);
    // A delay of 0.2 s is 12 frames of 1/60 s. The first check comes after 1 + 5 = 6 frames (0.1
    // s), the second after 18 (0.3 s), so each lies well clear of the limit.
    b.board.GetCell(5, 5)->DestroyDelay = 0.2;
    b.board.GetCell(5, 5)->HitEffect = true;
    const M3HitMask below = CoinBoard::Mask({{5, 6}});
    b.Frame(&below);
    b.Frames(5);
    EXPECT_EQ(coin->Kind, M3_COIN_DUSTY) << "still under the hit delay";
    b.Frames(12);
    EXPECT_EQ(coin->Kind, M3_COIN_PLAIN);
}

TEST(CoinCollect, CoinsOnTheBoardCountAPairOfHalvesOnce) {
    CoinBoard b;
    b.Coin(1, 1, M3_COIN_PLAIN);
    b.Coin(2, 3, M3_COIN_DUSTY);
    b.Coin(4, 6, M3_COIN_LEFT);
    b.Coin(9, 6, M3_COIN_RIGHT);
    b.Coin(3, 9, M3_COIN_FROZEN);
    b.Frame();
    // Five coin items lie on the board, but the left and right halves in row 6 make one coin
    // together: plain, dusty, pair and frozen give 4.
    EXPECT_EQ(b.board.CoinsOnBoard, 4);
}

namespace {

// A current profile for the test's lifetime.
struct WithProfile {
    CProfiles profiles;
    // The member initialiser saves the old global before the constructor body replaces it.
    CProfiles* previous = g_pProfiles;
    WithProfile() {
        g_pProfiles = &profiles;
        profiles.AddProfile("tester", false);
        profiles.SelectProfile(0);
    }
    // The destructor body runs before the members are destroyed, so the global never points at a
    // dead CProfiles. Declare this object before the board, so that the board is destroyed first.
    ~WithProfile() { g_pProfiles = previous; }
};

}  // namespace

TEST(CoinCollect, TakenCoinFliesOffAndCountsOnceItIsGone) {
    WithProfile player;
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(5, 5, M3_COIN_PLAIN);
    b.Coin(9, 9, M3_COIN_PLAIN);  // stays: deleting it with the board counts nothing
    const double x0 = coin->X, y0 = coin->Y;
    // The fly-off draws: gravity, top fall speed, fade duration, fade start, angle, speed.
    b.pyx.floats = {1100.0f, 850.0f, 0.25f, 0.8f, 60.0f, 300.0f};
    // The draws are scripted and used up in order, so a change in the order or number of random
    // calls in the fly-off changes the expected speeds below.
    b.pyx.ints = {1};  // to the left
    const M3HitMask left = CoinBoard::Mask({{4, 5}});
    b.Frame(&left);
    // Progress grows by 10/60 a frame, so six updates only just reach 1 and the seventh is clearly
    // past it. The frame that gave the hit adds nothing, as its cell updates ran before the coin
    // step.
    b.Frames(7);  // removal progress passes 1 at 10 per second
    ASSERT_EQ(b.ItemAt(5, 5), nullptr) << "the coin has left its cell";
    ASSERT_EQ(b.board.DyingItems.size(), 1u);
    EXPECT_EQ(coin->Dying, 1);
    // Speed 300 at 60 degrees gives 300 * cos 60 = 150 sideways and 300 * sin 60, about 259.8,
    // upwards. Y grows downwards, so rising is negative.
    EXPECT_NEAR(coin->FlyVX, -300.0 * 0.5, 1e-3);
    EXPECT_NEAR(coin->FlyVY, -300.0 * std::sqrt(3.0) / 2.0, 1e-3);
    EXPECT_EQ(b.board.CoinsCollected, 0) << "it counts when it is gone, not when it is taken";
    EXPECT_EQ(player.profiles.GetTotalCoins(), 1) << "the player's coin statistics count it at once";

    // After 0.2 s gravity has added 1100 * 0.2 = 220 to about -259.8, leaving about -40, so the
    // coin still moves up.
    RunDyingItems(b.board, 12);  // 0.2 s: still rising
    EXPECT_LT(coin->X, x0);
    EXPECT_LT(coin->Y, y0);
    EXPECT_EQ(b.board.CoinsCollected, 0);
    // Together with the 12 frames before, this makes 72 frames or 1.2 s. The coin is deleted on
    // the way, so only the board is read afterwards.
    RunDyingItems(b.board, 60);  // past fade start + duration (1.05 s)
    EXPECT_TRUE(b.board.DyingItems.empty());
    EXPECT_EQ(b.board.CoinsCollected, 1);
}

TEST(CoinCollect, HalfTakenOffTheBoardLeavesAtOnceAndCountsNothing) {
    WithProfile player;
    CoinBoard b;
    CM3CoinItem* half = b.Coin(5, 5, M3_COIN_LEFT);
    // The mark is set by hand, since no hit is involved here. Eight frames at 10 per second take
    // the removal progress past 1.
    half->Removing = 1;
    b.Frames(8);
    EXPECT_EQ(b.ItemAt(5, 5), nullptr);
    ASSERT_EQ(b.board.DyingItems.size(), 1u) << "handed to the board, which deletes it";
    EXPECT_EQ(half->Finished, 1);
    // A single pass is enough because the half arrives already finished, with no flight or fade to
    // wait for.
    RunDyingItems(b.board, 1);
    EXPECT_TRUE(b.board.DyingItems.empty());
    EXPECT_EQ(b.board.CoinsCollected, 0);
    EXPECT_EQ(player.profiles.GetTotalCoins(), 0);
}

// These coins are never marked for removal, so deleting them, as happens when a board is torn
// down, must leave the collected count alone.
TEST(CoinCollect, CoinsDeletedWithoutBeingTakenDoNotCount) {
    CoinBoard b;
    for (int kind : {M3_COIN_PLAIN, M3_COIN_DUSTY, M3_COIN_LEFT, M3_COIN_RIGHT, M3_COIN_WITHBUG}) {
        CM3CoinItem* coin = new CM3CoinItem();
        coin->SetKind(kind);
        CM3::DeleteItem(coin);
    }
    EXPECT_EQ(b.board.CoinsCollected, 0);
}

TEST(CoinCollect, LevelFileCoinsAreTheGoal) {
    board_test::BoardHarness h;
    h.UseBoardDef(64, 64);
    h.UseLevelTable(1);
    h.AddKindPictures({"kind"});
    CM3* board = h.Start(
        "<Level><Item fname=\"kind\" /><Line num=\"0\">"
        "<Cell num=\"0\" Coin=\"1\" /><Cell num=\"1\" Coin=\"2\" /><Cell num=\"2\" Coin=\"7\" />"
        "<Cell num=\"3\" AnyItem=\"1\" /><Cell num=\"4\" Coin=\"8\" /><Cell num=\"5\" Coin=\"12\" />"
        "<Cell num=\"6\" Coin=\"1\" Item=\"2\" /></Line></Level>");
    ASSERT_NE(board, nullptr);
    // Columns 0, 1, 2 and 5 count. Column 4 is a right half, whose left partner already stands for
    // the pair, and the Coin in column 6 is ignored because Item is set, so the sum is 4 and not
    // 6.
    EXPECT_EQ(board->LevelInfo.CoinsNeeded, 4) << "every coin but a right half";
    struct { int col, kind; } expect[] = {{0, M3_COIN_PLAIN}, {1, M3_COIN_DUSTY}, {2, M3_COIN_LEFT},
                                          {4, M3_COIN_RIGHT}, {5, M3_COIN_PLAIN}};
    for (const auto& e : expect) {
        // The type must be asserted before the static_cast below, which checks nothing by itself.
        ASSERT_EQ(h.ItemType(e.col, 0), M3_ITEM_COIN) << e.col;
        const CM3CoinItem* coin = static_cast<const CM3CoinItem*>(h.Item(e.col, 0));
        EXPECT_EQ(coin->Kind, e.kind) << "column " << e.col << " (a kind outside 1..9 is plain)";
        EXPECT_EQ(coin->X, h.Cell(e.col, 0)->X);
    }
    EXPECT_EQ(h.ItemType(6, 0), M3_ITEM_STANDART) << "Item decides before Coin";
}
