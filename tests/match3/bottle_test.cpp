// Bottles: drops of the column headed into them, filling from a drop-source cell while the board
// rests, the burst (once, with the six cells around it, not through walls or shields), and
// bottles that level files stack or cut short.
#include "tests/match3/hit_board.h"

#include <gtest/gtest.h>

using hit_test::HitBoard;

namespace {

// Plays bottles on small letter maps and on one level text, then reads back what their updates did
// to drops, neighbouring cells and debris. A bottle is filled by drops sinking in from the cell
// above, by direct AddDrop calls, or by writing Drops. IdleTime is set by hand because filling
// from a source depends on it, and time passes through explicit CellFrames, Update or Step calls.
// A burst is recognised by a DebrisList entry that points at the bottle's piece table.
int BottleDebris(const HitBoard& b) {
    int n = 0;
    for (const CItemDebris* d : b.board.DebrisList) n += d->table == &b.board.Resources.Pieces[M3_PIECES_BOTTLE];
    return n;
}

// Cell frames with the board kept idle, as it is while nothing moves.
void IdleFrames(HitBoard& b, int n) {
    for (int i = 0; i < n; ++i) {
        // Written again before each frame, so that whatever a frame does to IdleTime cannot end
        // the rest for the next one.
        b.board.IdleTime = 1.0;
        b.CellFrames(1);
    }
}

}  // namespace

TEST(Bottle, DropsOfTheColumnAboveAreHeadedIntoIt) {
    HitBoard b({"d0d", "1.1", "dd0", "1b0", "0B1"});
    // Column 1 now reads drop, hole, drop, bottle from the top, so one drop lies on each side of
    // the hole.
    b.Put(1, 0, new CM3KapljaItem());
    b.board.IdleTime = 0.0;
    static_cast<CM3BottleItem*>(b.ItemAt(1, 3))->Update(1.0 / 60.0);
    auto mode = [&](int c, int r) { return static_cast<CM3KapljaItem*>(b.ItemAt(c, r))->DropMode; };
    EXPECT_EQ(mode(1, 2), CM3KapljaItem::kIntoBottle);
    EXPECT_EQ(mode(1, 0), CM3KapljaItem::kNormal) << "the scan stops at the hole";
    EXPECT_EQ(mode(0, 2), CM3KapljaItem::kNormal) << "another column";
}

TEST(Bottle, ItFillsFromADropSourceWhileTheBoardRestsAndBurstsOnce) {
    HitBoard b({"012", "120", "2b1", "0B2", "123"});
    // The attribute makes the top cell a drop source, although it holds an ordinary piece for now.
    b.At(1, 0)->Attr[CM3Cell::A_Kaplja] = 1;
    CM3BottleItem* bottle = static_cast<CM3BottleItem*>(b.ItemAt(1, 2));
    b.board.IdleTime = 0.2;
    b.CellFrames(1);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(1, 0)), M3_ITEM_STANDART) << "not idle long enough";
    b.board.IdleTime = 0.6;
    // Updating the bottle alone shows that the drop at (1, 0) is made by the bottle's own update,
    // once IdleTime has gone from 0.2 to 0.6.
    static_cast<CM3BottleItem*>(bottle)->Update(1.0 / 60.0);
    ASSERT_EQ(CM3Item::GetType(b.ItemAt(1, 0)), M3_ITEM_DROP) << "the source made a drop";
    EXPECT_EQ(static_cast<CM3KapljaItem*>(b.ItemAt(1, 0))->DropMode, CM3KapljaItem::kIntoBottle);

    // Let the drops fall and sink: gravity is the board's, so move each drop down by hand.
    for (int round = 0; round < 3; ++round) {
        // Gives the bottle a frame to turn the source's piece into a drop again; in round 0 the
        // drop is already there.
        IdleFrames(b, 1);
        CM3Cell* source = b.At(1, 0);
        CM3Cell* above = b.At(1, 1);
        if (CM3Item::GetType(source->Item) == M3_ITEM_DROP && !above->Item->Removing) {
            // The old piece is freed before its pointer is overwritten, and the source is emptied
            // afterwards, so that the drop belongs to one cell.
            delete above->Item;
            above->Item = source->Item;
            source->Item = nullptr;
            b.Piece(1, 0, 3);
            // Row and TargetRow must agree, or the drop would still count as being on its way to
            // another row.
            above->Item->Row = above->Item->TargetRow = 1;
            above->Item->PlaceAtCell();
        }
        IdleFrames(b, 20);
        EXPECT_EQ(bottle->Drops, round + 1) << "round " << round;
        // The sunk drop is replaced by a piece, which the next round needs: it reads and deletes
        // the item here.
        b.Piece(1, 1, 4);
    }
    // The burst may have moved on within the last 20 frames, so either state is accepted.
    EXPECT_TRUE(bottle->Bursting || bottle->Removing);
    IdleFrames(b, 40);
    EXPECT_TRUE(bottle->Removing || bottle->Dying);
    EXPECT_EQ(BottleDebris(b), 1);
    IdleFrames(b, 60);
    EXPECT_EQ(BottleDebris(b), 1) << "a bottle bursts once";
    // By now the bottle may have been freed, so the cells are read and not the old pointer.
    EXPECT_EQ(b.ItemAt(1, 2), nullptr);
    EXPECT_EQ(b.ItemAt(1, 3), nullptr) << "its lower cell goes with it";
}

