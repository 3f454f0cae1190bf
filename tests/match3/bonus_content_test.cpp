// The shipped levels that bring in the power-ups and the bombs set up with what they are there
// to show, on several seeds.
#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "tests/support/BoardHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace board_test;

namespace {

// Runs one level by its index from the content folder of the source tree. The file root has to be
// set before Start, which loads the level. The seed goes to the harness, so each seed gives a
// separate run of the same level.
struct Shipped {
    BoardHarness h;
    Shipped(int index, unsigned seed) : h(seed) {
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        h.Start("", index);
    }
};

}  // namespace

TEST(ShippedBonusLevels, PowerUpLevelHasEveryFieldBonusAndFewKinds) {
    for (unsigned seed : {1u, 7u, 99u}) {
        Shipped s(10, seed);
        CM3* b = s.h.board;
        ASSERT_TRUE(b->Ready);
        EXPECT_EQ(nullptr, b->FailReason);
        EXPECT_EQ(4, b->LevelInfo.KindCount);  // few kinds: long runs come often
        EXPECT_GT(b->LevelInfo.CoinsNeeded, 0);
        std::set<int> kinds;
        bool chained = false;
        for (const CM3Cell* cell : b->Cells) {
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_BONUS) continue;
            // The set folds repeats together, so a kind may occur on several cells.
            kinds.insert(static_cast<const CM3BonusItem*>(cell->Item)->Kind);
            chained = chained || cell->Item->Chained;
        }
        // Equality works both ways: a missing kind fails, and so does an extra one, such as the
        // kind 0 that an out-of-range code leaves behind.
        EXPECT_EQ((std::set<int>{M3_BONUS_DYNAMITE, M3_BONUS_ROCKET, M3_BONUS_STAR, M3_BONUS_DYNABOX,
                                 M3_BONUS_DICE, M3_BONUS_STATICBOMB}),
                  kinds);
        EXPECT_TRUE(chained);
        EXPECT_GT(b->CountPossibleMoves(), 0) << s.h.Picture();
    }
}

TEST(ShippedBonusLevels, BombLevelHasBothColoursBothButtonFormsAndTheIceButton) {
    for (unsigned seed : {1u, 7u, 99u}) {
        Shipped s(12, seed);
        CM3* b = s.h.board;
        ASSERT_TRUE(b->Ready);
        EXPECT_EQ(nullptr, b->FailReason);
        EXPECT_GT(b->LevelInfo.CoinsNeeded, 0);
        std::set<int> bombs, buttonItems, floorButtons;
        bool bombOnOwnButton = false;
        for (const CM3Cell* cell : b->Cells) {
            if (!cell) continue;
            // The floor button belongs to the cell and not to its item, so one cell can add to
            // both floorButtons and bombs.
            if (cell->HasButton) floorButtons.insert(cell->ButtonColour);
            if (CM3Item::GetType(cell->Item) == M3_ITEM_BOMB) {
                const int colour = static_cast<const CM3BombBombButtonItem*>(cell->Item)->Colour;
                bombs.insert(colour);
                // A button skips the bomb on its own cell, so this layout needs a second button of
                // that colour to reach the bomb.
                bombOnOwnButton = bombOnOwnButton || (cell->HasButton && cell->ButtonColour == colour);
            }
            if (CM3Item::GetType(cell->Item) == M3_ITEM_BUTTON)
                buttonItems.insert(static_cast<const CM3BombButtonItem*>(cell->Item)->Colour);
        }
        EXPECT_EQ((std::set<int>{1, 2}), bombs);
        EXPECT_EQ((std::set<int>{1, 2}), buttonItems);
        // Colour 3, the ice button, exists only as a floor button; bombs and button items refuse
        // it.
        EXPECT_EQ((std::set<int>{1, 2, 3}), floorButtons);
        EXPECT_TRUE(bombOnOwnButton);
        EXPECT_GT(b->CountPossibleMoves(), 0) << s.h.Picture();
    }
}

TEST(ShippedBonusLevels, TheBombLevelsButtonsClearItsBombs) {
    // Every button pressed once: every bomb gets its flight and goes off, and the buttons leave.
    Shipped s(12, 5);
    CM3* b = s.h.board;
    ASSERT_TRUE(s.h.Settle());
    for (CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        if (CM3Item::GetType(cell->Item) == M3_ITEM_BUTTON) static_cast<CM3BombButtonItem*>(cell->Item)->Press();
        // Ice buttons are left out because they freeze cells and send no flights. No frame runs
        // between the presses, so later buttons find the earlier flights still under way and add
        // only bombs not yet targeted.
        if (cell->HasButton && cell->ButtonColour != 3) cell->PressButton();
    }
    // 600 frames, ten seconds at 60 a second, cover the flights, the blasts and the buttons'
    // leaving.
    s.h.Step(60 * 10);
    EXPECT_EQ(0, b->CountBombs(1));
    EXPECT_EQ(0, b->CountBombs(2));
    // Button items go only after the last bomb of their colour, so this depends on both counts
    // above being zero.
    for (const CM3Cell* cell : b->Cells) EXPECT_NE(M3_ITEM_BUTTON, CM3Cell::GetItemType(cell));
    EXPECT_TRUE(b->Flights.empty());
}
