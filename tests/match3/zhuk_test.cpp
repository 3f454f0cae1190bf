// The zhuk: spawning by kind, waking next to hits, the hits before and after the half-way point of
// a walk, the walk and what holds it back, a zhuk in a pen, the zhuk clock, flying away, and the
// eased turn of its drawing.
#include "tests/match3/fire_board.h"

#include "app/CHint.h"
#include "engine/GameRand.h"
#include "framework/effects/CFlightPath.h"
#include "match3/items/CM3Zhuk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using fire_test::FireBoard;

namespace {

// Pieces in a pattern without runs.
const std::vector<std::string> kOpen = {
    "01010",
    "10101",
    "01010",
    "10101",
};

std::string Label(const CM3Cell* cell) {
    char text[16];
    ZhukLabel(cell->ZhukKind, cell->ZhukHits, text, sizeof text);
    return text;
}

// A zhuk of the kind at (col, row), already active and ready to walk at its next frame.
CM3Cell* ActiveZhuk(FireBoard& b, int col, int row, int kind = M3_ZHUK_PLAIN) {
    b.board.SpawnZhuk(col, row, kind);
    CM3Cell* cell = b.At(col, row);
    cell->ZhukState = 3;
    cell->ZhukIdleTime = 1.0;
    return cell;
}

// Where the zhuk that started at (col, row) stands after the frames (its id tells it apart).
const CM3Cell* FindZhuk(const FireBoard& b, int id) {
    for (const CM3Cell* cell : b.board.Cells)
        if (cell && cell->ZhukState != 0 && cell->ZhukId == id) return cell;
    return nullptr;
}

}  // namespace

TEST(Zhuk, SpawnByKind) {
    struct Case { int kind; bool made; int hits; };
    const Case cases[] = {{1, true, 1}, {2, true, 1}, {3, true, 4}, {4, true, 4}, {5, true, 1},
                          {0, false, 0}, {6, false, 0}, {-3, false, 0}};
    FireBoard b(kOpen);
    int nextId = b.board.NextZhukId;
    for (const Case& c : cases) {
        CM3Cell* cell = b.At(0, 0);
        cell->ClearZhuk();
        b.board.SpawnZhuk(0, 0, c.kind);
        EXPECT_EQ(cell->ZhukState, c.made ? 1 : 0) << c.kind;
        EXPECT_EQ(cell->ZhukBlocks, c.made) << c.kind;
        if (!c.made) continue;
        EXPECT_EQ(cell->ZhukId, nextId++);
        EXPECT_EQ(cell->ZhukHits, c.hits) << c.kind;
        EXPECT_EQ(std::fmod(cell->ZhukHeading, 90.0), 0.0);
        EXPECT_GE(cell->ZhukFps, 25.0);
        EXPECT_LE(cell->ZhukFps, 35.0);
        EXPECT_NE(cell->ZhukAnim, nullptr);
    }
    // It fades in over a second, then waits.
    b.board.SpawnZhuk(0, 0, M3_ZHUK_PLAIN);
    b.CellFrames(59);
    EXPECT_EQ(b.At(0, 0)->ZhukState, 1);
    b.CellFrames(3);
    EXPECT_EQ(b.At(0, 0)->ZhukState, 2);
    b.CellFrames(300);
    EXPECT_EQ(b.At(0, 0)->ZhukState, 2) << "no hit next to it";
}

// A waiting zhuk wakes when a cell beside it (not diagonal, not behind a wall) was cleared; the
// sleeper wakes at any activation, as a plain zhuk.
TEST(Zhuk, ActivationNextToHits) {
    struct Case { const char* what; int col, row; bool wall; int kind; bool wakes; };
    const Case cases[] = {
        {"below", 2, 2, false, 1, true},  {"above", 2, 0, false, 1, true}, {"right", 3, 1, false, 1, true},
        {"left", 1, 1, false, 1, true},   {"diagonal", 3, 2, false, 1, false},
        {"behind its right wall", 3, 1, true, 1, false}, {"far", 4, 3, false, 3, false},
        {"sleeper, far", 4, 3, false, 5, true},
    };
    for (const Case& c : cases) {
        FireBoard b(kOpen);
        b.board.SpawnZhuk(2, 1, c.kind);
        CM3Cell* cell = b.At(2, 1);
        cell->ZhukState = 2;
        cell->RightWallOn = c.wall;
        b.Mark({{c.col, c.row}});
        b.board.ActivateZhuks(b.mask);
        EXPECT_EQ(cell->ZhukState, c.wakes ? 3 : 2) << c.what;
        EXPECT_EQ(cell->ZhukKind, c.kind == 5 ? 1 : c.kind) << c.what;
    }
}

