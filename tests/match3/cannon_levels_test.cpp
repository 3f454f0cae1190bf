// The levels that bring in cannons, toggle buttons and trunks set up as they are meant to: cannons
// that work in all four directions with holes in their lines, toggle spaces of both groups with
// their buttons, and a trunk that holds every kind of content.
#include "tests/support/BoardHarness.h"

#include "match3/items/CM3CannonItem.h"
#include "match3/items/CM3ToggleButtonItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace board_test;

namespace {

// Loads level files 15 and 16 from the source tree, starts each on a test board, and searches the
// cells for the set-ups those levels have to contain. LevelFile reads the text, StartLevel
// prepares the harness and hands the text to Start, and the tests then walk the grid without
// running any frames. They collect what they find in sets and counters and judge the totals at the
// end, so an edit to either level file can make them fail.
std::string LevelFile(int number) {
    char name[64];
    // The number is padded to three digits: 15 gives /content/level/015.xml.
    std::snprintf(name, sizeof(name), "/content/level/%03d.xml", number);
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + name);
    std::stringstream text;
    // A file that cannot be opened leaves the text empty, which StartLevel reports.
    text << in.rdbuf();
    return text.str();
}

CM3* StartLevel(BoardHarness& h, int number) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"fig_red_heart", "fig_blue_drop", "fig_green_leaf", "fig_yellow_star", "fig_purple_crystal"});
    const std::string text = LevelFile(number);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void; the
    // callers assert the board instead.
    EXPECT_FALSE(text.empty()) << number;
    return h.Start(text);
}

}  // namespace

TEST(CannonLevels, CannonsAndTogglesOfLevel15) {
    BoardHarness h;
    CM3* board = StartLevel(h, 15);
    ASSERT_NE(board, nullptr);
    std::set<int> directions;
    // Indexed by the group number itself, so groups[0] stays unused.
    int holesInLines = 0, groups[3] = {};
    bool hiddenTarget = false;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = board->GetCell(c, r);
            if (!cell) continue;
            if (cell->IsToggleSpace && (cell->ToggleGroup == 1 || cell->ToggleGroup == 2)) ++groups[cell->ToggleGroup];
            if (CM3Item::GetType(cell->Item) == M3_ITEM_TOGGLEBUTTON) {
                const int group = static_cast<const CM3ToggleButtonItem*>(cell->Item)->Group;
                EXPECT_TRUE(group == 1 || group == 2) << c << "," << r;
            }
            if (CM3Item::GetType(cell->Item) != M3_ITEM_CANNON) continue;
            const CM3CannonItem* cannon = static_cast<const CM3CannonItem*>(cell->Item);
            // Mode 2 is the working cannon; the placeholder in its muzzle cell has the same item
            // type but no line to look at.
            if (cannon->Mode != 2) continue;
            EXPECT_FALSE(cannon->IsInert()) << c << "," << r;
            directions.insert(cannon->Direction);
            bool stop = false;
            // The walk also reports holes, for which GetCell gives null, so each use of the cell
            // checks that first. A hole crossed by two cannons' lines counts twice.
            cannon->ForEachLineCell([&](int lc, int lr, int) {
                if (!board->GetCell(lc, lr)) ++holesInLines;
                else if (board->IsCannonBallStop(lc, lr)) stop = true;
                if (board->GetCell(lc, lr) && board->GetCell(lc, lr)->Attr[CM3Cell::A_HiddenCannonTarget]) hiddenTarget = true;
                return true;
            });
            // Not an ASSERT, so that each cannon without a target is named in one run.
            EXPECT_TRUE(stop) << "the cannon at " << c << "," << r << " has something to shoot at";
        }
    EXPECT_EQ(directions.size(), 4u);
    EXPECT_GE(holesInLines, 2);
    EXPECT_TRUE(hiddenTarget);
    EXPECT_GT(groups[1], 0);
    EXPECT_GT(groups[2], 0);
}

TEST(CannonLevels, TrunkOfLevel16HoldsEveryKind) {
    BoardHarness h;
    CM3* board = StartLevel(h, 16);
    ASSERT_NE(board, nullptr);
    const CM3TrunkItem* full = nullptr;
    int trunks = 0;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = board->GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_TRUNK) continue;
            ++trunks;
            const CM3TrunkItem* t = static_cast<const CM3TrunkItem*>(cell->Item);
            // Wants a trunk that has content but an empty NeedCells; if several fit, the last one
            // found is used.
            if (t->HasContent && t->NeedCells.empty()) full = t;
        }
    EXPECT_EQ(trunks, 8);
    ASSERT_NE(full, nullptr);
    std::set<std::string> kinds;
    std::set<std::pair<int, int>> pieceCells;
    for (const CM3TrunkItem::Content* e : full->ContentList) {
        // The kind number is part of the name, so the check for "coin1" is not met by another coin
        // kind.
        if (e->CoinKind) kinds.insert("coin" + std::to_string(e->CoinKind));
        if (e->Key) kinds.insert("key");
        if (e->Drop) kinds.insert("drop");
        if (e->Fire) kinds.insert("fire");
        if (e->Bonus) kinds.insert("bonus");
        if (e->ItemColour) {
            kinds.insert("item");
            // A set, so entries aimed at the same cell count once and the size below is the number
            // of different cells.
            pieceCells.insert({e->x, e->y});
        }
        if (e->StoneState) kinds.insert("stone");
        if (e->ButtonColour) kinds.insert("button");
        if (e->BombColour) kinds.insert("bomb");
        if (e->BoxVariant) kinds.insert("box");
        // Every target is a cell of the board, outside the trunks.
        const CM3Cell* target = board->GetCell(e->x, e->y);
        // Has to stop the test here, since the next check reads through the pointer.
        ASSERT_NE(target, nullptr) << e->x << "," << e->y;
        EXPECT_NE(CM3Item::GetType(target->Item), M3_ITEM_TRUNK) << e->x << "," << e->y;
    }
    for (const char* k : {"coin1", "key", "drop", "fire", "bonus", "item", "stone", "button", "bomb", "box"})
        EXPECT_EQ(kinds.count(k), 1u) << k;
    EXPECT_EQ(pieceCells.size(), 4u) << "the rectangle entry";
    EXPECT_GE(board->LevelInfo.CoinsNeeded, 5);
}
