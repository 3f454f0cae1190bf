/*
 * Draws animated lightning as a tree of branches, each a row of points pushed sideways by noise
 * and painted with overlapping additive brush quads. The parameters must be loaded successfully
 * before Start, which builds the path, measures it and creates the root branches; Update and
 * Render then run through the tree. Each branch reads the shared parameters, noise table and path
 * length through its owner. A parent is updated before its children, because they follow its
 * displaced points and multiply in its alpha. Branches own their children, and whoever holds a
 * dead branch deletes it.
 */
#include "framework/effects/CLightningFX.h"

#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CSprite.h"
#include "framework/scene/QuadBuilder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

const double kPi = 3.14159265358979323846;
// Upper bound on the stamps of one blended segment (a runaway displacement must not stall a frame).
const int kMaxBlendStamps = 4096;

// Without the engine the lower bound comes back, so callers still get a value within their range.
int RandI(int a, int b)
{
    return g_pPyx ? g_pPyx->Random_Int(a, b) : a;
}

// The bounds pass through float, so the result has float precision at best.
double RandF(double a, double b)
{
    return g_pPyx ? g_pPyx->Random_Float((float)a, (float)b) : a;
}

// A new child starts with the decayed share of its parent's counts, chances, thickness and
// alpha; a fixed value (>= 0) for the parent's generation (the child's row g + 1) replaces it.
void InheritFromParent(CLightningBranch* c, const CLightningBranch& parent, const CLightningFXParams& prm,
                       const double genThickness[4], const double genAlpha[4], const double genProbability[4],
                       const double genDetachedProbability[4])
{
    // A decay is the share removed, not the share kept: with thicknessDecay 0.25 a parent
    // thickness of 8 gives the child 6.
    c->maxChildren = (1.0 - prm.childrenMaxCountDecay) * parent.maxChildren;
    c->maxDetachedChildren = (1.0 - prm.childrenMaxDetachedCountDecay) * parent.maxDetachedChildren;
    c->childProbability = (1.0 - prm.childrenProbabilityDecay) * parent.childProbability;
    c->detachedProbability = (1.0 - prm.childrenDetachedProbabilityDecay) * parent.detachedProbability;
    c->thickness = (1.0 - prm.thicknessDecay) * parent.thickness;
    c->alpha = (1.0 - prm.baseAlphaDecay) * parent.alpha;
    // The tables have four entries, so the check also guards the index. Children of parents in
    // generation 4 or deeper get the decayed values alone. A fixed value becomes the base from
    // which the next generation decays.
    if (parent.generation < 4) {
        const int g = parent.generation;
        if (genThickness[g] >= 0)
            c->thickness = genThickness[g];
        if (genAlpha[g] >= 0)
            c->alpha = genAlpha[g];
        if (genProbability[g] >= 0)
            c->childProbability = genProbability[g];
        if (genDetachedProbability[g] >= 0)
            c->detachedProbability = genDetachedProbability[g];
    }
}

}  // namespace

// ---- params ------------------------------------------------------------------------------

bool CLightningFXParams::Load(const char* file)
{
    // Cleared before anything can fail, so a failed reload also leaves the template marked
    // unusable and Start does nothing.
    valid = false;
    char* text = CResourceManager::LoadTextResource(file);
    if (!text)
        return false;
    bool ok = LoadFromText(text, file);
    // The text buffer belongs to this function after the load and is released whether or not
    // parsing worked.
    free(text);
    return ok;
}

// Only top-level elements are searched, and the first one called lightningFX decides the result:
// if its attributes are incomplete, no later element is tried.
bool CLightningFXParams::LoadFromText(const char* text, const char* name)
{
    valid = false;
    if (!text)
        return false;
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, name ? name : "lightning description"))
        return false;
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "lightningFX")
            return ReadAttributes(e);
    }
    return false;
}

