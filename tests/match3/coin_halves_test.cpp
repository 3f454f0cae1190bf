// Coin halves: sliding through cleared cells, meeting about the middle of a gap that opened whole,
// joining into one plain coin, stopping at their target, the direction memory, and the swap rules.
#include "tests/match3/coin_board.h"

#include <gtest/gtest.h>

using namespace coin_test;

namespace {

const int kRow = 6;

// A row of standard pieces from c0 to c1 between a left half and a right half.
struct HalvesRow : CoinBoard {
    CM3CoinItem* L;
    CM3CoinItem* R;
    HalvesRow(int lc, int rc) {
        L = Coin(lc, kRow, M3_COIN_LEFT);
        R = Coin(rc, kRow, M3_COIN_RIGHT);
        // Colours repeat as 0, 1, 2, so neighbouring pieces never share one and the filled row
        // holds no ready match.
        for (int c = lc + 1; c < rc; ++c) Piece(c, kRow, c % 3);
    }
    // Frames until the row holds no half any more (bounded); true when they joined.
    bool RunUntilJoined(int maxFrames = 600) {
        // The limit of 600 frames is 10 seconds of play, so halves that never meet fail the test
        // instead of hanging it.
        for (int i = 0; i < maxFrames; ++i) {
            Frame();
            // This sees only that both halves are gone, not what replaced them, so callers must
            // still look for the plain coin.
            if (CountInRow(kRow, M3_COIN_LEFT) == 0 && CountInRow(kRow, M3_COIN_RIGHT) == 0) return true;
        }
        return false;
    }
};

}  // namespace

// The meeting column is the middle of the two starting columns, rounded down: halves at 2 and 8
// meet in 5, while 2 and 7 give 4.5 and so meet in 4.
TEST(CoinHalves, WholeGapClearedAtOnceMeetsAboutTheMiddleAndJoins) {
    struct Case { int lc, rc, meet; } cases[] = {
        {2, 8, 5},   // five cells between them
        {2, 7, 4},   // four
        {0, 18, 9},  // the whole row
        {4, 6, 5},   // one cell
    };
    for (const Case& k : cases) {
        HalvesRow b(k.lc, k.rc);
        const M3HitMask run = b.ClearRun(kRow, k.lc + 1, k.rc - 1);
        // The mask is handed in for one frame only. From then on the halves must carry their slide
        // by themselves through frames with an empty mask.
        b.Frame(&run);
        b.Frame();
        EXPECT_EQ(b.board.CoinsOnBoard, 1) << k.lc << ".." << k.rc << ": a pair counts as one coin";
        ASSERT_TRUE(b.RunUntilJoined()) << k.lc << ".." << k.rc;
        // The coin is looked up on the board again instead of through L or R, because those halves
        // may no longer exist after the join.
        const CM3CoinItem* coin = b.CoinAt(k.meet, kRow);
        ASSERT_NE(coin, nullptr) << k.lc << ".." << k.rc << ": joined in column " << k.meet;
        EXPECT_EQ(coin->Kind, M3_COIN_PLAIN);
        EXPECT_EQ(coin->Appearing, 0) << "a joined coin has no appear phase";
        EXPECT_EQ(coin->X, b.CellX(k.meet));
        EXPECT_EQ(b.CountInRow(kRow, M3_COIN_PLAIN), 1);
        EXPECT_FALSE(b.AnyJoinFlag(kRow)) << "the row's reservations are given back";
        b.Frame();
        EXPECT_EQ(b.board.CoinsOnBoard, 1) << "the joined coin replaces the pair in the count";
        EXPECT_EQ(b.board.CoinsCollected, 0) << "joining collects nothing";
    }
}

// The gap is columns 3 to 7 and only 3 to 5 open. The left half can go as far as 5, while the
// right half at 8 has the closed column 7 beside it.
TEST(CoinHalves, PartOfTheGapOpenedMovesOneHalfThatStopsAtItsTarget) {
    HalvesRow b(2, 8);
    const M3HitMask part = b.ClearRun(kRow, 3, 5);
    b.Frame(&part);
    // The coin step comes last in Frame, so the slide is already set up when the frame that
    // brought the mask returns.
    EXPECT_EQ(b.L->Sliding, 1);
    EXPECT_EQ(b.L->TargetCol, 5);
    EXPECT_EQ(b.L->SlideDir, 1);
    EXPECT_EQ(b.R->Sliding, 0) << "a closed cell next to it: the right half stays";
    b.Frames(300);
    ASSERT_EQ(b.CoinAt(5, kRow), b.L);
    EXPECT_EQ(b.L->Sliding, 0);
    EXPECT_EQ(b.L->X, b.CellX(5)) << "it rests exactly on its cell";
    EXPECT_EQ(b.CoinAt(8, kRow), b.R);
    EXPECT_FALSE(b.AnyJoinFlag(kRow));
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(b.ItemAt(c, kRow), nullptr) << c;

    // The rest of the gap opens: now both move and meet.
    const M3HitMask rest = b.ClearRun(kRow, 6, 7);
    // The halves now stand at 5 and 8 with 6 and 7 open between them. The middle, 6.5, rounds down
    // to column 6.
    b.Frame(&rest);
    ASSERT_TRUE(b.RunUntilJoined());
    EXPECT_NE(b.CoinAt(6, kRow), nullptr);
}

