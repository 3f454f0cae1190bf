// The item base's movement: falls and slides with their speeds, swaps with their commit or
// swap-back, the landing wobble, the countdown and the chain fade-in.
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/match3/items_board.h"

#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CBpsParam.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace items_test;

namespace {

// Makes a piece of the given colour that belongs to no cell yet. Put hands it to a cell; a test
// that does not place it must free it itself.
CM3StandartItem* Piece(int colour) { return CM3StandartItem::Create(colour, nullptr, false); }

// Puts the item at the start of a one-cell move, straight or diagonal, with Col and Row still
// naming the cell it leaves. FallSpeed and SlideStarted are not touched, so whatever the last move
// left in them carries over into this one.
void StartFall(CM3Item* item, int toCol, int toRow) {
    item->TargetCol = toCol;
    item->TargetRow = toRow;
    item->Falling = 1;
    item->FallProgress = 0.0;
    item->Landed = 0;
}

// What the gravity code does when an item arrives: it takes the target cell and stops falling.
void Settle(CM3Item* item) {
    item->Col = item->TargetCol;
    item->Row = item->TargetRow;
    item->Falling = 0;
    item->Wobble = 1;
}

// Sets both items off towards each other's cell. The targets are read from Col and Row, which the
// loop does not change, so the second item still sees the first one's real cell. With valid false
// the two run in and back instead of changing places.
void StartSwap(CM3Item* a, CM3Item* b, bool valid) {
    for (CM3Item* item : {a, b}) {
        CM3Item* other = item == a ? b : a;
        item->Swapping = 1;
        item->SwapBack = 0;
        item->SwapProgress = 0.0;
        item->SwapValid = valid;
        item->TargetCol = other->Col;
        item->TargetRow = other->Row;
    }
}

// An accepted swap of the two, run until `first` (updated first in every frame) commits it.
void CommitSwap(CM3Item* first, CM3Item* second) {
    StartSwap(first, second, true);
    // A swap covers 6 cells a second, so a step of 0.05 adds 0.3: three steps give 0.9, and the
    // fourth passes 1 and commits. The second item needs no update, as the commit ends the swap
    // for both.
    for (int i = 0; i < 4; ++i) first->Update(0.05);
}

}  // namespace

TEST(ItemBase, DefaultsAndSerials) {
    ItemsBoard b;
    const int before = g_M3ItemSerial;
    std::unique_ptr<CM3StandartItem> first(Piece(0));
    std::unique_ptr<PlainItem> second(new PlainItem(M3_ITEM_DROP));
    EXPECT_EQ(first->Serial, before);
    EXPECT_EQ(second->Serial, before + 1);
    EXPECT_EQ(g_M3ItemSerial, before + 2);
    EXPECT_EQ(first->FallSpeed, 6.0);
    EXPECT_EQ(first->SlideStarted, 1);
    EXPECT_EQ(first->Countdown, 0.0);
    EXPECT_EQ(first->SparkleFx, nullptr);
    EXPECT_EQ(CM3Item::GetType(first.get()), M3_ITEM_STANDART);
    EXPECT_EQ(CM3Item::GetType(nullptr), -1);
}

TEST(ItemBase, LayerTable) {
    struct { int type; std::vector<int> layers; } rows[] = {
        {M3_ITEM_STANDART, {12, 25}}, {M3_ITEM_BOMB, {8, 25}}, {M3_ITEM_BUTTON, {2, 8, 25, 31}},
        {M3_ITEM_DROP, {15, 25}}, {M3_ITEM_COIN, {11, 25}}, {M3_ITEM_BOX, {20, 25}},
        {M3_ITEM_STONE, {18, 19, 25}}, {M3_ITEM_LEAF, {12}}, {M3_ITEM_BONUS, {16, 25}}, {M3_ITEM_KEY, {15}},
        {M3_ITEM_FIRESOURCE, {10, 25}}, {M3_ITEM_CANNON, {14, 25, 31}}, {M3_ITEM_TOGGLEBUTTON, {22, 25}},
        {M3_ITEM_TRUNK, {2, 12, 25, 35}}, {M3_ITEM_BOTTLE, {12, 25}},
    };
    for (auto& r : rows) {
        // Runs from -1 up to and including M3_LAYER_COUNT, so one number outside the valid range
        // is asked at each end and must give false.
        for (int layer = -1; layer <= M3_LAYER_COUNT; ++layer) {
            const bool listed = std::find(r.layers.begin(), r.layers.end(), layer) != r.layers.end();
            EXPECT_EQ(M3TypeDrawsOnLayer(r.type, layer), listed) << "type " << r.type << " layer " << layer;
        }
    }
    for (int type : {0, 16, -1})
        for (int layer = 0; layer < M3_LAYER_COUNT; ++layer) EXPECT_FALSE(M3TypeDrawsOnLayer(type, layer));
}