// Every hit but the last keeps the zhuk; the text over it counts down; at its death it flies off
// and the coin kinds turn the standard piece under it (and nothing else) into a plain coin.
TEST(Zhuk, HitsLabelsAndWhatIsLeft) {
    struct Case { int kind; char under; const char* labels[4]; bool coin; };
    const Case cases[] = {
        {1, '0', {""}, false},
        {2, '0', {"C"}, true},
        {2, 'N', {"C"}, false},
        {3, '0', {"4", "3", "2", ""}, false},
        {4, '0', {"C4", "C3", "C2", "C"}, true},
        {4, 'c', {"C4", "C3", "C2", "C"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows = kOpen;
        rows[1][1] = c.under;
        FireBoard b(rows);
        const CM3Item* before = b.At(1, 1)->Item;
        const int beforeType = before->Type;
        b.board.SpawnZhuk(1, 1, c.kind);
        CM3Cell* cell = b.At(1, 1);
        const int hits = cell->ZhukHits;
        for (int i = 0; i < hits; ++i) {
            EXPECT_EQ(Label(cell), c.labels[i]) << c.kind << " hit " << i;
            EXPECT_TRUE(cell->HitZhuk(false));
            EXPECT_EQ(cell->ZhukState != 0, i + 1 < hits) << c.kind << " hit " << i;
        }
        EXPECT_FALSE(cell->ZhukBlocks);
        EXPECT_FALSE(cell->HitZhuk(false)) << "nothing left to hit";
        EXPECT_TRUE(b.board.FlyingZhuksActive);
        EXPECT_NE(b.board.FlyingZhuks[0].Anim, nullptr);
        if (c.coin) {
            ASSERT_EQ(CM3Item::GetType(cell->Item), M3_ITEM_COIN) << c.kind;
            EXPECT_EQ(static_cast<const CM3CoinItem*>(cell->Item)->Kind, M3_COIN_PLAIN);
            EXPECT_EQ(cell->Item->Col, 1);
            EXPECT_EQ(cell->Item->Y, cell->Y);
            EXPECT_EQ(b.board.DyingItems.size(), 1u) << "the piece dies";
        } else {
            EXPECT_EQ(cell->Item, before) << c.kind << " " << c.under;
            EXPECT_EQ(cell->Item->Type, beforeType);
        }
    }
}

// A zhuk walking from (1,1) to (2,1): up to half way a hit on the cell it leaves reaches it, past
// half way one on the cell it enters; the other cell lets the hit through. The bombs see the
// same blocking.
TEST(Zhuk, HitsBeforeAndAfterHalfWay) {
    struct Case { double progress; int hitCol; bool taken; };
    const Case cases[] = {{0.4, 1, true}, {0.4, 2, false}, {0.5, 1, true}, {0.5, 2, false},
                          {0.6, 1, false}, {0.6, 2, true}};
    for (const Case& c : cases) {
        FireBoard b(kOpen);
        CM3Cell* from = ActiveZhuk(b, 1, 1, M3_ZHUK_STRONG);
        CM3Cell* to = b.At(2, 1);
        from->ZhukState = 4;
        from->ZhukTargetCol = 2;
        from->ZhukTargetRow = 1;
        from->ZhukProgress = c.progress;
        to->ZhukBlocks = true;
        EXPECT_EQ(from->IsZhukBlocking(), c.progress <= 0.5) << c.progress;
        EXPECT_EQ(to->IsZhukBlocking(), c.progress > 0.5) << c.progress;
        EXPECT_EQ(b.At(c.hitCol, 1)->HitZhuk(false), c.taken) << c.progress << " at " << c.hitCol;
        EXPECT_EQ(from->ZhukHits, c.taken ? 3 : 4);
        EXPECT_TRUE(b.board.IsAnyZhukMoving());
        int dc = -1, dr = -1;
        EXPECT_TRUE(b.board.MovingZhukDestination(1, 1, &dc, &dr));
        EXPECT_EQ(dc, 2);
        EXPECT_EQ(dr, 1);
    }
    // Killed before half way, the zhuk frees the cell it was walking into.
    FireBoard b(kOpen);
    CM3Cell* from = ActiveZhuk(b, 1, 1);
    from->ZhukState = 4;
    from->ZhukTargetCol = 2;
    from->ZhukTargetRow = 1;
    from->ZhukProgress = 0.3;
    b.At(2, 1)->ZhukBlocks = true;
    EXPECT_TRUE(from->HitZhuk(false));
    EXPECT_FALSE(b.At(2, 1)->ZhukBlocks);
    EXPECT_FALSE(b.board.IsAnyZhukMoving());
}

// A zhuk walks one step per valid swap: after a step it waits for the next swap and then for half
// a second of quiet; the whole zhuk block moves into the next cell.
TEST(Zhuk, WalksOncePerSwap) {
    FireBoard b(kOpen);
    CM3Cell* cell = ActiveZhuk(b, 2, 1, M3_ZHUK_STRONG);
    const int id = cell->ZhukId;
    cell->ZhukHits = 3;
    b.CellFrames(1);
    ASSERT_EQ(cell->ZhukState, 4);
    CM3Cell* target = b.At(cell->ZhukTargetCol, cell->ZhukTargetRow);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(std::abs(target->Col - 2) + std::abs(target->Row - 1), 1) << "a neighbour";
    EXPECT_TRUE(target->ZhukBlocks) << "reserved";
    b.CellFrames(61);
    const CM3Cell* now = FindZhuk(b, id);
    ASSERT_EQ(now, target);
    EXPECT_EQ(now->ZhukState, 3);
    EXPECT_EQ(now->ZhukHits, 3);
    EXPECT_EQ(now->ZhukWaitMoves, 1);
    EXPECT_EQ(now->ZhukHeading, now->ZhukTargetHeading == 360.0 ? 0.0 : now->ZhukTargetHeading);
    EXPECT_NE(now->ZhukAnim, nullptr);
    EXPECT_EQ(cell->ZhukState, 0);
    EXPECT_FALSE(cell->ZhukBlocks);
    EXPECT_EQ(cell->ZhukAnim, nullptr);

    b.CellFrames(300);
    EXPECT_EQ(FindZhuk(b, id), now) << "no swap: no walk";
    b.board.TickZhukCounters();
    b.CellFrames(30);  // 0.5 s: not above it
    EXPECT_EQ(FindZhuk(b, id)->ZhukState, 3);
    b.CellFrames(2);
    EXPECT_EQ(FindZhuk(b, id)->ZhukState, 4);
}

// Flights in the air, an open hint, a cannon's aim and a toggle space keep a zhuk from walking.
TEST(Zhuk, WalkingHeldBack) {
    enum { NONE, FLIGHT, HINT, HELD, TOGGLE, WAITING };
    for (int gate : {NONE, FLIGHT, HINT, HELD, TOGGLE, WAITING}) {
        FireBoard b(kOpen);
        CM3Cell* cell = ActiveZhuk(b, 2, 1);
        if (gate == FLIGHT) b.board.Flights.push_back(new CM3Flight());
        if (gate == HINT) b.board.Hint = new CHint(&b.board, "Hints\\test.xml", CHint::KIND_OPEN);
        if (gate == HELD) cell->ZhukHeld = true;
        if (gate == TOGGLE) cell->IsToggleSpace = true;
        if (gate == WAITING) cell->ZhukWaitMoves = 1;
        b.CellFrames(120);
        EXPECT_EQ(b.board.IsAnyZhukMoving() || b.At(2, 1)->ZhukState == 0, gate == NONE) << gate;
    }
}

// A zhuk shut in by walls, holes and items it may not step on never walks, and the frame ends;
// with one way out it always takes that one.
TEST(Zhuk, PenAndSingleWayOut) {
    for (bool open : {false, true}) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            GameSRand(seed);
            FireBoard b({
                "0S010",
                ".0F01",
                "0C010",
            });
            b.At(1, 1)->RightWallOn = open ? false : true;  // (2,1) is a frozen coin either way
            if (open) b.Set(2, 1, '0');
            const int id = ActiveZhuk(b, 1, 1)->ZhukId;
            for (int swap = 0; swap < 5; ++swap) {
                b.CellFrames(90);
                b.board.TickZhukCounters();
            }
            const CM3Cell* now = FindZhuk(b, id);
            ASSERT_NE(now, nullptr);
            if (!open) {
                EXPECT_EQ(now, b.At(1, 1)) << seed;
                EXPECT_EQ(now->ZhukState, 3);
            } else {
                EXPECT_NE(now, b.At(1, 1)) << "it found the way out, seed " << seed;
            }
        }
    }
}

