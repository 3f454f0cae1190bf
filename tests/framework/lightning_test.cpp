/*
 * Checks the lightning effect from its XML description to the quads it draws. A test takes a full
 * attribute map, changes single values, turns it into text and loads it into CLightningFXParams; a
 * CLightningFX gets a copy, Start builds the root branches, Update moves, spawns and ages the
 * branches, and Render stamps the brush along them into a fake pyx. A LightningEnv must be alive
 * throughout, since it supplies the fake, the seed and the global resource cache. Where spawning
 * is random, the tests use very high probabilities and long life spans and check limits and
 * relations instead of exact shapes.
 */
#include "framework/effects/CLightningFX.h"

#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

// Every attribute of a usable description; tests change single values.
std::map<std::string, std::string> BaseAttributes()
{
    // All spawn probabilities are 0, so an unchanged description yields root branches only. The
    // filters are 0 as well, which keeps them from getting in the way of tests that turn spawning
    // on.
    std::map<std::string, std::string> a = {
        {"brushPointStep", "2"},
        {"childFilterMinLengthChildParentRatio", "0"},
        {"childFilterMinLengthChildRootRatio", "0"},
        {"childFilterMinLengthAbsoluteValue", "0"},
        {"childFilterMinTipFadeAlpha", "0"},
        {"childFilterMinTipFadeThickness", "0"},
        {"detachedChildFilterMinLengthChildRootRatio", "0"},
        {"detachedChildFilterMinLengthAbsoluteValue", "0"},
        {"detachedChildFilterMinTipFadeAlpha", "0"},
        {"detachedChildFilterMinTipFadeThickness", "0"},
        {"childrenMaxGenerations", "3"},
        {"childrenMaxDetachedGenerations", "2"},
        {"childrenProbability", "0"},
        {"childrenProbabilityDecay", "0"},
        {"childrenDetachedProbability", "0"},
        {"childrenDetachedProbabilityDecay", "0"},
        {"childrenMaxCount", "3"},
        {"childrenMaxCountDecay", "0"},
        {"childrenMaxDetachedCount", "2"},
        {"childrenMaxDetachedCountDecay", "0"},
        {"detachedChildrenLengthDecay", "0.7"},
        {"detachedChildrenAngleVariation", "0.2"},
        {"childrenLifeSpanMin", "0.3"},
        {"childrenLifeSpanMax", "0.6"},
        {"detachedChildrenLifeSpanMin", "0.2"},
        {"detachedChildrenLifeSpanMax", "0.4"},
        {"smallHarmonicAmplitudeMultiplier", "0.1"},
        {"bigHarmonicAmplitudeMultiplier", "0.3"},
        {"bigHarmonicWavelengthMultiplier", "1"},
        {"bigHarmonicSpeedMultiplier", "1"},
        {"smallHarmonicSpeedMultiplier", "1"},
        {"baseAlpha", "1"},
        {"baseAlphaDecay", "0.3"},
        {"thickness", "8"},
        {"thicknessDecay", "0.3"},
        {"stepPerLength", "10"},
        {"smoothPoint1", "0.1"},
        {"smoothPoint2", "0.3"},
        {"smoothMaxSmoothing1", "1"},
        {"smoothMaxSmoothing2", "1"},
        {"childSmoothPoint1", "0.1"},
        {"childSmoothPoint2", "0.3"},
        {"childSmoothMaxSmoothing1", "1"},
        {"childSmoothMaxSmoothing2", "1"},
        {"branchAppearTime", "0.1"},
        {"branchDisappearTime", "0.1"},
        {"thicknessFadePoint1", "0.8"},
        {"thicknessFadeMax", "0.5"},
        {"alphaFadePoint1", "0.8"},
        {"alphaFadeMax", "0.2"},
        {"colorR", "255"},
        {"colorG", "64"},
        {"colorB", "32"},
        {"initialBranchCount", "2"},
        {"Tex", "particles\\bolt.png"},
    };
    // Eight rows of four values, numbered from 1, which makes 32 attributes beside the 55 above. A
    // value of -1 means that the generation has no value of its own and keeps the decayed one.
    for (const char* row : {"childGenThickness", "childGenBaseAlpha", "childGenProbability",
                            "childGenDetachedProbability", "detachedChildGenThickness", "detachedChildGenBaseAlpha",
                            "detachedChildGenProbability", "detachedChildGenDetachedProbability"})
        for (int k = 1; k <= 4; ++k)
            a[row + std::to_string(k)] = "-1";
    return a;
}

// Writes the attributes as one lightningFX element. The element before it makes the loader find
// its own by name instead of taking the first. Values are not escaped, so they must not contain
// quotes, '&' or '<'.
std::string Lfx(const std::map<std::string, std::string>& attrs)
{
    std::ostringstream s;
    s << "<?xml version=\"1.0\"?>\n<other/>\n<lightningFX";
    for (const auto& kv : attrs)
        s << "\n  " << kv.first << "=\"" << kv.second << "\"";
    s << "/>\n";
    return s.str();
}