// A straight fall starts at 6 cells a second and gains 50 a second each second.
TEST(ItemFall, StraightFallPositions) {
    ItemsBoard b;
    b.AddCell(2, 2);
    CM3Item* item = b.Put(2, 1, Piece(0));
    StartFall(item, 2, 2);
    // Set to nonzero values so that the zeros checked after the fall show that a moving item
    // resets them.
    b.board.IdleTime = 3.0;
    b.board.HelpPage = 4;
    // Each step moves with the old speed and raises it afterwards: 6 * 0.02 = 0.12 and then 6 + 50
    // * 0.02 = 7, next 0.12 + 7 * 0.02 = 0.26. The sixth step would reach 0.80 + 11 * 0.02 = 1.02
    // but is cut to 1.0, and Landed is set.
    struct { double progress, speed; uint8_t landed; } steps[] = {
        {0.12, 7.0, 0}, {0.26, 8.0, 0}, {0.42, 9.0, 0}, {0.60, 10.0, 0}, {0.80, 11.0, 0}, {1.0, 12.0, 1},
    };
    for (auto& s : steps) {
        item->Update(0.02);
        EXPECT_NEAR(item->FallProgress, s.progress, 1e-9);
        EXPECT_NEAR(item->FallSpeed, s.speed, 1e-9);
        EXPECT_EQ(item->Landed, s.landed);
        EXPECT_DOUBLE_EQ(item->X, b.CellX(2));
        EXPECT_NEAR(item->Y, b.CellY(1) + 64.0 * s.progress, 1e-6);
        EXPECT_EQ(item->SlideStarted, 0);
    }
    EXPECT_EQ(b.board.IdleTime, 0.0);
    EXPECT_EQ(b.board.HelpPage, 0);
    // Still falling at its target until gravity settles it: it stays there.
    item->Update(0.02);
    EXPECT_EQ(item->FallProgress, 1.0);
    EXPECT_NEAR(item->Y, b.CellY(2), 1e-9);
}

TEST(ItemFall, SpeedCarriesAcrossCellsUpToTheCap) {
    ItemsBoard b;
    for (int r = 0; r < M3_ROWS; ++r) b.AddCell(0, r);
    CM3Item* item = b.Put(0, 0, Piece(0));
    StartFall(item, 0, 1);
    double previous = item->FallSpeed;
    int landings = 0;
    // A step of 0.01 adds 0.5 to the speed, so going from 6 to 60 takes 108 steps and the
    // remaining 92 run at the cap.
    for (int i = 0; i < 200; ++i) {
        item->Update(0.01);
        EXPECT_GE(item->FallSpeed, previous);
        EXPECT_LE(item->FallSpeed, 60.0);
        previous = item->FallSpeed;
        if (item->Landed) {
            ++landings;
            // Falling on at once: the speed is kept, not reset. At the bottom it starts over at
            // the top, as through a tall column.
            item->Col = item->TargetCol;
            item->Row = item->TargetRow == M3_ROWS - 1 ? 0 : item->TargetRow;
            StartFall(item, 0, item->Row + 1);
            EXPECT_EQ(item->FallSpeed, previous);
        }
    }
    EXPECT_GE(landings, 30);
    EXPECT_EQ(item->FallSpeed, 60.0);
}

