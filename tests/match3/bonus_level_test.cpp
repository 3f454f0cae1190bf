// Bonus, bomb and button codes from a level file: out-of-range codes make nothing (or a bonus
// of no kind) and the board plays on over them; valid ones make their items.
#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "tests/support/BoardHarness.h"

#include <gtest/gtest.h>

using namespace board_test;

namespace {

CM3* StartHostile(BoardHarness& h) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
    return h.Start(BoardHarness::Fixture("bonus_hostile.xml"));
}

int BonusKind(const BoardHarness& h, int c, int r) {
    const CM3Item* item = h.Item(c, r);
    return CM3Item::GetType(item) == M3_ITEM_BONUS ? static_cast<const CM3BonusItem*>(item)->Kind : -1;
}

}  // namespace

TEST(BonusLevelCodes, OutOfRangeCodesMakeNothingHarmful) {
    BoardHarness h;
    CM3* board = StartHostile(h);
    ASSERT_NE(nullptr, board);
    ASSERT_EQ(nullptr, board->FailReason);
    // Bonus kinds outside 1..6: a bonus of no kind.
    for (int c = 2; c <= 5; ++c) EXPECT_EQ(0, BonusKind(h, c, 2)) << c;
    // Bomb and button colours outside 1..2: no item at all.
    for (int c = 6; c <= 9; ++c) EXPECT_EQ(-1, h.ItemType(c, 2)) << c;
    // Floor buttons outside 1..3: no button.
    for (int c = 2; c <= 4; ++c) EXPECT_FALSE(h.Cell(c, 3)->HasButton) << c;

    // The valid ones.
    EXPECT_EQ(M3_BONUS_STATICBOMB, BonusKind(h, 2, 4));
    ASSERT_EQ(M3_ITEM_BOMB, h.ItemType(3, 4));
    EXPECT_EQ(2, static_cast<const CM3BombBombButtonItem*>(h.Item(3, 4))->Colour);
    ASSERT_EQ(M3_ITEM_BUTTON, h.ItemType(4, 4));
    EXPECT_EQ(2, static_cast<const CM3BombButtonItem*>(h.Item(4, 4))->Colour);
    EXPECT_TRUE(h.Cell(5, 4)->HasButton);
    EXPECT_EQ(3, h.Cell(5, 4)->ButtonColour);
    EXPECT_EQ(M3_ITEM_BOMB, h.ItemType(7, 4));  // a bomb on its own button's cell
    EXPECT_TRUE(h.Cell(7, 4)->HasButton);
    EXPECT_TRUE(h.Item(8, 4)->Chained);
    EXPECT_EQ(M3_BONUS_DICE, BonusKind(h, 9, 4));
}

TEST(BonusLevelCodes, TheBoardPlaysOnOverThem) {
    BoardHarness h;
    CM3* board = StartHostile(h);
    ASSERT_TRUE(h.Settle());
    // Double clicks everywhere, every button pressed, a few seconds of play.
    for (int r = 0; r < M3_ROWS; ++r)
        for (int c = 0; c < M3_COLS; ++c) {
            board->OnBonusClick(c, r);
            board->OnBonusClick(c, r);
            if (CM3Cell* cell = board->GetCell(c, r)) cell->PressButton();
        }
    h.Step(60 * 6);
    // The floor button of colour 1 sent the flight to the red bomb, which went off.
    EXPECT_NE(M3_ITEM_BOMB, h.ItemType(7, 4));
    EXPECT_TRUE(board->Flights.empty());
    EXPECT_GE(board->BonusesUsed, 1);
}
