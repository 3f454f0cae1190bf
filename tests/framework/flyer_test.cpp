/*
 * Tests the flyer, a head that moves along a cubic curve and leaves a ribbon of trail points
 * behind it, with an optional particle effect at the head. A Start call sets the curve, Update
 * moves the head, adds points and ages them, and Render draws the ribbon and the effect. The tests
 * look at the trail list directly for spacing, width and sharp turns, and at the fake engine's
 * quads for colours and alpha. An effect is attached before Start, and the flyer counts as
 * finished only some time after it has arrived.
 */
#include "framework/effects/CFlyer.h"

#include "engine/GameRand.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CPsParam.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Copies the trail from the oldest point to the newest, so back() is the point at the head.
std::vector<CFlyer::TrailPoint> Points(CFlyer& f)
{
    std::vector<CFlyer::TrailPoint> out;
    for (CFlyer::TrailPoint* p = f.trail.First(); p; p = f.trail.Next(p))
        out.push_back(*p);
    return out;
}

// The ribbon's width at a point, measured between its two edge points a and b.
double Width(const CFlyer::TrailPoint& p)
{
    return std::hypot(p.ax - p.bx, p.ay - p.by);
}

bool AllFinite(CFlyer& f)
{
    for (const auto& p : Points(f))
        for (double v : {p.x, p.y, p.nx, p.ny, p.ax, p.ay, p.bx, p.by, p.alpha})
            if (!std::isfinite(v))
                return false;
    return true;
}

}  // namespace

TEST(Flyer, TrailIsSubdividedAlongTheCurve)
{
    ScopedFakePyx pyx;
    using Start = void (CFlyer::*)(double, double, double, double, uint32_t);
    for (Start s : {&CFlyer::StartArc, &CFlyer::StartFastArc, &CFlyer::StartRandomCurve}) {
        // Fixes the random curve, so every run flies the same path.
        GameSRand(1);
        CFlyer f;
        (f.*s)(100, 600, 700, 200, 0x40A0FF);
        for (int frame = 0; frame < 400 && !f.arrived; ++frame) {
            f.Update(0.05);   // the head moves well over 10 pixels a frame
            std::vector<CFlyer::TrailPoint> pts = Points(f);
            ASSERT_GE(pts.size(), 2u);
            // On arrival the newest point sits exactly on the curve's last control point.
            EXPECT_NEAR(f.arrived ? f.curveX[3] : f.headX, pts.back().x, 1e-9);
            for (size_t i = 1; i < pts.size(); ++i) {
                double gap = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
                double dt = pts[i].t - pts[i - 1].t;
                // Strictly rising t also rules out two points at the same place on the curve.
                EXPECT_GT(dt, 0.0);
                // Points 10 pixels or more apart are accepted only where t is already split finer
                // than 0.002, the limit at which subdividing stops.
                EXPECT_TRUE(gap < 10.0 || dt < 0.002) << "frame " << frame << " gap " << gap;
            }
        }
        EXPECT_TRUE(f.arrived);
        EXPECT_EQ(1.0, f.progress);
        EXPECT_TRUE(AllFinite(f));
    }
}

TEST(Flyer, RibbonWidthGrowsOnlyWhenWideningAboveOne)
{
    ScopedFakePyx pyx;
    struct Case {
        void (CFlyer::*start)(double, double, double, double, uint32_t);
        double halfWidth, widening;
    } cases[] = {
        {&CFlyer::StartArc, 3, 0.3},
        {&CFlyer::StartFastArc, 5, 3.0},
    };
    for (const Case& c : cases) {
        CFlyer f;
        (f.*c.start)(100, 400, 900, 400, 0xFFFFFF);
        EXPECT_EQ(c.halfWidth, f.halfWidth);
        EXPECT_EQ(c.widening, f.widening);
        for (int i = 0; i < 12; ++i)
            f.Update(0.1);
        std::vector<CFlyer::TrailPoint> pts = Points(f);
        ASSERT_GT(pts.size(), 3u);
        bool sawOld = false;
        // Skip the oldest point (takes its neighbour's normal) and the moving head.
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            double age = pts[i].age / f.trailLife;
            // With a widening of 3 and a half width of 5, a point at half its life is 10 x (0.5 x
            // 2 + 1) = 20 wide. A widening of 0.3 is not above 1, so that ribbon stays 6 wide at
            // every age.
            double expected = 2 * c.halfWidth * (c.widening > 1 ? age * (c.widening - 1) + 1 : 1);
            EXPECT_NEAR(expected, Width(pts[i]), 1e-6) << "age " << pts[i].age;
            sawOld = sawOld || age > 0.5;
        }
        // Makes sure that points past half their life were measured; on fresh points alone,
        // growing and constant widths would look nearly the same.
        EXPECT_TRUE(sawOld);
    }
}