// How a sideways slide starts depends on what came before it.
TEST(ItemFall, SlideSpeeds) {
    // A slide moves at 0.7 of FallSpeed and gains 5 a second each second. With SlideStarted clear
    // the speed itself is first cut to 0.7: 12 becomes 8.4, the progress is 8.4 * 0.02 * 0.7 =
    // 0.1176 and the new speed 8.4 + 5 * 0.02 = 8.5. With the flag set there is no cut, so 20 just
    // becomes 20.1.
    struct {
        const char* what;
        double speedBefore;
        uint8_t slideStarted;  // set: created, or after a wobble, or already sliding
        double progress, speedAfter;
    } rows[] = {
        {"first move after creation keeps its speed", 6.0, 1, 6.0 * 0.02 * 0.7, 6.1},
        {"after a straight fall: 0.7 of the speed", 12.0, 0, 8.4 * 0.02 * 0.7, 8.5},
        {"after a fast fall: capped at 42", 60.0, 0, 42.0 * 0.02 * 0.7, 42.0},
        {"sliding on: no new cut", 20.0, 1, 20.0 * 0.02 * 0.7, 20.1},
    };
    for (auto& r : rows) {
        ItemsBoard b;
        b.AddCell(3, 3);
        CM3Item* item = b.Put(2, 2, Piece(0));
        item->FallSpeed = r.speedBefore;
        item->SlideStarted = r.slideStarted;
        StartFall(item, 3, 3);
        item->Update(0.02);
        EXPECT_NEAR(item->FallProgress, r.progress, 1e-9) << r.what;
        EXPECT_NEAR(item->FallSpeed, r.speedAfter, 1e-9) << r.what;
        // The first slide step sets the flag, so the cut is made once and not again in every
        // frame.
        EXPECT_EQ(item->SlideStarted, 1) << r.what;
        // Diagonally between the two cells.
        EXPECT_NEAR(item->X, b.CellX(2) + 64.0 * r.progress, 1e-6) << r.what;
        EXPECT_NEAR(item->Y, b.CellY(2) + 64.0 * r.progress, 1e-6) << r.what;
    }
}

// The landing sound plays once on arrival, not in every frame the item waits to be settled.
TEST(ItemFall, LandingSoundOnce) {
    ItemsBoard b;
    // Declared after the board, so it is destroyed first and shuts down while the board's harness
    // still exists.
    ItemsSound sound;
    ASSERT_TRUE(sound.ready);
    CSoundEffect* drop = sound.Add(b, M3_SND_ITEM_DROP, "item_drop.ogg");
    ASSERT_NE(drop, nullptr);

    b.AddCell(1, 1);
    CM3Item* item = b.Put(1, 0, Piece(0));
    StartFall(item, 1, 1);
    while (!item->Landed) {
        EXPECT_FALSE(drop->IsPlaying()) << "no sound before the landing";
        item->Update(0.02);
    }
    EXPECT_TRUE(drop->IsPlaying());
    // Playback moves only when frames are mixed, so this brings the cursor off 0. A second start
    // during the updates below would put it back to 0 and show up in the comparison.
    sound.Mix(1000);
    const uint32_t played = ItemsSound::Position(drop);
    ASSERT_GT(played, 0u);
    for (int i = 0; i < 3; ++i) item->Update(0.02);  // waiting at the target, not yet settled
    EXPECT_EQ(ItemsSound::Position(drop), played) << "the sound was started again while the item waited";

    // A new fall lands again and is heard again.
    Settle(item);
    item->Wobble = 0;
    sound.Mix(4000);
    b.AddCell(1, 2);
    StartFall(item, 1, 2);
    while (!item->Landed) item->Update(0.02);
    EXPECT_EQ(ItemsSound::Position(drop), 0u) << "restarted from the beginning";
}

TEST(ItemSwap, AcceptedSwapCommits) {
    ItemsBoard b;
    CM3Item* a = b.Put(2, 2, Piece(0));
    CM3Item* c = b.Put(3, 2, Piece(1));
    StartSwap(a, c, true);
    const double offsets[] = {0.3, 0.6, 0.9};
    for (double t : offsets) {
        a->Update(0.05);
        c->Update(0.05);
        EXPECT_NEAR(a->X, b.CellX(2) + 64.0 * t, 1e-6);
        EXPECT_NEAR(c->X, b.CellX(3) - 64.0 * t, 1e-6);
        EXPECT_EQ(b.ItemAt(2, 2), a) << "cells change only at the commit";
    }
    a->Update(0.05);  // past 1: the first one updated commits both
    // The partner has had one update fewer, yet its swap ends too: whichever item passes 1 first
    // exchanges both in their cells and sets both positions.
    EXPECT_FALSE(a->Swapping);
    EXPECT_FALSE(c->Swapping);
    EXPECT_EQ(b.ItemAt(3, 2), a);
    EXPECT_EQ(b.ItemAt(2, 2), c);
    EXPECT_EQ(a->Col, 3);
    EXPECT_EQ(c->Col, 2);
    EXPECT_DOUBLE_EQ(a->X, b.CellX(3));
    EXPECT_DOUBLE_EQ(c->X, b.CellX(2));
    c->Update(0.05);  // the partner is at rest in its new cell
    EXPECT_DOUBLE_EQ(c->X, b.CellX(2));
}

