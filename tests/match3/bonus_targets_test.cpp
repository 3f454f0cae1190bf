// What the rocket, the star and the dynamite box aim at, and their projectiles.
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StoneItem.h"
#include "tests/match3/bonus_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

using namespace bonus_test;

namespace {

// A board cell as (column, row), the order in which b.Piece, b.Put and GetCell take their
// arguments.
typedef std::pair<int, int> At;

CM3CoinItem* Coin(BonusBoard& b, int col, int row, int kind = 1) {
    CM3CoinItem* coin = new CM3CoinItem();
    coin->SetKind(kind);
    return b.Put(col, row, coin);
}

// Fills every empty cell with a piece of colour 0.
void FillPieces(BonusBoard& b) {
    // Occupied cells keep their item, so a test has to place its bonus and goals before it calls
    // this.
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            if (!b.ItemAt(c, r)) b.Piece(c, r, 0);
}

// Reads Flights[i] without a bounds check, so the flight has to exist before the call. Flights
// stand in launch order, so index 1 is the second one launched.
At FlightTarget(const CM3& board, size_t i = 0) { return At(board.Flights[i]->Col, board.Flights[i]->Row); }

// The rocket's lists, one thing of each in its own cell along row 1 (the cannon's fuse list is
// filled by the cannons).
const int kRocketFeatures = 11;
// The feature number is both the priority of its list and its place: feature 4, the leaf, stands
// at (5, 1). The column a rocket picks therefore tells which list won. A new case has to go in at
// its priority, with kRocketFeatures raised to match.
void PlaceRocketFeature(BonusBoard& b, int feature) {
    const int col = 1 + feature, row = 1;
    switch (feature) {
        case 0: b.Piece(col, row, 1); b.board.GetCell(col, row)->ZhukState = 1; break;
        case 1: Coin(b, col, row, 2); break;
        // A stone in State 0 belongs to an earlier list than the stone of case 3, which keeps the
        // state its constructor gave it.
        case 2: { CM3StoneItem* s = b.Put(col, row, new CM3StoneItem()); s->State = 0; break; }
        case 3: b.Put(col, row, new CM3StoneItem()); break;
        case 4: b.Put(col, row, new items_test::PlainItem(M3_ITEM_LEAF)); break;
        case 5: b.Piece(col, row, 1); b.board.GetCell(col, row)->FogBlocks = true; break;
        case 6: b.Put(col, row, new CM3BoxItem(M3_BOX_SHIELD_TOP)); break;
        case 7: b.Put(col, row, new CM3BoxItem(M3_BOX_PLAIN)); break;
        case 8: b.Piece(col, row, 1); b.board.GetCell(col, row)->HasIce = true; break;
        case 9: b.Piece(col, row, 1)->Chained = 1; break;
        case 10: b.Button(col, row, 1); break;
    }
}

}  // namespace

// Each round leaves out the features before `first`, so their lists are empty and `first` has to
// beat all that follow. With first = 3 the features 3 to 10 fill columns 4 to 11, and the flight
// must go to (4, 1). The rocket waits at (0, 15), clear of that row.
TEST(RocketTarget, EachListWinsOverEveryLaterOne) {
    for (int first = 0; first < kRocketFeatures; ++first) {
        SCOPED_TRACE(first);
        BonusBoard b;
        CM3BonusItem* rocket = b.Bonus(0, 15, M3_BONUS_ROCKET);
        for (int f = first; f < kRocketFeatures; ++f) PlaceRocketFeature(b, f);
        ASSERT_TRUE(rocket->SelectTargets(M3_BONUS_ROCKET));
        ASSERT_EQ(1u, b.board.Flights.size());
        EXPECT_EQ(At(1 + first, 1), FlightTarget(b.board));
        EXPECT_EQ(M3_BONUS_ROCKET, b.board.Flights[0]->Subtype);
        EXPECT_EQ(CM3Flight::kHitTarget, b.board.Flights[0]->Kind);
        // A rocket that found a target starts its fade at 1; one without a target stays at 0, as
        // NoTargetStillBlastsItsOwnCell checks.
        EXPECT_DOUBLE_EQ(1.0, rocket->Fade);
    }
}