// Puts its own cache in the global pointer for the length of a test. The destructor body puts the
// old pointer back before the members go, so the global never points at a destroyed cache; the
// fake is declared first and therefore goes last. Effects and parameters belong after the
// environment in a test, so that they are destroyed before it.
struct LightningEnv {
    ScopedFakePyx pyx;
    CResourceManager cache;
    CResourceManager* previous;
    LightningEnv() : previous(g_pResourceManager)
    {
        g_pResourceManager = &cache;
        // Lets the brush texture named by the base attributes load; a name that isn't registered
        // here makes a description unusable.
        pyx->textureSizes["particles\\bolt.png"] = {16, 16};
        // Every environment begins with the same seed.
        pyx->seed = 1234;
    }
    ~LightningEnv() { g_pResourceManager = previous; }

    // Builds a description, with `change` editing the attribute map before it becomes text.
    CLightningFXParams Params(const std::function<void(std::map<std::string, std::string>&)>& change = nullptr)
    {
        auto a = BaseAttributes();
        if (change)
            change(a);
        CLightningFXParams p;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a failed load the caller therefore goes on with the invalid
        // parameters.
        EXPECT_TRUE(p.LoadFromText(Lfx(a).c_str()));
        return p;
    }
};

// Visits the branch itself first, then everything below its attached children, then everything
// below its detached ones. The walk iterates over the live child lists, so fn must not add or
// remove branches in a list being walked.
void ForEachBranch(CLightningBranch* b, const std::function<void(CLightningBranch*)>& fn)
{
    fn(b);
    for (CLightningBranch* c : b->children)
        ForEachBranch(c, fn);
    for (CLightningBranch* c : b->detachedChildren)
        ForEachBranch(c, fn);
}

}  // namespace

TEST(LightningParams, EveryAttributeIsRequired)
{
    LightningEnv env;
    auto base = BaseAttributes();
    // A duplicate or lost key in the map would go unnoticed otherwise, and an attribute missing
    // there would never be tested. 55 single values and 8 * 4 generation values make 87.
    ASSERT_EQ(87u, base.size());
    for (const auto& kv : base) {
        auto a = base;
        a.erase(kv.first);
        CLightningFXParams p;
        EXPECT_FALSE(p.LoadFromText(Lfx(a).c_str())) << "without " << kv.first;
        EXPECT_FALSE(p.valid);
        // The texture name is text, so the test for a non-numeric value doesn't apply to it.
        if (kv.first == "Tex")
            continue;
        // Puts the erased key back with a bad value. The same p is loaded again, so a failed load
        // must leave it fit for another try.
        a[kv.first] = "lots";
        EXPECT_FALSE(p.LoadFromText(Lfx(a).c_str())) << kv.first << " not numeric";
    }
}

TEST(LightningParams, LoadsValuesAndRejectsUnusableOnes)
{
    LightningEnv env;
    CLightningFXParams p = env.Params([](auto& a) {
        a["childGenThickness3"] = "4.5";
        a["detachedChildGenDetachedProbability4"] = "0.25";
    });
    EXPECT_TRUE(p.valid);
    // The components are packed as 0xRRGGBB: 255, 64 and 32 become FF, 40 and 20.
    EXPECT_EQ(0xFF4020u, p.colour);
    EXPECT_EQ(2, p.initialBranchCount);
    // The attributes count from 1 and the arrays from 0, so "childGenThickness3" lands in [2].
    EXPECT_EQ(4.5, p.childGenThickness[2]);
    EXPECT_EQ(0.25, p.detachedChildGenDetachedProbability[3]);
    EXPECT_EQ("particles\\bolt.png", p.texName);
    ASSERT_NE(nullptr, p.brush);

    // stepPerLength divides the path length to give the point count, and brushPointStep divides a
    // segment's length to give the stamp count. Neither can work at zero or below, so the whole
    // description is refused. Colour components out of range are accepted.
    struct Case {
        const char* attr;
        const char* value;
        bool ok;
    } cases[] = {
        {"stepPerLength", "0", false},
        {"stepPerLength", "-3", false},
        {"brushPointStep", "0", false},
        {"brushPointStep", "-1", false},
        {"Tex", "particles\\missing.png", false},
        {"colorR", "300", true},
        {"colorG", "-5", true},
    };
    for (const Case& c : cases) {
        auto a = BaseAttributes();
        a[c.attr] = c.value;
        CLightningFXParams q;
        EXPECT_EQ(c.ok, q.LoadFromText(Lfx(a).c_str())) << c.attr << "=" << c.value;
        EXPECT_EQ(c.ok, q.valid);
    }
    auto a = BaseAttributes();
    a["colorR"] = "300";
    a["colorG"] = "-5";
    CLightningFXParams q;
    ASSERT_TRUE(q.LoadFromText(Lfx(a).c_str()));
    // 300 and -5 both end up as FF; neither wraps to its low byte (2C and FB), and the negative
    // one doesn't become 0.
    EXPECT_EQ(0xFFFF20u, q.colour);

    CLightningFXParams none;
    // A different element, text that doesn't parse and a file that can't be found all end in a
    // plain false.
    EXPECT_FALSE(none.LoadFromText("<lightning/>"));
    EXPECT_FALSE(none.LoadFromText("<lightningFX"));
    EXPECT_FALSE(none.Load("particles\\nothing.lfx"));
}