TEST(ItemSwap, RefusedSwapRunsInAndBack) {
    ItemsBoard b;
    CM3Item* a = b.Put(4, 5, Piece(0));
    CM3Item* c = b.Put(4, 6, Piece(1));
    StartSwap(a, c, false);
    // Offsets towards the partner's cell after each 0.05 s: in over 1/6 s, then back over 1/6 s.
    const double offsets[] = {0.3, 0.6, 0.9, 1.0, 0.7, 0.4, 0.1, 0.0};
    for (double t : offsets) {
        a->Update(0.05);
        c->Update(0.05);
        EXPECT_NEAR(a->Y, b.CellY(5) + 64.0 * t, 1e-6) << t;
        EXPECT_NEAR(c->Y, b.CellY(6) - 64.0 * t, 1e-6) << t;
        EXPECT_EQ(b.ItemAt(4, 5), a);
        EXPECT_EQ(b.ItemAt(4, 6), c);
    }
    EXPECT_FALSE(a->Swapping);
    EXPECT_FALSE(c->Swapping);
    EXPECT_EQ(a->Row, 5);
    EXPECT_EQ(c->Row, 6);
}

// The commit trusts nothing it finds at the target: without a true partner nothing changes hands.
TEST(ItemSwap, CommitChecksThePartner) {
    // EmptyTarget keeps the cell with no item in it, HoleTarget has no cell at all, and the last
    // two have an item there that is not swapping with ours.
    enum Setup { EmptyTarget, HoleTarget, PartnerAtRest, PartnerHeadsElsewhere };
    for (Setup setup : {EmptyTarget, HoleTarget, PartnerAtRest, PartnerHeadsElsewhere}) {
        ItemsBoard b;
        CM3Item* a = b.Put(2, 2, Piece(0));
        CM3Item* other = nullptr;
        if (setup == HoleTarget) b.RemoveCell(3, 2);
        if (setup == PartnerAtRest || setup == PartnerHeadsElsewhere) other = b.Put(3, 2, Piece(1));
        a->Swapping = 1;
        a->SwapValid = 1;
        a->TargetCol = 3;
        a->TargetRow = 2;
        // The targets match our cell here, so only the Swapping flag, which is not set, tells that
        // this item is no partner.
        if (setup == PartnerAtRest) {
            // Its targets still name our cell from a swap it ran back earlier.
            other->TargetCol = 2;
            other->TargetRow = 2;
        }
        // Here the flag is set, and it is the target (3, 3) instead of (2, 2) that rules the item
        // out.
        if (setup == PartnerHeadsElsewhere) {
            other->Swapping = 1;
            other->TargetCol = 3;
            other->TargetRow = 3;
        }
        for (int i = 0; i < 4; ++i) a->Update(0.05);
        EXPECT_FALSE(a->Swapping) << setup;
        EXPECT_EQ(a->Col, 2) << setup;
        EXPECT_EQ(b.ItemAt(2, 2), a) << setup;
        EXPECT_EQ(b.ItemAt(3, 2), other) << setup;
        EXPECT_DOUBLE_EQ(a->X, b.CellX(2)) << setup;
        if (other) {
            EXPECT_EQ(other->Col, 3) << setup;
        }
    }
}