// Values are written straight into the fields while reading, so a failure part way leaves a mix of
// new and old values. Callers must go by the result or by valid, not by the fields.
bool CLightningFXParams::ReadAttributes(const TiXmlElement* e)
{
    valid = false;
    if (!e)
        return false;
    // Pairs each attribute name with the field it fills. Every entry is required: a missing
    // attribute or one that is not a number fails the whole load, so a new entry here makes
    // existing descriptions without it unloadable.
    const std::pair<const char*, double*> first[] = {
        {"brushPointStep", &brushPointStep},
        {"childFilterMinLengthChildParentRatio", &childFilterMinLengthChildParentRatio},
        {"childFilterMinLengthChildRootRatio", &childFilterMinLengthChildRootRatio},
        {"childFilterMinLengthAbsoluteValue", &childFilterMinLengthAbsoluteValue},
        {"childFilterMinTipFadeAlpha", &childFilterMinTipFadeAlpha},
        {"childFilterMinTipFadeThickness", &childFilterMinTipFadeThickness},
        {"detachedChildFilterMinLengthChildRootRatio", &detachedChildFilterMinLengthChildRootRatio},
        {"detachedChildFilterMinLengthAbsoluteValue", &detachedChildFilterMinLengthAbsoluteValue},
        {"detachedChildFilterMinTipFadeAlpha", &detachedChildFilterMinTipFadeAlpha},
        {"detachedChildFilterMinTipFadeThickness", &detachedChildFilterMinTipFadeThickness},
        {"childrenMaxGenerations", &childrenMaxGenerations},
        {"childrenMaxDetachedGenerations", &childrenMaxDetachedGenerations},
        {"childrenProbability", &childrenProbability},
        {"childrenProbabilityDecay", &childrenProbabilityDecay},
        {"childrenDetachedProbability", &childrenDetachedProbability},
        {"childrenDetachedProbabilityDecay", &childrenDetachedProbabilityDecay},
        {"childrenMaxCount", &childrenMaxCount},
        {"childrenMaxCountDecay", &childrenMaxCountDecay},
        {"childrenMaxDetachedCount", &childrenMaxDetachedCount},
        {"childrenMaxDetachedCountDecay", &childrenMaxDetachedCountDecay},
        {"detachedChildrenLengthDecay", &detachedChildrenLengthDecay},
        {"detachedChildrenAngleVariation", &detachedChildrenAngleVariation},
        {"childrenLifeSpanMin", &childrenLifeSpanMin},
        {"childrenLifeSpanMax", &childrenLifeSpanMax},
        {"detachedChildrenLifeSpanMin", &detachedChildrenLifeSpanMin},
        {"detachedChildrenLifeSpanMax", &detachedChildrenLifeSpanMax},
        {"smallHarmonicAmplitudeMultiplier", &smallHarmonicAmplitudeMultiplier},
        {"bigHarmonicAmplitudeMultiplier", &bigHarmonicAmplitudeMultiplier},
        {"bigHarmonicWavelengthMultiplier", &bigHarmonicWavelengthMultiplier},
        {"bigHarmonicSpeedMultiplier", &bigHarmonicSpeedMultiplier},
        {"smallHarmonicSpeedMultiplier", &smallHarmonicSpeedMultiplier},
        {"baseAlpha", &baseAlpha},
        {"baseAlphaDecay", &baseAlphaDecay},
        {"thickness", &thickness},
        {"thicknessDecay", &thicknessDecay},
        {"stepPerLength", &stepPerLength},
        {"smoothPoint1", &smoothPoint1},
        {"smoothPoint2", &smoothPoint2},
        {"smoothMaxSmoothing1", &smoothMaxSmoothing1},
        {"smoothMaxSmoothing2", &smoothMaxSmoothing2},
        {"childSmoothPoint1", &childSmoothPoint1},
        {"childSmoothPoint2", &childSmoothPoint2},
        {"childSmoothMaxSmoothing1", &childSmoothMaxSmoothing1},
        {"childSmoothMaxSmoothing2", &childSmoothMaxSmoothing2},
        {"branchAppearTime", &branchAppearTime},
        {"branchDisappearTime", &branchDisappearTime},
        {"thicknessFadePoint1", &thicknessFadePoint1},
        {"thicknessFadeMax", &thicknessFadeMax},
        {"alphaFadePoint1", &alphaFadePoint1},
        {"alphaFadeMax", &alphaFadeMax},
    };
    for (const auto& a : first) {
        if (e->QueryDoubleAttribute(a.first, a.second) != TIXML_SUCCESS)
            return false;
    }

    const char* channels[3] = {"colorR", "colorG", "colorB"};
    uint32_t rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        if (e->QueryIntAttribute(channels[i], &v) != TIXML_SUCCESS)
            return false;
        // Read as unsigned: negative values become large and are limited like the others.
        rgb[i] = std::min<uint32_t>((uint32_t)v, 255u);
    }
    // Packs to 0xRRGGBB, for example 255, 128, 0 to 0xFF8000. The top byte stays zero because the
    // stamping code ORs the alpha into it; the limit of 255 above keeps a channel from spilling
    // into its neighbour.
    colour = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];

    struct Row {
        const char* name;
        double* values;
    };
    const Row rows[] = {
        {"childGenThickness", childGenThickness},
        {"childGenBaseAlpha", childGenBaseAlpha},
        {"childGenProbability", childGenProbability},
        {"childGenDetachedProbability", childGenDetachedProbability},
        {"detachedChildGenThickness", detachedChildGenThickness},
        {"detachedChildGenBaseAlpha", detachedChildGenBaseAlpha},
        {"detachedChildGenProbability", detachedChildGenProbability},
        {"detachedChildGenDetachedProbability", detachedChildGenDetachedProbability},
    };
    for (const Row& r : rows) {
        for (int k = 0; k < 4; ++k) {
            // The attribute suffix counts from 1 and the array from 0, so childGenThickness1 lands
            // in childGenThickness[0], which InheritFromParent uses for children of a root.
            std::string name = std::string(r.name) + (char)('1' + k);
            if (e->QueryDoubleAttribute(name.c_str(), &r.values[k]) != TIXML_SUCCESS)
                return false;
        }
    }
    if (e->QueryIntAttribute("initialBranchCount", &initialBranchCount) != TIXML_SUCCESS)
        return false;

    const char* tex = e->Attribute("Tex");
    if (!tex)
        return false;
    texName = tex;
    // The brush is needed for a valid template, so loading also fails when there is no resource
    // manager yet.
    brush = g_pResourceManager ? g_pResourceManager->GetSprite(tex, false) : nullptr;
    if (!brush)
        return false;

    // Steps that are not positive would make endless stamping and point lists.
    if (!(stepPerLength > 0.0) || !(brushPointStep > 0.0))
        return false;
    // Set last, after every check has passed; Start relies on it for positive steps and complete
    // values.
    valid = true;
    return true;
}

