// Bombs and bomb buttons: pressing button items and embedded buttons, the flights to the bombs of
// their colour (never two to one bomb), the ice button, the button leaving once its bombs are gone,
// explosions that hit only their own bomb, and the glow cycle of the active colour.
#include "tests/match3/bonus_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

using namespace bonus_test;

namespace {

typedef std::pair<int, int> At;

std::multiset<At> FlightTargets(const CM3& board) {
    std::multiset<At> targets;
    for (const CM3Flight* f : board.Flights) targets.insert(At(f->Col, f->Row));
    return targets;
}

void Embed(BonusBoard& b, int col, int row, int colour) {
    CM3Cell* cell = b.board.GetCell(col, row);
    cell->HasButton = true;
    cell->ButtonColour = colour;
}

}  // namespace

TEST(BombButtonItem, SendsOneFlightPerBombOfItsColourAndNoneTwice) {
    BonusBoard b;
    CM3BombButtonItem* button = b.Button(2, 2, 1);
    b.Bomb(5, 5, 1);
    b.Bomb(8, 3, 1);
    b.Bomb(6, 6, 2);
    button->Press();
    EXPECT_TRUE(button->Pressed);
    EXPECT_EQ((std::multiset<At>{At(5, 5), At(8, 3)}), FlightTargets(b.board));
    for (const CM3Flight* f : b.board.Flights) {
        EXPECT_EQ(11, f->Kind);
        EXPECT_NE(nullptr, f->Flyers[0]);
    }
    // Pressed again while the flights are under way: nothing new.
    button->Press();
    EXPECT_EQ(2u, b.board.Flights.size());
}

TEST(EmbeddedButton, PressesEveryButtonOfItsColourAndSkipsTheBombOnItsOwnCell) {
    BonusBoard b;
    Embed(b, 4, 4, 1);
    Embed(b, 9, 9, 1);
    Embed(b, 12, 12, 2);
    b.Bomb(4, 4, 1);  // on the pressed button's own cell
    b.Bomb(1, 1, 1);
    b.Bomb(3, 10, 2);
    b.board.GetCell(4, 4)->PressButton();
    EXPECT_EQ((std::multiset<At>{At(1, 1)}), FlightTargets(b.board));
    EXPECT_TRUE(b.board.GetCell(4, 4)->ButtonPressed);
    EXPECT_TRUE(b.board.GetCell(9, 9)->ButtonPressed);
    EXPECT_DOUBLE_EQ(1.0, b.board.GetCell(9, 9)->ButtonTimer);
    EXPECT_FALSE(b.board.GetCell(12, 12)->ButtonPressed);
    // The other red button, pressed later, reaches the bomb on the first one's cell, and still
    // sends nothing twice.
    b.board.GetCell(9, 9)->PressButton();
    EXPECT_EQ((std::multiset<At>{At(1, 1), At(4, 4)}), FlightTargets(b.board));
    // A cell without a button does nothing.
    b.board.GetCell(0, 0)->PressButton();
    EXPECT_EQ(2u, b.board.Flights.size());
}

TEST(EmbeddedButton, TheIceButtonFreezesItsCellAndFreeNeighbours) {
    BonusBoard b;
    Embed(b, 5, 5, 3);
    b.board.GetCell(5, 4)->HasIce = true;  // already iced
    b.Bomb(6, 5, 1);                       // bombs are never frozen
    b.board.GetCell(5, 5)->PressButton();
    EXPECT_TRUE(b.board.GetCell(5, 5)->ButtonPressed);
    struct { int col, row; bool pending; } cells[] = {
        {5, 5, true}, {5, 6, true}, {4, 5, true}, {5, 4, false}, {6, 5, false}, {6, 6, false}, {5, 7, false},
    };
    for (const auto& c : cells) {
        const CM3Cell* cell = b.board.GetCell(c.col, c.row);
        EXPECT_EQ(c.pending, cell->IcePending) << c.col << "," << c.row;
        if (c.pending) {
            EXPECT_DOUBLE_EQ(1.0, cell->IceTimer);
        }
    }
    EXPECT_TRUE(b.board.Flights.empty());
    // It can be pressed again.
    b.board.GetCell(5, 6)->IcePending = false;
    b.board.GetCell(5, 5)->PressButton();
    EXPECT_TRUE(b.board.GetCell(5, 6)->IcePending);
}