// Effects are set up by assigning a template, so the copy has to remain usable after the template
// is deleted: it keeps its texture name and still starts with both of its initial branches.
TEST(LightningParams, CopiesAreIndependent)
{
    LightningEnv env;
    CLightningFXParams* tmpl = new CLightningFXParams(env.Params());
    CLightningFX fx;
    fx.params = *tmpl;
    delete tmpl;   // the effect keeps its own name
    EXPECT_EQ("particles\\bolt.png", fx.params.texName);
    fx.Start(0, 0, 100, 0, 0);
    EXPECT_EQ(2u, fx.roots.size());
}

// An invalid description makes Start create no roots, and Update and Render must then cope with an
// effect that has none.
TEST(LightningFX, InvalidTemplateIsNeverStarted)
{
    LightningEnv env;
    CLightningFXParams broken;
    auto a = BaseAttributes();
    a["stepPerLength"] = "0";
    EXPECT_FALSE(broken.LoadFromText(Lfx(a).c_str()));
    CLightningFX fx;
    fx.params = broken;
    fx.Start(0, 0, 200, 0, 0);
    fx.Update(0.1);
    fx.Render(1.0);
    EXPECT_TRUE(fx.roots.empty());
    EXPECT_TRUE(env.pyx->quads.empty());
}

// The count is the length divided by stepPerLength with the fraction dropped, and at least 5: 200
// / 10 = 20, and 57 / 10 = 5.7 gives 5. In the last case the end moves to (63, 64), the path
// becomes about 19.1 long, and the minimum applies.
TEST(LightningFX, RootPointCounts)
{
    LightningEnv env;
    struct Case {
        double x0, y0, x1, y1;
        size_t points;
        double endX, endY;
    } cases[] = {
        {0, 0, 200, 0, 20, 200, 0},
        {0, 0, 0, 57, 5, 0, 57},       // below 5 steps: still 5 points
        {50, 50, 53, 54, 5, 63, 64},   // closer than 10: the end moves by (10, 10)
    };
    for (const Case& c : cases) {
        CLightningFX fx;
        fx.params = env.Params();
        fx.Start(c.x0, c.y0, c.x1, c.y1, 0);
        for (CLightningBranch* r : fx.roots) {
            ASSERT_EQ(c.points, r->points.size());
            EXPECT_EQ(c.x0, r->points.front().x);
            EXPECT_EQ(c.endX, r->points.back().x);
            EXPECT_EQ(c.endY, r->points.back().y);
            EXPECT_NEAR(fx.pathLength, r->points.back().s, 1e-9);
            // The step is the length divided by the number of points, not by the number of gaps.
            // With 20 points over 200 the second point is at s = 10, and the last one is still
            // placed exactly at 200.
            EXPECT_NEAR(fx.pathLength / c.points, r->points[1].s, 1e-9);
            for (const auto& p : r->points)
                EXPECT_NEAR(1.0, std::hypot(p.nx, p.ny), 1e-6);
        }
    }
}

// The envelope scales a point's displacement. With 10 points the fractions 0.2 and 0.5 become
// indices 2 and 5, counted from each end. The near end starts at 1 - 1 = 0 and rises between them,
// so point 3 gets (3 - 2) / (5 - 2) = 1/3. The far end starts at 1 - 0.5 = 0.5, so point 6, which
// is 3 from the end, gets 0.5 + 0.5 / 3.
TEST(LightningFX, EnvelopeHoldsTheEndsDown)
{
    LightningEnv env;
    CLightningFX fx;
    fx.params = env.Params([](auto& a) {
        a["smoothPoint1"] = "0.2";
        a["smoothPoint2"] = "0.5";
        a["smoothMaxSmoothing1"] = "1";
        a["smoothMaxSmoothing2"] = "0.5";
    });
    fx.Start(0, 0, 100, 0, 0);   // 10 points
    const auto& pts = fx.roots.front()->points;
    ASSERT_EQ(10u, pts.size());
    const double expected[10] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 0.5 + 0.5 * 2 / 3, 0.5 + 0.5 / 3, 0.5, 0.5, 0.5};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(expected[i], pts[i].envelope, 1e-9) << "point " << i;
    // A zero envelope leaves the point where it was.
    EXPECT_EQ(pts[0].x, pts[0].dx);
    EXPECT_EQ(pts[0].y, pts[0].dy);

    // Fractions past the end are kept to the points.
    for (const char* v : {"3", "-2"}) {
        CLightningFX wild;
        wild.params = env.Params([v](auto& a) {
            a["smoothPoint1"] = v;
            a["smoothPoint2"] = "7";
        });
        wild.Start(0, 0, 100, 0, 0);
        // A NaN fails all three comparisons, so a division by an empty ramp would show up here as
        // well as a value outside 0 to 1.
        for (const auto& p : wild.roots.front()->points)
            EXPECT_TRUE(p.envelope == 0.0 || p.envelope == 1.0 || (p.envelope > 0 && p.envelope < 1));
    }
}