// The zhuk clock: a hit on one standing zhuk, then every 10 s; with only walking zhuks it waits
// for one to stand; with none at all it stops for good.
TEST(Zhuk, Timer) {
    FireBoard b(kOpen);
    ASSERT_EQ(b.board.ZhukTimer, 180.0);
    CM3Cell* a = ActiveZhuk(b, 0, 0, M3_ZHUK_STRONG);
    CM3Cell* c = ActiveZhuk(b, 4, 3, M3_ZHUK_STRONG);
    b.board.UpdateZhukTimer(179.9);
    EXPECT_EQ(a->ZhukHits + c->ZhukHits, 8);
    b.board.UpdateZhukTimer(0.2);
    EXPECT_EQ(a->ZhukHits + c->ZhukHits, 7);
    EXPECT_EQ(b.board.ZhukTimer, 10.0);

    const int hitsA = a->ZhukHits, hitsC = c->ZhukHits;
    a->ZhukState = c->ZhukState = 4;
    a->ZhukProgress = c->ZhukProgress = 0.2;
    a->ZhukTargetCol = 1;
    c->ZhukTargetCol = 3;
    a->ZhukTargetRow = 0;
    c->ZhukTargetRow = 3;
    b.board.UpdateZhukTimer(10.5);
    EXPECT_LT(b.board.ZhukTimer, 0.0) << "only walking zhuks: try again";
    EXPECT_EQ(a->ZhukHits + c->ZhukHits, 7);
    c->ZhukState = 3;
    b.board.UpdateZhukTimer(0.01);
    EXPECT_EQ(c->ZhukHits, hitsC - 1) << "the one standing";
    EXPECT_EQ(a->ZhukHits, hitsA);
    EXPECT_EQ(b.board.ZhukTimer, 10.0);

    a->ClearZhuk();
    c->ClearZhuk();
    b.board.UpdateZhukTimer(11.0);
    EXPECT_EQ(b.board.ZhukTimer, 60000.0);
}