TEST(CoinHalves, HalfGoesLeftWhenOnlyItsLeftOpensAndThenKeepsThatWayUntilTheNextSwap) {
    HalvesRow b(5, 9);
    // Pieces fill the left side too, and those in 6 to 8 stay in place, so clearing 2 to 4 opens
    // only the left. The piece in column 1 limits the slide to column 2.
    for (int c = 1; c <= 4; ++c) b.Piece(c, kRow);
    const M3HitMask left = b.ClearRun(kRow, 2, 4);
    b.Frame(&left);
    EXPECT_EQ(b.L->SlideDir, -1);
    EXPECT_EQ(b.L->TargetCol, 2);
    b.Frames(400);
    ASSERT_EQ(b.CoinAt(2, kRow), b.L);

    // Its right side opens up to the right half, but it went left last: it does not turn.
    for (int c = 3; c <= 5; ++c) b.Piece(c, kRow);
    const M3HitMask right = b.ClearRun(kRow, 3, 5);
    b.Frame(&right);
    // SlideDir still holds -1 from the finished slide. It outlasts the stop, and that is what
    // refuses the move to the right.
    EXPECT_EQ(b.L->Sliding, 0);
    b.board.ResetCoinHalves();
    EXPECT_EQ(b.L->SlideDir, 0);
    // The same cells are filled and cleared once more, so the direction memory wiped by
    // ResetCoinHalves is what makes this attempt differ from the refused one.
    for (int c = 3; c <= 5; ++c) b.Piece(c, kRow);
    const M3HitMask again = b.ClearRun(kRow, 3, 5);
    b.Frame(&again);
    EXPECT_EQ(b.L->Sliding, 1) << "after a swap it may go right again";
    EXPECT_EQ(b.L->SlideDir, 1);
}

TEST(CoinHalves, HalfWaitsForThePieceBeingClearedAndStopsAtOneThatStays) {
    HalvesRow b(2, 9);
    const M3HitMask run = b.ClearRun(kRow, 3, 4);
    // The piece in column 4 is not being removed after all (something else took its mark).
    b.Frame(&run);
    // The mark goes only after the coin step has seen the mask, so the half must check the cell
    // ahead while it slides and not rely on what was open at the start.
    b.ItemAt(4, kRow)->Removing = 0;
    b.Frames(300);
    EXPECT_EQ(b.CoinAt(3, kRow), b.L) << "it stops before the piece that stays";
    EXPECT_EQ(b.L->Sliding, 0);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(4, kRow)), M3_ITEM_STANDART) << "the piece was not overwritten";
    // Cutting the slide short must also release the cells reserved beyond the stopping place.
    EXPECT_FALSE(b.AnyJoinFlag(kRow));
}

TEST(CoinHalves, LoneHalfGivesItsRowsReservationsBack) {
    CoinBoard b;
    b.Coin(3, kRow, M3_COIN_LEFT);
    b.Coin(3, kRow + 1, M3_COIN_RIGHT);  // another row: no pair
    // The reservations are set by hand, as if left over from a slide. Halves pair up only within a
    // row, so each row here has a lone half and must drop its own flag, even though the other kind
    // lies one row away.
    b.board.GetCell(5, kRow)->Busy[0] = true;
    b.board.GetCell(6, kRow + 1)->Busy[0] = true;
    b.Frame();
    EXPECT_FALSE(b.AnyJoinFlag(kRow));
    EXPECT_FALSE(b.AnyJoinFlag(kRow + 1));
}

