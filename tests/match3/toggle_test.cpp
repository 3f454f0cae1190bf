// Toggle buttons: which hits set a button off, the strikes over its group's spaces with their
// intervals, the removal after the last strike, and the marks on its neighbours.
#include "tests/match3/cannon_board.h"

#include "match3/items/CM3ToggleButtonItem.h"

#include "engine/GameRand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

using cannon_test::CannonBoard;

namespace {

CM3ToggleButtonItem* Button(CannonBoard& b, int col, int row, int group) {
    CM3ToggleButtonItem* button = b.Put(col, row, new CM3ToggleButtonItem());
    button->SetGroup(group);
    return button;
}

void Space(CannonBoard& b, int col, int row, int group) {
    CM3Cell* cell = b.AddCell(col, row);
    cell->IsToggleSpace = true;
    cell->ToggleGroup = group;
    cell->ToggleSpaceAlpha = 1.0;
}

}  // namespace

TEST(ToggleButton, StrikeIntervals) {
    struct Case { int targets; double interval; };
    const Case cases[] = {{0, 0.1}, {1, 1.5}, {2, 0.85}, {5, 0.46}, {20, 0.25}, {40, 0.125}};
    for (const Case& c : cases) EXPECT_NEAR(CM3ToggleButtonItem::IntervalFor(c.targets), c.interval, 1e-12) << c.targets;
}

// Only hit neighbours without a wall between set a button off; fog, ice or a zhuk on the button's
// cell keep it off; the targets are the group's spaces only.
TEST(ToggleButton, WhichHitsSetItOff) {
    {
        CannonBoard b;
        CM3ToggleButtonItem* button = Button(b, 5, 5, 1);
        b.board.HitToggleButtons(CannonBoard::Mask({{7, 5}, {6, 6}}), false);  // not neighbours
        EXPECT_FALSE(button->Started);
        b.board.GetCell(5, 5)->RightWallOn = true;
        b.board.HitToggleButtons(CannonBoard::Mask({{6, 5}}), false);
        EXPECT_FALSE(button->Started) << "a wall stands between";
        b.board.GetCell(5, 5)->HasIce = true;
        b.board.HitToggleButtons(CannonBoard::Mask({{5, 6}}), false);
        EXPECT_FALSE(button->Started) << "ice on the button";
        b.board.HitToggleButtons(CannonBoard::Mask({{5, 6}}), true);
        EXPECT_TRUE(button->Started) << "forced";
    }
    {
        CannonBoard b;
        CM3ToggleButtonItem* button = Button(b, 5, 5, 2);
        Space(b, 1, 1, 2);
        Space(b, 3, 9, 2);
        Space(b, 4, 4, 1);
        b.RemoveCell(0, 0);
        b.board.HitToggleButtons(CannonBoard::Mask({{5, 4}, {4, 5}}), false);
        ASSERT_TRUE(button->Started);
        EXPECT_EQ(button->TargetCount, 2);  // counted once although two neighbours were hit
        EXPECT_EQ(button->Targets.size(), 2u);
        EXPECT_NEAR(button->Interval, 1.7 / 2, 1e-12);
    }
}

// The first strike comes at the first update after the button is set off; the next ones follow at
// the interval plus one frame; one interval after the last the button removes itself.
TEST(ToggleButton, StrikesFollowTheInterval) {
    CannonBoard b;
    CM3ToggleButtonItem* button = Button(b, 9, 9, 1);
    Space(b, 0, 0, 1);
    Space(b, 18, 15, 1);
    b.board.HitToggleButtons(CannonBoard::Mask({{9, 10}}), false);
    ASSERT_TRUE(button->Started);
    const double dt = 0.04;  // interval 0.85: the timer passes it in the 22nd frame after a strike
    std::vector<int> strikeFrames;
    int removedAt = -1;
    for (int frame = 1; frame <= 60 && removedAt < 0; ++frame) {
        const int before = button->NextTarget;
        button->Update(dt);
        if (button->NextTarget != before) strikeFrames.push_back(frame);
        if (button->Removing) removedAt = frame;
    }
    EXPECT_EQ(strikeFrames, (std::vector<int>{1, 23}));
    EXPECT_EQ(removedAt, 44);
    EXPECT_LT(b.board.GetCell(0, 0)->ToggleSpaceAlpha, 1.0);
    EXPECT_LT(b.board.GetCell(18, 15)->ToggleSpaceAlpha, 1.0);
    EXPECT_TRUE(button->Lightnings[0] != nullptr);
    EXPECT_TRUE(button->Lightnings[1] == nullptr);
}

TEST(ToggleButton, WithoutTargetsLeavesAfterATenth) {
    CannonBoard b;
    CM3ToggleButtonItem* button = Button(b, 3, 3, 2);
    Space(b, 6, 6, 1);  // the other group
    b.board.HitToggleButtons(CannonBoard::Mask({{3, 2}}), false);
    ASSERT_TRUE(button->Started);
    button->Update(0.05);
    button->Update(0.05);
    EXPECT_FALSE(button->Removing);
    button->Update(0.05);
    EXPECT_TRUE(button->Removing);
    EXPECT_DOUBLE_EQ(b.board.GetCell(6, 6)->ToggleSpaceAlpha, 1.0);
}