// x and y are a point's place on the straight path, dx and dy its place after the waves. With both
// amplitudes at zero the two must be equal to the bit.
TEST(LightningFX, HarmonicsDisplaceAlongTheNormal)
{
    LightningEnv env;
    CLightningFX calm;
    calm.params = env.Params([](auto& a) {
        a["smallHarmonicAmplitudeMultiplier"] = "0";
        a["bigHarmonicAmplitudeMultiplier"] = "0";
    });
    calm.Start(0, 100, 300, 100, 0);
    calm.Update(0.04);
    for (const auto& p : calm.roots.front()->points) {
        EXPECT_EQ(p.x, p.dx);
        EXPECT_EQ(p.y, p.dy);
    }

    CLightningFX live;
    // Without smoothing the envelope is 1 along the whole bolt, so the end points are free to move
    // as well.
    live.params = env.Params([](auto& a) {
        a["smoothMaxSmoothing1"] = "0";
        a["smoothMaxSmoothing2"] = "0";
    });
    live.Start(0, 100, 300, 100, 0);
    // Start has already displaced the points, so this is a real wave position to compare with the
    // one after the update.
    double before = live.roots.front()->points[10].dy;
    live.Update(0.04);
    const CLightningBranch* r = live.roots.front();
    EXPECT_NEAR(1.0, r->phaseA, 1e-12);
    EXPECT_NEAR(0.8, r->phaseB, 1e-12);
    bool moved = false;
    for (const auto& p : r->points) {
        EXPECT_EQ(p.x, p.dx);   // a horizontal bolt moves only up and down
        // The two waves, weighted by the base multipliers 0.1 and 0.3, are scaled by the envelope
        // and by half the branch length.
        double off = (p.small * 0.1 + p.big * 0.3) * p.envelope * 0.5 * 300;
        EXPECT_NEAR(p.y + off, p.dy, 1e-9);
        // With both waves within 1 the offset would stay below 0.5 * 300 * 0.4 = 60. The factor
        // 1.5 leaves some room, so the limit is 90.
        EXPECT_LE(std::fabs(p.dy - 100), 0.5 * 300 * 0.4 * 1.5);
        moved = moved || p.dy != 100;
    }
    EXPECT_TRUE(moved);
    EXPECT_NE(before, r->points[10].dy);   // the waves travel
}

// Gradient noise is zero wherever both coordinates are whole numbers. The values on both sides of
// 0, 256 and -4096 cover negative input and the places where a table index wraps round.
TEST(LightningNoise, GradientNoiseIsZeroOnTheLatticeAndSafeEverywhere)
{
    LightningEnv env;
    CPerlinNoise n;
    n.Init();
    for (double x : {-100000.0, -5000.0, -4097.0, -4096.0, -1.0, 0.0, 3.0, 255.0, 256.0, 99999.0}) {
        EXPECT_NEAR(0.0, n.noise2(x, 7.0), 1e-12) << x;
        EXPECT_NEAR(0.0, n.noise2(7.0, x), 1e-12) << x;
    }
    double peak = 0;
    // Both coordinates are far below zero and y isn't whole, so these samples fall inside cells.
    for (double x = -9000.0; x < -8990.0; x += 0.37) {
        double v = n.noise2(x, -7000.25);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(v), 1.0);
        EXPECT_NEAR(v, n.noise2(x + 1e-7, -7000.25), 1e-5);   // continuous across cells
        peak = std::max(peak, std::fabs(v));
    }
    // Noise that returned 0 everywhere would pass all the checks above.
    EXPECT_GT(peak, 0.01);
    // NaN and infinity lie in no cell, and converting them to an integer index is undefined, so
    // the result has to be 0 without a table lookup.
    EXPECT_EQ(0.0, n.noise2(NAN, 1.0));
    EXPECT_EQ(0.0, n.noise2(INFINITY, 1.0));
    for (int i = 0; i < 256; ++i) {
        EXPECT_NEAR(1.0, std::hypot(n.g2[i][0], n.g2[i][1]), 1e-9);
        // The second half repeats the first, so an index p[i] + j with both parts below 256
        // reaches at most 510 and needs no wrapping.
        EXPECT_EQ(n.p[i], n.p[i + 256]);
    }
}

