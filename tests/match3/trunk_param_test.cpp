// The trunk's content text: keywords, coordinates and rectangles, what is skipped, and that every
// text ends its reading.
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One content entry as "<field>=<value>@x,y", for comparing whole lists.
std::string Describe(const CM3TrunkItem::Content& c) {
    std::string what;
    auto add = [&](const char* name, int v) {
        if (v) what += std::string(name) + "=" + std::to_string(v);
    };
    add("coin", c.CoinKind);
    add("key", c.Key);
    add("drop", c.Drop);
    add("fire", c.Fire);
    add("bonus", c.Bonus);
    add("item", c.ItemColour);
    add("stone", c.StoneState);
    add("button", c.ButtonColour);
    add("bomb", c.BombColour);
    add("box", c.BoxVariant);
    add("zhuk", c.ZhukKind);
    return what + "@" + std::to_string(c.x) + "," + std::to_string(c.y);
}

std::vector<std::string> Entries(const CM3TrunkItem& t) {
    std::vector<std::string> out;
    for (const CM3TrunkItem::Content* c : t.ContentList) out.push_back(Describe(*c));
    return out;
}

}  // namespace

TEST(TrunkParam, EntriesFromText) {
    struct Case {
        const char* param;
        std::vector<std::string> entries;
        int coinsNeeded;
    };
    const Case cases[] = {
        {"Coin1 x=3 y=4", {"coin=1@3,4"}, 1},
        {"Coin8x=3y=4", {"coin=8@3,4"}, 0},  // a right half is not counted
        {"Key x=0 y=0 Drop x=18 y=15", {"key=1@0,0", "drop=1@18,15"}, 0},
        {"Fire x=1 y=2 Bonus x=2 y=3 Zhuk3 x=4 y=5", {"fire=1@1,2", "bonus=1@2,3", "zhuk=3@4,5"}, 0},
        {"Item4 x=1 y=1 Stone2 x=2 y=2", {"item=4@1,1", "stone=2@2,2"}, 0},
        {"Button1 x=1 y=1 Bomb2 x=2 y=2", {"button=1@1,1", "bomb=2@2,2"}, 0},
        // Box 0 is a plain box with its picture chosen at random; 1..4 are shielded.
        {"Box0 x=1 y=1 Box3 x=2 y=1", {"box=5@1,1", "box=3@2,1"}, 0},
        // A rectangle: rows outer, columns inner, one copy of the item per cell.
        {"Coin2 x=3-4 y=6-7", {"coin=2@3,6", "coin=2@4,6", "coin=2@3,7", "coin=2@4,7"}, 4},
        // Spaces anywhere are removed before reading; text before a keyword is skipped.
        {"junk C o i n 1  x = 1 2  y = 1", {"coin=1@12,1"}, 1},
        // Out of range coordinates skip the entry, the rest is still read.
        {"Coin1 x=19 y=0 Coin1 x=0 y=16 Coin1 x=5 y=5", {"coin=1@5,5"}, 1},
        {"Coin1 x=4-2 y=0 Key x=1 y=1", {"key=1@1,1"}, 0},
        // A value out of range for its kind would release nothing: skipped.
        {"Item0 x=1 y=1 Stone7 x=1 y=1 Bomb3 x=1 y=1 Button0 x=1 y=1 Coin0 x=1 y=1 Box9 x=1 y=1", {}, 0},
        {"Coinx x=1 y=1", {}, 0},
        // Zhuks come in kinds 1..5.
        {"Zhuk5 x=1 y=1 Zhuk6 x=2 y=2 Zhuk0 x=3 y=3 Zhuk1 x=4 y=4", {"zhuk=5@1,1", "zhuk=1@4,4"}, 0},
        // Huge numbers are clamped, never wrap into range.
        {"Coin1 x=4294967299 y=1 Coin1 x=1 y=99999999999999999999", {}, 0},
        // A keyword without "x=" or "y=" after it ends nothing but its own entry.
        {"Coin1 y=1 x=", {}, 0},
        {"Key x=1 Coin1 x=2 y=3", {"key=1@1,3"}, 0},
        {"Coin1 x= y=2 Key x=5 y=6", {"key=1@5,6"}, 0},
    };
    for (const Case& c : cases) {
        CM3TrunkItem trunk;
        int coins = 0;
        trunk.ParseParam(c.param, &coins);
        EXPECT_EQ(Entries(trunk), c.entries) << c.param;
        EXPECT_EQ(coins, c.coinsNeeded) << c.param;
        EXPECT_TRUE(trunk.HasContent) << c.param;
    }
}

TEST(TrunkParam, NeedCellsAndEmptyText) {
    CM3TrunkItem empty;
    empty.ParseParam("");
    EXPECT_FALSE(empty.HasContent);
    EXPECT_TRUE(empty.ContentList.empty());

    CM3TrunkItem needs;
    // A need takes the first cell of its range, also of a range given backwards; both ends must
    // lie on the grid.
    needs.ParseParam("Need x=2 y=3 Need x=5-6 y=1 Need x=30 y=1 Need x=7-3 y=4-1 Need x=1-19 y=1");
    EXPECT_TRUE(needs.HasContent);
    EXPECT_TRUE(needs.ContentList.empty());
    const std::vector<std::pair<int, int>> want = {{2, 3}, {5, 1}, {7, 4}};
    EXPECT_EQ(needs.NeedCells, want);
}

TEST(TrunkParam, LongTextIsCutAndStillRead) {
    std::string param = "Coin1 x=1 y=1";
    param += std::string(CM3TrunkItem::kMaxParamLength, 'z');
    param += "Coin1 x=2 y=2";
    CM3TrunkItem trunk;
    trunk.ParseParam(param);
    EXPECT_EQ(Entries(trunk), std::vector<std::string>{"coin=1@1,1"});
}