// A struck space fades out and frees its cell with debris; a second strike on a cleared space
// throws no second debris.
TEST(ToggleButton, StruckSpaceFadesOnce) {
    CannonBoard b;
    Space(b, 2, 2, 1);
    auto strikeFrom = [&](int col, int row) {
        CM3ToggleButtonItem* button = Button(b, col, row, 1);
        button->Targets.push_back({2, 2});
        button->TargetCount = 1;
        button->Activate();
        button->Update(1.0 / 60.0);
        b.Frames(30);
    };
    strikeFrom(10, 10);
    EXPECT_FALSE(b.board.GetCell(2, 2)->IsToggleSpace);
    EXPECT_EQ(b.board.DebrisList.size(), 1u);
    strikeFrom(12, 12);
    EXPECT_EQ(b.board.DebrisList.size(), 1u);
}

// Every frame the button marks its neighbours inside the grid with no wall between; the marks
// fade at 1 per second once it is gone.
TEST(ToggleButton, MarksNeighbours) {
    CannonBoard b;
    CM3ToggleButtonItem* button = Button(b, 0, 15, 2);
    b.board.GetCell(0, 15)->RightWallOn = true;
    button->Update(0.01);
    EXPECT_DOUBLE_EQ(b.board.GetCell(0, 14)->StrikeValue, 1.0);
    EXPECT_EQ(b.board.GetCell(0, 14)->StrikeGroup, 1);  // the group - 1
    EXPECT_DOUBLE_EQ(b.board.GetCell(1, 15)->StrikeValue, 0.0);
    b.board.GetCell(0, 15)->DeleteItem(false);
    b.Frame(0.25);
    EXPECT_DOUBLE_EQ(b.board.GetCell(0, 14)->StrikeValue, 0.75);
}

// The toggle spaces glow in the phase of the button found last in column order.
TEST(ToggleButton, SpacesGlowWithTheLastButtonsPhase) {
    CannonBoard b;
    EXPECT_DOUBLE_EQ(b.board.ToggleButtonPhase(), 0.0);
    CM3ToggleButtonItem* late = Button(b, 9, 0, 1);
    CM3ToggleButtonItem* early = Button(b, 2, 15, 2);
    late->Phase = 0.75;
    early->Phase = 0.25;
    EXPECT_DOUBLE_EQ(b.board.ToggleButtonPhase(), 0.75);
}

// A button of a group the board has no pictures for (0, 3) is never set off and marks nothing,
// although cells of its group value are on the board (every plain cell has group 0).
TEST(ToggleButton, UnknownGroupDoesNothing) {
    for (int group : {0, 3}) {
        CannonBoard b;
        b.board.Resources.BlendGem = b.Picture(64, 64);
        b.board.Resources.Toggle[0].Button = b.board.Resources.Toggle[1].Button = b.Picture(64, 64);
        CM3ToggleButtonItem* button = Button(b, 5, 5, group);
        Space(b, 8, 8, 3);
        b.board.HitToggleButtons(CannonBoard::Mask({{5, 4}, {5, 6}, {4, 5}, {6, 5}}), false);
        EXPECT_FALSE(button->Started) << group;
        EXPECT_TRUE(button->Targets.empty()) << group;
        for (int i = 0; i < 30; ++i) button->Update(1.0 / 60.0);
        EXPECT_FALSE(button->Removing) << group;
        EXPECT_DOUBLE_EQ(b.board.GetCell(8, 8)->ToggleSpaceAlpha, 1.0) << group;
        EXPECT_DOUBLE_EQ(b.board.GetCell(5, 4)->StrikeValue, 0.0) << group;
        EXPECT_DOUBLE_EQ(b.board.GetCell(5, 6)->StrikeValue, 0.0) << group;
        b.pyx.quads.clear();
        button->Render(22);
        EXPECT_TRUE(b.pyx.quads.empty()) << group;
    }
}

// The targets are shuffled with the game's own generator (never the C library's): position i,
// from 1 upward, swaps with a position drawn from 0..i.
TEST(ToggleButton, TargetsShuffledWithTheGamesGenerator) {
    std::vector<std::vector<int>> orders;
    for (unsigned cSeed : {1u, 99u}) {
        CannonBoard b;
        CM3ToggleButtonItem* button = Button(b, 0, 0, 1);
        for (int i = 0; i < 8; ++i) Space(b, 10, i, 1);
        GameSRand(5);
        std::srand(cSeed);
        b.board.HitToggleButtons(CannonBoard::Mask({{1, 0}}), false);
        ASSERT_EQ(button->Targets.size(), 8u);
        std::vector<int> order;
        for (const M3CellPos& t : button->Targets) order.push_back(t.Row);
        orders.push_back(order);
    }
    std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7};
    GameSRand(5);
    for (size_t i = 1; i < want.size(); ++i) std::swap(want[i], want[GameRand() % (i + 1)]);
    EXPECT_EQ(orders[0], want);
    EXPECT_EQ(orders[1], want);
    EXPECT_NE(want, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}