// Each row sets the four limits and the depth and number of children they should lead to. The
// generation limit comes first: with 0 generations nothing is spawned even though 3 children would
// be allowed.
TEST(LightningFX, SpawnLimits)
{
    LightningEnv env;
    struct Case {
        const char* maxGen;
        const char* maxDetGen;
        const char* maxCount;
        const char* maxDetCount;
        int deepestAttached, deepestDetached;
        size_t mostChildren, mostDetached;
    } cases[] = {
        {"0", "0", "3", "2", 0, 0, 0, 0},
        {"1", "0", "2", "2", 1, 0, 2, 0},
        {"2", "1", "1", "3", 2, 1, 1, 3},
        {"3", "2", "3", "1", 3, 2, 3, 1},
    };
    for (const Case& c : cases) {
        CLightningFX fx;
        fx.params = env.Params([&](auto& a) {
            a["childrenMaxGenerations"] = c.maxGen;
            a["childrenMaxDetachedGenerations"] = c.maxDetGen;
            a["childrenMaxCount"] = c.maxCount;
            a["childrenMaxDetachedCount"] = c.maxDetCount;
            // So high a probability fills the free places quickly, and a life span of 5 s outlasts
            // the 40 * 0.04 = 1.6 s simulated, so the counts reach their limits and stay there.
            a["childrenProbability"] = "100";
            a["childrenDetachedProbability"] = "100";
            a["childrenLifeSpanMin"] = "5";
            a["childrenLifeSpanMax"] = "5";
            a["detachedChildrenLifeSpanMin"] = "5";
            a["detachedChildrenLifeSpanMax"] = "5";
            // A detached child keeps 1 - 0.2 = 0.8 of its parent's length, which leaves later
            // generations long enough to have children too.
            a["detachedChildrenLengthDecay"] = "0.2";
        });
        fx.Start(0, 300, 800, 300, 0);
        int deepest[2] = {0, 0};
        size_t most[2] = {0, 0};
        for (int frame = 0; frame < 40; ++frame) {
            fx.Update(0.04);
            for (CLightningBranch* r : fx.roots)
                ForEachBranch(r, [&](CLightningBranch* b) {
                    int kind = b->detached ? 1 : 0;
                    if (b->parent) {
                        // A detached child's descendants count as detached too.
                        bool underDetached = false;
                        // Looks up the whole chain of parents, as an attached branch may hang
                        // below a detached one. Such a branch enters neither depth: it isn't
                        // purely attached, and it isn't detached itself.
                        for (CLightningBranch* q = b; q; q = q->parent)
                            underDetached = underDetached || q->detached;
                        if (!underDetached)
                            deepest[0] = std::max(deepest[0], b->generation);
                        if (kind == 1)
                            deepest[1] = std::max(deepest[1], b->generation);
                    }
                    // The expected numbers of children are compared for the roots alone; deeper
                    // branches are only held to their own limits below.
                    if (b->generation == 0) {
                        most[0] = std::max(most[0], b->children.size());
                        most[1] = std::max(most[1], b->detachedChildren.size());
                    }
                    EXPECT_LE((double)b->children.size(), b->maxChildren + 1e-9);
                    EXPECT_LE((double)b->detachedChildren.size(), b->maxDetachedChildren + 1e-9);
                });
        }
        EXPECT_EQ(c.deepestAttached, deepest[0]) << "max generations " << c.maxGen;
        EXPECT_EQ(c.deepestDetached, deepest[1]) << "max detached generations " << c.maxDetGen;
        EXPECT_EQ(c.mostChildren, most[0]) << c.maxCount;
        EXPECT_EQ(c.mostDetached, most[1]) << c.maxDetCount;
    }
}

// Covers what a child takes from its parent. Attached children span two of the parent's points,
// detached ones start at one and end freely. The roots are unsmoothed so that the points the
// children hang on really move, and the children are fully smoothed so that their own waves can't
// pull them off those points.
TEST(LightningFX, ChildrenFollowTheirParent)
{
    LightningEnv env;
    CLightningFX fx;
    fx.params = env.Params([](auto& a) {
        a["childrenMaxGenerations"] = "1";
        a["childrenMaxDetachedGenerations"] = "1";
        a["childrenProbability"] = "100";
        a["childrenDetachedProbability"] = "100";
        a["childrenLifeSpanMin"] = "5";
        a["childrenLifeSpanMax"] = "5";
        a["detachedChildrenLifeSpanMin"] = "5";
        a["detachedChildrenLifeSpanMax"] = "5";
        a["childSmoothMaxSmoothing1"] = "1";
        a["childSmoothMaxSmoothing2"] = "1";
        a["smoothMaxSmoothing1"] = "0";
        a["smoothMaxSmoothing2"] = "0";
        a["thickness"] = "10";
        a["baseAlpha"] = "0.9";
    });
    fx.Start(0, 300, 600, 300, 0);
    for (int i = 0; i < 3; ++i)
        fx.Update(0.04);
    int attached = 0, detachedCount = 0;
    for (CLightningBranch* r : fx.roots) {
        for (CLightningBranch* c : r->children) {
            ++attached;
            // 10 * (1 - 0.3) = 7, and in the same way the alpha is 0.9 * 0.7 = 0.63.
            EXPECT_NEAR(7.0, c->thickness, 1e-9);   // thicknessDecay 0.3
            EXPECT_NEAR(0.63, c->alpha, 1e-9);
            EXPECT_GE(c->endIndex - c->startIndex, 5);
            EXPECT_EQ(0.0, c->points.front().s);
            // The length is measured along the parent's s values, so it doesn't change as the
            // parent waves.
            EXPECT_NEAR(c->length, r->points[c->endIndex].s - r->points[c->startIndex].s, 1e-9);
            // Both ends sit on the parent's displaced points.
            EXPECT_NEAR(r->points[c->startIndex].dx, c->points.front().dx, 1e-6);
            EXPECT_NEAR(r->points[c->startIndex].dy, c->points.front().dy, 1e-6);
            EXPECT_NEAR(r->points[c->endIndex].dx, c->points.back().dx, 1e-6);
            EXPECT_NEAR(r->points[c->endIndex].dy, c->points.back().dy, 1e-6);
        }
        for (CLightningBranch* c : r->detachedChildren) {
            ++detachedCount;
            // -1 stands for no end point on the parent, so endIndex must not be used as an index
            // for a detached child.
            EXPECT_EQ(-1, c->endIndex);
            EXPECT_NEAR(r->points[c->startIndex].dx, c->points.front().dx, 1e-6);
            EXPECT_NEAR(r->points[c->startIndex].dy, c->points.front().dy, 1e-6);
            // detachedChildrenLengthDecay is the part taken away: 0.7 leaves 0.3 of the parent's
            // length, here 180 of 600.
            EXPECT_NEAR(0.3 * r->length, c->length, 1e-6);
            EXPECT_EQ(1.0, c->points.back().envelope);   // the free end is never held down
        }
    }
    EXPECT_GT(attached, 0);
    EXPECT_GT(detachedCount, 0);
}