// A dying zhuk flies off the screen on the side it faces; with 100 in the air a further one just
// vanishes.
TEST(Zhuk, FlyingAway) {
    struct Case { double heading; double x, y; };
    const Case cases[] = {{0, 512, -100}, {90, -100, 380}, {180, 512, 850}, {270, 1100, 380}, {-30, 1100, 380}};
    for (const Case& c : cases) {
        FireBoard b(kOpen);
        CM3Cell* cell = ActiveZhuk(b, 2, 1);
        cell->ZhukDrawX = 300;
        cell->ZhukDrawY = 200;
        cell->ZhukDrawAngle = c.heading * 3.1415926 / 180.0;
        ASSERT_TRUE(cell->HitZhuk(false));
        CM3FlyingZhuk& entry = b.board.FlyingZhuks[0];
        ASSERT_NE(entry.Anim, nullptr);
        EXPECT_GE(entry.Angle, 0.0);
        EXPECT_LT(entry.Angle, 360.0);
        double lastX = entry.X, lastY = entry.Y;
        int frames = 0;
        while (b.board.FlyingZhuksActive && frames < 3000) {
            b.board.UpdateFlyingZhuks(1.0 / 60.0);
            if (entry.Anim) {
                lastX = entry.X;
                lastY = entry.Y;
            }
            ++frames;
        }
        EXPECT_FALSE(b.board.FlyingZhuksActive) << c.heading;
        EXPECT_EQ(entry.Anim, nullptr);
        EXPECT_NEAR(lastX, c.x, 40.0) << c.heading;
        EXPECT_NEAR(lastY, c.y, 40.0) << c.heading;
    }
    FireBoard b(kOpen);
    for (int i = 0; i < CM3::kMaxFlyingZhuks + 1; ++i) {
        CM3Cell* cell = ActiveZhuk(b, 2, 1);
        ASSERT_TRUE(cell->HitZhuk(false));
        EXPECT_EQ(cell->ZhukAnim, nullptr);
    }
    int inUse = 0;
    for (const CM3FlyingZhuk& entry : b.board.FlyingZhuks) inUse += entry.Anim ? 1 : 0;
    EXPECT_EQ(inUse, CM3::kMaxFlyingZhuks);
    b.board.ClearFlyingZhuks();
    EXPECT_FALSE(b.board.FlyingZhuksActive);
    EXPECT_EQ(b.board.FlyingZhuks[99].Anim, nullptr);
}