TEST(Flyer, RibbonFadesAtTheStartAndBehindTheHead)
{
    ScopedFakePyx pyx;
    CFlyer f;
    f.StartArc(100, 400, 900, 400, 0x336699);
    for (int i = 0; i < 20; ++i)
        f.Update(0.05);
    pyx->ResetDrawing();
    f.RenderTrail(1.0);
    ASSERT_GT(pyx->quads.size(), 2u);
    const pyxQuad& first = pyx->quads.front();
    const pyxQuad& last = pyx->quads.back();
    // The top byte is the alpha, 0 at both ends of the ribbon, while the colour bytes stay
    // unchanged.
    EXPECT_EQ(0x00336699u, first.v[0].col);   // t = 0
    EXPECT_EQ(0x00336699u, last.v[1].col);    // the head itself
    uint32_t maxAlpha = 0;
    for (const pyxQuad& q : pyx->quads) {
        EXPECT_EQ(PYX_BLEND_ALPHABLEND, q.blend);
        EXPECT_EQ(0u, q.tex);
        // Corners 0 and 3 lie on one cross-section and 1 and 2 on the next, so alpha changes along
        // the ribbon but not across it.
        EXPECT_EQ(q.v[0].col, q.v[3].col);
        EXPECT_EQ(q.v[1].col, q.v[2].col);
        maxAlpha = std::max(maxAlpha, q.v[0].col >> 24);
    }
    EXPECT_GT(maxAlpha, 150u);
    // 0.85 x 255 = 216.75, rounded up to 217.
    EXPECT_LE(maxAlpha, 217u);   // start alpha 0.85
}

TEST(Flyer, WithoutHeadEffectItFliesAndFinishesAfterTheTrailFades)
{
    ScopedFakePyx pyx;
    CFlyer f;
    f.StartArc(0, 0, 300, 100, 0xFF0000);
    EXPECT_FALSE(f.IsFinished());
    for (int i = 0; i < 200 && !f.arrived; ++i)
        f.Update(0.05);
    ASSERT_TRUE(f.arrived);
    f.Render(1.0);
    // The head is at its end, but the ribbon is still visible, so the flyer has to live on.
    EXPECT_FALSE(f.IsFinished());
    // Another 1.5 seconds, enough for the whole trail to expire.
    for (int i = 0; i < 30; ++i)
        f.Update(0.05);
    EXPECT_TRUE(f.trailEmpty);
    EXPECT_TRUE(f.IsFinished());
    // Only the newest expired point is kept as the ribbon's end.
    EXPECT_LE(f.trail.Count(), 2);
}

TEST(Flyer, HeadEffectTravelsFadesAndStops)
{
    ScopedFakePyx pyx;
    CPsParam param;
    param.Lifetime = -1;
    CFlyer f;
    f.headEffect = new CParticleSystem;
    f.headEffect->Init(&param);
    f.StartFastArc(100, 100, 500, 100, 0x00FF00);
    double lastMultiplier = 1.0;
    while (!f.arrived) {
        f.Update(0.02);
        if (!f.arrived) {
            EXPECT_FLOAT_EQ((float)f.headX, f.headEffect->GetX());
            double remaining = f.length - f.distance;
            // The effect fades over the last 50 pixels: with 20 left its multiplier is 20 / 50 =
            // 0.4.
            if (remaining < 50) {
                EXPECT_NEAR(remaining / 50, f.headEffect->alphaMultiplier, 1e-9);
            }
            EXPECT_LE(f.headEffect->alphaMultiplier, lastMultiplier);
            lastMultiplier = f.headEffect->alphaMultiplier;
        }
    }
    // Proves that at least one frame fell into those last 50 pixels, so the check inside the loop
    // did run.
    EXPECT_LT(lastMultiplier, 1.0);
    EXPECT_FALSE(f.IsFinished());
    // One more update after arrival is enough here, unlike the flyer without an effect, which
    // waits for its ribbon.
    f.Update(0.02);
    EXPECT_TRUE(f.IsFinished());
}