TEST(Bottle, ADropInFlightWhenTheThirdArrivesDoesNotStopTheBurst) {
    HitBoard b({"012", "2b1", "0B2", "123"});
    CM3BottleItem* bottle = static_cast<CM3BottleItem*>(b.ItemAt(1, 1));
    // One call more than the three that fill a bottle; the count has to stay at kFull and the
    // burst still has to come.
    for (int i = 0; i < 4; ++i) bottle->AddDrop();
    EXPECT_EQ(bottle->Drops, CM3BottleItem::kFull);
    IdleFrames(b, 40);
    EXPECT_EQ(BottleDebris(b), 1);
}

TEST(Bottle, TheBurstHitsTheSixCellsAroundIt) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        // A plain function pointer, so the lambdas given here cannot capture anything.
        void (*prepare)(HitBoard&);
        std::vector<std::pair<int, int>> hit, spared;
    };
    auto none = [](HitBoard&) {};
    const Case cases[] = {
        {"all six", {"012", "2b1", "0B2", "123"}, none,
         {{1, 0}, {1, 3}, {0, 1}, {0, 2}, {2, 1}, {2, 2}}, {{0, 0}, {2, 0}, {0, 3}, {2, 3}}},
        {"a shield facing the bottle", {"012", ">b1", "0B<", "123"}, none, {{1, 0}, {0, 2}, {2, 1}}, {{0, 1}, {2, 2}}},
        {"a shield facing away", {"012", "<b1", "0B>", "123"}, none, {{0, 1}, {2, 2}}, {}},
        {"walls between", {"012", "2b1", "0B2", "123"},
         [](HitBoard& b) {
             // The wall under (1, 0) cuts it off from the bottle's upper cell, the wall right of
             // (1, 2) cuts the lower cell off from (2, 2); (0, 1) stays open.
             b.At(1, 0)->BottomWallOn = true;
             b.At(1, 2)->RightWallOn = true;
         },
         {{0, 1}}, {{1, 0}, {2, 2}}},
        {"a one-cell bottle", {"012", "2b1", "012"}, none, {{1, 0}, {1, 2}, {0, 1}, {2, 1}}, {{0, 2}, {2, 2}, {0, 0}}},
    };
    for (const Case& k : cases) {
        HitBoard b(k.map);
        k.prepare(b);
        // All cells start from the same SinceHit, whatever the set-up left in them; holes are null
        // in this list.
        for (CM3Cell* cell : b.board.Cells)
            if (cell) cell->SinceHit = 1.0;
        CM3BottleItem* bottle = static_cast<CM3BottleItem*>(b.ItemAt(1, 1));
        for (int i = 0; i < 3; ++i) bottle->AddDrop();
        // Stops on the update that sets Removing, after 31/60 s at most. The cells themselves are
        // not updated, so the marks are read as the burst left them.
        for (int i = 0; i < 31 && !bottle->Removing; ++i) bottle->Update(1.0 / 60.0);
        ASSERT_TRUE(bottle->Removing) << k.name;
        for (const auto& at : k.hit) EXPECT_TRUE(b.Marked(at.first, at.second)) << k.name << " " << at.first << "," << at.second;
        for (const auto& at : k.spared)
            EXPECT_FALSE(b.Marked(at.first, at.second)) << k.name << " " << at.first << "," << at.second;
    }
}

namespace {

std::string ColumnLevel(const std::vector<std::string>& cells) {
    std::string text = "<Level><Item fname=\"kind\" />";
    for (size_t r = 0; r < cells.size(); ++r)
        text += "<Line num=\"" + std::to_string(r) + "\"><Cell num=\"0\" " + cells[r] + " /></Line>";
    return text + "</Level>";
}

}  // namespace

TEST(Bottle, LevelFilesStackingBottlesGetTwoCellsAtMost) {
    board_test::BoardHarness h;
    h.UseBoardDef(64, 64);
    h.UseLevelTable(1);
    h.AddKindPictures({"kind"});
    // Rows 1 to 4 all ask for a bottle: 1 and 2 become one bottle, 3 is refused, and 4 starts
    // another that has no second cell.
    CM3* board = h.Start(ColumnLevel({"Kaplja=\"1\"", "Bottle=\"1\"", "Bottle=\"1\"", "Bottle=\"1\"", "Bottle=\"1\"", "Kaplja=\"1\""}));
    ASSERT_NE(board, nullptr);
    // The cast is unchecked, so the item type is asserted before a row is first read through it.
    auto bottle = [&](int row) { return static_cast<CM3BottleItem*>(h.Item(0, row)); };
    ASSERT_EQ(h.ItemType(0, 1), M3_ITEM_BOTTLE);
    EXPECT_TRUE(bottle(1)->Active);
    ASSERT_EQ(h.ItemType(0, 2), M3_ITEM_BOTTLE);
    EXPECT_FALSE(bottle(2)->Active);
    EXPECT_NE(h.ItemType(0, 3), M3_ITEM_BOTTLE) << "a third cell would never empty";
    ASSERT_EQ(h.ItemType(0, 4), M3_ITEM_BOTTLE) << "a new bottle starts below it";
    EXPECT_TRUE(bottle(4)->Active);
    EXPECT_EQ(h.ItemType(0, 5), M3_ITEM_DROP);
    // Both full bottles burst, the one-cell bottle too, with nothing below it read.
    bottle(1)->Drops = bottle(4)->Drops = 3;
    // Nothing is expected afterwards; the steps just have to run through both bursts without a
    // crash.
    h.Step(120);
}