// A later draw replaces the kept one only if it is strictly farther from the rocket at (0, 0).
// Draws 2, 0, 1, 0, 2 give (3,0), (0,3), (1,0), (0,3), (3,0): the first two are equally far, so
// (3,0) stays.
TEST(RocketTarget, KeepsTheFarthestOfFiveDrawsAndTheEarlierOnATie) {
    struct Case {
        const char* name;
        // Indices into the candidate list, not columns or rows; one target choice uses five of
        // them.
        std::vector<int> draws;
        At expected;
    } cases[] = {
        // List order is column by column: (0,3), (1,0), (3,0), (10,10).
        {"the far coin drawn third", {1, 1, 3, 0, 1}, At(10, 10)},
        {"(0,3) and (3,0) tie: the earlier draw", {2, 0, 1, 0, 2}, At(3, 0)},
        {"(0,3) first, (3,0) later", {0, 1, 2, 1, 1}, At(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusBoard b;
        CM3BonusItem* rocket = b.Bonus(0, 0, M3_BONUS_ROCKET);
        for (At at : {At(0, 3), At(1, 0), At(3, 0), At(10, 10)}) Coin(b, at.first, at.second);
        // The scripted draws have to be queued before SelectTargets, which consumes them.
        for (int d : c.draws) b.pyx.ints.push_back(d);
        ASSERT_TRUE(rocket->SelectTargets(M3_BONUS_ROCKET));
        EXPECT_EQ(c.expected, FlightTarget(b.board));
    }
}

TEST(RocketTarget, TwoRocketsDoNotShareACell) {
    BonusBoard b;
    CM3BonusItem* first = b.Bonus(0, 0, M3_BONUS_ROCKET);
    CM3BonusItem* second = b.Bonus(0, 1, M3_BONUS_ROCKET);
    Coin(b, 5, 5);
    Coin(b, 9, 9);
    // Both rockets draw the far coin first; the second then takes the other one.
    for (int i = 0; i < 10; ++i) b.pyx.ints.push_back(1);
    // Coin (5, 5) is index 0 and (9, 9) index 1. Five ones serve the first rocket and five the
    // second, which finds (9, 9) taken; these zeros then lead it to (5, 5).
    for (int i = 0; i < 5; ++i) b.pyx.ints.push_back(0);
    ASSERT_TRUE(first->SelectTargets(M3_BONUS_ROCKET));
    ASSERT_TRUE(second->SelectTargets(M3_BONUS_ROCKET));
    ASSERT_EQ(2u, b.board.Flights.size());
    EXPECT_EQ(At(9, 9), FlightTarget(b.board, 0));
    EXPECT_EQ(At(5, 5), FlightTarget(b.board, 1));
}

// Coins come before ice in the rocket's order, so without the flight already heading for (5, 5)
// the coin would win.
TEST(RocketTarget, AListWhoseCellsAreAllTargetedGivesWayToTheNext) {
    BonusBoard b;
    CM3BonusItem* rocket = b.Bonus(0, 0, M3_BONUS_ROCKET);
    Coin(b, 5, 5);
    b.Piece(8, 8, 1);
    b.board.GetCell(8, 8)->HasIce = true;
    CM3Flight* earlier = new CM3Flight();
    // Column and row are all this flight needs for its cell to count as targeted; it has no
    // sending bonus.
    earlier->Col = earlier->Row = 5;
    b.board.Flights.push_back(earlier);
    ASSERT_TRUE(rocket->SelectTargets(M3_BONUS_ROCKET));
    ASSERT_EQ(2u, b.board.Flights.size());
    EXPECT_EQ(At(8, 8), FlightTarget(b.board, 1));
}

TEST(RocketTarget, DisabledCellsServeOnlyWhenNothingElseIsThere) {
    BonusBoard b;
    CM3BonusItem* rocket = b.Bonus(0, 0, M3_BONUS_ROCKET);
    Coin(b, 4, 4);
    b.board.GetCell(4, 4)->Attr[CM3Cell::A_DisableBonus] = 1;
    ASSERT_TRUE(rocket->SelectTargets(M3_BONUS_ROCKET));
    EXPECT_EQ(At(4, 4), FlightTarget(b.board));

    // With any other candidate the disabled cell is skipped.
    BonusBoard c;
    CM3BonusItem* other = c.Bonus(0, 0, M3_BONUS_ROCKET);
    Coin(c, 4, 4);
    c.board.GetCell(4, 4)->Attr[CM3Cell::A_DisableBonus] = 1;
    // A chain ranks well below a coin, yet it wins here: DisableBonus outweighs the order of the
    // lists.
    c.Piece(9, 9, 1)->Chained = 1;
    ASSERT_TRUE(other->SelectTargets(M3_BONUS_ROCKET));
    EXPECT_EQ(At(9, 9), FlightTarget(c.board));
}

// The rocket is the only item on the board, so all the lists are empty. Activate must still return
// true and mark the rocket for removal, or a spent rocket would stay in its cell.
TEST(RocketTarget, NoTargetStillBlastsItsOwnCell) {
    BonusBoard b;
    CM3BonusItem* rocket = b.Bonus(6, 6, M3_BONUS_ROCKET);
    EXPECT_TRUE(rocket->Activate(false, false));
    EXPECT_TRUE(b.board.Flights.empty());
    EXPECT_DOUBLE_EQ(0.0, rocket->Fade);
    EXPECT_TRUE(rocket->Removing);
}

TEST(RocketProjectile, HitsItsCellOnceItArrives) {
    BonusBoard b;
    CM3BonusItem* rocket = b.Bonus(0, 0, M3_BONUS_ROCKET);
    CM3StandartItem* piece = b.Piece(12, 9, 1);
    // The chain does two jobs: it makes the cell a rocket target, and its breaking shows that the
    // hit landed.
    piece->Chained = 1;
    b.board.GetCell(12, 9)->SinceHit = 1.0;  // no hit just before
    ASSERT_TRUE(rocket->SelectTargets(M3_BONUS_ROCKET));
    ASSERT_EQ(At(12, 9), FlightTarget(b.board));
    b.StepFlights(600);
    EXPECT_TRUE(b.board.Flights.empty());
    EXPECT_FALSE(piece->Chained);  // the hit broke the chain
}

// ---- the star ---------------------------------------------------------------------------------

TEST(StarTargets, EveryOtherPieceOfThePartnerColourThenThePartnerLast) {
    BonusBoard b;
    CM3BonusItem* star = b.Bonus(5, 5, M3_BONUS_STAR);
    const std::set<At> struck = {At(0, 0), At(2, 3), At(9, 9), At(12, 1), At(18, 15)};
    for (At at : struck) b.Piece(at.first, at.second, 1);
    b.Piece(5, 6, 1);                                     // the swap partner
    b.Piece(3, 3, 1);                                     // DisableBonus
    b.board.GetCell(3, 3)->Attr[CM3Cell::A_DisableBonus] = 1;
    b.Piece(7, 7, 1);                                     // under item fog
    b.board.GetCell(7, 7)->FogBlocks = true;
    b.Piece(8, 2, 1);                                     // a zhuk stands there
    b.board.GetCell(8, 2)->ZhukState = 1;
    b.board.GetCell(8, 2)->ZhukBlocks = true;
    b.Piece(4, 4, 2);                                     // another colour
    star->PartnerColour = 1;
    star->PartnerCol = 5;
    star->PartnerRow = 6;
    ASSERT_TRUE(star->Activate(false, false));
    // Five struck pieces plus the partner make six; the four other pieces, at (3,3), (7,7), (8,2)
    // and (4,4), must be missing.
    ASSERT_EQ(struck.size() + 1, star->Targets.size());
    EXPECT_EQ(At(5, 6), star->Targets.back());
    // Compared as sets because only the partner's place at the end is fixed; the order of the
    // others is left open.
    EXPECT_EQ(struck, std::set<At>(star->Targets.begin(), star->Targets.end() - 1));
    // The cells are held and the pieces marked as soon as the star fires, before the first strike,
    // so nothing else should use them while they wait.
    for (At at : star->Targets) {
        EXPECT_TRUE(b.board.GetCell(at.first, at.second)->Busy[1]);
        EXPECT_TRUE(static_cast<CM3StandartItem*>(b.ItemAt(at.first, at.second))->StarTarget);
    }
    EXPECT_TRUE(star->StrikesStarted);

    // The strikes follow the list, one per interval, the partner last; then the star goes.
    std::vector<At> order;
    double t = 0.0;
    // Only the star is updated, not the board, so struck pieces stay in their cells with Removing
    // set and can still be read. The 10 second limit makes a star that never ends fail the test
    // instead of hanging it.
    while (!star->Removing && t < 10.0) {
        star->Update(1.0 / 60.0);
        t += 1.0 / 60.0;
        for (At at : star->Targets)
            if (b.ItemAt(at.first, at.second)->Removing && std::find(order.begin(), order.end(), at) == order.end())
                order.push_back(at);
    }
    // Equal vectors prove both the order and that no target was missed.
    EXPECT_EQ(star->Targets, order);
    EXPECT_GE(t, 1.5 - 0.1);
    EXPECT_LE(t, 5.0 + 0.1);
    EXPECT_TRUE(star->Removing);
    for (At at : star->Targets) EXPECT_FALSE(b.board.GetCell(at.first, at.second)->Busy[1]);
    EXPECT_FALSE(b.ItemAt(4, 4)->Removing);
}

TEST(StarTargets, WithoutAPartnerColourTheStarDoesNothing) {
    BonusBoard b;
    CM3BonusItem* star = b.Bonus(5, 5, M3_BONUS_STAR);
    // Colour 0 is a real colour, so this piece would be struck if an unset partner colour were
    // taken for 0.
    b.Piece(1, 1, 0);
    EXPECT_FALSE(star->Activate(false, false));
    EXPECT_FALSE(star->Activate(true, false));  // not even deferred
    EXPECT_FALSE(star->Activated || star->Pending || star->StrikesStarted);
    EXPECT_EQ(0, b.board.BonusesUsed);
}

// No piece has colour 3 and the partner's cell (5, 6) is empty, so not even the partner enters the
// list. The star must still remove itself, here within 30 steps of 0.01, or 0.3 seconds.
TEST(StarTargets, AStarWithNothingToStrikeEndsQuickly) {
    BonusBoard b;
    CM3BonusItem* star = b.Bonus(5, 5, M3_BONUS_STAR);
    star->PartnerColour = 3;
    star->PartnerCol = 5;
    star->PartnerRow = 6;
    ASSERT_TRUE(star->Activate(false, false));
    EXPECT_TRUE(star->Targets.empty());
    for (int i = 0; i < 30 && !star->Removing; ++i) star->Update(0.01);
    EXPECT_TRUE(star->Removing);
}

// ---- the dynamite box -------------------------------------------------------------------------

TEST(DynaboxTargets, FirstFourNextToAGoalThenAnywhere) {
    BonusBoard b;
    CM3BonusItem* box = b.Bonus(0, 0, M3_BONUS_DYNABOX);
    Coin(b, 10, 10);
    FillPieces(b);
    ASSERT_TRUE(box->SelectTargets(M3_BONUS_DYNABOX));
    ASSERT_EQ(5u, b.board.Flights.size());
    std::set<At> seen;
    for (size_t i = 0; i < 5; ++i) {
        const At at = FlightTarget(b.board, i);
        EXPECT_TRUE(seen.insert(at).second) << "two projectiles at one cell";
        EXPECT_NE(At(0, 0), at);
        EXPECT_EQ(CM3Flight::kTurnIntoDynamite, b.board.Flights[i]->Kind);
        // Only the first four are tied to the coin's surroundings, columns and rows 9 to 11; the
        // fifth may land on any cell that can take it.
        if (i < 4) {
            EXPECT_LE(std::abs(at.first - 10), 1) << i;
            EXPECT_LE(std::abs(at.second - 10), 1) << i;
        }
    }
}

TEST(DynaboxTargets, WithoutGoalsTheSearchWaitsHalfItsTriesAndIsBounded) {
    BonusBoard b;
    CM3BonusItem* box = b.Bonus(0, 0, M3_BONUS_DYNABOX);
    FillPieces(b);
    ASSERT_TRUE(box->SelectTargets(M3_BONUS_DYNABOX));
    EXPECT_EQ(5u, b.board.Flights.size());
    // Each try costs two draws. Without a goal, half the tries pass before a cell elsewhere is
    // accepted, so at least kDynaboxTries draws are used.
    EXPECT_GE(b.pyx.intDraws, 2 * CM3::kDynaboxTries / 2);

    // Nothing a projectile may go to: every try fails, and the search stops.
    BonusBoard empty;
    CM3BonusItem* lonely = empty.Bonus(0, 0, M3_BONUS_DYNABOX);
    // Counted from here, so that draws made while the board was set up do not matter.
    const int before = empty.pyx.intDraws;
    EXPECT_FALSE(lonely->SelectTargets(M3_BONUS_DYNABOX));
    EXPECT_TRUE(empty.board.Flights.empty());
    EXPECT_EQ(2 * CM3::kDynaboxTries, empty.pyx.intDraws - before);
}

TEST(DynaboxProjectile, TurnsAPieceIntoADynamite) {
    BonusBoard b;
    CM3BonusItem* box = b.Bonus(0, 0, M3_BONUS_DYNABOX);
    CM3StandartItem* piece = b.Piece(6, 9, 2);
    // Launching the flight directly fixes its target and skips the random search.
    CM3Flight::InitBonusFlight(box, 6, 9, M3_BONUS_DYNABOX);
    int frames = 0;
    while (!piece->Removing && frames < 600) {
        b.StepFlights(1);
        ++frames;
    }
    EXPECT_TRUE(piece->Removing);
    // The piece is not swapped for a dynamite on the spot: it is marked for removal, and the cell
    // remembers which bonus is to form there.
    EXPECT_EQ(M3_BONUS_DYNAMITE, b.board.GetCell(6, 9)->PendingBonusKind);
    ASSERT_EQ(1u, b.board.Flights.size());
    // 55 frames stop just short of the one second fade (60 frames) and ten more pass it.
    b.StepFlights(55);
    EXPECT_EQ(1u, b.board.Flights.size());  // it fades for a second
    b.StepFlights(10);
    EXPECT_TRUE(b.board.Flights.empty());
}

TEST(DynaboxProjectile, ACellThatCannotTakeADynamiteEndsTheFlightInBoundedTime) {
    struct Case {
        const char* name;
        int what;  // 0 stone, 1 iced piece, 2 empty iced cell
    } cases[] = {{"stone", 0}, {"iced piece", 1}, {"empty iced cell", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusBoard b;
        CM3BonusItem* box = b.Bonus(0, 0, M3_BONUS_DYNABOX);
        if (c.what == 0) b.Put(7, 7, new CM3StoneItem());
        if (c.what == 1) b.Piece(7, 7, 1);
        // Both ice cases share this line; case 2 gets no piece, so its cell is iced but empty.
        if (c.what >= 1) b.board.GetCell(7, 7)->HasIce = true;
        CM3Flight::InitBonusFlight(box, 7, 7, M3_BONUS_DYNABOX);
        int frames = 0;
        while (!b.board.Flights.empty() && frames < 60 * 30) {
            b.StepFlights(1);
            ++frames;
        }
        EXPECT_TRUE(b.board.Flights.empty());
        // The flight may wait up to kMaxWait seconds for its cell; the other 3 seconds leave room
        // for travel and fade. The loop's own limit of 30 seconds only keeps a stuck flight from
        // hanging the test.
        EXPECT_LT(frames, 60 * (CM3Flight::kMaxWait + 3.0));
        EXPECT_EQ(0, b.board.GetCell(7, 7)->PendingBonusKind);
        // The empty iced cell has no item to look at; the stone and the iced piece must survive
        // the failed flight.
        if (b.ItemAt(7, 7)) {
            EXPECT_FALSE(b.ItemAt(7, 7)->Removing);
        }
    }
}

TEST(DynaboxProjectile, AtAStoneTheBoardGoesIdleAgain) {
    // The whole board runs: once the projectile has given up, nothing keeps the board busy.
    BonusBoard b;
    CM3BonusItem* box = b.Bonus(0, 0, M3_BONUS_DYNABOX);
    b.Put(7, 7, new CM3StoneItem());
    CM3Flight::InitBonusFlight(box, 7, 7, M3_BONUS_DYNABOX);
    // Eight seconds cover the projectile's travel, wait and fade. IdleTime must then grow over one
    // more second, which it would not do if a flight or a held cell still kept the board busy.
    b.harness.Step(60 * 8);
    EXPECT_TRUE(b.board.Flights.empty());
    const double idle = b.board.IdleTime;
    b.harness.Step(60);
    EXPECT_GT(b.board.IdleTime, idle);
}
