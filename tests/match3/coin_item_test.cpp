// The coin item: how each kind turns plain, the mould's fill, the bug's release, the shine and
// shake timers, and the drawing on its two layers.
#include "tests/match3/coin_board.h"

#include "match3/items/CItemDebris.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace coin_test;
using items_test::Bounds;
using items_test::QuadAlpha;
using items_test::QuadBox;

// Puts coins on a test board, writes their state fields directly, then steps them and checks the
// kind, serial, timers and drawn quads that result. Most tests call the coin's own Update, so
// nothing else on the board moves. The fire and bug tests step the board's frame, because the
// outcome there depends on board state such as FireState, ZhukState and Hint. Step counts are
// picked to land clearly before or after a deadline, so rounding in the sixtieths cannot decide a
// result. Drawing is checked by clearing the recorded quads before a Render call and reading what
// it added.
TEST(CoinItem, PendingUnlockTurnsEachKindPlainByItsRule) {
    struct Case {
        int kind;
        bool opens;         // turns plain on the next update once the cell's hit delay is over
        bool serialMoves;   // hint checkpoints see a changed item
        bool debris;        // a stoned shell breaks off
    } cases[] = {
        {M3_COIN_DUSTY, true, false, false},   {M3_COIN_STONED, true, false, true},
        {M3_COIN_FROZEN, true, true, false},   {M3_COIN_WITHBUG, true, true, false},
        {M3_COIN_LOCKED, false, false, false}, {M3_COIN_SHAPE, false, false, false},
    };
    for (const Case& k : cases) {
        // A fresh board for each kind keeps the debris count below down to what this one coin
        // broke off.
        CoinBoard b;
        CM3CoinItem* coin = b.Coin(4, 4, k.kind);
        const int serial = coin->Serial;
        CM3Cell* cell = b.board.GetCell(4, 4);
        // The delay belongs to the cell, not to the coin, and it holds back a request that is
        // already pending.
        cell->DestroyDelay = 0.5;
        coin->UnlockPending = 1;
        coin->Update(1.0 / 60.0);
        EXPECT_EQ(coin->Kind, k.kind) << k.kind << ": waits for the hit delay";
        // Cleared by hand, because the test updates the coin alone and never the cell.
        cell->DestroyDelay = 0.0;
        coin->Update(1.0 / 60.0);
        EXPECT_EQ(coin->Kind == M3_COIN_PLAIN, k.opens) << k.kind;
        // The locked coin and the mould stay as they were with UnlockPending still set; neither
        // turns plain by this route.
        EXPECT_EQ(coin->UnlockPending == 0, k.opens) << k.kind << ": other kinds keep the request";
        EXPECT_EQ(coin->Serial, serial + (k.serialMoves ? 10000 : 0)) << k.kind;
        EXPECT_EQ(b.board.DebrisList.size(), k.debris ? 1u : 0u) << k.kind;
    }
}

// The two loops bracket the one-second fill: 55 steps are about 0.92 s and must leave the mould as
// it is, 65 steps are about 1.08 s and must have finished it.
TEST(CoinItem, FilledMouldTurnsPlainAfterASecond) {
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(4, 4, M3_COIN_SHAPE);
    const int serial = coin->Serial;
    coin->FillRunning = 1;
    for (int i = 0; i < 55; ++i) coin->Update(1.0 / 60.0);
    EXPECT_EQ(coin->Kind, M3_COIN_SHAPE);
    for (int i = 0; i < 10; ++i) coin->Update(1.0 / 60.0);
    EXPECT_EQ(coin->Kind, M3_COIN_PLAIN);
    EXPECT_EQ(coin->FillRunning, 0);
    EXPECT_EQ(coin->Serial, serial + 10000);
}

// The frozen coin's board goes from FireState 2 back to 0 within one frame. The second board
// repeats the setup with a plain coin, which shows that the frozen kind causes the reset and not
// the frame itself.
TEST(CoinItem, FrozenCoinKeepsTheFireOff) {
    CoinBoard b;
    b.Coin(4, 4, M3_COIN_FROZEN);
    b.board.FireState = 2;
    b.Frame();
    EXPECT_EQ(b.board.FireState, 0);
    CoinBoard plain;
    plain.Coin(4, 4, M3_COIN_PLAIN);
    plain.board.FireState = 2;
    plain.Frame();
    EXPECT_EQ(plain.board.FireState, 2);
}