TEST(BombButtonItem, PressedByHitsNextToItExceptAcrossWallsOrWhenMarked) {
    struct Case {
        const char* name;
        int col, row;
        bool wallRight;
        bool marked;
        bool presses;
    } cases[] = {
        {"below", 5, 6, false, false, true},   {"above", 5, 4, false, false, true},
        {"right", 6, 5, false, false, true},   {"left", 4, 5, false, false, true},
        {"diagonal", 6, 6, false, false, false}, {"right across a wall", 6, 5, true, false, false},
        {"below, button marked", 5, 6, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusBoard b;
        CM3BombButtonItem* button = b.Button(5, 5, 2);
        b.Bomb(12, 1, 2);
        if (c.wallRight) {
            b.board.GetCell(5, 5)->RightWallOn = true;
            b.board.GetCell(5, 5)->RightWallKind = 1;
        }
        if (c.marked) button->Removing = 1;
        b.board.PressButtonsNearHits(BonusBoard::Mask({{c.col, c.row}}));
        EXPECT_EQ(c.presses, button->Pressed != 0);
        EXPECT_EQ(c.presses ? 1u : 0u, b.board.Flights.size());
    }
}

TEST(BombButtonItem, LeavesOnceNoBombOfItsColourIsLeft) {
    BonusBoard b;
    CM3BombButtonItem* red = b.Button(2, 2, 1);
    CM3BombButtonItem* blue = b.Button(3, 3, 2);
    b.Bomb(7, 7, 2);
    red->Update(0.01);
    blue->Update(0.01);
    EXPECT_TRUE(red->Removing);
    EXPECT_FALSE(blue->Removing);
}

TEST(BombFlight, ArrivalExplodesOnlyItsOwnBomb) {
    BonusBoard b;
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->SinceHit = 1.0;
    CM3BombButtonItem* button = b.Button(1, 1, 1);
    CM3BombBombButtonItem* red = b.Bomb(8, 8, 1);
    CM3BombBombButtonItem* blue = b.Bomb(9, 8, 2);  // inside the red bomb's blast
    CM3StandartItem* piece = b.Piece(8, 9, 0);
    button->Press();
    ASSERT_EQ(1u, b.board.Flights.size());
    int frames = 0;
    while (!b.board.Flights.empty() && frames < 60 * 20) {
        b.StepFlights(1);
        ++frames;
    }
    EXPECT_TRUE(b.board.Flights.empty());
    EXPECT_TRUE(red->Removing);
    EXPECT_FALSE(blue->Removing);
    EXPECT_TRUE(piece->Removing);
}

TEST(BombGlow, TheActiveColourAlternatesEveryFiveSecondsAndItsBombsBlink) {
    BonusBoard b;
    CM3BombBombButtonItem* red = b.Bomb(2, 2, 1);
    CM3BombBombButtonItem* blue = b.Bomb(3, 3, 2);
    b.board.BombColours = 2;
    b.board.LastBombColour = 2;
    const double dt = 0.01;
    auto runUntilActive = [&](double limit) {
        const int before = b.board.ActiveBombColour;
        for (double t = 0.0; t < limit && b.board.ActiveBombColour == before; t += dt) b.board.UpdateBombGlow(dt);
    };
    runUntilActive(6.0);
    EXPECT_EQ(2, b.board.ActiveBombColour);  // from none: the colour last taken
    EXPECT_EQ(CM3BombBombButtonItem::BLINK_WAITING, blue->BlinkState);
    EXPECT_GE(blue->BlinkTime, 0.2);
    EXPECT_LE(blue->BlinkTime, 0.7);
    EXPECT_EQ(CM3BombBombButtonItem::BLINK_IDLE, red->BlinkState);
    // The board's glow rises to 1 in 0.2 s and falls back in 1 s.
    double peak = 0.0;
    for (int i = 0; i < 150; ++i) {
        b.board.UpdateBombGlow(dt);
        peak = std::max(peak, b.board.BombGlow);
    }
    EXPECT_DOUBLE_EQ(1.0, peak);
    EXPECT_DOUBLE_EQ(0.0, b.board.BombGlow);
    runUntilActive(6.0);
    EXPECT_EQ(1, b.board.ActiveBombColour);
    EXPECT_EQ(CM3BombBombButtonItem::BLINK_WAITING, red->BlinkState);
    // Without bomb colours there is no glow.
    b.board.BombColours = 0;
    b.board.BombGlow = 0.5;
    b.board.UpdateBombGlow(dt);
    EXPECT_DOUBLE_EQ(0.0, b.board.BombGlow);
}

namespace {

// What the glow cycle did over `seconds` of whole board frames of a fixture: the colour that took
// its turn at each start of a glow (with the glow reaching its peak), and which bomb colours blinked.
struct GlowRecord {
    std::vector<int> turns;
    bool blinked[3] = {};
};

GlowRecord PlayGlow(const char* fixture, double seconds) {
    board_test::BoardHarness h(1);
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
    CM3* b = h.Start(board_test::BoardHarness::Fixture(fixture));
    GlowRecord record;
    int state = b->BombState;
    double peak = 0.0;
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
        h.Step();
        peak = std::max(peak, b->BombGlow);
        if (state == 0 && b->BombState == 1) record.turns.push_back(b->ActiveBombColour);
        if (state == 2 && b->BombState == 0 && peak < 1.0) record.turns.back() = -1;  // no full glow
        if (b->BombState == 0) peak = 0.0;
        state = b->BombState;
        for (const CM3Cell* cell : b->Cells)
            if (CM3Item::GetType(cell ? cell->Item : nullptr) == M3_ITEM_BOMB) {
                const auto* bomb = static_cast<const CM3BombBombButtonItem*>(cell->Item);
                if (bomb->BlinkState != CM3BombBombButtonItem::BLINK_IDLE) record.blinked[bomb->Colour] = true;
            }
    }
    return record;
}

}  // namespace

