// Drawing the bonuses: half-size pictures centred on their cell, the rocket's tilt, the fades,
// the star's extra additive glow until it strikes, what is drawn once dying, the dice during a
// reshuffle, and the projectiles on the flights layer.
#include "tests/match3/bonus_board.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bonus_test;
using items_test::Bounds;
using items_test::QuadAlpha;
using items_test::QuadBox;

namespace {

struct DrawnBoard : BonusBoard {
    DrawnBoard() {
        for (int k = 0; k < 6; ++k)
            board.Resources.BonusPictures[k] = k == M3_BONUS_DICE - 1 ? Picture(64, 64) : Picture(128, 128);
        board.Resources.BonusPictures[M3_BONUS_STAR - 1] = Picture(204, 204);
    }
    const std::vector<pyxQuad>& Draw(CM3Item* item, int layer) {
        pyx.quads.clear();
        item->Render(layer);
        return pyx.quads;
    }
};

// The turn of a drawn quad, from its first edge, folded into (-pi/4, pi/4].
double QuadTurn(const pyxQuad& q) {
    double a = std::atan2(q.v[1].y - q.v[0].y, q.v[1].x - q.v[0].x);
    const double quarter = std::acos(0.0);
    while (a > quarter / 2) a -= quarter;
    while (a <= -quarter / 2) a += quarter;
    return a;
}

}  // namespace

TEST(BonusRender, HalfSizePicturesCentredOnTheCell) {
    for (int kind : {M3_BONUS_DYNAMITE, M3_BONUS_ROCKET, M3_BONUS_DYNABOX, M3_BONUS_STATICBOMB, M3_BONUS_DICE}) {
        SCOPED_TRACE(kind);
        DrawnBoard b;
        CM3BonusItem* bonus = b.Bonus(4, 5, kind);
        bonus->IdlePhase = 0.0;  // no wobble, no tilt beyond the rocket's own
        const std::vector<pyxQuad>& quads = b.Draw(bonus, 16);
        ASSERT_EQ(1u, quads.size());
        const QuadBox box = Bounds(quads[0]);
        EXPECT_NEAR(b.CellX(4) + 32, (box.left + box.right) / 2, 1.0);
        EXPECT_NEAR(b.CellY(5) + 32, (box.top + box.bottom) / 2, 1.0);
        EXPECT_NEAR(1.0, QuadAlpha(quads[0]), 0.01);
        if (kind != M3_BONUS_ROCKET) {
            EXPECT_NEAR(64.0, box.Width(), 1.0);
        }
        EXPECT_NEAR(kind == M3_BONUS_ROCKET ? -0.20943951606750488 : 0.0, QuadTurn(quads[0]), 0.01);
        // Other layers draw nothing.
        EXPECT_TRUE(b.Draw(bonus, 12).empty());
    }
}

TEST(BonusRender, LevelStartFadeAndAppearing) {
    DrawnBoard b;
    CM3BonusItem* bonus = b.Bonus(4, 5, M3_BONUS_DYNAMITE);
    bonus->StartFade = 1;
    bonus->StartFadeTime = 0.65;
    EXPECT_NEAR(0.5, QuadAlpha(b.Draw(bonus, 16)[0]), 0.01);
    bonus->StartFadeTime = 0.2;
    const std::vector<pyxQuad>& hidden = b.Draw(bonus, 16);
    EXPECT_TRUE(hidden.empty() || QuadAlpha(hidden[0]) < 0.01);
    // A bonus made in play shows at once, fading in over its first half second.
    CM3BonusItem* made = b.Bonus(6, 5, M3_BONUS_ROCKET);
    EXPECT_FALSE(made->StartFade);
    made->Appearing = 1;
    made->AppearTime = 0.25;
    EXPECT_NEAR(0.5, QuadAlpha(b.Draw(made, 16)[0]), 0.01);
}

TEST(BonusRender, TheStarGlowsUntilItStrikesAndFadesWhenDying) {
    DrawnBoard b;
    CM3BonusItem* star = b.Bonus(4, 5, M3_BONUS_STAR);
    star->IdlePhase = 0.5;
    const std::vector<pyxQuad>& idle = b.Draw(star, 16);
    ASSERT_EQ(2u, idle.size());
    EXPECT_NE(idle[0].blend, idle[1].blend);  // the glow is additive
    // 204 px at half size, placed 19 px up and left of the cell.
    EXPECT_NEAR(102.0, Bounds(idle[0]).Width(), 6.0);
    star->StrikesStarted = 1;
    EXPECT_EQ(1u, b.Draw(star, 16).size());
    star->Dying = 1;
    star->Fade = 0.4;
    const std::vector<pyxQuad>& dying = b.Draw(star, M3_LAYER_DYING);
    ASSERT_EQ(1u, dying.size());
    EXPECT_NEAR(0.4, QuadAlpha(dying[0]), 0.01);
    // Other kinds are not drawn once dying.
    CM3BonusItem* dynamite = b.Bonus(7, 5, M3_BONUS_DYNAMITE);
    dynamite->Dying = 1;
    EXPECT_TRUE(b.Draw(dynamite, M3_LAYER_DYING).empty());
}

TEST(BonusRender, TheDiceFadesDuringTheReshuffleAndHidesOnceMarked) {
    DrawnBoard b;
    CM3BonusItem* dice = b.Bonus(4, 5, M3_BONUS_DICE);
    b.board.ShuffleRunning = true;
    b.board.ShuffleTime = 0.8;
    EXPECT_NEAR(0.6, QuadAlpha(b.Draw(dice, 16)[0]), 0.01);
    b.board.ShuffleRunning = false;
    dice->Removing = 1;
    EXPECT_TRUE(b.Draw(dice, 16).empty());
}

TEST(BonusRender, ProjectilesDrawTheirBonusAndFadeAfterArrival) {
    DrawnBoard b;
    CM3BonusItem* box = b.Bonus(4, 4, M3_BONUS_DYNABOX);
    b.Piece(9, 9, 1);
    CM3Flight* flight = CM3Flight::InitBonusFlight(box, 9, 9, M3_BONUS_DYNABOX);
    b.pyx.quads.clear();
    flight->Render();
    ASSERT_EQ(1u, b.pyx.quads.size());
    EXPECT_NEAR(64.0, Bounds(b.pyx.quads[0]).Width(), 1.0);  // the dynamite, unturned at the start
    EXPECT_NEAR(1.0, QuadAlpha(b.pyx.quads[0]), 0.01);
    flight->Delay = 0.25;
    b.pyx.quads.clear();
    flight->Render();
    EXPECT_NEAR(0.25, QuadAlpha(b.pyx.quads[0]), 0.01);
}