TEST(CoinItem, BugsAreReleasedOneAfterAnotherOnceNoZhukIsLeft) {
    CoinBoard b;
    CM3CoinItem* coins[3] = {b.Coin(1, 1, M3_COIN_WITHBUG), b.Coin(5, 2, M3_COIN_WITHBUG), b.Coin(8, 7, M3_COIN_WITHBUG)};
    CM3CoinItem* plain = b.Coin(3, 3, M3_COIN_PLAIN);
    b.board.GetCell(10, 10)->ZhukState = 1;
    b.board.ScheduleBugCoinRelease();
    for (CM3CoinItem* c : coins) EXPECT_EQ(c->BugReleaseDelay, 0.0) << "a zhuk is still there";

    b.board.GetCell(10, 10)->ZhukState = 0;
    b.board.ScheduleBugCoinRelease();
    std::set<int> steps;
    // Turns each delay into its step number, rounded to the nearest: 0.01 gives 0, 0.21 gives 1
    // and 0.41 gives 2. Comparing them as a set leaves open which coin gets which turn.
    for (CM3CoinItem* c : coins) steps.insert(static_cast<int>((c->BugReleaseDelay - 0.01) / 0.2 + 0.5));
    EXPECT_EQ(steps, (std::set<int>{0, 1, 2})) << "0.01 s, then 0.2 s apart";
    EXPECT_EQ(plain->BugReleaseDelay, 0.0);

    // A hint pop-up holds the release.
    b.board.Hint = reinterpret_cast<CHint*>(&b);  // only its presence is read
    // Two seconds is well past the longest delay of 0.41 s, so a release that ignored the hint
    // would show here.
    for (int i = 0; i < 120; ++i) b.Frame();
    for (CM3CoinItem* c : coins) EXPECT_EQ(c->Kind, M3_COIN_WITHBUG);
    // The pointer does not lead to a real CHint, so it has to be gone before anything could use it
    // as one.
    b.board.Hint = nullptr;

    // The coins' place in the array says nothing about their turn, so the first and last to go are
    // found by their delays, before further frames run.
    CM3CoinItem* first = *std::min_element(coins, coins + 3, [](const CM3CoinItem* a, const CM3CoinItem* c) {
        return a->BugReleaseDelay < c->BugReleaseDelay;
    });
    CM3CoinItem* last = *std::max_element(coins, coins + 3, [](const CM3CoinItem* a, const CM3CoinItem* c) {
        return a->BugReleaseDelay < c->BugReleaseDelay;
    });
    // Two frames are about 0.03 s, past the first delay of 0.01 s but far short of the last one's
    // 0.41 s. The last bug being still opaque also shows that its delay did not run down during
    // the hint.
    b.Frames(2);
    EXPECT_LT(first->BugAlpha, 1.0) << "the first bug is on its way";
    EXPECT_EQ(last->BugAlpha, 1.0);
    // 42 frames in all are 0.7 s: the first coin is done at about 0.51 s, the last not before
    // about 0.91 s.
    b.Frames(40);  // the first one's bug has faded (0.5 s)
    EXPECT_EQ(first->Kind, M3_COIN_PLAIN);
    EXPECT_EQ(last->Kind, M3_COIN_WITHBUG);
    b.Frames(60);
    for (CM3CoinItem* c : coins) EXPECT_EQ(c->Kind, M3_COIN_PLAIN);
}