// ---- noise -------------------------------------------------------------------------------

void CPerlinNoise::Init()
{
    // Gives multiples of 1/256 from -1 to 255/256: a draw of 0 becomes -1 and a draw of 511
    // becomes 255/256.
    auto v = [] { return (double)((RandI(0, 65535) % 512) - 256) / 256.0; };
    for (int i = 0; i < B; ++i) {
        p[i] = i;
        g1[i] = v();
        g2[i][0] = v();
        g2[i][1] = v();
        // A zero vector has no direction and would divide by zero below. The replacement (0.5, 0)
        // normalises to (1, 0).
        if (g2[i][0] == 0.0 && g2[i][1] == 0.0)
            g2[i][0] = 0.5;
        double l2 = std::sqrt(g2[i][0] * g2[i][0] + g2[i][1] * g2[i][1]);
        g2[i][0] /= l2;
        g2[i][1] /= l2;
        for (int k = 0; k < 3; ++k)
            g3[i][k] = v();
        // Setting the second component whenever the first two are zero guarantees a length above
        // zero, whatever the third one is.
        if (g3[i][0] == 0.0 && g3[i][1] == 0.0)
            g3[i][1] = 0.5;
        double l3 = std::sqrt(g3[i][0] * g3[i][0] + g3[i][1] * g3[i][1] + g3[i][2] * g3[i][2]);
        for (int k = 0; k < 3; ++k)
            g3[i][k] /= l3;
    }
    // Shuffles by swapping, so p stays a permutation: each index from 0 to B - 1 still occurs
    // once.
    for (int i = B - 1; i > 0; --i) {
        int k = RandI(0, 65535) % B;
        std::swap(p[i], p[k]);
    }
    // Repeats the start of the tables behind their end. noise2 looks up p[i + by0] with both terms
    // at most B - 1, so the sum can reach 2B - 2 without needing another wrap. This must follow
    // the shuffle, or the two halves would disagree.
    for (int i = 0; i < B + 2; ++i) {
        p[B + i] = p[i];
        g1[B + i] = g1[i];
        g2[B + i][0] = g2[i][0];
        g2[B + i][1] = g2[i][1];
        for (int k = 0; k < 3; ++k)
            g3[B + i][k] = g3[i][k];
    }
}

// Gradient noise: the gradients at the four corners of the lattice cell are each multiplied with
// the offset from that corner, and the four results are blended. The value is 0 at whole-number
// coordinates and changes smoothly between them. Input that is not finite gives 0, so it never
// reaches the integer conversion.
double CPerlinNoise::noise2(double x, double y) const
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0;
    // Lattice cell and position in it; floor and a non-negative modulo keep the table index in
    // range for inputs below -4096 too.
    auto setup = [](double v, int* b0, int* b1, double* r0, double* r1) {
        // For v = -4097.25, t is -1.25 and f is -2, so m becomes 254, with 0.75 as the distance
        // from the lower corner and -0.25 from the upper one.
        double t = v + 4096.0;
        double f = std::floor(t);
        double m = f - 256.0 * std::floor(f / 256.0);
        *b0 = (int)m & (B - 1);
        *b1 = (*b0 + 1) & (B - 1);
        *r0 = t - f;
        *r1 = *r0 - 1.0;
    };
    int bx0, bx1, by0, by1;
    double rx0, rx1, ry0, ry1;
    setup(x, &bx0, &bx1, &rx0, &rx1);
    setup(y, &by0, &by1, &ry0, &ry1);
    int i = p[bx0], j = p[bx1];
    // Hashes the corner in two lookups, x first and then the result plus y, so that each corner
    // finds its gradient index from both coordinates.
    int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
    // The curve is flat at 0 and 1, which lets neighbouring cells join without a visible kink;
    // 0.25 maps to 0.15625.
    auto scurve = [](double t) { return t * t * (3.0 - 2.0 * t); };
    auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
    double sx = scurve(rx0), sy = scurve(ry0);
    double u = rx0 * g2[b00][0] + ry0 * g2[b00][1];
    double v = rx1 * g2[b10][0] + ry0 * g2[b10][1];
    double a = lerp(sx, u, v);
    u = rx0 * g2[b01][0] + ry1 * g2[b01][1];
    v = rx1 * g2[b11][0] + ry1 * g2[b11][1];
    double b = lerp(sx, u, v);
    return lerp(sy, a, b);
}

// ---- branches ----------------------------------------------------------------------------

CLightningBranch::~CLightningBranch()
{
    // Deleting a branch deletes its whole subtree. The parent and owner pointers are only
    // references and are left alone.
    for (CLightningBranch* c : children)
        delete c;
    for (CLightningBranch* c : detachedChildren)
        delete c;
}