// Pairs with their own rules when a swap commits.
TEST(ItemSwap, SpecialPairs) {
    struct Side { int type; int kindOrColour; };
    // In these rows a bonus ends with Pending 1, except the star swapped with a drop, which offers
    // no piece's colour. PartnerColour is the colour of the piece on the other side, or -1 when
    // that side is a drop or another bonus.
    struct {
        const char* what;
        Side a, b;
        int pendingA, pendingB;   // bonuses only, -1 otherwise
        int partnerA, partnerB;   // partner colour of a bonus
    } rows[] = {
        {"bonus with a piece", {M3_ITEM_BONUS, M3_BONUS_ROCKET}, {M3_ITEM_STANDART, 4}, 1, -1, 4, -1},
        {"piece with a bonus", {M3_ITEM_STANDART, 2}, {M3_ITEM_BONUS, M3_BONUS_DYNAMITE}, -1, 1, -1, 2},
        {"bonus with a drop", {M3_ITEM_BONUS, M3_BONUS_DYNABOX}, {M3_ITEM_DROP, 0}, 1, -1, -1, -1},
        {"two bonuses", {M3_ITEM_BONUS, M3_BONUS_ROCKET}, {M3_ITEM_BONUS, M3_BONUS_DICE}, 1, 1, -1, -1},
        {"star with a piece", {M3_ITEM_BONUS, M3_BONUS_STAR}, {M3_ITEM_STANDART, 0}, 1, -1, 0, -1},
        {"star without a piece's colour", {M3_ITEM_BONUS, M3_BONUS_STAR}, {M3_ITEM_DROP, 0}, 0, -1, -1, -1},
    };
    auto make = [](const Side& s) -> CM3Item* {
        if (s.type == M3_ITEM_STANDART) return Piece(s.kindOrColour);
        if (s.type == M3_ITEM_BONUS) {
            CM3BonusItem* bonus = new CM3BonusItem();
            bonus->SetKind(s.kindOrColour);
            return bonus;
        }
        return new PlainItem(s.type);
    };
    for (auto& r : rows) {
        ItemsBoard b;
        CM3Item* a = b.Put(5, 5, make(r.a));
        CM3Item* c = b.Put(5, 4, make(r.b));
        CommitSwap(a, c);
        ASSERT_EQ(b.ItemAt(5, 4), a) << r.what;
        for (auto [item, pending, partner] : {std::make_tuple(a, r.pendingA, r.partnerA),
                                              std::make_tuple(c, r.pendingB, r.partnerB)}) {
            // A side that is not a bonus is left out before the cast, which would be invalid for
            // it.
            if (pending < 0) continue;
            const CM3BonusItem* bonus = static_cast<const CM3BonusItem*>(item);
            EXPECT_EQ(bonus->Pending, pending) << r.what;
            EXPECT_EQ(bonus->PartnerColour, partner) << r.what;
            if (partner >= 0) {
                // The stored partner position is the one after the commit. In the first row the
                // bonus goes from row 5 to row 4 and the piece the other way, so PartnerRow is 5.
                const CM3Item* other = item == a ? c : a;
                EXPECT_EQ(bonus->PartnerCol, other->Col) << r.what;
                EXPECT_EQ(bonus->PartnerRow, other->Row) << r.what;
            }
        }
    }
}

// A piece swapped with a key that could not start moving is marked for the key's slide rule.
TEST(ItemSwap, KeyThatDoesNotMoveBlocksThePiece) {
    // The item updated first makes the commit, so both orders are run: the mark has to land on the
    // piece whether the key or the piece commits.
    for (bool keyFirst : {true, false}) {
        ItemsBoard b;
        // No locked coin beside it on this bare board: the unlock never starts.
        CM3Item* key = b.Put(keyFirst ? 1 : 2, 1, new CM3KeyItem());
        CM3StandartItem* piece = b.Put(keyFirst ? 2 : 1, 1, Piece(3));
        if (keyFirst)
            CommitSwap(key, piece);
        else
            CommitSwap(piece, key);
        EXPECT_EQ(piece->KeyBlocked, 1) << keyFirst;
    }
    ItemsBoard b;
    CM3StandartItem* x = b.Put(1, 1, Piece(0));
    CM3StandartItem* y = b.Put(2, 1, Piece(1));
    CommitSwap(x, y);
    EXPECT_EQ(x->KeyBlocked, 0);
    EXPECT_EQ(y->KeyBlocked, 0);
}