// The cases sit on both sides of a limit where it matters: for a plain coin, 10 coins still give
// the middle range and 11 the longest one.
TEST(CoinItem, ShineTimersByKindAndCoinsLeft) {
    struct Case {
        const char* what;
        int kind;
        int coinsOnBoard;
        float lo, hi;      // the range the next shine time is drawn from
        bool frames;       // a frame animation (plain) rather than a shake
    } cases[] = {
        {"plain, few coins", M3_COIN_PLAIN, 3, 2.0f, 6.0f, true},
        {"plain, some coins", M3_COIN_PLAIN, 10, 8.0f, 15.0f, true},
        {"plain, many coins", M3_COIN_PLAIN, 11, 15.0f, 25.0f, true},
        {"locked", M3_COIN_LOCKED, 20, 2.0f, 5.0f, false},
        {"dusty, few coins", M3_COIN_DUSTY, 2, 2.0f, 6.0f, false},
        {"stoned, many coins", M3_COIN_STONED, 9, 10.0f, 50.0f, false},
    };
    for (const Case& k : cases) {
        // The scripted draw is clamped to the asked range: far above gives its top, far below its bottom.
        for (float drawn : {1000.0f, -1000.0f}) {
            CoinBoard b;
            CM3CoinItem* coin = b.Coin(4, 4, k.kind);
            // Written directly, so the count need not match the single coin that stands on the
            // board.
            b.board.CoinsOnBoard = k.coinsOnBoard;
            coin->NextShineTime = 0.5;
            b.pyx.floats = {drawn};
            // 31 steps are about 0.52 s, just past the shine time of 0.5 s, so the shine has
            // started and the next time is drawn.
            for (int i = 0; i < 31; ++i) coin->Update(1.0 / 60.0);
            EXPECT_EQ(coin->NextShineTime, drawn > 0 ? k.hi : k.lo) << k.what;
            EXPECT_EQ(coin->ShineRunning, 1) << k.what;
            EXPECT_EQ(coin->Shaking, k.frames ? 0 : 1) << k.what;
        }
    }
}

TEST(CoinItem, PlainShineRunsTwelveFramesAndATrunkBlockedCoinStaysStill) {
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(4, 4, M3_COIN_PLAIN);
    coin->NextShineTime = 0.1;
    // A high draw puts the next shine seconds away, so the loop below sees a single run.
    b.pyx.floats = {20.0f};
    for (int i = 0; i < 7; ++i) coin->Update(1.0 / 60.0);
    ASSERT_EQ(coin->ShineRunning, 1);
    int highest = 0;
    // 40 steps are about 0.67 s, enough for the 0.6 s that twelve frames take. The highest frame
    // is tracked because the counter is back at 0 by the end.
    for (int i = 0; i < 40; ++i) {
        coin->Update(1.0 / 60.0);
        highest = std::max(highest, coin->Frame);
    }
    EXPECT_EQ(highest, 11);
    EXPECT_EQ(coin->ShineRunning, 0) << "twelve frames of 0.05 s, then it rests";
    EXPECT_EQ(coin->Frame, 0);

    CoinBoard t;
    // The test sets the board's trunk flag alone; TrunkBlocked is never written here, only read
    // after the updates.
    t.board.ClosedTrunkLeft = true;
    CM3CoinItem* held = t.Coin(4, 4, M3_COIN_PLAIN);
    held->NextShineTime = 0.1;
    t.pyx.floats = {20.0f};
    // 0.2 s is twice the shine time, so a free coin would have started by now.
    for (int i = 0; i < 12; ++i) held->Update(1.0 / 60.0);
    EXPECT_EQ(held->TrunkBlocked, 1);
    EXPECT_EQ(held->ShineRunning, 0) << "blocked by a trunk: no animation";
}

TEST(CoinItem, ShakeStaysWithinItsShrinkingRangeAndEnds) {
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(4, 4, M3_COIN_DUSTY);
    coin->NextShineTime = 0.01;
    for (int i = 0; i < 2; ++i) coin->Update(1.0 / 60.0);
    ASSERT_EQ(coin->Shaking, 1);
    for (int i = 0; i < 58; ++i) {
        coin->Update(1.0 / 60.0);
        // The offset may reach 2.5 times the time left. The extra 2.5 / 60 allows for one step,
        // since ShakeTime is read after the update: with 0.5 s left the bound is 1.25 + 0.04.
        const double range = 2.5 * std::max(coin->ShakeTime, 0.0) + 2.5 / 60.0 + 1e-6;
        EXPECT_LE(std::abs(coin->ShakeX), range) << i;
        EXPECT_LE(std::abs(coin->ShakeY), range) << i;
    }
    for (int i = 0; i < 5; ++i) coin->Update(1.0 / 60.0);
    EXPECT_EQ(coin->Shaking, 0);
    EXPECT_EQ(coin->ShineRunning, 0);
}