void CLightningBranch::MakePoints(int n)
{
    // Replaces all earlier points. The three multipliers start at 1, meaning no damping and no
    // fade.
    points.assign((size_t)n, Point{});
    for (Point& p : points) {
        p.envelope = 1.0;
        p.thickness = 1.0;
        p.alpha = 1.0;
    }
    pointCount = n;
}

// Whole steps that fit in the length, held between 5 and 1000000: length 100 with step 8 gives 12.
// The lower limit lets the builders use points[1] and n - 1 without checks, and the negated
// comparison sends a NaN there too.
static int PointCountFor(double length, double step)
{
    double n = step > 0.0 ? std::trunc(length / step) : 0.0;
    if (!(n >= 5.0))
        return 5;
    return n > 1e6 ? 1000000 : (int)n;
}

// Samples the spline into rest positions x, y with the distance s along the path and a unit normal
// for each point. The displaced positions dx, dy are filled later by ComputeHarmonics. The owner
// must be set before the call.
void CLightningBranch::BuildFromPath(Spline2D& path, double L)
{
    const CLightningFXParams& prm = owner->params;
    int n = PointCountFor(L, prm.stepPerLength);
    MakePoints(n);
    length = L;
    vector2f first = path.points.empty() ? vector2f() : path.points.front();
    vector2f last = path.points.empty() ? vector2f() : path.points.back();
    for (int i = 0; i < n; ++i) {
        Point& p = points[i];
        // Both ends are taken from the path's own end points rather than evaluated, so the bolt
        // starts and stops exactly there.
        if (i == 0) {
            p.x = first.x;
            p.y = first.y;
            p.s = 0.0;
        } else if (i == n - 1) {
            p.x = last.x;
            p.y = last.y;
            p.s = L;
        } else {
            // The spacing is L / n while the last point sits at L, so the final gap is two steps
            // wide: with L = 100 and n = 10, point 8 is at 80 and point 9 at 100.
            p.s = i * L / n;
            vector2f q = path.Evaluate((float)p.s);
            p.x = q.x;
            p.y = q.y;
        }
    }
    for (int i = 1; i < n; ++i) {
        double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d > 0.0) {
            // The heading from the previous point turned by a quarter: a step along (1, 0) gives
            // the normal (0, 1).
            points[i].nx = -dy / d;
            points[i].ny = dx / d;
        } else if (i > 1) {
            // Coincident points keep the heading they had.
            points[i].nx = points[i - 1].nx;
            points[i].ny = points[i - 1].ny;
        } else {
            points[i].nx = 0.0;
            points[i].ny = 1.0;
        }
    }
    // The first point has no predecessor to take a heading from, so it borrows the normal of the
    // second.
    points[0].nx = points[1].nx;
    points[0].ny = points[1].ny;
}

// Lays points on a line, stepping s along the unit direction. L has to equal the distance between
// the two ends, or the inner points will not line up with the last one, which is set to x1, y1
// directly.
void CLightningBranch::BuildStraight(double x0, double y0, double x1, double y1, double L)
{
    const CLightningFXParams& prm = owner->params;
    int n = PointCountFor(L, prm.stepPerLength);
    MakePoints(n);
    length = L;
    double dx = x1 - x0, dy = y1 - y0;
    double d = std::sqrt(dx * dx + dy * dy);
    // Coincident ends have no direction; this one is used in its place so that the normals stay
    // unit length.
    double ux = 1.0, uy = 0.0;
    if (d > 0.0) {
        ux = dx / d;
        uy = dy / d;
    }
    for (int i = 0; i < n; ++i) {
        Point& p = points[i];
        if (i == n - 1) {
            p.x = x1;
            p.y = y1;
            p.s = L;
        } else {
            p.s = i * L / n;
            p.x = x0 + p.s * ux;
            p.y = y0 + p.s * uy;
        }
        p.nx = -uy;
        p.ny = ux;
    }
}

// Holds alpha at a and thickness at b up to their fade points, then moves linearly to the fade
// maximum at the tip. With length 100, alphaFadePoint1 0.6, alphaFadeMax 0.2 and a = 1, the point
// at s = 80 has f = 0.5 and alpha 0.6. A fade point of 1 causes no division by zero, since no s
// lies beyond the length.
void CLightningBranch::ApplyTipFade(double a, double b)
{
    const CLightningFXParams& prm = owner->params;
    double L = length;
    double pa = prm.alphaFadePoint1 * L, pt = prm.thicknessFadePoint1 * L;
    for (Point& p : points) {
        if (p.s <= pa) {
            p.alpha = a;
        } else {
            double f = (L - p.s) / (L - pa);
            p.alpha = a + (prm.alphaFadeMax - a) * (1.0 - f);
        }
        if (p.s <= pt) {
            p.thickness = b;
        } else {
            double f = (L - p.s) / (L - pt);
            p.thickness = b + (prm.thicknessFadeMax - b) * (1.0 - f);
        }
    }
}