TEST(ItemWobble, TwoPeriodsFadingOutAfterLanding) {
    ItemsBoard b;
    CM3Item* item = b.Put(1, 1, Piece(0));
    item->Wobble = 1;
    // FallSpeed and SlideStarted are moved off their starting values so that the end of the wobble
    // can be seen to put them back to 6 and 1.
    item->FallSpeed = 30.0;
    item->SlideStarted = 0;
    const double rest = b.CellY(1);
    int signChanges = 0;
    double previous = 0.0;
    int steps = 0;
    while (item->Wobble && steps < 1000) {
        item->Update(0.01);
        ++steps;
        const double offset = item->Y - rest;
        // The offset is a sine of the phase times a height that shrinks evenly from 2 pixels at
        // phase 0 to 0 at 4 pi, so it is 1 after the first period.
        const double envelope = 2.0 - 2.0 * item->WobblePhase / (4.0 * M_PI);
        EXPECT_LE(std::fabs(offset), envelope + 1e-9);
        // Zero offsets are left out on both sides, so coming to rest is not counted as a change of
        // direction.
        if (previous != 0.0 && offset != 0.0 && (offset > 0) != (previous > 0)) ++signChanges;
        if (offset != 0.0) previous = offset;
        EXPECT_DOUBLE_EQ(item->X, b.CellX(1));
    }
    // Each step adds 0.3 to the phase: 41 steps give 12.3, still below 4 pi (about 12.57), and the
    // 42nd gives 12.6 and ends it.
    EXPECT_EQ(steps, 42) << "4 pi at 30 radians a second: 0.42 s in steps of 0.01";
    // The sine changes sign at pi, 2 pi and 3 pi, and the wobble is over at 4 pi before a fourth
    // change.
    EXPECT_EQ(signChanges, 3) << "two full periods";
    EXPECT_DOUBLE_EQ(item->Y, rest);
    EXPECT_EQ(item->WobblePhase, 0.0);
    EXPECT_EQ(item->FallSpeed, 6.0);
    EXPECT_EQ(item->SlideStarted, 1);
}

TEST(ItemWobble, FirstStepGoesDown) {
    ItemsBoard b;
    CM3Item* item = b.Put(1, 1, Piece(0));
    item->Wobble = 1;
    item->Update(0.01);
    // One step brings the phase to 0.3, so the offset is 0.2955 * 1.952, about 0.577 pixels; Y
    // grows downwards on the screen.
    EXPECT_NEAR(item->Y - b.CellY(1), std::sin(0.3) * (2.0 - 0.6 / (4.0 * M_PI)), 1e-6);
    EXPECT_GT(item->Y, b.CellY(1));
}

TEST(ItemWobble, FallingStopsTheWobble) {
    ItemsBoard b;
    b.AddCell(1, 2);
    CM3Item* item = b.Put(1, 1, Piece(0));
    item->Wobble = 1;
    // A phase part way through, so that the reset to 0 can be seen.
    item->WobblePhase = 2.0;
    StartFall(item, 1, 2);
    item->Update(0.01);
    EXPECT_FALSE(item->Wobble);
    EXPECT_EQ(item->WobblePhase, 0.0);
}

TEST(ItemRest, WhereAnItemStandsStill) {
    ItemsBoard b;
    CM3Item* plain = b.Put(1, 1, new PlainItem(M3_ITEM_DROP));
    plain->X = 7.0;
    plain->Update(0.01);
    EXPECT_DOUBLE_EQ(plain->X, b.CellX(1)) << "back at its cell";

    CM3Item* dying = b.Put(2, 1, new PlainItem(M3_ITEM_DROP));
    // AddCell just returns the existing cell here. The cell lets go of the item before Kill moves
    // it to the dying list, so that it is not held in both places.
    b.AddCell(2, 1)->Item = nullptr;
    dying->Kill();
    dying->X = 7.0;
    dying->Update(0.01);
    EXPECT_DOUBLE_EQ(dying->X, 7.0) << "a dying item stays where it is";
    ASSERT_EQ(b.board.DyingItems.size(), 1u);

    CM3StandartItem* flying = b.Put(3, 1, Piece(0));
    flying->ExitFlight = 1;  // arrived off screen: no path left
    flying->X = -300.0;
    flying->Update(0.01);
    EXPECT_DOUBLE_EQ(flying->X, -300.0) << "a piece that flew out stays out";
}

TEST(ItemTimers, CountdownAndChainAppear) {
    ItemsBoard b;
    CM3Item* item = b.Put(0, 0, Piece(0));
    item->Countdown = 0.5;
    item->Chained = 1;
    b.board.IntroRunning = true;
    // Over these 0.3 s the countdown goes from 0.5 to 0.2 even though the intro is running; only
    // the chain waits for its end.
    for (int i = 0; i < 30; ++i) item->Update(0.01);
    EXPECT_NEAR(item->Countdown, 0.2, 1e-9);
    EXPECT_EQ(item->ChainAppear, 0.0) << "hidden while the intro runs";
    b.board.IntroRunning = false;
    // Another 0.3 s is more than the 0.2 left, so the countdown is held at 0, while ChainAppear
    // now counts seconds from 0.
    for (int i = 0; i < 30; ++i) item->Update(0.01);
    EXPECT_EQ(item->Countdown, 0.0) << "never below 0";
    EXPECT_NEAR(item->ChainAppear, 0.3, 1e-9);
    // Three more seconds would bring it to 3.3, but it stops at 2.0.
    for (int i = 0; i < 300; ++i) item->Update(0.01);
    EXPECT_EQ(item->ChainAppear, 2.0);

    CM3Item* loose = b.Put(1, 0, Piece(0));
    loose->Update(1.0);
    EXPECT_EQ(loose->ChainAppear, 0.0) << "only chained items show a chain";
}