TEST(CoinItem, DrawsCentredOnItsCellOnItsOwnLayer) {
    struct Case {
        int kind;
        double w;  // drawn size of the main picture
    } cases[] = {{M3_COIN_PLAIN, 60}, {M3_COIN_LEFT, 64}, {M3_COIN_RIGHT, 64}, {M3_COIN_STONED, 60}};
    for (const Case& k : cases) {
        CoinBoard b;
        CM3CoinItem* coin = b.Coin(4, 4, k.kind);
        // Going through every layer also catches a coin that draws twice, once on a wrong layer.
        for (int layer = 0; layer < M3_LAYER_COUNT; ++layer) {
            b.pyx.quads.clear();
            coin->Render(layer);
            EXPECT_EQ(!b.pyx.quads.empty(), layer == 11) << k.kind << " at rest, layer " << layer;
        }
        b.pyx.quads.clear();
        coin->Render(11);
        ASSERT_FALSE(b.pyx.quads.empty());
        const QuadBox q = Bounds(b.pyx.quads[0]);
        EXPECT_NEAR(q.Width(), k.w, 0.01) << k.kind;
        // A 60 wide picture starts 2 inside its 64 wide cell. The halves are 64 wide and start at
        // the cell's edge, so two neighbours meet without a gap.
        EXPECT_NEAR(q.left, b.CellX(4) + (64 - k.w) / 2, 0.01) << k.kind;
        EXPECT_NEAR(q.top, b.CellY(4) + (64 - k.w) / 2, 0.01) << k.kind;
    }
    CoinBoard d;
    CM3CoinItem* dying = d.Coin(4, 4, M3_COIN_PLAIN);
    dying->Dying = 1;
    for (int layer = 0; layer < M3_LAYER_COUNT; ++layer) {
        d.pyx.quads.clear();
        dying->Render(layer);
        EXPECT_EQ(!d.pyx.quads.empty(), layer == M3_LAYER_DYING) << "dying, layer " << layer;
    }
}

TEST(CoinItem, OverlaysAndTheirOpacity) {
    CoinBoard b;
    CM3CoinItem* coin = b.Coin(4, 4, M3_COIN_DUSTY);
    b.pyx.quads.clear();
    coin->Render(11);
    ASSERT_EQ(b.pyx.quads.size(), 2u) << "the coin, then its dust";
    EXPECT_EQ(b.pyx.quads[1].tex, b.dust->texture);

    // The kind is changed directly, so the second quad can only come from DustFade.
    coin->Kind = M3_COIN_PLAIN;
    coin->DustFade = 0.4;
    b.pyx.quads.clear();
    coin->Render(11);
    ASSERT_EQ(b.pyx.quads.size(), 2u);
    EXPECT_NEAR(QuadAlpha(b.pyx.quads[1]), 0.4, 0.01) << "the cleaned dust fades";

    // The dust has to be gone first, or it could add a quad of its own to the count below.
    coin->DustFade = 0.0;
    coin->TrunkBlocked = 1;
    b.pyx.quads.clear();
    coin->Render(11);
    ASSERT_EQ(b.pyx.quads.size(), 1u);
    EXPECT_EQ(b.pyx.quads[0].tex, b.blocking->texture) << "held by a trunk: the blocking picture instead";
    // No update has run since the flag was set, so drawing the held coin is what brings the fade
    // to full.
    EXPECT_EQ(coin->BlockFade, 1.0);
    coin->TrunkBlocked = 0;
    // The fade falls by 2 per second: 1.0 - 0.25 * 2 leaves the 0.5 checked below.
    coin->Update(0.25);
    b.pyx.quads.clear();
    coin->Render(11);
    ASSERT_EQ(b.pyx.quads.size(), 2u) << "the coin with the blocking picture fading over it";
    EXPECT_NEAR(QuadAlpha(b.pyx.quads[1]), 0.5, 0.01);

    coin->Appearing = 1;
    coin->AppearTime = 0.75;
    b.pyx.quads.clear();
    coin->Render(11);
    // The first quad is the coin itself. The count is not checked, as the blocking fade was left
    // at half.
    EXPECT_NEAR(QuadAlpha(b.pyx.quads[0]), 0.5, 0.01) << "appearing";
}