// Sets how far the noise may move each point: an envelope of 0 pins it and 1 leaves it free.
// Damping is strongest at the ends, so a bolt can stay attached there while its middle swings.
void CLightningBranch::Smooth()
{
    const CLightningFXParams& prm = owner->params;
    int n = (int)points.size();
    for (Point& p : points)
        p.envelope = 1.0;
    double p1, p2, m1, m2;
    if (generation == 0) {
        p1 = prm.smoothPoint1;
        p2 = prm.smoothPoint2;
        m1 = prm.smoothMaxSmoothing1;
        m2 = prm.smoothMaxSmoothing2;
    } else {
        p1 = prm.childSmoothPoint1;
        p2 = prm.childSmoothPoint2;
        m1 = prm.childSmoothMaxSmoothing1;
        // A detached child hangs free at its far end, so that end gets no damping.
        m2 = detached ? 0.0 : prm.childSmoothMaxSmoothing2;
    }
    // Fractions outside 0..1 would index past the points: keep both counts within them.
    auto count = [n](double f) {
        double k = std::trunc(n * f);
        if (!(k > 0.0))
            return 0;
        return k > n ? n : (int)k;
    };
    int k1 = count(p1), k2 = count(p2);
    double e1 = 1.0 - m1, e2 = 1.0 - m2;
    // The first k1 points and the last k1 points are handled in one pass, each end with its own
    // damping.
    for (int i = 0; i < k1; ++i) {
        points[i].envelope = e1;
        points[n - 1 - i].envelope = e2;
    }
    // Ramps from the damped value back to 1. With 40 points, fractions 0.125 and 0.375 and m1 = 1,
    // k1 is 5 and k2 is 15, so point 10 gets 0.5. When k2 is not above k1 the loop does not run,
    // which also avoids a zero divisor.
    for (int i = k1; i < k2; ++i) {
        double f = (double)(i - k1) / (double)(k2 - k1);
        points[i].envelope = e1 + f * (1.0 - e1);
        points[n - 1 - i].envelope = e2 + f * (1.0 - e2);
    }
}

// Computes the displaced positions from the rest positions, so displacement never builds up from
// frame to frame. Two noise waves, a fine one and a broad one, are added, damped by the envelope
// and scaled by half the branch length, then applied along the normal.
void CLightningBranch::ComputeHarmonics()
{
    const CLightningFXParams& prm = owner->params;
    double L = length;
    double fs = 0.15;
    double fb = 0.025 / prm.bigHarmonicWavelengthMultiplier * 0.3;
    // Noise is sampled by point index, and a short branch has few points. Raising the frequency by
    // path length over branch length lets it show about as many waves as a root: a child of 100 on
    // a path of 400 uses 0.6 instead of 0.15.
    if (generation > 0 && L > 0.0) {
        fs *= owner->pathLength / L;
        fb *= owner->pathLength / L;
    }
    double as = owner->smallAmplitudeOverride > 0.0 ? owner->smallAmplitudeOverride
                                                    : prm.smallHarmonicAmplitudeMultiplier;
    double ab = prm.bigHarmonicAmplitudeMultiplier;
    int n = (int)points.size();
    // The seeds start each branch at its own place in the shared noise table; without them
    // branches of equal length would move alike.
    double sa = std::fabs((double)seedA), sb = std::fabs((double)seedB);
    for (int i = 0; i < n; ++i) {
        Point& p = points[i];
        p.small = owner->noise.noise2((sa + i + phaseA) * fs, phaseA * fs);
        p.big = owner->noise.noise2((sb + i + phaseB) * fb, phaseB * fb);
        double off = (p.small * as + p.big * ab) * p.envelope * 0.5 * L;
        p.dx = p.x + off * p.nx;
        p.dy = p.y + off * p.ny;
        // Blends the shifts of the two attachment points along the branch. With a start shift of 8
        // and an end shift of 0, a point a quarter of the way along moves by 6.
        double u = n > 1 ? (double)i / (double)(n - 1) : 0.0;
        p.dx += startOffsetX * (1.0 - u) + endOffsetX * u;
        p.dy += startOffsetY * (1.0 - u) + endOffsetY * u;
    }
}

// Resets the animation state and computes the first shape. A root takes its values and points from
// the parameters and the path here. For any other generation the spawning method must already have
// set points, length, lifespan and inherited values, because this only reads them.
void CLightningBranch::Init(CLightningFX* fx, int gen)
{
    owner = fx;
    generation = gen;
    seedB = RandI(0, 65535);
    seedA = RandI(0, 65535);
    age = 0;
    phaseA = phaseB = 0;
    dead = 0;
    startOffsetX = startOffsetY = endOffsetX = endOffsetY = 0;
    appearAlpha = effectiveAlpha = 0;
    if (gen == 0) {
        const CLightningFXParams& prm = owner->params;
        detached = 0;
        // Update tests for a lifespan above zero, so -1 means the branch does not expire.
        lifespan = -1;
        alpha = prm.baseAlpha;
        maxChildren = prm.childrenMaxCount;
        childProbability = prm.childrenProbability;
        maxDetachedChildren = prm.childrenMaxDetachedCount;
        detachedProbability = prm.childrenDetachedProbability;
        thickness = prm.thickness;
        BuildFromPath(owner->path, owner->pathLength);
        ApplyTipFade(1.0, 1.0);
    }
    // The envelope has to exist before the harmonics, which multiply by it.
    Smooth();
    ComputeHarmonics();
}