// One root with at most one child, so the child can be followed by pointer for its whole life of
// 0.5 s.
TEST(LightningFX, ChildrenFadeInAndDie)
{
    LightningEnv env;
    CLightningFX fx;
    fx.params = env.Params([](auto& a) {
        a["childrenMaxGenerations"] = "1";
        a["childrenProbability"] = "100";
        a["childrenMaxCount"] = "1";
        a["childrenLifeSpanMin"] = "0.5";
        a["childrenLifeSpanMax"] = "0.5";
        a["branchAppearTime"] = "0.2";
        a["branchDisappearTime"] = "0.2";
        a["initialBranchCount"] = "1";
    });
    fx.Start(0, 300, 600, 300, 0);
    fx.Update(0.04);
    CLightningBranch* root = fx.roots.front();
    ASSERT_EQ(1u, root->children.size());
    CLightningBranch* child = root->children.front();
    EXPECT_NEAR(0.04, child->age, 1e-12);   // updated in the frame it was made
    // Fade in over 0.2 s, out over the last 0.2 s of its 0.5 s.
    struct Step {
        double dt, appear;
    } steps[] = {{0.06, 0.5}, {0.12, 1.0}, {0.18, 0.5}, {0.05, 0.25}};
    // The ages are 0.10, 0.22, 0.40 and 0.45. Fading in gives 0.10 / 0.2 = 0.5; at 0.22 both fades
    // are over or not yet begun; fading out gives (0.5 - 0.40) / 0.2 = 0.5 and then 0.05 / 0.2 =
    // 0.25.
    for (const Step& s : steps) {
        fx.Update(s.dt);
        // Calling front() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(root->children.empty());
        ASSERT_EQ(child, root->children.front());
        EXPECT_NEAR(s.appear, child->appearAlpha, 1e-9) << child->age;
        // The parent's effective alpha is multiplied in, so a child can't be more visible than the
        // branch it hangs on.
        EXPECT_NEAR(s.appear * root->effectiveAlpha, child->effectiveAlpha, 1e-9);
    }
    fx.Update(0.05);   // age 0.5: dead and deleted, a new one may be made in its place
    for (CLightningBranch* c : root->children)
        EXPECT_NE(child, c);
}

