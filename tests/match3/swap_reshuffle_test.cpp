// The stuck-board check: the reshuffle of a board without a move (its invariants, its animation,
// its bound on a board where no layout has a move) and the dice planted when one move is left.
#include "tests/match3/swap_board.h"

#include "match3/items/CM3BonusItem.h"

#include <gtest/gtest.h>

using namespace board_test;
using swap_test::MapBoard;

namespace {

CM3* StartStuckBoard(BoardHarness& h) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
    return h.Start(BoardHarness::Fixture("stuck_board.xml"));
}

int Runs(const CM3& b) {
    M3Snapshot snapshot;
    b.SnapshotItems(&snapshot);
    return b.FindMatches(snapshot, nullptr);
}

// Runs the check as the frame loop does once the board has been idle long enough.
void CheckAfterIdle(CM3& b, double idle) {
    b.IdleTime = idle;
    b.CheckNoMoves(0.0);
}

}  // namespace

TEST(Reshuffle, AStuckBoardGetsAMoveAndKeepsItsFixedPieces) {
    BoardHarness h(7);
    CM3* b = StartStuckBoard(h);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->CountPossibleMoves(), 0) << h.Picture();
    CM3Item* chained = h.Item(2, 1);
    CM3Item* kept = h.Item(4, 3);
    ASSERT_TRUE(chained && chained->Chained);

    CheckAfterIdle(*b, 1.4);
    EXPECT_FALSE(b->ShuffleRunning) << "not idle long enough";
    // The frame loop finds the board stuck once it has been idle for 1.5 s.
    b->IdleTime = 0.0;
    int frames = 0;
    while (!b->ShuffleRunning && frames < 900) {
        h.Step();
        ++frames;
    }
    ASSERT_TRUE(b->ShuffleRunning) << h.Picture();
    EXPECT_GE(frames, 90);
    EXPECT_GE(b->LastReshuffleAttempts, 1);
    EXPECT_LT(b->LastReshuffleAttempts, CM3::kMaxReshuffles);
    EXPECT_EQ(Runs(*b), 0) << h.Picture();
    EXPECT_GT(b->CountPossibleMoves(), 0) << h.Picture();
    EXPECT_GT(b->PossibleMoves, 0);
    EXPECT_EQ(h.Item(2, 1), chained);
    EXPECT_TRUE(chained->Chained);
    EXPECT_EQ(h.Item(4, 3), kept);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r) {
            ASSERT_EQ(h.ItemType(c, r), M3_ITEM_STANDART) << c << "," << r;
            EXPECT_EQ(h.Item(c, r)->Col, c);
            EXPECT_EQ(h.Item(c, r)->Row, r);
        }
    // The new pieces fade in over the old ones.
    EXPECT_NE(static_cast<CM3StandartItem*>(h.Item(0, 0))->MorphFrom, nullptr);

    // The animation speeds up for one second, then everything is back at rest.
    double t = 0.0, last = 0.0;
    while (b->ShuffleRunning && t < 3.0) {
        h.Step(1, 0.01);
        t += 0.01;
        if (b->ShuffleRunning) {
            EXPECT_GT(b->ShuffleAnim, last);
            last = b->ShuffleAnim;
        }
    }
    EXPECT_NEAR(t, 1.0, 0.015);
    EXPECT_EQ(b->ShuffleAnim, 0.0);
    EXPECT_EQ(b->ShuffleAnimSpeed, 0.0);
    // With a move known, a long idle board is not reshuffled again.
    CM3Item* before = h.Item(0, 0);
    b->PossibleMoves = 2;
    CheckAfterIdle(*b, 10.0);
    EXPECT_FALSE(b->ShuffleRunning);
    EXPECT_EQ(h.Item(0, 0), before);
}

