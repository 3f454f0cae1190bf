// A power-up through the whole board: the player's swap makes a run of four, the run goes, a
// dynamite forms in the swapped cell, two clicks set it off and its blast clears it.
#include "match3/items/CM3BonusItem.h"
#include "tests/support/BoardHarness.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace board_test;

namespace {

// An 8 x 8 field of colours 1..3 without runs; row 5 holds 0 0 . 0 with the missing 0 above the
// gap, so swapping (4,4) with (4,5) makes a run of four. A coin in a far corner keeps the level
// going.
std::string RunOfFourLevel() {
    std::ostringstream text;
    text << "<Level TimeLimit=\"300\" MovesLimit=\"40\">";
    for (const char* k : {"gem_a", "gem_b", "gem_c", "gem_d"}) text << "<Item fname=\"" << k << "\" />";
    for (int r = 0; r < 8; ++r) {
        text << "<Line num=\"" << r << "\">";
        for (int c = 0; c < 8; ++c) {
            int colour = 1 + (c + 2 * r) % 3;
            if ((r == 5 && (c == 2 || c == 3 || c == 5)) || (r == 4 && c == 4)) colour = 0;
            if (r == 0 && c == 7) text << "<Cell num=\"7\" Coin=\"1\" />";  // the level's goal, far away
            else text << "<Cell num=\"" << c << "\" Item=\"" << colour + 1 << "\" />";
        }
        text << "</Line>";
    }
    text << "</Level>";
    return text.str();
}

const CM3BonusItem* BonusAt(const BoardHarness& h, int c, int r) {
    const CM3Item* item = h.Item(c, r);
    return CM3Item::GetType(item) == M3_ITEM_BONUS ? static_cast<const CM3BonusItem*>(item) : nullptr;
}

}  // namespace

TEST(BonusPlay, ASwappedRunOfFourMakesADynamiteThatTwoClicksSetOff) {
    BoardHarness h(3);
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c", "gem_d"});
    CM3* board = h.Start(RunOfFourLevel());
    ASSERT_TRUE(h.Settle());
    M3Snapshot snapshot;
    board->SnapshotItems(&snapshot);
    ASSERT_EQ(0, board->FindMatches(snapshot, nullptr)) << h.Picture();
    ASSERT_TRUE(board->CanSwap(4, 4, 4, 5));

    board->Swap(4, 4, 4, 5);
    const CM3BonusItem* dynamite = nullptr;
    for (int frame = 0; frame < 300 && !dynamite; ++frame) {
        h.Step();
        dynamite = BonusAt(h, 4, 5);
    }
    ASSERT_NE(nullptr, dynamite) << h.Picture();
    EXPECT_EQ(M3_BONUS_DYNAMITE, dynamite->Kind);
    EXPECT_FALSE(dynamite->StartFade);  // made in play: no level-start fade
    for (int c : {2, 3, 5}) EXPECT_NE(M3_ITEM_BONUS, h.ItemType(c, 5)) << c;

    h.Step(60);  // past its appearing
    ASSERT_EQ(dynamite, BonusAt(h, 4, 5)) << "nothing else set it off";
    board->OnBonusClick(4, 5);
    board->OnBonusClick(4, 5);
    EXPECT_TRUE(dynamite->Activated);
    EXPECT_EQ(1, board->BonusesUsed);
    h.Step(120);
    EXPECT_EQ(nullptr, BonusAt(h, 4, 5));
}
