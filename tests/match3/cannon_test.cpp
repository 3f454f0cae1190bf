// Cannons: the muzzle and fuse found at set-up, what stops a ball, the shot along the line with its
// flight time, the explosion's effect on what it hits, and when the cannon leaves the board.
#include "tests/match3/cannon_board.h"

#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StoneItem.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3BottleItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3DropItem.h"
#include "match3/items/CM3FireSourceItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3LeafItem.h"
#include "match3/items/CM3ToggleButtonItem.h"
#include "match3/items/CM3TrunkItem.h"
#include "match3/items/CM3Zhuk.h"

#include <gtest/gtest.h>

using cannon_test::CannonBoard;

// Fires cannons on a board built by hand and checks each stage of a shot separately: set-up,
// choice of target, flight, explosion and departure. Setup looks for the muzzle beside the cannon
// and takes the cell opposite as the fuse; FireCannons starts a shot when the hit mask covers that
// fuse, and the cell updates carry the ball to the first stop, where the explosion acts. The tests
// share IsCannonBallStop's idea of a target, which decides both where a ball lands and whether a
// cannon has work left. IdleTime starts at 10 in CannonBoard, so a test that must keep its cannon
// lowers it or leaves something in the line.
TEST(Cannon, SetupFindsMuzzleFuseAndDirection) {
    struct Case { int dc, dr, direction; };
    const Case cases[] = {{-1, 0, CM3CannonItem::kLeft}, {1, 0, CM3CannonItem::kRight},
                          {0, 1, CM3CannonItem::kDown}, {0, -1, CM3CannonItem::kUp}};
    for (const Case& c : cases) {
        CannonBoard b;
        CM3CannonItem* cannon = b.Cannon(9, 7, c.dc, c.dr);
        EXPECT_FALSE(cannon->IsInert());
        EXPECT_EQ(cannon->Direction, c.direction);
        EXPECT_EQ(cannon->MuzzleCol, 9 + c.dc);
        EXPECT_EQ(cannon->MuzzleRow, 7 + c.dr);
        // The fuse lies on the side away from the muzzle: with dc = -1 the muzzle is column 8 and
        // the fuse column 10.
        EXPECT_EQ(cannon->FuseCol, 9 - c.dc);
        EXPECT_EQ(cannon->FuseRow, 7 - c.dr);
        const CM3Cell* fuse = b.board.GetCell(9 - c.dc, 7 - c.dr);
        EXPECT_TRUE(fuse->CannonTileOn);
        EXPECT_FALSE(b.board.GetCell(9 + c.dc, 7 + c.dr)->CannonTileOn);
    }
}

// A cannon without a muzzle, or whose fuse cell is off the grid or a hole, never fires.
TEST(Cannon, WithoutMuzzleOrFuseStaysInert) {
    CannonBoard noMuzzle;
    // Built without the Cannon helper, which would also lay a muzzle beside it.
    noMuzzle.AddCell(5, 5)->Attr[CM3Cell::A_Cannon] = 2;
    CM3CannonItem* a = noMuzzle.Put(5, 5, new CM3CannonItem());
    a->Setup(2);
    EXPECT_TRUE(a->IsInert());

    CannonBoard edge;  // muzzle to the left, the fuse would be column 19
    CM3CannonItem* b = edge.Cannon(18, 5, -1, 0);
    EXPECT_TRUE(b->IsInert());

    CannonBoard hole;
    hole.RemoveCell(6, 5);
    CM3CannonItem* c = hole.Cannon(5, 5, -1, 0);
    EXPECT_TRUE(c->IsInert());
    // A target in the line, so that the cannon's silence comes from its missing fuse cell and not
    // from having nothing to hit.
    hole.Put(1, 5, new CM3StoneItem());
    hole.board.FireCannons(CannonBoard::Mask({{6, 5}}));
    EXPECT_FALSE(c->Firing);
    hole.Frames(60);
    EXPECT_FALSE(c->Removing);  // and it does not leave the board either
}