// Uses a branch made by hand, with the effect as its owner only for the brush, colour and step.
// Points get a position, an alpha and a thickness factor, and their y stays 0.
TEST(LightningFX, StampsAlongEachSegment)
{
    LightningEnv env;
    CLightningFX fx;
    fx.params = env.Params();
    fx.Start(0, 0, 100, 0, 0);
    CLightningBranch b;
    b.owner = &fx;
    b.thickness = 6;
    b.alpha = 1;
    b.effectiveAlpha = 0.5;
    auto pt = [](double x, double alpha, double thick) {
        CLightningBranch::Point p{};
        p.dx = x;
        p.alpha = alpha;
        p.thickness = thick;
        return p;
    };
    struct Case {
        double length;
        size_t stamps;   // brushPointStep 2
    } cases[] = {{3, 0}, {4, 2}, {9, 4}, {2000, 1000}, {2002, 0}};
    // The count is the length / 2 with the fraction dropped: 9 gives 4. Length 3 makes just one
    // step and draws nothing, 2000 gives the full 1000, and 2002 would need 1001 and is dropped as
    // a whole, not cut short.
    for (const Case& c : cases) {
        env.pyx->ResetDrawing();
        b.StampSegment(pt(10, 1, 1), pt(10 + c.length, 1, 1), 1.0);
        ASSERT_EQ(c.stamps, env.pyx->quads.size()) << c.length;
        if (c.stamps) {
            const pyxQuad& q = env.pyx->quads[0];
            // The point's alpha 1 times the branch's effective alpha 0.5 gives 0x80 in front of
            // the colour.
            EXPECT_EQ(0x80FF4020u, q.v[0].col);
            // A stamp is as wide as the branch is thick (6), so it reaches 3 to each side of its
            // centre. Centres lie half a unit past the point, and the next stamp is one step of 2
            // further on.
            EXPECT_FLOAT_EQ(10.5f - 3, q.v[0].x);
            EXPECT_FLOAT_EQ(10.5f + 3, q.v[2].x);
            EXPECT_EQ(0, q.blend);
            EXPECT_FLOAT_EQ(12.5f - 3, env.pyx->quads[1].v[0].x);
        }
    }

    // Blended: alpha and size run from a to b.
    env.pyx->ResetDrawing();
    // The alpha factor falls from 1 to 0 and the thickness factor from 1 to 0.5, so later stamps
    // must never be more opaque than earlier ones, and the last must be narrower than 6.
    b.StampSegmentBlend(pt(0, 1, 1), pt(10, 0, 0.5), 1.0);
    ASSERT_GE(env.pyx->quads.size(), 5u);
    EXPECT_EQ(0x80u, env.pyx->quads.front().v[0].col >> 24);
    uint32_t prevAlpha = 0x80;
    for (const pyxQuad& q : env.pyx->quads) {
        EXPECT_LE(q.v[0].col >> 24, prevAlpha);
        prevAlpha = q.v[0].col >> 24;
    }
    EXPECT_LT(env.pyx->quads.back().v[2].x - env.pyx->quads.back().v[0].x, 6.0f);
    EXPECT_LE(env.pyx->quads.back().v[0].x, 10.5f);

    // A runaway segment stays bounded.
    env.pyx->ResetDrawing();
    // Stepping through 1e12 units in steps of 2 would never finish in practice, so the blended
    // path needs an upper limit on its stamps.
    b.StampSegmentBlend(pt(0, 1, 0.01), pt(1e12, 1, 0.01), 1.0);
    EXPECT_LE(env.pyx->quads.size(), 5000u);

    // No brush, nothing drawn.
    fx.params.brush = nullptr;
    env.pyx->ResetDrawing();
    b.StampSegment(pt(0, 1, 1), pt(50, 1, 1), 1.0);
    b.StampSegmentBlend(pt(0, 1, 0.5), pt(50, 1, 1), 1.0);
    EXPECT_TRUE(env.pyx->quads.empty());
}

TEST(LightningFX, RenderDrawsEveryBranch)
{
    LightningEnv env;
    CLightningFX fx;
    fx.params = env.Params();
    fx.Start(100, 100, 500, 300, 0);
    fx.Render(1.0);
    // Before the first Update the roots have appeared by 0 of their branchAppearTime, so their
    // stamps are issued but fully transparent.
    for (const pyxQuad& q : env.pyx->quads)
        EXPECT_EQ(0u, q.v[0].col >> 24);   // not faded in yet
    // 5 * 0.04 = 0.2 s is twice the branchAppearTime of 0.1, so the roots are fully faded in.
    for (int i = 0; i < 5; ++i)
        fx.Update(0.04);
    env.pyx->ResetDrawing();
    fx.Render(1.0);
    // The path is about 447 long and there are two roots with a stamp every 2 units or so, which
    // makes several hundred quads; 100 is a loose lower limit.
    ASSERT_GT(env.pyx->quads.size(), 100u);
    uint32_t maxAlpha = 0;
    for (const pyxQuad& q : env.pyx->quads) {
        EXPECT_EQ(0xFF4020u, q.v[0].col & 0xFFFFFF);
        maxAlpha = std::max(maxAlpha, q.v[0].col >> 24);
    }
    // Only the highest alpha is compared, since the fade towards the tip makes the stamps near the
    // end fainter.
    EXPECT_EQ(255u, maxAlpha);
}

// The tip fade: full factors up to the fade point of the branch's length, then a straight ramp
// to the tip values; alpha and thickness each with their own fade point and tip value, starting
// from the factors the branch is given (a detached child starts from its parent's point).
TEST(LightningFX, TipFadeRampsFromTheFadePointToTheTip)
{
    LightningEnv env;
    CLightningFX fx;
    // Alpha and thickness get different fade points and tip values, so swapping them would give
    // wrong results.
    fx.params = env.Params([](auto& a) {
        a["alphaFadePoint1"] = "0.8";
        a["alphaFadeMax"] = "0.2";
        a["thicknessFadePoint1"] = "0.5";
        a["thicknessFadeMax"] = "0.1";
    });
    // At s = 90 the alpha is halfway from 80 to 100: 1 + (0.2 - 1) * 0.5 = 0.6. The thickness is
    // 0.8 of the way from 50 to 100: 1 + (0.1 - 1) * 0.8 = 0.28. Starting from 0.4 the alpha ramps
    // to the same tip: 0.4 + (0.2 - 0.4) * 0.5 = 0.3.
    struct Case {
        double startAlpha, startThickness;
        double s;                          // distance along a branch of length 100
        double alpha, thickness;           // worked out by hand
    } cases[] = {
        {1, 1, 0, 1, 1},         {1, 1, 50, 1, 1},          {1, 1, 75, 1, 0.55},
        {1, 1, 80, 1, 0.46},     {1, 1, 90, 0.6, 0.28},     {1, 1, 100, 0.2, 0.1},
        {0.4, 0.6, 0, 0.4, 0.6}, {0.4, 0.6, 75, 0.4, 0.35}, {0.4, 0.6, 90, 0.3, 0.2},
        {0.4, 0.6, 100, 0.2, 0.1},
    };
    for (const Case& c : cases) {
        CLightningBranch b;
        b.owner = &fx;
        b.length = 100;
        CLightningBranch::Point p{};
        p.s = c.s;
        // A single point is enough, because the fade depends on its s and the branch's length and
        // not on its neighbours.
        b.points.assign(1, p);
        b.ApplyTipFade(c.startAlpha, c.startThickness);
        EXPECT_NEAR(c.alpha, b.points[0].alpha, 1e-12) << "start " << c.startAlpha << " s " << c.s;
        EXPECT_NEAR(c.thickness, b.points[0].thickness, 1e-12) << "start " << c.startThickness << " s " << c.s;
        b.owner = nullptr;
    }
}