TEST(Flyer, CurveWithoutLengthArrivesWithoutNaN)
{
    ScopedFakePyx pyx;
    CFlyer f;
    f.StartArc(0, 0, 0, 0, 0xFFFFFF);
    EXPECT_EQ(0.0, f.length);
    // A step of no time on a curve of no length: neither dividing by the length nor scaling a zero
    // direction to a normal may leave NaN in the points.
    f.Update(0.0);
    f.Update(0.05);
    EXPECT_TRUE(f.arrived);
    EXPECT_EQ(1.0, f.progress);
    EXPECT_TRUE(AllFinite(f));
    f.Render(1.0);
    for (const pyxQuad& q : pyx->quads)
        for (const pyxVertex& v : q.v)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(Flyer, RandomCurveIsReproducibleFromTheGameGenerator)
{
    ScopedFakePyx pyx;
    auto curve = [](unsigned seed) {
        GameSRand(seed);
        CFlyer f;
        f.StartRandomCurve(100, 500, 800, 300, 0);
        // Only the two inner control points are random; the ends come from the arguments and would
        // be equal for any seed.
        return std::vector<double>{f.curveX[1], f.curveY[1], f.curveX[2], f.curveY[2]};
    };
    EXPECT_EQ(curve(3), curve(3));
    EXPECT_NE(curve(3), curve(4));
}

// Close points are taken as they come only while the ribbon runs on fairly straight; where it
// turns sharply (normals more than 60 degrees apart) the curve is subdivided further, so the
// ribbon's edges never fold over at a hairpin.
TEST(Flyer, SharpTurnsAreSubdividedEvenWhenThePointsAreClose)
{
    ScopedFakePyx pyx;
    // Three frame times, so the head enters the bend with steps of different size.
    for (double dt : {0.01, 0.03, 0.08}) {
        CFlyer f;
        f.StartArc(100, 400, 100, 420, 0xFFFFFF);
        // A hairpin: out to the right and back just below the start.
        const double cx[4] = {100, 1000, 1000, 100}, cy[4] = {400, 380, 440, 420};
        for (int i = 0; i < 4; ++i) {
            f.curveX[i] = cx[i];
            f.curveY[i] = cy[i];
        }
        // StartArc measured the 20-pixel arc, so the length is replaced to fit the new points. The
        // hairpin reaches x = 0.25 x 100 + 0.75 x 1000 = 775 and comes back, about 2 x 675 = 1350
        // pixels plus the bend.
        f.length = 1400;
        f.trailLife = 1000;   // keep every point of the way
        int sharpChecked = 0;
        for (int frame = 0; frame < 2000 && !f.arrived; ++frame) {
            f.Update(dt);
            std::vector<CFlyer::TrailPoint> pts = Points(f);
            bool expired = false;
            for (const auto& p : pts)
                expired = expired || p.age >= f.trailLife;
            if (expired)
                break;   // the trail drops points from then on
            // Starts at the second pair, because the oldest point only borrows its neighbour's
            // normal.
            for (size_t i = 2; i < pts.size(); ++i) {
                const double gap = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
                // The cosine of the angle between the two normals; 0.5 stands for 60 degrees. A
                // sharper turn is accepted only where the points are under a pixel apart or t is
                // already split to its limit.
                const double dot = pts[i].nx * pts[i - 1].nx + pts[i].ny * pts[i - 1].ny;
                const double step = pts[i].t - pts[i - 1].t;
                EXPECT_TRUE(dot >= 0.5 || gap < 1.0 || step < 0.002)
                    << "dt " << dt << " frame " << frame << " point " << i << " dot " << dot << " gap " << gap;
                // Counts turns of more than about 26 degrees, to show that the bend was really
                // tested.
                sharpChecked += dot < 0.9;
            }
        }
        EXPECT_GT(sharpChecked, 0) << "dt " << dt << ": the hairpin was never reached";
    }
}

// While the head is within its first 50 pixels the whole flyer (ribbon and head effect) fades in
// with distance / 50; from there on it draws at the alpha it is given.
TEST(Flyer, FadesInOverTheFirstFiftyPixels)
{
    ScopedFakePyx pyx;
    struct Case {
        double distance;
        double factor;
    } cases[] = {{0, 0}, {10, 0.2}, {25, 0.5}, {49, 0.98}, {50, 1}, {300, 1}};
    for (const Case& c : cases) {
        // The parameters and the sprite are declared before the flyer, so they outlive the effect
        // that points to them.
        CPsParam param;
        param.Lifetime = -1;
        param.nEmission = 50;
        // Particles live for 5 seconds and the updates below cover 0.5, so none die before the
        // drawing.
        param.ParticleLifeMin = param.ParticleLifeMax = 5;
        param.ColorStartA = param.ColorEndA = 1;
        param.SizeStart = param.SizeEnd = 1;
        CSprite sprite;
        sprite.texture = 0;
        param.sprite = &sprite;
        CFlyer f;
        f.headEffect = new CParticleSystem;
        f.headEffect->Init(&param);
        f.StartArc(100, 400, 900, 400, 0x336699);
        for (int i = 0; i < 10; ++i)
            f.Update(0.05);
        ASSERT_GT(f.headEffect->GetLiveCount(), 0);
        // Only the distance is changed, and no update follows, so both drawings below use the same
        // ribbon and particles and can differ only in alpha.
        f.distance = c.distance;

        pyx->ResetDrawing();
        // The expected picture comes from drawing the two parts separately with the factor applied
        // by hand: at 10 pixels 0.8 x 0.2 = 0.16. Render(0.8) has to reach the same colours by
        // itself, in the same order, ribbon first.
        f.RenderTrail(0.8 * c.factor);
        f.headEffect->Render(0.8 * c.factor);
        std::vector<pyxQuad> expected = pyx->quads;
        pyx->ResetDrawing();
        f.Render(0.8);
        ASSERT_EQ(expected.size(), pyx->quads.size()) << c.distance;
        ASSERT_GT(expected.size(), 3u);
        for (size_t q = 0; q < expected.size(); ++q)
            for (int v = 0; v < 4; ++v)
                EXPECT_EQ(expected[q].v[v].col, pyx->quads[q].v[v].col) << "distance " << c.distance << " quad " << q;
        if (c.factor == 0) {
            for (const pyxQuad& q : pyx->quads)
                EXPECT_EQ(0u, q.v[0].col >> 24) << "nothing shows at the start";
        }
    }
}
