// Trunks on the board: waking when no plain coin is left, opening from a hit next to the block
// (not when something covers it), the items released at their cells (holes and the edge of the
// grid included), the hand-over of an item released into the trunk's own cell, and the removal.
#include "tests/match3/cannon_board.h"

#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3StoneItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <gtest/gtest.h>

using cannon_test::CannonBoard;

namespace {

// A 2x2 trunk with its top-left at (col, row) holding `param`; the other three hold their cells.
CM3TrunkItem* Trunk(CannonBoard& b, int col, int row, const char* param) {
    CM3TrunkItem* top = nullptr;
    for (int i = 0; i < 4; ++i) {
        const int c = col + i / 2, r = row + i % 2;
        if (!b.board.GetCell(c, r)) continue;
        CM3TrunkItem* t = b.Put(c, r, new CM3TrunkItem());
        t->ParseParam(i == 0 ? param : "");
        if (i == 0) top = t;
    }
    return top;
}

// Frames of the cells until the trunk's items have all flown (bounded).
void RunUntilReleased(CannonBoard& b, CM3TrunkItem* trunk) {
    for (int i = 0; i < 600; ++i) {
        bool pending = false;
        for (const CM3TrunkItem::Content* c : trunk->ContentList) pending |= c->state < 2;
        if (!pending) return;
        b.Frame();
    }
}

}  // namespace

TEST(Trunk, WakesOnlyWithoutPlainCoinsAndNeeds) {
    CannonBoard b;
    CM3TrunkItem* first = Trunk(b, 2, 2, "Coin1 x=0 y=0");
    CM3TrunkItem* second = Trunk(b, 8, 2, "Need x=2 y=2 Key x=0 y=1");
    CM3CoinItem* coin = b.Put(15, 15, new CM3CoinItem());
    coin->SetKind(M3_COIN_PLAIN);
    const M3HitMask none = CannonBoard::Mask({});
    b.board.HitTrunks(none);
    EXPECT_EQ(first->State, 0);
    EXPECT_TRUE(b.board.ClosedTrunkLeft);
    coin->SetKind(M3_COIN_LOCKED);
    b.board.HitTrunks(none);
    EXPECT_EQ(first->State, 1);
    EXPECT_EQ(second->State, 0) << "its needed trunk still stands";
    // A hit next to the block opens it; opening sends the other trunks back to waiting.
    b.board.HitTrunks(CannonBoard::Mask({{4, 3}}));
    EXPECT_EQ(first->State, 2);
    EXPECT_TRUE(b.board.IsAnyTrunkOpening());
    EXPECT_EQ(static_cast<CM3TrunkItem*>(b.ItemAt(3, 3))->State, 0);
}

TEST(Trunk, CoveredBlockDoesNotOpen) {
    const char* covers[] = {"fog", "ice", "zhuk", "toggle space"};
    for (const char* what : covers) {
        CannonBoard b;
        CM3TrunkItem* trunk = Trunk(b, 5, 5, "Coin1 x=0 y=0");
        trunk->State = 1;
        CM3Cell* part = b.board.GetCell(6, 6);
        const std::string w = what;
        if (w == "fog") part->HasFog = true;
        if (w == "ice") part->HasIce = true;
        if (w == "zhuk") part->ZhukBlocks = true;
        if (w == "toggle space") part->IsToggleSpace = true;
        b.board.HitTrunks(CannonBoard::Mask({{5, 4}}));
        EXPECT_EQ(trunk->State, 1) << what;
        // A wall between the block and the hit cell keeps the hit out as well.
    }
    CannonBoard walled;
    CM3TrunkItem* trunk = Trunk(walled, 5, 5, "Coin1 x=0 y=0");
    trunk->State = 1;
    walled.board.GetCell(6, 5)->RightWallOn = true;
    walled.board.HitTrunks(CannonBoard::Mask({{7, 5}}));
    EXPECT_EQ(trunk->State, 1);
    walled.board.HitTrunks(CannonBoard::Mask({{7, 6}}));
    EXPECT_EQ(trunk->State, 2);
}

// Items fly to their cells and appear there, replacing what stood; an entry aimed at a hole
// releases nothing; the trunk at the grid's last column and row works with the cells it has.
TEST(Trunk, ReleasesIntoCellsSkippingHoles) {
    CannonBoard b;
    b.RemoveCell(18, 15);  // the block's lower-right cell is a hole
    b.RemoveCell(0, 0);
    CM3TrunkItem* trunk = Trunk(b, 17, 14, "Stone1 x=0-1 y=0 Coin1 x=3 y=3");
    int coinsNeeded = 0;
    CM3TrunkItem probe;
    probe.ParseParam("Stone1 x=0-1 y=0 Coin1 x=3 y=3", &coinsNeeded);
    EXPECT_EQ(coinsNeeded, 1);
    CM3StandartItem* old = b.Piece(3, 3);
    (void)old;
    trunk->State = 1;
    b.board.HitTrunks(CannonBoard::Mask({{16, 14}}));
    ASSERT_EQ(trunk->State, 2);
    RunUntilReleased(b, trunk);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(1, 0)), M3_ITEM_STONE);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(3, 3)), M3_ITEM_COIN);
    EXPECT_TRUE(b.ItemAt(3, 3)->Sparkle);
    EXPECT_EQ(b.board.GetCell(0, 0), nullptr);
    // All arrived: the three trunk items of the block are flagged and go.
    b.Frame();
    for (int i = 0; i < 3; ++i) {
        const CM3Item* part = b.ItemAt(17 + i / 2, 14 + i % 2);
        if (part) {
            EXPECT_TRUE(part->Removing);
        }
    }
    b.Frames(30);
    EXPECT_EQ(b.ItemAt(17, 14), nullptr);
    EXPECT_EQ(b.ItemAt(18, 14), nullptr);
}

// An item released into one of the trunk's own cells waits in that trunk and takes the cell
// once the trunk is gone; a second one released into the same cell replaces the first.
TEST(Trunk, ReleasedIntoOwnCellTakesItAfterwards) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 4, 4, "Key x=5 y=5 Stone1 x=5 y=5 Coin1 x=4 y=4");
    trunk->State = 1;
    b.board.HitTrunks(CannonBoard::Mask({{3, 4}}));
    RunUntilReleased(b, trunk);
    b.Frames(30);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(5, 5)), M3_ITEM_STONE);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(4, 4)), M3_ITEM_COIN);
    EXPECT_EQ(b.ItemAt(4, 5), nullptr);
    EXPECT_EQ(b.ItemAt(5, 4), nullptr);
}

// A trunk with content but no entry (only Need, or nothing that parses) goes at once.
TEST(Trunk, EmptyContentRemovesItself) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 9, 9, "Need x=1 y=1");
    EXPECT_TRUE(trunk->HasContent);
    b.Frame();
    EXPECT_TRUE(trunk->Removing);
}
