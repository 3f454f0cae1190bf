// Trunks on the board: waking when no plain coin is left, opening from a hit next to the block
// (not when something covers it), the items released at their cells (holes and the edge of the
// grid included), the hand-over of an item released into the trunk's own cell, and the removal.
#include "tests/match3/cannon_board.h"

#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3StoneItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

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
        if (w == "fog") part->HasFog = part->FogBlocks = true;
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
    // A coin aimed at a hole never comes: the level does not count it among the coins it needs.
    coinsNeeded = 0;
    CM3TrunkItem holed;
    holed.ParseParam("Coin1 x=0 y=0 Coin1 x=3 y=3 Coin1 x=18 y=15", &coinsNeeded);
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

// A bonus waiting for a trunk cell takes it when the trunk goes; the item the trunk held for that
// cell goes with it (the sanitizer pass sees it freed).
TEST(Trunk, PendingBonusTakesTheCellOfAReleasedItem) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 4, 4, "Stone1 x=5 y=5 Coin1 x=0 y=0");
    trunk->State = 1;
    b.board.GetCell(5, 5)->PendingBonusKind = M3_BONUS_ROCKET;
    b.board.HitTrunks(CannonBoard::Mask({{3, 4}}));
    RunUntilReleased(b, trunk);
    b.Frames(30);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(5, 5)), M3_ITEM_BONUS);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(0, 0)), M3_ITEM_COIN);
}

// A trunk with content but no entry (only Need, or nothing that parses) goes at once.
TEST(Trunk, EmptyContentRemovesItself) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 9, 9, "Need x=1 y=1");
    EXPECT_TRUE(trunk->HasContent);
    b.Frame();
    EXPECT_TRUE(trunk->Removing);
}

namespace {

// Where a picture point lands under the trunk's body transform.
struct Point {
    double x, y;
};
Point Body(const CM3TrunkItem& t, double px, double py) {
    return {(px - 54.0) * t.Pulse / 2.0 + 27.0 + t.X + t.JitterX - 10.0,
            (py - 54.0) * t.Pulse / 2.0 + 27.0 + t.Y + t.JitterY - 10.0};
}

}  // namespace

// Body, lid, lock and hinge, each once normally and once additively: the body transform scales the
// picture about (54, 54) by Pulse / 2 and places it at the jittered corner; the lid shakes by the
// second jitter after that transform; the lock swings about (95, 126) before it.
TEST(Trunk, BodyLidLockAndHingeTransforms) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 4, 5, "Key x=0 y=0");
    CM3Resources& res = b.board.Resources;
    res.Trunk = b.Picture(216, 216);
    res.TrunkCap = b.Picture(216, 120);
    res.TrunkLock = b.Picture(60, 80);
    res.TrunkHinge = b.Picture(200, 40);
    trunk->Appearing = 0;
    trunk->Pulse = 1.04;
    trunk->JitterX = 0.25;
    trunk->JitterY = -0.125;
    trunk->JitterX2 = 0.5;
    trunk->JitterY2 = -0.375;
    trunk->Tilt = 0.15;
    trunk->Glow = 0.2;
    trunk->LockAlpha = 0.5;
    b.pyx.quads.clear();
    trunk->Render(12);
    ASSERT_EQ(b.pyx.quads.size(), 8u);
    const std::vector<pyxQuad>& q = b.pyx.quads;
    const CSprite* pictures[4] = {res.Trunk, res.TrunkCap, res.TrunkLock, res.TrunkHinge};
    const double alphas[4] = {1.0, 0.5, 0.5, 0.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[2 * i].tex, pictures[i]->texture) << i;
        EXPECT_EQ(q[2 * i + 1].tex, pictures[i]->texture) << i;
        EXPECT_EQ(q[2 * i].blend, PYX_BLEND_ALPHABLEND) << i;
        EXPECT_NE(q[2 * i + 1].blend, PYX_BLEND_ALPHABLEND) << "the glow pass is additive " << i;
        EXPECT_NEAR(items_test::QuadAlpha(q[2 * i]), alphas[i], 0.01) << i;
        EXPECT_NEAR(items_test::QuadAlpha(q[2 * i + 1]), alphas[i] * 0.2, 0.01) << i;
    }
    // Body and hinge: the corners of the picture through the body transform.
    for (int part : {0, 3}) {
        const pyxQuad& quad = q[2 * part];
        const double w = pictures[part]->width, h = pictures[part]->height;
        const Point tl = Body(*trunk, 0, 0), br = Body(*trunk, w, h);
        EXPECT_NEAR(quad.v[0].x, tl.x, 1e-3) << part;
        EXPECT_NEAR(quad.v[0].y, tl.y, 1e-3) << part;
        EXPECT_NEAR(quad.v[2].x, br.x, 1e-3) << part;
        EXPECT_NEAR(quad.v[2].y, br.y, 1e-3) << part;
    }
    // At this pulse the body spans 112.32 px from (X - 10.83, Y - 11.205).
    EXPECT_NEAR(q[0].v[0].x, trunk->X - 10.83, 1e-3);
    EXPECT_NEAR(q[0].v[0].y, trunk->Y - 11.205, 1e-3);
    EXPECT_NEAR(q[0].v[2].x - q[0].v[0].x, 112.32, 1e-3);
    // The lid: the body transform, then the unscaled second jitter.
    const Point lidTl = Body(*trunk, 0, 0), lidBr = Body(*trunk, 216, 120);
    EXPECT_NEAR(q[2].v[0].x, lidTl.x + 0.5, 1e-3);
    EXPECT_NEAR(q[2].v[0].y, lidTl.y - 0.375, 1e-3);
    EXPECT_NEAR(q[2].v[2].x, lidBr.x + 0.5, 1e-3);
    EXPECT_NEAR(q[2].v[2].y, lidBr.y - 0.375, 1e-3);
    // The lock: each corner turned by Tilt about (95, 126) in the picture, then the body transform.
    const double c = std::cos(0.15), s = std::sin(0.15);
    const double corners[4][2] = {{0, 0}, {60, 0}, {60, 80}, {0, 80}};
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i][0] - 95.0, dy = corners[i][1] - 126.0;
        const Point p = Body(*trunk, 95.0 + dx * c - dy * s, 126.0 + dx * s + dy * c);
        EXPECT_NEAR(q[4].v[i].x, p.x, 1e-3) << i;
        EXPECT_NEAR(q[4].v[i].y, p.y, 1e-3) << i;
    }
}