TEST(Cannon, BallStopsAndInertCoins) {
    CannonBoard b;
    // The two answers are independent: a coin can be inert and still stop the ball, as kind 9 in
    // column 12 does.
    struct Case { int col; bool stop; bool inert; };
    b.Put(0, 0, new CM3StoneItem());
    b.Put(1, 0, new CM3BoxItem(M3_BOX_PLAIN));
    // Chained, the piece stops a ball; the same piece without a chain in column 3 lets it pass.
    CM3StandartItem* chained = b.Piece(2, 0);
    chained->Chained = 1;
    b.Piece(3, 0);
    const int coinKinds[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i) {
        CM3CoinItem* coin = b.Put(4 + i, 0, new CM3CoinItem());
        // Kind k lies in column k + 3, so the table below has kinds 1, 2, 5 and 9 stopping the
        // ball and kinds 3, 4 and 6 to 9 inert.
        coin->SetKind(coinKinds[i]);
    }
    CM3BonusItem* rocket = b.Put(13, 0, new CM3BonusItem());
    rocket->SetKind(M3_BONUS_ROCKET);
    CM3BonusItem* star = b.Put(14, 0, new CM3BonusItem());
    star->SetKind(M3_BONUS_STAR);
    // Columns 15 and 16 hold no item: the attribute or the ice is enough to stop the ball.
    b.AddCell(15, 0)->Attr[CM3Cell::A_HiddenCannonTarget] = 1;
    b.AddCell(16, 0)->HasIce = true;
    CM3StoneItem* falling = b.Put(17, 0, new CM3StoneItem());
    // An item still falling is no stop, although a resting stone in column 0 is one.
    falling->Falling = 1;
    const Case cases[] = {{0, true, false},  {1, true, false},  {2, true, false},  {3, false, false},
                          {4, true, false},  {5, true, false},  {6, false, true},  {7, false, true},
                          {8, true, false},  {9, false, true},  {10, false, true}, {11, false, true},
                          {12, true, true},  {13, true, false}, {14, false, false}, {15, true, false},
                          {16, true, false}, {17, false, false}, {18, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(b.board.IsCannonBallStop(c.col, 0), c.stop) << "column " << c.col;
        EXPECT_EQ(b.board.GetCell(c.col, 0)->HasInertCoin(), c.inert) << "column " << c.col;
    }
    // The same column is asked again as a hole, where there is no cell to read.
    b.RemoveCell(18, 0);
    EXPECT_FALSE(b.board.IsCannonBallStop(18, 0));
}

// The ball flies over holes to the first stop; its flight counts the cells, holes included.
TEST(Cannon, ShotFliesToFirstStopOverHoles) {
    CannonBoard b;
    CM3CannonItem* cannon = b.Cannon(10, 4, -1, 0);  // fires left from the muzzle at column 9
    b.RemoveCell(8, 4);
    b.RemoveCell(7, 4);
    // An unchained piece, which the ball has to pass on its way to the stone.
    b.Piece(6, 4);
    CM3StoneItem* stone = b.Put(5, 4, new CM3StoneItem());
    // A second stone farther along, to show that the nearer one is taken.
    b.Put(2, 4, new CM3StoneItem());
    b.board.FireCannons(CannonBoard::Mask({{9, 4}}));  // the muzzle is not the fuse
    EXPECT_FALSE(cannon->Firing);
    b.board.FireCannons(CannonBoard::Mask({{11, 4}}));
    // The line from the muzzle is holes at 8 and 7, a free piece at 6, then the stone at 5.
    ASSERT_TRUE(cannon->Firing);
    EXPECT_EQ(cannon->ShotCol, 5);
    EXPECT_EQ(cannon->ShotRow, 4);
    EXPECT_DOUBLE_EQ(cannon->FlightDuration, 1.0);  // four cells: 0.2 + 0.8
    EXPECT_DOUBLE_EQ(b.board.GetCell(11, 4)->CannonShotGlow, 1.0);

    // A second hit on the fuse while the ball flies changes nothing.
    cannon->FlightTime = 0.5;
    // Were the shot started afresh, FlightTime would go back from 0.5 to the start.
    b.board.FireCannons(CannonBoard::Mask({{11, 4}}));
    EXPECT_DOUBLE_EQ(cannon->FlightTime, 0.5);

    b.Frames(29, 1.0 / 60.0);  // 0.5 + 29/60 < 1.0
    EXPECT_TRUE(cannon->Firing);
    EXPECT_FALSE(stone->Removing);
    // A double-length frame takes the flight to about 1.017 s, clear of 1.0, where rounding in the
    // sum could decide the result.
    b.Frame(1.0 / 30.0);
    EXPECT_FALSE(cannon->Firing);
    EXPECT_TRUE(b.board.GetCell(5, 4)->HitEffect);
    EXPECT_TRUE(stone->Removing);
}

TEST(Cannon, NoStopInLineSpendsTheHit) {
    CannonBoard b;
    CM3CannonItem* cannon = b.Cannon(3, 8, 0, 1);  // fires down from row 9
    // Fills the line to the bottom row with free pieces, so it is full and yet has nothing that
    // stops a ball.
    for (int r = 10; r < M3_ROWS; ++r) b.Piece(3, r);
    b.board.FireCannons(CannonBoard::Mask({{3, 7}}));
    EXPECT_FALSE(cannon->Firing);
}

// What the explosion does to the thing it hits, by the first row of the effect table that fits.
TEST(Cannon, ExplosionEffectTable) {
    // Each value stands for one visible result; the checks below also make sure that the results
    // of the other values did not happen.
    enum Expect { kRemoving, kUnlock, kNothing, kChainOff, kShake, kIceHit, kFogClear, kActivated, kPressed, kZhukHit };
    struct Case {
        const char* what;
        int dc, dr;  // muzzle offset from the cannon: sets the direction
        Expect expect;
        double shakeX = 0.0, shakeY = 0.0;
    };
    // In the box rows the ball comes from the side opposite to its flight: fired left, it arrives
    // from the right, so a right shield shakes and the box stays, while a left shield does not
    // help and the box breaks.
    const Case cases[] = {
        {"stone", -1, 0, kRemoving},          {"leaf", 1, 0, kRemoving},
        {"toggle button", 0, 1, kRemoving},   {"trunk", 0, -1, kRemoving},
        {"bottle", -1, 0, kRemoving},
        {"coin1", -1, 0, kRemoving},          {"coin2", -1, 0, kUnlock},
        {"coin5", -1, 0, kUnlock},            {"coin3", -1, 0, kNothing},
        {"coin4", -1, 0, kNothing},           {"coin6", -1, 0, kNothing},
        {"coin7", -1, 0, kNothing},           {"coin8", -1, 0, kNothing},
        {"coin9", -1, 0, kNothing},
        {"chained piece", -1, 0, kChainOff},  {"chained dynamite", -1, 0, kChainOff},
        {"piece", -1, 0, kNothing},           {"dynamite", -1, 0, kNothing},
        {"rocket", -1, 0, kActivated},        {"static bomb", 1, 0, kActivated},
        {"button", 0, 1, kPressed},
        {"key", -1, 0, kNothing},             {"drop", -1, 0, kNothing},
        {"fire source", -1, 0, kNothing},     {"bomb", -1, 0, kNothing},
        {"cannon", -1, 0, kNothing},          {"hidden target", -1, 0, kNothing},
        {"box shield right, fired left", -1, 0, kShake, -2.0, 0.0},
        {"box shield left, fired right", 1, 0, kShake, 2.0, 0.0},
        {"box shield top, fired down", 0, 1, kShake, 0.0, 2.0},
        {"box shield bottom, fired up", 0, -1, kShake, 0.0, -2.0},
        {"box shield right, fired down", 0, 1, kRemoving},
        {"box shield left, fired left", -1, 0, kRemoving},
        {"box shield top, fired up", 0, -1, kRemoving},
        {"plain box, fired right", 1, 0, kRemoving},
        {"ice over a stone", -1, 0, kIceHit}, {"fog over a stone", -1, 0, kFogClear},
        {"zhuk over a stone", -1, 0, kZhukHit},
    };
    for (const Case& c : cases) {
        // A fresh board and fresh sounds for each row, so that no debris or playing sound is
        // carried over from the row before.
        CannonBoard b;
        items_test::ItemsSound sound;
        ASSERT_TRUE(sound.ready);
        // The three sounds have to be loaded, since the checks below ask each one whether it is
        // playing.
        ASSERT_NE(sound.Add(b, M3_SND_SHIELD_HIT, "shield_hit.ogg"), nullptr);
        ASSERT_NE(sound.Add(b, M3_SND_CHAIN_CLEAR, "ChainClear.ogg"), nullptr);
        ASSERT_NE(sound.Add(b, M3_SND_CANNON_EXPLOSION, "CannonExplosion.ogg"), nullptr);
        b.board.IdleTime = 0.0;  // the cannon stays for the test
        const int cc = 9, cr = 7;
        CM3CannonItem* cannon = b.Cannon(cc, cr, c.dc, c.dr);
        // For example, fired left from column 9, the muzzle is column 8 and the target column 6.
        const int tc = cc + 3 * c.dc, tr = cr + 3 * c.dr;  // two cells beyond the muzzle
        const std::string what = c.what;
        CM3Cell* target = b.AddCell(tc, tr);
        CM3Item* item = nullptr;
        CM3BoxItem* box = nullptr;
        auto bonus = [&](int kind) {
            CM3BonusItem* made = b.Put(tc, tr, new CM3BonusItem());
            made->SetKind(kind);
            return made;
        };
        // Also takes the ice, fog and zhuk rows: each lays its cover over a stone, which must
        // itself stay unharmed.
        if (what == "stone" || what.find("over a stone") != std::string::npos) {
            item = b.Put(tc, tr, new CM3StoneItem());
            if (what == "ice over a stone") target->HasIce = true;
            if (what == "fog over a stone") target->FogBlocks = target->HasFog = true;
            if (what == "zhuk over a stone") b.board.SpawnZhuk(tc, tr, M3_ZHUK_STRONG);
        } else if (what == "leaf") {
            item = b.Put(tc, tr, new CM3LeafItem());
        } else if (what == "toggle button") {
            CM3ToggleButtonItem* button = b.Put(tc, tr, new CM3ToggleButtonItem());
            button->SetGroup(1);
            item = button;
        } else if (what == "trunk") {
            item = b.Put(tc, tr, new CM3TrunkItem());
        } else if (what == "bottle") {
            item = b.Put(tc, tr, new CM3BottleItem());
        } else if (what.compare(0, 4, "coin") == 0) {
            CM3CoinItem* coin = b.Put(tc, tr, new CM3CoinItem());
            // The fifth character of the name is the coin kind: "coin5" gives 5.
            coin->SetKind(what[4] - '0');
            item = coin;
        } else if (what == "chained piece" || what == "piece") {
            item = b.Piece(tc, tr);
            item->Chained = what == "chained piece";
        } else if (what == "chained dynamite" || what == "dynamite") {
            item = bonus(M3_BONUS_DYNAMITE);
            // Set after SetKind, so the two dynamite rows differ in nothing but the chain.
            item->Chained = what == "chained dynamite";
        } else if (what == "rocket") {
            item = bonus(M3_BONUS_ROCKET);
        } else if (what == "static bomb") {
            item = bonus(M3_BONUS_STATICBOMB);
        } else if (what == "button") {
            CM3BombButtonItem* button = b.Put(tc, tr, new CM3BombButtonItem());
            button->SetColour(1);
            item = button;
        } else if (what == "key") {
            item = b.Put(tc, tr, new CM3KeyItem());
        } else if (what == "drop") {
            item = b.Put(tc, tr, new CM3KapljaItem());
        } else if (what == "fire source") {
            item = b.Put(tc, tr, new CM3FireSourceItem());
        } else if (what == "bomb") {
            CM3BombBombButtonItem* bomb = b.Put(tc, tr, new CM3BombBombButtonItem());
            bomb->SetColour(1);
            item = bomb;
        } else if (what == "cannon") {
            item = b.Put(tc, tr, new CM3CannonItem());
        } else if (what.compare(0, 3, "box") == 0 || what.compare(0, 9, "plain box") == 0) {
            // The comma belongs to the search. In "box shield right, fired left" it finds "right,"
            // but not "left", which is the direction of the shot; "plain box, fired right" matches
            // none and gets no shield.
            const int side = what.find("right,") != std::string::npos    ? M3_BOX_SHIELD_RIGHT
                             : what.find("left,") != std::string::npos   ? M3_BOX_SHIELD_LEFT
                             : what.find("top,") != std::string::npos    ? M3_BOX_SHIELD_TOP
                             : what.find("bottom,") != std::string::npos ? M3_BOX_SHIELD_BOTTOM
                                                                         : M3_BOX_PLAIN;
            item = box = b.Put(tc, tr, new CM3BoxItem(side));
        } else {
            // The hidden target is a bare cell, so item stays null and the later checks have to
            // allow for that.
            target->Attr[CM3Cell::A_HiddenCannonTarget] = 1;
        }
        // Taken after the zhuk is spawned and before the explosion, so the check can ask for
        // exactly one hit less.
        const int zhukHits = target->ZhukHits;
        // Called directly, without a shot or a flight; the cannon only supplies the direction,
        // which decides whether a box shield is struck.
        CM3CannonItem::Explode(tc, tr, cannon->Direction);
        EXPECT_TRUE(target->HitEffect) << c.what;
        EXPECT_DOUBLE_EQ(target->DestroyDelay, 0.0) << c.what;
        EXPECT_TRUE(b.board.Sounds[M3_SND_CANNON_EXPLOSION]->IsPlaying()) << c.what;
        // Tested both ways: the sound must play for a struck shield and stay silent in the other
        // rows.
        EXPECT_EQ(b.board.Sounds[M3_SND_SHIELD_HIT]->IsPlaying(), c.expect == kShake) << c.what;
        EXPECT_EQ(b.board.Sounds[M3_SND_CHAIN_CLEAR]->IsPlaying(), c.expect == kChainOff) << c.what;
        if (item) {
            // The explosion marks the item and leaves it in its cell; no frame is run here that
            // could take it away.
            EXPECT_EQ(b.ItemAt(tc, tr), item) << c.what;
            // (An activated bonus goes by its own rules.)
            if (c.expect != kActivated) {
                // For the ice, fog and zhuk rows this also shows that the cover took the whole hit
                // and the stone beneath got none.
                EXPECT_EQ(item->Removing != 0, c.expect == kRemoving) << c.what;
            }
        }
        EXPECT_EQ(target->IceHit, c.expect == kIceHit) << c.what;
        EXPECT_EQ(target->FogClearRequest, c.expect == kFogClear) << c.what;
        if (box) {
            EXPECT_DOUBLE_EQ(box->ShieldShakeX, c.shakeX) << c.what;
            EXPECT_DOUBLE_EQ(box->ShieldShakeY, c.shakeY) << c.what;
        }
        switch (c.expect) {
            case kUnlock: EXPECT_TRUE(static_cast<CM3CoinItem*>(item)->UnlockPending) << c.what; break;
            case kNothing:
                if (CM3Item::GetType(item) == M3_ITEM_COIN) {
                    EXPECT_FALSE(static_cast<CM3CoinItem*>(item)->UnlockPending) << c.what;
                }
                if (CM3Item::GetType(item) == M3_ITEM_BONUS) {
                    EXPECT_FALSE(static_cast<CM3BonusItem*>(item)->Activated) << c.what;
                }
                // Null for the hidden target, which has no item whose chain could be read.
                if (item) {
                    EXPECT_EQ(item->Chained, 0) << c.what;
                }
                break;
            case kChainOff:
                EXPECT_FALSE(item->Chained) << c.what;
                // One entry, the broken chain; the piece or dynamite that wore it throws nothing.
                ASSERT_EQ(b.board.DebrisList.size(), 1u) << c.what;
                EXPECT_EQ(b.board.DebrisList[0]->table, &b.board.Resources.Pieces[M3_PIECES_CHAIN]) << c.what;
                if (CM3Item::GetType(item) == M3_ITEM_BONUS) {
                    // The chain uses up the hit, so the dynamite beneath is freed but not set off.
                    EXPECT_FALSE(static_cast<CM3BonusItem*>(item)->Activated) << c.what;
                }
                break;
            case kActivated: EXPECT_TRUE(static_cast<CM3BonusItem*>(item)->Activated) << c.what; break;
            case kPressed: EXPECT_TRUE(static_cast<CM3BombButtonItem*>(item)->Pressed) << c.what; break;
            case kZhukHit: EXPECT_EQ(target->ZhukHits, zhukHits - 1) << c.what; break;
            // Removing, shaking, ice and fog were already checked before the switch.
            default: break;
        }
        if (c.expect != kChainOff) {
            EXPECT_TRUE(b.board.DebrisList.empty()) << c.what;
        }
    }
}

// The cannon leaves once its line holds nothing to shoot at, the board has been idle for half a
// second, and no item is falling into its line; an inert coin keeps it standing.
TEST(Cannon, DepartureRule) {
    CannonBoard b;
    CM3CannonItem* cannon = b.Cannon(10, 3, 1, 0);  // fires right, line columns 12..18
    CM3CannonItem* placeholder = static_cast<CM3CannonItem*>(b.ItemAt(11, 3));
    CM3CoinItem* locked = b.Put(15, 3, new CM3CoinItem());
    locked->SetKind(M3_COIN_LOCKED);
    // IdleTime is still 10 here, so the coin is the one thing that can hold the cannon back.
    b.Frame();
    EXPECT_FALSE(cannon->Removing) << "an inert coin keeps the cannon";
    b.board.GetCell(15, 3)->DeleteItem(false);
    // The cell's Item is empty now; the new piece is only on its way in, so the line has to be
    // judged by IncomingItem as well.
    b.board.GetCell(16, 3)->IncomingItem = CM3StandartItem::Create(0, nullptr, false);
    b.Frame();
    EXPECT_FALSE(cannon->Removing) << "an item coming into the line keeps the cannon";
    b.board.GetCell(16, 3)->DeleteItem(true);
    b.board.IdleTime = 0.4;
    b.Frame();
    EXPECT_FALSE(cannon->Removing) << "the board must be idle for 0.5 s";
    // Exactly 0.5 is enough, so the limit itself counts as idle.
    b.board.IdleTime = 0.5;
    // A zero time step: the decision to leave falls within this one call and needs no time to
    // pass.
    cannon->Update(0.0);
    EXPECT_TRUE(cannon->Removing);
    // The cannon takes its muzzle placeholder along, which would otherwise be left on the board.
    EXPECT_TRUE(placeholder->Removing);
    EXPECT_DOUBLE_EQ(b.board.GetCell(9, 3)->CannonTileFade, 0.01);
    // Until the cannon is taken off the board the tile's fade-out starts again in its every update.
    b.board.GetCell(9, 3)->CannonTileFade = 0.3;
    // Had the fade run on, it would have moved from 0.3; the update writes the starting value 0.01
    // instead.
    cannon->Update(0.02);
    EXPECT_DOUBLE_EQ(b.board.GetCell(9, 3)->CannonTileFade, 0.01);
}

// A hidden target always stops the ball: the cannon fires at it every time and never leaves.
TEST(Cannon, HiddenTargetKeepsTheCannon) {
    CannonBoard b;
    CM3CannonItem* cannon = b.Cannon(2, 12, 0, -1);  // fires up from row 11
    b.AddCell(2, 6)->Attr[CM3Cell::A_HiddenCannonTarget] = 1;
    // Two shots, because the first explosion must not use the target up.
    for (int shot = 0; shot < 2; ++shot) {
        b.board.FireCannons(CannonBoard::Mask({{2, 13}}));
        ASSERT_TRUE(cannon->Firing);
        EXPECT_EQ(cannon->ShotRow, 6);
        // From the muzzle in row 11 to row 6 is five cells, which makes 1.2 s.
        EXPECT_DOUBLE_EQ(cannon->FlightDuration, 0.2 + 0.2 * 5);
        // 80 frames of 1/60 s are about 1.33 s, enough for the flight to end and for some idle
        // frames in which the cannon could leave.
        b.Frames(80);
        EXPECT_FALSE(cannon->Firing);
        EXPECT_FALSE(cannon->Removing);
    }
}

// Samples the kick as a fraction of its full size. It rises evenly to 1 at 0.1 s and has died away
// by 0.4 s; the value at 0.25 s, halfway through the fall, fits a cubic: 0.5 * 0.5 * 0.5 = 0.125.
TEST(Cannon, RecoilCurve) {
    EXPECT_DOUBLE_EQ(CM3CannonItem::Recoil(0.0), 0.0);
    EXPECT_DOUBLE_EQ(CM3CannonItem::Recoil(0.05), 0.5);
    EXPECT_DOUBLE_EQ(CM3CannonItem::Recoil(0.1), 1.0);
    EXPECT_NEAR(CM3CannonItem::Recoil(0.25), 0.125, 1e-12);
    EXPECT_DOUBLE_EQ(CM3CannonItem::Recoil(0.4), 0.0);
    // Long after the kick the value must stay at 0 and not follow the curve below it.
    EXPECT_DOUBLE_EQ(CM3CannonItem::Recoil(2.0), 0.0);
}