// Advances age, alpha and phases, then the attachment shifts, then the shape, and only then spawns
// and updates children. That order matters: children read this branch's new dx, dy and
// effectiveAlpha, and a child spawned here gets its attachment shifts in the same call, before it
// is rendered.
void CLightningBranch::Update(double dt)
{
    const CLightningFXParams& prm = owner->params;
    age += dt;
    // An appear time of zero goes straight to full alpha, without reaching the division.
    appearAlpha = age < prm.branchAppearTime ? age / prm.branchAppearTime : 1.0;
    if (lifespan > 0.0) {
        if (age >= lifespan) {
            // Only marks the branch; the holder of the list deletes it once this call has
            // returned.
            dead = 1;
            appearAlpha = 0.0;
        } else if (age >= lifespan - prm.branchDisappearTime) {
            // Fades out over the last branchDisappearTime seconds: lifespan 1, fade 0.25 and age
            // 0.9 give 0.4. This replaces the fade-in value when the two periods overlap.
            appearAlpha = (lifespan - age) / prm.branchDisappearTime;
        }
    }
    // The parent's value already contains its own ancestors, so fading one branch fades everything
    // that grows from it.
    effectiveAlpha = appearAlpha * (parent ? parent->effectiveAlpha : 1.0);

    // Speeds and spawn chances are given per 0.04 of time; dt = 0.02 gives k = 0.5, half the phase
    // step and half the chance.
    double k = dt / 0.04;
    double r = 1.0;
    // The phase advances more slowly on short branches. ComputeHarmonics multiplies it by a
    // frequency raised by the inverse ratio, so the two cancel and the noise flows at the same
    // rate in every generation.
    if (parent && owner->pathLength > 0.0)
        r = length / owner->pathLength;
    phaseA += k * prm.smallHarmonicSpeedMultiplier * r;
    phaseB += k * prm.bigHarmonicWavelengthMultiplier * prm.bigHarmonicSpeedMultiplier * 0.8 * r;

    if (parent) {
        const std::vector<Point>& pp = parent->points;
        if (startIndex >= 0 && (size_t)startIndex < pp.size()) {
            // How far the parent's point has moved from rest. The child's own rest points are
            // fixed when it is spawned, so this shift is what keeps it attached to the moving
            // parent.
            startOffsetX = pp[startIndex].dx - pp[startIndex].x;
            startOffsetY = pp[startIndex].dy - pp[startIndex].y;
        }
        if (!detached && endIndex >= 0 && (size_t)endIndex < pp.size()) {
            endOffsetX = pp[endIndex].dx - pp[endIndex].x;
            endOffsetY = pp[endIndex].dy - pp[endIndex].y;
        } else {
            // A detached child has no end point on the parent, so its tip gets no shift and the
            // start shift fades out towards it.
            endOffsetX = endOffsetY = 0.0;
        }
    }
    ComputeHarmonics();

    // A single draw per update, so each kind adds at most one child per call, however large dt is.
    if (RandF(0, 1) < childProbability * k)
        SpawnChild();
    if (RandF(0, 1) < detachedProbability * k)
        SpawnDetachedChild();

    for (std::list<CLightningBranch*>* list : {&children, &detachedChildren}) {
        for (auto it = list->begin(); it != list->end();) {
            (*it)->Update(dt);
            if ((*it)->dead) {
                // erase returns the following element, so the iterator is advanced only when
                // nothing was removed.
                delete *it;
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Grows a child that leaves the parent at one point and rejoins it at another, by copying that
// stretch of points. It does nothing when the limits are reached or no suitable stretch is found.
void CLightningBranch::SpawnChild()
{
    const CLightningFXParams& prm = owner->params;
    // A limit of 2 lets generations 0 and 1 spawn, so the deepest child is generation 2.
    if (!(generation < prm.childrenMaxGenerations) || !((double)children.size() < maxChildren))
        return;
    int n = (int)points.size();
    int i1 = 0, i2 = 0;
    bool found = false;
    // Ten random tries bound the cost; if all of them fail, the next successful draw in Update
    // tries again.
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        i1 = RandI(0, n - 1);
        i2 = RandI(0, n - 1);
        // Ends at least five indices apart give the child six points or more, the minimum the
        // builders keep too.
        if (std::abs(i1 - i2) < 5)
            continue;
        if (i1 > i2)
            std::swap(i1, i2);
        // Measured along the parent, not straight across. The swap above makes this positive and
        // puts the end nearer the tip in i2, where the fade limits are tested.
        double len = points[i2].s - points[i1].s;
        if (len < prm.childFilterMinLengthChildParentRatio * length ||
            len < prm.childFilterMinLengthChildRootRatio * owner->pathLength ||
            len < prm.childFilterMinLengthAbsoluteValue ||
            points[i2].alpha < prm.childFilterMinTipFadeAlpha ||
            points[i2].thickness < prm.childFilterMinTipFadeThickness)
            continue;
        found = true;
    }
    if (!found)
        return;

    CLightningBranch* c = new CLightningBranch;
    c->lifespan = RandF(prm.childrenLifeSpanMin, prm.childrenLifeSpanMax);
    c->parent = this;
    c->detached = 0;
    InheritFromParent(c, *this, prm, prm.childGenThickness, prm.childGenBaseAlpha, prm.childGenProbability,
                      prm.childGenDetachedProbability);
    c->startIndex = i1;
    c->endIndex = i2;
    // Copies rest positions, normals and fade multipliers, both ends included. The tip fade is
    // therefore already in the points and is not applied again.
    c->points.assign(points.begin() + i1, points.begin() + i2 + 1);
    double s0 = c->points.front().s;
    // Distances must start at 0 for the child: a stretch from 30 to 70 becomes 0 to 40, and its
    // length 40.
    for (Point& p : c->points)
        p.s -= s0;
    c->pointCount = (int)c->points.size();
    c->length = c->points.back().s;
    // Must come after points and length are set, since Init computes the envelope and shape from
    // them.
    c->Init(owner, generation + 1);
    children.push_back(c);
}

// Grows a straight child from one point of the parent, with its other end free. The length limits
// are tested against the parent's length, not the shorter length the child will get.
void CLightningBranch::SpawnDetachedChild()
{
    const CLightningFXParams& prm = owner->params;
    if (!(generation < prm.childrenMaxDetachedGenerations) ||
        !((double)detachedChildren.size() < maxDetachedChildren))
        return;
    int n = (int)points.size();
    int i = 0;
    bool found = false;
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        i = RandI(0, n - 1);
        if (length < prm.detachedChildFilterMinLengthChildRootRatio * owner->pathLength ||
            length < prm.detachedChildFilterMinLengthAbsoluteValue ||
            points[i].alpha < prm.detachedChildFilterMinTipFadeAlpha ||
            points[i].thickness < prm.detachedChildFilterMinTipFadeThickness)
            continue;
        found = true;
    }
    if (!found)
        return;

    CLightningBranch* c = new CLightningBranch;
    // Needed this early because BuildStraight and ApplyTipFade read the parameters through owner,
    // before Init sets it.
    c->owner = owner;
    c->lifespan = RandF(prm.detachedChildrenLifeSpanMin, prm.detachedChildrenLifeSpanMax);
    c->parent = this;
    c->detached = 1;
    InheritFromParent(c, *this, prm, prm.detachedChildGenThickness, prm.detachedChildGenBaseAlpha,
                      prm.detachedChildGenProbability, prm.detachedChildGenDetachedProbability);
    c->startIndex = i;
    // Marks that there is no end attachment.
    c->endIndex = -1;
    const Point& from = points[i];
    double v = prm.detachedChildrenAngleVariation;
    // The normal's angle less a quarter turn is the parent's heading; the random part spreads it
    // by v times pi to each side. For a normal of (0, 1) the heading is 0, and v = 0.25 gives -45
    // to 45 degrees.
    double a = std::atan2(from.ny, from.nx) - kPi / 2 - v * kPi + RandF(0, 1) * 2 * v * kPi;
    double ld = (1.0 - prm.detachedChildrenLengthDecay) * length;
    float ca = std::cos((float)a), sa = std::sin((float)a);
    c->BuildStraight(from.x, from.y, from.x + ld * ca, from.y + ld * sa, ld);
    // Starts from the parent's fade at that point, so the child joins it without a jump in
    // brightness or width.
    c->ApplyTipFade(from.alpha, from.thickness);
    c->Init(owner, generation + 1);
    detachedChildren.push_back(c);
}

// Stamps a segment without fade, using one colour and size throughout; Render picks it only when
// the multipliers at both ends are 1, which is why they are not applied here.
void CLightningBranch::StampSegment(const Point& a, const Point& b, double renderAlpha)
{
    const CLightningFXParams& prm = owner->params;
    if (!prm.brush)
        return;
    uint32_t col = (AlphaToByte(alpha * effectiveAlpha * renderAlpha) << 24) | prm.colour;
    double dx = b.dx - a.dx, dy = b.dy - a.dy;
    double d = std::sqrt(dx * dx + dy * dy);
    double steps = std::trunc(d / prm.brushPointStep);
    // Written as a negated range so that a NaN distance is refused as well. Passing it also means
    // d is above zero for the division below.
    if (!(steps >= 2.0 && steps <= 1000.0))
        return;
    int count = (int)steps;
    double ux = dx / d * prm.brushPointStep, uy = dy / d * prm.brushPointStep;
    // Stamps start at a and stop short of b, where the next segment begins: a segment of 10 with
    // step 4 gets stamps at 0 and 4.
    for (int i = 0; i < count; ++i)
        DrawLightningBrush(a.dx + ux * i, a.dy + uy * i, col, thickness, prm.brush);
}

// Stamps a segment whose alpha or thickness changes, interpolating both for each stamp. The stamp
// at a is drawn even when the segment is too short for more.
void CLightningBranch::StampSegmentBlend(const Point& a, const Point& b, double renderAlpha)
{
    const CLightningFXParams& prm = owner->params;
    if (!prm.brush)
        return;
    double base = alpha * effectiveAlpha * renderAlpha;
    double dx = b.dx - a.dx, dy = b.dy - a.dy;
    double d = std::sqrt(dx * dx + dy * dy);
    DrawLightningBrush(a.dx, a.dy, (AlphaToByte(a.alpha * base) << 24) | prm.colour, a.thickness * thickness,
                       prm.brush);
    if (!std::isfinite(d) || d < prm.brushPointStep)
        return;
    // Thin parts need closer stamps to look continuous, so the spacing shrinks with the thickness
    // at a, but not below 0.3: with brushPointStep 4, thickness 0.5 gives 2 and thickness 0.05
    // gives 0.3.
    double h = std::max(std::min(prm.brushPointStep * a.thickness, prm.brushPointStep), 0.3);
    double ux = dx / d, uy = dy / d;
    double t = 0.0;
    for (int stamps = 0; stamps < kMaxBlendStamps; ++stamps) {
        t += h;
        double u = t / d;
        double al = (a.alpha + u * (b.alpha - a.alpha)) * base;
        double size = (a.thickness + u * (b.thickness - a.thickness)) * thickness;
        DrawLightningBrush(a.dx + ux * t, a.dy + uy * t, (AlphaToByte(al) << 24) | prm.colour, size, prm.brush);
        // Tested after drawing, so at least one stamp follows the first. With d = 10,
        // brushPointStep 4 and h = 2, stamps fall at 2, 4, 6 and 8, then the loop ends.
        if (t > d - prm.brushPointStep)
            break;
    }
}

void CLightningBranch::Render(double renderAlpha)
{
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[i + 1];
        // Exact comparison works here because unfaded points are assigned 1.0 directly rather than
        // computed.
        if (a.alpha == 1.0 && b.alpha == 1.0 && a.thickness == 1.0 && b.thickness == 1.0)
            StampSegment(a, b, renderAlpha);
        else
            StampSegmentBlend(a, b, renderAlpha);
    }
    for (CLightningBranch* c : children)
        c->Render(renderAlpha);
    for (CLightningBranch* c : detachedChildren)
        c->Render(renderAlpha);
}

// ---- the effect --------------------------------------------------------------------------

CLightningFX::CLightningFX()
{
    // Cubic Bezier pieces use four points and share their ends, hence the step of 3; Start
    // supplies one such piece.
    path.basis = SPLINE_BASIS_BEZIER;
    path.step = 3;
}

CLightningFX::~CLightningFX()
{
    for (CLightningBranch* b : roots)
        delete b;
}

void CLightningFX::Start(double x0, double y0, double x1, double y1, double smallAmplitude)
{
    // A template that did not load would divide by its zero steps.
    if (!params.valid)
        return;
    smallAmplitudeOverride = smallAmplitude > 0.0 ? smallAmplitude : 0.0;
    // Reshuffles the table, so each strike gets a different shape.
    noise.Init();
    // Keeps the path from having no length. From (100, 100) to (103, 102) the sum is 5, so the end
    // moves to (113, 112). Both differences are above -10 here, so adding 10 cannot bring the end
    // back onto the start.
    if (std::fabs(x0 - x1) + std::fabs(y0 - y1) < 10) {
        x1 += 10;
        y1 += 10;
    }
    path.points.clear();
    path.points.push_back(vector2f((float)x0, (float)y0));
    // Each inner control point repeats its end point, which makes the curve a straight line; the
    // jagged look comes from the noise alone.
    path.points.push_back(vector2f((float)x0, (float)y0));
    path.points.push_back(vector2f((float)x1, (float)y1));
    path.points.push_back(vector2f((float)x1, (float)y1));
    path.Build();
    // Must be known before the branches are created, because Init builds their points from it.
    pathLength = path.GetLength();
    for (int i = 0; i < params.initialBranchCount; ++i) {
        CLightningBranch* b = new CLightningBranch;
        b->Init(this, 0);
        roots.push_back(b);
    }
}

// Init gives roots a lifespan of -1, so time alone does not end them and the bolt lasts until the
// effect is destroyed.
void CLightningFX::Update(double dt)
{
    for (auto it = roots.begin(); it != roots.end();) {
        (*it)->Update(dt);
        if ((*it)->dead) {
            delete *it;
            it = roots.erase(it);
        } else {
            ++it;
        }
    }
}

void CLightningFX::Render(double alpha)
{
    for (CLightningBranch* b : roots)
        b->Render(alpha);
}

// Draws one square of side size around the point, shifted by half a unit: x = 10 with size 8
// covers 6.5 to 14.5. Because the blend adds light, overlapping stamps brighten each other, so the
// stamp spacing affects brightness as well as smoothness.
void DrawLightningBrush(double x, double y, uint32_t colour, double size, const CSprite* picture)
{
    if (!g_pPyx || !picture)
        return;
    double cx = x + 0.5, cy = y + 0.5, h = size / 2;
    const pyxQuad q = MakeRectQuad(cx - h, cy - h, cx + h, cy + h, picture->texture, picture->tu0, picture->tv0,
                                   picture->tu1, picture->tv1, colour,
                                   PYX_BLEND_COLORMUL | PYX_BLEND_ALPHAADD | PYX_BLEND_NOZWRITE);   // additive
    g_pPyx->Gfx_RenderQuad(&q);
}