// Layer 2 of an active trunk: the pulsing tile on each of the eight cells around the block that
// holds an idle standard piece, unless a wall stands between it and the block.
TEST(Trunk, TilesAroundTheActiveBlock) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 6, 6, "Key x=0 y=0");
    b.board.Resources.TrunkTile = b.Picture(64, 64);
    const int around[8][2] = {{5, 6}, {5, 7}, {6, 5}, {7, 5}, {8, 6}, {8, 7}, {6, 8}, {7, 8}};
    for (const auto& cell : around) b.Piece(cell[0], cell[1]);
    b.Piece(5, 5);  // a corner cell is not next to the block
    b.Piece(9, 6);
    b.board.GetCell(7, 7)->RightWallOn = true;          // between (7, 7) and (8, 7)
    static_cast<CM3StandartItem*>(b.ItemAt(6, 5))->Sparkle = 1;  // not idle
    trunk->ActiveFade = 0.5;
    trunk->TilePulseTime = 0.25;
    b.pyx.quads.clear();
    trunk->Render(2);
    std::set<std::pair<int, int>> drawn;
    for (const pyxQuad& q : b.pyx.quads) {
        EXPECT_NE(q.blend, PYX_BLEND_ALPHABLEND);
        EXPECT_NEAR(items_test::QuadAlpha(q), (0.4 + 0.3 * std::sin(1.0)) * 0.5, 0.01);
        drawn.insert({(int)std::lround((q.v[0].x - b.CellX(0)) / 64), (int)std::lround((q.v[0].y - b.CellY(0)) / 64)});
    }
    const std::set<std::pair<int, int>> want = {{5, 6}, {5, 7}, {7, 5}, {8, 6}, {6, 8}, {7, 8}};
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(b.pyx.quads.size(), want.size());
    trunk->ActiveFade = 0.0;
    b.pyx.quads.clear();
    trunk->Render(2);
    EXPECT_TRUE(b.pyx.quads.empty());
}

// A trunk whose block starts at the grid's last column and row has only its own cell: a hit next
// to it opens it, its items fly out, and it goes without reaching past the grid.
TEST(Trunk, AtTheLastColumnAndRow) {
    CannonBoard b;
    CM3TrunkItem* trunk = Trunk(b, 18, 15, "Stone1 x=0 y=0 Key x=17 y=14");
    ASSERT_NE(trunk, nullptr);
    b.board.HitTrunks(CannonBoard::Mask({}));
    ASSERT_EQ(trunk->State, 1);
    b.board.Resources.TrunkTile = b.Picture(64, 64);
    b.Piece(17, 15);
    trunk->ActiveFade = 1.0;
    b.pyx.quads.clear();
    trunk->Render(2);
    EXPECT_EQ(b.pyx.quads.size(), 1u);
    b.board.HitTrunks(CannonBoard::Mask({{17, 15}}));
    ASSERT_EQ(trunk->State, 2);
    RunUntilReleased(b, trunk);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(0, 0)), M3_ITEM_STONE);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(17, 14)), M3_ITEM_KEY);
    b.Frame();
    EXPECT_TRUE(trunk->Removing);
    b.Frames(30);
    EXPECT_EQ(b.ItemAt(18, 15), nullptr);
}