TEST(ItemTimers, SparkleEndsAfterASecond) {
    ItemsBoard b;
    CM3Item* item = b.Put(0, 0, Piece(0));
    item->Sparkle = 1;
    // Four steps of 0.25 add up to exactly 1.0 in floating point, which a hundred steps of 0.01
    // would not; the check right at the limit depends on that.
    for (int i = 0; i < 4; ++i) item->Update(0.25);
    EXPECT_TRUE(item->Sparkle) << "exactly 1.0 is not past it";
    item->Update(0.01);
    EXPECT_FALSE(item->Sparkle);
    EXPECT_NEAR(item->SparkleTime, 1.01, 1e-9);
}

// The appear sparkle's beams start at the cell centre, outlive the sparkle itself and are freed
// once they have died out.
TEST(ItemTimers, SparkleBeamsFromStartToEnd) {
    ItemsBoard b;
    CBpsParam::ForgetFailures();
    b.pyx.textureSizes["particles\\ray.png"] = {64, 16};
    b.pyx.files["particles\\star_appears.psb"] =
        "<ps Tx=\"0\" Lifetime=\"1.2\" ParticleLifeMin=\"0.2\" ParticleLifeMax=\"0.4\" Direction=\"0\""
        " Spread=\"6.28\" BeamWidthMin=\"4\" BeamWidthMax=\"8\" BeamLengthMin=\"20\" BeamLengthMax=\"30\""
        " SpawnRadiusMin=\"0\" SpawnRadiusMax=\"5\" BeamEndWidenMin=\"1\" BeamEndWidenMax=\"2\""
        " BeamLScaleMin=\"1\" BeamLScaleMax=\"1.5\" BeamWScaleMin=\"1\" BeamWScaleMax=\"1\""
        " AppearingInterval=\"0.1\" StartRotVelMin=\"0\" StartRotVelMax=\"0.5\" RotAccelMin=\"0\""
        " RotAccelMax=\"0\" ColorVar=\"0\" AlphaVar=\"0\" ColorStartR=\"1\" ColorStartG=\"1\""
        " ColorStartB=\"0.5\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"0.5\" ColorEndB=\"0\""
        " ColorEndA=\"0\" BlendMode=\"1\" nEmission=\"20\" Tex=\"particles\\ray.png\"/>";
    // The board is already started, so the beam settings are put into its resources by hand. This
    // has to come before the first update with Sparkle set, which creates the beams.
    b.board.Resources.StarAppears = g_pResourceManager->GetBpsParam("particles\\star_appears.psb");
    ASSERT_NE(b.board.Resources.StarAppears, nullptr);
    CM3Item* item = b.Put(2, 3, Piece(0));
    item->Sparkle = 1;
    item->Update(0.02);
    ASSERT_NE(item->SparkleFx, nullptr);
    EXPECT_FLOAT_EQ(item->SparkleFx->x, b.CellX(2) + 32);
    EXPECT_FLOAT_EQ(item->SparkleFx->y, b.CellY(3) + 32);
    const CBeamSystem* first = item->SparkleFx;
    // Starts at 1 for the update already made above; the limit of 500 keeps the loop from running
    // forever if the beams are never freed.
    int frames = 1;
    while (item->SparkleFx && frames < 500) {
        EXPECT_EQ(item->SparkleFx, first) << "one beam system for the whole sparkle";
        item->Update(0.02);
        ++frames;
    }
    EXPECT_EQ(item->SparkleFx, nullptr) << "freed once its beams are gone";
    // 60 frames of 0.02 s make 1.2 s, the Lifetime given in the settings. The sparkle flag goes
    // out just after 1 s, so the item has to go on updating its beams after that.
    EXPECT_GE(frames, 60) << "the beams live their 1.2 s";
    EXPECT_FALSE(item->Sparkle);
    item->Update(0.02);
    EXPECT_EQ(item->SparkleFx, nullptr) << "no new beams once the sparkle is over";
}