TEST(CoinHalves, SwapNextToTheOtherHalfIsValid) {
    struct Case {
        const char* what;
        int partnerKind;
        bool wall;      // a wall between the swapped-in half and its partner
        bool sliding;
        bool valid;
    } cases[] = {
        {"next to its other half", M3_COIN_RIGHT, false, false, true},
        {"a wall between", M3_COIN_RIGHT, true, false, false},
        {"next to a half of its own kind", M3_COIN_LEFT, false, false, false},
        {"the half is sliding", M3_COIN_RIGHT, false, true, false},
    };
    for (const Case& k : cases) {
        CoinBoard b;
        CM3CoinItem* half = b.Coin(2, kRow, M3_COIN_LEFT);
        b.Piece(3, kRow);
        b.Coin(4, kRow, k.partnerKind);
        // The right wall of column 3 lies between the cell the half would move into and its
        // partner in column 4.
        if (k.wall) b.board.GetCell(3, kRow)->RightWallOn = true;
        half->Sliding = k.sliding ? 1 : 0;
        M3Snapshot snapshot;
        b.board.SnapshotItems(&snapshot);
        // Only the snapshot is swapped; the board keeps the old layout. The check must therefore
        // find the half in column 3 through the snapshot, not through the item's own column.
        std::swap(snapshot.Items[M3CellIndex(2, kRow)], snapshot.Items[M3CellIndex(3, kRow)]);
        EXPECT_EQ(b.board.IsCoinHalvesSwapValid(snapshot, 2, kRow, 3, kRow), k.valid) << k.what;
        EXPECT_EQ(b.board.IsCoinHalvesSwapValid(snapshot, 3, kRow, 2, kRow), k.valid) << k.what << ", cells given the other way";
    }
    CoinBoard plain;
    plain.Piece(2, kRow);
    plain.Piece(3, kRow);
    M3Snapshot snapshot;
    plain.board.SnapshotItems(&snapshot);
    EXPECT_FALSE(plain.board.IsCoinHalvesSwapValid(snapshot, 2, kRow, 3, kRow)) << "no half in the swap";
}

TEST(CoinHalves, CommittedSwapSlidesTheHalfIntoItsPartnerAndTheyJoinThere) {
    CoinBoard b;
    CM3CoinItem* L = b.Coin(2, kRow, M3_COIN_LEFT);
    CM3StandartItem* piece = b.Piece(3, kRow);
    b.Coin(4, kRow, M3_COIN_RIGHT);
    // The swap has committed: the two items changed cells.
    CM3Cell* a = b.board.GetCell(2, kRow);
    CM3Cell* c = b.board.GetCell(3, kRow);
    // A committed swap has to agree in three places: the cells' Item pointers, the items' Col and
    // TargetCol, and their positions. PlaceAtCell comes last, after the columns are set.
    a->Item = piece;
    c->Item = L;
    piece->Col = piece->TargetCol = 2;
    L->Col = L->TargetCol = 3;
    piece->PlaceAtCell();
    L->PlaceAtCell();
    ASSERT_TRUE(b.board.JoinCoinHalves(2, kRow, 3, kRow));
    EXPECT_EQ(L->Sliding, 1);
    EXPECT_EQ(L->TargetCol, 4);
    EXPECT_FALSE(b.board.JoinCoinHalves(2, kRow, 3, kRow)) << "a sliding half does not start again";
    int frames = 0;
    // The frame count bounds the loop, so a slide that never ends shows up as a failed check
    // below.
    while (b.CountInRow(kRow, M3_COIN_LEFT) > 0 && frames < 300) {
        b.Frame();
        ++frames;
    }
    const CM3CoinItem* coin = b.CoinAt(4, kRow);
    ASSERT_NE(coin, nullptr) << "joined in the partner's cell";
    EXPECT_EQ(coin->Kind, M3_COIN_PLAIN);
    EXPECT_EQ(b.ItemAt(3, kRow), nullptr);
    EXPECT_EQ(b.ItemAt(2, kRow), piece);

    CoinBoard apart;
    apart.Coin(2, kRow, M3_COIN_LEFT);
    apart.Piece(3, kRow);
    apart.Coin(5, kRow, M3_COIN_RIGHT);
    // The half in column 2 has a piece beside it and its partner is three columns away, so the
    // call must refuse and leave Sliding untouched.
    EXPECT_FALSE(apart.board.JoinCoinHalves(3, kRow, 2, kRow)) << "the partner is not next to it";
    EXPECT_EQ(apart.CoinAt(2, kRow)->Sliding, 0);
}

TEST(CoinHalves, OnlyRestingUnblockedHalvesSwap) {
    CoinBoard b;
    CM3CoinItem* half = b.Coin(2, kRow, M3_COIN_RIGHT);
    CM3CoinItem* plain = b.Coin(5, kRow, M3_COIN_PLAIN);
    // The resting half is accepted first, so the refusals below come from the flag being set.
    // Sliding is cleared again before TrunkBlocked is set, which tests each flag alone.
    EXPECT_TRUE(b.board.IsCoinHalfSwappable(half));
    EXPECT_FALSE(b.board.IsCoinHalfSwappable(plain));
    EXPECT_FALSE(b.board.IsCoinHalfSwappable(b.Piece(7, kRow)));
    half->Sliding = 1;
    EXPECT_FALSE(b.board.IsCoinHalfSwappable(half)) << "sliding";
    half->Sliding = 0;
    half->TrunkBlocked = 1;
    EXPECT_FALSE(b.board.IsCoinHalfSwappable(half)) << "its blocking flag";
}