TEST(Reshuffle, ABoardWithoutAnyLayoutIsTriedOnceWithinTheBound) {
    // Two cells can never hold a run: every layout fails.
    MapBoard b({"01"}, 2);
    CheckAfterIdle(b.board, 2.0);
    ASSERT_TRUE(b.board.ShuffleRunning);
    EXPECT_EQ(b.board.LastReshuffleAttempts, CM3::kMaxReshuffles);
    EXPECT_TRUE(b.board.ReshuffleHopeless);
    for (int i = 0; i < 120; ++i) b.board.CheckNoMoves(0.01);
    EXPECT_FALSE(b.board.ShuffleRunning);
    // Idle again: nothing changed on the board, so no new attempt is made.
    b.board.LastReshuffleAttempts = 0;
    CheckAfterIdle(b.board, 5.0);
    EXPECT_FALSE(b.board.ShuffleRunning);
    EXPECT_EQ(b.board.LastReshuffleAttempts, 0);
    // Once an item leaves the board it is worth another try.
    b.board.IdleTime = 0.0;
    b.ItemAt(0, 0)->Removing = 1;
    b.Frames(15, 0.01);
    EXPECT_FALSE(b.board.ReshuffleHopeless);
    CheckAfterIdle(b.board, 5.0);
    EXPECT_TRUE(b.board.ShuffleRunning);
    EXPECT_EQ(b.board.LastReshuffleAttempts, CM3::kMaxReshuffles);

    // With one kind only every attempt lays the same board: one attempt is enough to know.
    MapBoard one({"0.0"}, 1);
    CheckAfterIdle(one.board, 2.0);
    EXPECT_EQ(one.board.LastReshuffleAttempts, 1);
    EXPECT_TRUE(one.board.ReshuffleHopeless);
}

// A dice fired on a board that has no layout with a move still gets its reshuffle: the board
// is not interactive while the dice's request waits, and it must not wait for ever.
TEST(Reshuffle, ADiceOnAHopelessBoardIsServedAndTheBoardPlaysOn) {
    // The blocks can never line up three; the two cells of the second move region never make a
    // move, so the dice (a move of its own region) cannot save the board either.
    MapBoard b({"01.23.....01", "23.01", ".....", "01.23", "23.01"}, 4);
    b.board.GetCell(10, 0)->Attr[CM3Cell::A_NeedMoves] = 1;
    b.board.GetCell(11, 0)->Attr[CM3Cell::A_NeedMoves] = 1;
    CM3BonusItem* dice = b.Put(6, 0, new CM3BonusItem());
    dice->SetKind(M3_BONUS_DICE, true);
    CheckAfterIdle(b.board, 2.0);
    ASSERT_TRUE(b.board.ShuffleRunning);
    ASSERT_TRUE(b.board.ReshuffleHopeless);
    b.Frames(90);
    ASSERT_FALSE(b.board.ShuffleRunning);
    ASSERT_TRUE(b.board.IsBoardInteractive());

    b.board.OnBonusClick(6, 0);
    b.board.OnBonusClick(6, 0);
    ASSERT_TRUE(dice->Activated);
    EXPECT_FALSE(b.board.IsBoardInteractive()) << "the request holds the board";
    int frames = 0;
    while (!b.board.IsBoardInteractive() && frames < 300) {
        b.Frames(1);
        ++frames;
    }
    EXPECT_TRUE(b.board.IsBoardInteractive()) << "still waiting after 5 s";
    EXPECT_FALSE(b.board.ShuffleRequested);
    EXPECT_GE(frames, 60) << "the reshuffle's second";
    EXPECT_TRUE(dice->Removing) << "the dice is spent";
}

TEST(Reshuffle, NothingOnceTheGoalsAreDone) {
    MapBoard b({"01"}, 2);
    b.board.GoalsDone = true;
    CheckAfterIdle(b.board, 5.0);
    EXPECT_FALSE(b.board.ShuffleRunning);
}

namespace {

// Whether the dice may be planted, for one test.
struct DiceReady {
    bool was = CM3::DiceBonusReady;
    explicit DiceReady(bool on = true) { CM3::DiceBonusReady = on; }
    ~DiceReady() { CM3::DiceBonusReady = was; }
};

}  // namespace