// Children of each generation take the non-negative per-generation values of their kind
// (attached or detached) in place of the decayed ones; a negative value leaves the decay.
TEST(LightningFX, PerGenerationValuesReplaceTheDecayedOnes)
{
    LightningEnv env;
    // Rows by kind and generation 1..4; -1 keeps the decayed value.
    const std::map<std::string, std::vector<double>> rows = {
        {"childGenThickness", {3, -1, 1.5, -1}},
        {"childGenBaseAlpha", {-1, 0.5, -1, -1}},
        {"childGenProbability", {50, -1, -1, -1}},
        {"childGenDetachedProbability", {20, -1, 30, -1}},
        {"detachedChildGenThickness", {2, 4, -1, -1}},
        {"detachedChildGenBaseAlpha", {0.25, -1, -1, -1}},
        {"detachedChildGenProbability", {7, -1, -1, -1}},
        {"detachedChildGenDetachedProbability", {-1, 9, -1, -1}},
    };
    CLightningFX fx;
    fx.params = env.Params([&](auto& a) {
        a["childrenMaxGenerations"] = "4";
        a["childrenMaxDetachedGenerations"] = "2";
        a["childrenProbability"] = "100";
        a["childrenDetachedProbability"] = "100";
        // 50 s is far more than the 8 * 0.04 = 0.32 s simulated, so no branch dies before it is
        // looked at.
        a["childrenLifeSpanMin"] = a["childrenLifeSpanMax"] = "50";
        a["detachedChildrenLifeSpanMin"] = a["detachedChildrenLifeSpanMax"] = "50";
        a["detachedChildrenLengthDecay"] = "0.3";
        a["thickness"] = "10";
        a["baseAlpha"] = "0.9";
        // Gives the roots 800 / 2 = 400 points, so that children of children still span enough
        // points to be made.
        a["stepPerLength"] = "2";
        for (const auto& row : rows)
            for (int k = 0; k < 4; ++k) {
                std::ostringstream v;
                v << row.second[k];
                a[row.first + std::to_string(k + 1)] = v.str();
            }
    });
    fx.Start(0, 300, 800, 300, 0);
    for (int i = 0; i < 8; ++i)
        fx.Update(0.04);

    std::map<std::string, int> seen;   // "attached 2", "detached 1", ...
    for (CLightningBranch* root : fx.roots) {
        ForEachBranch(root, [&](CLightningBranch* c) {
            if (!c->parent)
                return;
            // The expected values are built on what the parent really has, so a replaced value
            // carries on: attached generation 1 takes thickness 3, generation 2 has none of its
            // own and gets 0.7 * 3 = 2.1, and generation 3 takes 1.5.
            const CLightningBranch& p = *c->parent;
            const int g = p.generation;
            // A fatal failure here leaves only the lambda; the walk goes on with the next branch.
            ASSERT_EQ(g + 1, c->generation);
            const std::string kind = c->detached ? "detached" : "attached";
            const std::string prefix = c->detached ? "detachedChildGen" : "childGen";
            auto want = [&](const char* row, double decayed) {
                // The parent's generation is the column of the child's value, since the columns
                // start at generation 1. The row depends on the child's own kind, whatever its
                // parent is.
                const double v = g < 4 ? rows.at(prefix + row)[g] : -1;
                return v >= 0 ? v : decayed;
            };
            const std::string where = kind + " child of generation " + std::to_string(c->generation);
            EXPECT_DOUBLE_EQ(want("Thickness", 0.7 * p.thickness), c->thickness) << where;
            EXPECT_DOUBLE_EQ(want("BaseAlpha", 0.7 * p.alpha), c->alpha) << where;
            // The probability decays are 0 in the base attributes, so a child without a value of
            // its own has exactly its parent's probability.
            EXPECT_DOUBLE_EQ(want("Probability", p.childProbability), c->childProbability) << where;
            EXPECT_DOUBLE_EQ(want("DetachedProbability", p.detachedProbability), c->detachedProbability) << where;
            ++seen[kind + " " + std::to_string(c->generation)];
        });
    }
    // Without this the test would pass if nothing had been spawned, because every check above runs
    // once per child.
    for (const char* key : {"attached 1", "attached 2", "attached 3", "detached 1", "detached 2"})
        EXPECT_GT(seen[key], 0) << key << " never made";
}