// The colours are counted afresh in every frame: a board whose bombs are all of one colour glows
// and blinks with it every cycle (it once counted the colour in the first frame only); with two
// colours the turn goes first to the one taken last in board order, then alternates.
TEST(BombGlow, OverWholeFramesEveryColourOnTheBoardTakesItsTurn) {
    const GlowRecord one = PlayGlow("bombs_one_colour.xml", 16.0);
    EXPECT_EQ(one.turns, (std::vector<int>{1, 1}));
    EXPECT_TRUE(one.blinked[1]);
    const GlowRecord two = PlayGlow("bombs_two_colours.xml", 22.0);
    EXPECT_EQ(two.turns, (std::vector<int>{2, 1, 2}));
    EXPECT_TRUE(two.blinked[1]);
    EXPECT_TRUE(two.blinked[2]);
}

TEST(Bomb, BlinkWaitsRisesAndFalls) {
    BonusBoard b;
    CM3BombBombButtonItem* bomb = b.Bomb(2, 2, 1);
    bomb->BlinkState = CM3BombBombButtonItem::BLINK_WAITING;
    bomb->BlinkTime = 0.3;
    const double dt = 0.01;
    for (int i = 0; i < 25; ++i) bomb->Update(dt);
    EXPECT_EQ(CM3BombBombButtonItem::BLINK_WAITING, bomb->BlinkState);
    EXPECT_DOUBLE_EQ(0.0, bomb->Glow);
    int frames = 25;
    double peak = 0.0;
    for (; frames < 300 && bomb->BlinkState != CM3BombBombButtonItem::BLINK_IDLE; ++frames) {
        bomb->Update(dt);
        peak = std::max(peak, bomb->Glow);
    }
    EXPECT_DOUBLE_EQ(1.0, peak);
    // 0.3 s waiting, 0.5 s rising, 1 s falling.
    EXPECT_NEAR(180, frames, 3);
    EXPECT_EQ(CM3BombBombButtonItem::BLINK_IDLE, bomb->BlinkState);
}

TEST(Bomb, ColoursOutsideTheTwoAreRefused) {
    CM3BombBombButtonItem bomb;
    CM3BombButtonItem button;
    for (int colour : {0, 3, -1, 100}) {
        EXPECT_FALSE(bomb.SetColour(colour)) << colour;
        EXPECT_FALSE(button.SetColour(colour)) << colour;
    }
    EXPECT_EQ(1, bomb.Colour);
    EXPECT_EQ(1, button.Colour);
    EXPECT_TRUE(bomb.SetColour(2));
    EXPECT_EQ(2, bomb.Colour);
}