// The turn's ease: its samples, linear between them, the overshoot, and its ends.
TEST(Zhuk, EaseOutBack) {
    struct Case { double t, duration, value; };
    const Case cases[] = {{0.0, 0.5, 0.0},  {0.0125, 0.5, 0.007}, {0.05, 1.0, 0.014}, {0.25, 0.5, 0.5},
                          {0.85, 1.0, 1.113}, {0.4, 0.5, 1.064},  {0.5, 0.5, 1.0},    {0.7, 0.5, 1.0}};
    for (const Case& c : cases) EXPECT_NEAR(EaseOutBack(c.t, c.duration), c.value, 1e-9) << c.t << "/" << c.duration;
}

// The drawing: the dark ground behind the zhuk at its cell (faded in while it appears), and,
// while it walks, the eased position between the two cells and the eased turn, which the
// fly-away starts from.
TEST(Zhuk, DrawingFollowsTheWalk) {
    FireBoard b(kOpen);
    b.board.Resources.ZhukDarkBg = b.Picture(120, 120);
    b.board.SpawnZhuk(3, 2, M3_ZHUK_PLAIN);
    CM3Cell* cell = b.At(3, 2);
    cell->ZhukProgress = 0.5;  // appearing, half way
    b.pyx.quads.clear();
    cell->RenderZhuk(1.0);
    ASSERT_EQ(b.pyx.quads.size(), 1u);
    EXPECT_NEAR(items_test::QuadAlpha(b.pyx.quads[0]), 0.4, 0.01);
    const items_test::QuadBox box = items_test::Bounds(b.pyx.quads[0]);
    EXPECT_NEAR(box.left, cell->X - 33.0, 0.01);
    EXPECT_NEAR(box.top, cell->Y - 33.0, 0.01);

    // Walking right from heading 90 (a turn of 180: 0.8 of the move), a quarter of the way.
    cell->ZhukState = 4;
    cell->ZhukHeading = 90.0;
    cell->ZhukTargetHeading = 270.0;
    cell->ZhukTargetCol = 4;
    cell->ZhukTargetRow = 2;
    cell->ZhukProgress = 0.25;
    b.pyx.quads.clear();
    cell->RenderZhuk(0.5);
    ASSERT_EQ(b.pyx.quads.size(), 1u);
    EXPECT_NEAR(items_test::QuadAlpha(b.pyx.quads[0]), 0.4, 0.01) << "0.8 of the cell's alpha";
    const double eased = 2.0 * 0.25 * 0.25;  // the first half accelerates
    EXPECT_NEAR(cell->ZhukDrawX, cell->X + 64.0 * eased + 27.0, 1e-9);
    EXPECT_NEAR(cell->ZhukDrawY, cell->Y + 27.0, 1e-9);
    const double heading = 90.0 + EaseOutBack(0.25, 0.8) * 180.0;
    EXPECT_NEAR(cell->ZhukDrawAngle, heading * 3.1415926 / 180.0, 1e-9);
    EXPECT_GT(heading, 130.0);
    EXPECT_LT(heading, 140.0);

    // Past the turn it faces the target heading; at the end of the move it stands in the next cell.
    cell->ZhukProgress = 0.9;
    cell->RenderZhuk(1.0);
    EXPECT_NEAR(cell->ZhukDrawAngle, 270.0 * 3.1415926 / 180.0, 1e-9);
    EXPECT_NEAR(cell->ZhukDrawX, cell->X + 64.0 * (1.0 - 2.0 * 0.1 * 0.1) + 27.0, 1e-9);
}