// What a released item does to its cell: the item standing there is killed, an item falling into
// it is deleted, a drop makes the cell a drop source, a zhuk entry spawns a zhuk instead of an item.
TEST(Trunk, ReleaseReplacesWhatStoodAndFell) {
    CannonBoard b;
    items_test::ItemsSound sound;
    ASSERT_TRUE(sound.ready);
    ASSERT_NE(sound.Add(b, M3_SND_ITEM_FROM_TRUNK, "item_from_trunk.ogg"), nullptr);
    CM3TrunkItem* trunk = Trunk(b, 8, 8, "Coin1 x=2 y=2 Drop x=3 y=3 Zhuk2 x=4 y=4 Bonus x=5 y=5");
    CM3StandartItem* standing = b.Piece(2, 2);
    b.AddCell(3, 3)->IncomingItem = CM3StandartItem::Create(0, nullptr, false);
    b.Piece(4, 4);
    trunk->State = 1;
    b.board.HitTrunks(CannonBoard::Mask({{8, 7}}));
    ASSERT_EQ(trunk->State, 2);
    EXPECT_FALSE(b.board.Sounds[M3_SND_ITEM_FROM_TRUNK]->IsPlaying());
    RunUntilReleased(b, trunk);
    EXPECT_TRUE(b.board.Sounds[M3_SND_ITEM_FROM_TRUNK]->IsPlaying());
    EXPECT_TRUE(standing->Dying) << "the piece that stood there was killed";
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(2, 2)), M3_ITEM_COIN);
    EXPECT_EQ(b.board.GetCell(3, 3)->IncomingItem, nullptr);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(3, 3)), M3_ITEM_DROP);
    EXPECT_EQ(b.board.GetCell(3, 3)->Attr[CM3Cell::A_Kaplja], 1);
    EXPECT_EQ(b.board.GetCell(4, 4)->ZhukKind, 2);
    EXPECT_EQ(CM3Item::GetType(b.ItemAt(4, 4)), M3_ITEM_STANDART) << "a zhuk takes no item's place";
    const CM3Item* rocket = b.ItemAt(5, 5);
    ASSERT_EQ(CM3Item::GetType(rocket), M3_ITEM_BONUS);
    EXPECT_EQ(static_cast<const CM3BonusItem*>(rocket)->Kind, M3_BONUS_ROCKET);
    for (const auto& cell : {std::make_pair(2, 2), std::make_pair(3, 3), std::make_pair(5, 5)}) {
        const CM3Item* item = b.ItemAt(cell.first, cell.second);
        EXPECT_EQ(item->Col, cell.first);
        EXPECT_EQ(item->TargetRow, cell.second);
        EXPECT_DOUBLE_EQ(item->X, b.CellX(cell.first));
        EXPECT_DOUBLE_EQ(item->Y, b.CellY(cell.second));
    }
}

// Waking up: a trunk without needs plays its sound; one with needs wakes silently once the trunks
// it needs are gone. (A lone trunk item here: the three companions of a block have no needs and
// play the sound on their own.)
TEST(Trunk, WakeSounds) {
    for (bool needs : {false, true}) {
        CannonBoard b;
        items_test::ItemsSound sound;
        ASSERT_TRUE(sound.ready);
        ASSERT_NE(sound.Add(b, M3_SND_TRUNK_ACTIVE, "trunk_active.ogg"), nullptr);
        CM3TrunkItem* needed = b.Put(2, 2, new CM3TrunkItem());
        needed->State = 2;  // open: its block is still on the board
        CM3TrunkItem* trunk = b.Put(8, 8, new CM3TrunkItem());
        trunk->ParseParam(needs ? "Need x=2 y=2 Key x=0 y=0" : "Key x=0 y=0");
        b.board.HitTrunks(CannonBoard::Mask({}));
        EXPECT_EQ(trunk->State, needs ? 0 : 1) << needs;
        b.board.GetCell(2, 2)->DeleteItem(false);
        b.board.HitTrunks(CannonBoard::Mask({}));
        EXPECT_EQ(trunk->State, 1) << needs;
        EXPECT_EQ(b.board.Sounds[M3_SND_TRUNK_ACTIVE]->IsPlaying(), !needs) << needs;
    }
}