TEST(Dice, NotPlantedUntilTheBonusCanFire) {
    DiceReady dice(false);
    MapBoard b({"0010", "1234"});
    b.board.MovesMade = 1;
    b.board.LastSwap[0] = {true, 0, 0};
    CheckAfterIdle(b.board, 2.0);
    EXPECT_EQ(b.board.PossibleMoves, 1);
    EXPECT_EQ(b.board.GetCell(0, 0)->PendingBonusKind, 0);
    EXPECT_FALSE(b.board.ShuffleRunning);
    EXPECT_FALSE(b.board.CanPlaceBonus(0, 0, M3_BONUS_DICE));
}

TEST(Dice, OneMoveLeftPlantsADiceAtTheLastSwap) {
    DiceReady dice;
    struct Case {
        const char* name;
        int moves;
        void (*prepare)(MapBoard&);
        int col, row;  // -1: no dice
    };
    const Case cases[] = {
        {"the first swap cell", 1, [](MapBoard&) {}, 3, 1},
        {"the second when the first cannot take it", 1,
         [](MapBoard& b) { b.board.GetCell(3, 1)->Attr[CM3Cell::A_DisableBonus] = 1; }, 2, 1},
        {"the first free cell by columns otherwise", 1,
         [](MapBoard& b) {
             b.board.GetCell(3, 1)->Attr[CM3Cell::A_DisableBonus] = 1;
             b.ItemAt(2, 1)->Chained = 1;
             b.board.GetCell(0, 0)->HasIce = true;
         },
         0, 1},
        {"not before the first move", 0, [](MapBoard&) {}, -1, -1},
    };
    for (const Case& k : cases) {
        MapBoard b({"0010", "1234"});
        b.board.MovesMade = k.moves;
        b.board.LastSwap[0] = {true, 3, 1};
        b.board.LastSwap[1] = {true, 2, 1};
        k.prepare(b);
        CheckAfterIdle(b.board, 2.0);
        EXPECT_FALSE(b.board.ShuffleRunning) << k.name;
        int found = 0;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 2; ++r) {
                const CM3Cell* cell = b.board.GetCell(c, r);
                if (cell->PendingBonusKind != M3_BONUS_DICE) continue;
                ++found;
                EXPECT_EQ(c, k.col) << k.name;
                EXPECT_EQ(r, k.row) << k.name;
                EXPECT_NE(cell->Item->Removing, 0) << k.name;
            }
        EXPECT_EQ(found, k.col < 0 ? 0 : 1) << k.name;
    }
}

TEST(Dice, OneDiceAtATime) {
    DiceReady dice;
    MapBoard b({"0010", "1234"});
    EXPECT_TRUE(b.board.CanPlaceBonus(0, 0, M3_BONUS_DICE));
    b.Put(0, 1, new CM3BonusItem())->SetKind(M3_BONUS_DICE);
    EXPECT_FALSE(b.board.CanPlaceBonus(0, 0, M3_BONUS_DICE));
    EXPECT_TRUE(b.board.CanPlaceBonus(0, 0, M3_BONUS_ROCKET));
    EXPECT_FALSE(b.board.CanPlaceBonus(0, 1, M3_BONUS_ROCKET)) << "only on a standard piece";
}

TEST(Dice, ThePlantedDiceTakesThePiecesPlace) {
    DiceReady dice;
    MapBoard b({"0010", "1234"});
    b.board.MovesMade = 1;
    b.board.LastSwap[0] = {true, 3, 1};
    CheckAfterIdle(b.board, 2.0);
    b.Frames(12, 0.01);
    ASSERT_EQ(CM3Item::GetType(b.ItemAt(3, 1)), M3_ITEM_BONUS);
    EXPECT_EQ(static_cast<CM3BonusItem*>(b.ItemAt(3, 1))->Kind, M3_BONUS_DICE);
    // A bonus counts as a move.
    EXPECT_GE(b.board.CountPossibleMoves(), 2);
}
