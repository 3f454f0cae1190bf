/*
 * Flies a head along a cubic Bezier curve and draws a fading ribbon behind it. Start fills the
 * curve, the speed and the look; Update moves the head, adds trail points and ages them; Render
 * joins neighbouring points into quads. The code relies on the pool listing points from oldest to
 * newest. Each point keeps its curve parameter, its normal and the two ribbon edges derived from
 * them. headEffect is optional and deleted with the flyer; when present, it decides IsFinished
 * instead of the trail.
 */
#include "framework/effects/CFlyer.h"

#include "engine/GameRand.h"
#include "framework/Globals.h"
#include "framework/effects/CFlightPath.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/QuadBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;

double RandFraction()
{
    return (double)(GameRand() & 1023) / 1023.0;
}

}  // namespace

CFlyer::CFlyer() : trail(kTrailCapacity) {}

CFlyer::~CFlyer()
{
    if (headEffect) {
        headEffect->Stop(true);
        delete headEffect;
    }
}

// Expects p from 0 to 1, where 0 gives the start and 1 the end. At 0.5 the four points weigh 1/8,
// 3/8, 3/8 and 1/8.
void CFlyer::CurvePoint(double p, double* x, double* y) const
{
    double q = 1.0 - p;
    double w0 = q * q * q, w1 = 3 * q * q * p, w2 = 3 * q * p * p, w3 = p * p * p;
    *x = w0 * curveX[0] + w1 * curveX[1] + w2 * curveX[2] + w3 * curveX[3];
    *y = w0 * curveY[0] + w1 * curveY[1] + w2 * curveY[2] + w3 * curveY[3];
}

// Leaves distance, progress, arrived and any trail points as they are, so it expects a flyer that
// has not flown yet.
void CFlyer::Start(double x0, double y0, double p1x, double p1y, double p2x, double p2y, double x1, double y1,
                   uint32_t rgb, double newSpeed, double newAcceleration, double life, double hw, double widen)
{
    curveX[0] = x0;
    curveY[0] = y0;
    curveX[1] = p1x;
    curveY[1] = p1y;
    curveX[2] = p2x;
    curveY[2] = p2y;
    curveX[3] = x1;
    curveY[3] = y1;
    length = 0.0;
    double px = x0, py = y0;
    // Measures the curve as 20 straight pieces, which comes out no longer than the true curve.
    for (int i = 1; i <= 20; ++i) {
        double x, y;
        CurvePoint(i * 0.05, &x, &y);
        length += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
        px = x;
        py = y;
    }
    speed = newSpeed;
    acceleration = newAcceleration;
    // The top byte is cleared because RenderTrail puts the alpha there.
    colour = rgb & 0xFFFFFF;
    trailLife = life;
    startAlpha = 0.85;
    halfWidth = hw;
    widening = widen;
    headX = x0;
    headY = y0;
    // An effect assigned after this call is not fired here, so it should be in place before the
    // start.
    if (headEffect)
        headEffect->FireAt((float)x0, (float)y0);
    timeSinceArrival = 0.0;
    // Must follow the settings above, since the new point takes its alpha from startAlpha.
    AddTrailPoint(x0, y0, 0.0);
}

void CFlyer::StartRandomCurve(double x0, double y0, double x1, double y1, uint32_t rgb)
{
    double dx = x1 - x0, dy = y1 - y0;
    // The draws come in a fixed order: side, two angles, two distances. Reordering them changes
    // the curve that a given random sequence yields.
    int side = GameRand() & 1;
    double b1 = (double)(GameRand() & 1023) / 1023.0 * (kPi / 3);
    double b2 = (double)(GameRand() & 1023) / 1023.0 * (kPi / 3);
    double a, b, span;
    // Uses the same angle ranges as CFlightPath::MakeRandomCurve, with equal spans again counted
    // as tall.
    if (std::fabs(dx) > std::fabs(dy)) {
        a = side ? b1 + kPi / 3 : b1 - kPi / 3;
        b = side ? b2 - kPi / 3 : b2 + kPi / 3;
        span = std::fabs(dx);
    } else {
        a = side ? b1 + 5 * kPi / 6 : b1 - kPi / 6;
        b = side ? b2 - kPi / 6 : b2 + 5 * kPi / 6;
        span = std::fabs(dy);
    }
    double r1 = (RandFraction() * 0.7 + 0.3) * span;
    double r2 = (RandFraction() * 0.7 + 0.3) * span;
    Start(x0, y0, x0 + r1 * std::cos(a), y0 - r1 * std::sin(a), x1 + r2 * std::cos(b), y1 - r2 * std::sin(b), x1,
          y1, rgb, 150, 150, 0.8, 3, 0.3);
}

void CFlyer::StartArc(double x0, double y0, double x1, double y1, uint32_t rgb)
{
    double cx, cy;
    CFlightPath::ArcPoint(x0, y0, x1, y1, 0.25, &cx, &cy);
    Start(x0, y0, cx, cy, cx, cy, x1, y1, rgb, 150, 150, 1.3, 3, 0.3);
}

void CFlyer::StartFastArc(double x0, double y0, double x1, double y1, uint32_t rgb)
{
    double cx, cy;
    CFlightPath::ArcPoint(x0, y0, x1, y1, 0.25, &cx, &cy);
    // Unlike the 0.3 of the other starts, a widening of 3.0 passes the test in UpdateTrail, so
    // this ribbon grows towards three times its width as it ages.
    Start(x0, y0, cx, cy, cx, cy, x1, y1, rgb, 400, 200, 1.3, 5, 3.0);
}

double CFlyer::HeadAlphaMultiplier() const
{
    return headEffect ? headEffect->alphaMultiplier : 1.0;
}

void CFlyer::Update(double dt)
{
    if (arrived) {
        // After arrival the effect stops emitting but its particles may play out, while the trail
        // below goes on fading.
        timeSinceArrival += dt;
        if (headEffect)
            headEffect->Stop(false);
    } else {
        distance += speed * dt;
        // The cap applies to the next frame, as this frame's move is already done.
        speed = std::min(speed + acceleration * dt, 1500.0);
        // A curve without length is done at once.
        double p = length > 0.0 ? distance / length : 1.0;
        // The share of the length is used directly as the curve parameter, so the head's speed on
        // screen follows speed only roughly where the inner points are unevenly spread.
        progress = std::min(p, 1.0);
        if (p >= 1.0) {
            arrived = 1;
            AddTrailPoint(curveX[3], curveY[3], 1.0);
        } else {
            // The head effect dims over the last 50 units: with 25 left its multiplier is 0.5.
            double remaining = length - distance;
            if (remaining < 50 && headEffect)
                headEffect->alphaMultiplier = remaining / 50;
            double x, y;
            CurvePoint(p, &x, &y);
            if (headEffect)
                headEffect->MoveTo((float)x, (float)y, false);
            AddTrailPoint(x, y, p);
            headX = x;
            headY = y;
        }
    }
    UpdateTrail(dt);
    if (headEffect)
        headEffect->Update((float)dt);
}

// trailEmpty is worked out in UpdateTrail, so without an effect the answer is as fresh as the last
// Update.
bool CFlyer::IsFinished() const
{
    if (headEffect)
        return headEffect->IsFinished();
    return arrived && trailEmpty;
}

// Walks the whole list, so the cost grows with the trail; an empty trail gives null.
CFlyer::TrailPoint* CFlyer::NewestTrailPoint()
{
    TrailPoint* newest = nullptr;
    for (TrailPoint* p = trail.First(); p; p = trail.Next(p))
        newest = p;
    return newest;
}

void CFlyer::AddTrailPoint(double x, double y, double t)
{
    if (trail.Count() >= trail.Capacity())
        return;
    // A lone point has no heading, so both edges fall on it until UpdateTrailEdges lends it the
    // normal of the second point.
    if (trail.Count() == 0) {
        TrailPoint* p = trail.Alloc();
        *p = TrailPoint{};
        p->x = p->ax = p->bx = x;
        p->y = p->ay = p->by = y;
        p->t = t;
        p->alpha = startAlpha;
        return;
    }
    // The newest point is last frame's head: it is replaced, not kept.
    if (trail.Count() >= 2)
        trail.Free(NewestTrailPoint());
    // Looked up after the removal, so the new section starts at the last kept point. At least one
    // point is left here, so the result is not null.
    const TrailPoint* last = NewestTrailPoint();
    lastX = last->x;
    lastY = last->y;
    lastT = last->t;
    AddTrailPointSubdivided(x, y, t);
    UpdateTrailEdges();
}

// Adds the stretch from the last point to (x, y), and returns true once (x, y) itself is in. A
// target that is too far or turns too sharply first gets the point halfway in curve parameter, by
// recursion, and is then tried again. On a straight, even stretch a gap of 16 gets a point at 8,
// and the remaining 8 is under 10.
bool CFlyer::AddTrailPointSubdivided(double x, double y, double t)
{
    for (;;) {
        if (trail.Count() >= trail.Capacity())
            return false;
        double dl = std::sqrt((x - lastX) * (x - lastX) + (y - lastY) * (y - lastY));
        if (dl < 10.0) {
            const TrailPoint* newest = NewestTrailPoint();
            double nx = 0.0, ny = 0.0;
            if (newest) {
                double dx = x - newest->x, dy = y - newest->y;
                double d = std::sqrt(dx * dx + dy * dy);
                if (d > 0.0) {
                    // The normal is the heading turned by a quarter: moving along (1, 0) gives (0,
                    // 1).
                    nx = -dy / d;
                    ny = dx / d;
                } else {
                    // On top of the newest point: keep its heading.
                    nx = newest->nx;
                    ny = newest->ny;
                }
            }
            // The product of two unit normals is the cosine of the turn between them, so 0.5
            // accepts turns of up to 60 degrees.
            bool straight = newest && newest->nx * nx + newest->ny * ny >= 0.5;
            // With a single point there is no real heading to compare, as its normal is at most
            // borrowed. A gap below 1 is accepted whatever the turn, which ends the splitting at a
            // sharp bend.
            if (trail.Count() < 2 || straight || dl < 1.0) {
                TrailPoint* p = trail.Alloc();
                if (!p)
                    return false;
                p->x = x;
                p->y = y;
                p->alpha = startAlpha;
                p->t = t;
                p->nx = nx;
                p->ny = ny;
                p->ax = x + halfWidth * nx;
                p->ay = y + halfWidth * ny;
                p->bx = x - halfWidth * nx;
                p->by = y - halfWidth * ny;
                p->age = 0.0;
                // The new point becomes the start of the next piece, so the caller's retry
                // measures from here.
                lastX = x;
                lastY = y;
                lastT = t;
                return true;
            }
        }
        // Ends the recursion when the parameters nearly meet; the callers then give up the rest of
        // the stretch.
        if (std::fabs(lastT - t) < 0.001)
            return false;
        double mid = (lastT + t) / 2;
        double mx, my;
        CurvePoint(mid, &mx, &my);
        // A split that adds nothing would be tried again for ever.
        if (!AddTrailPointSubdivided(mx, my, mid))
            return false;
    }
}

// Sets the plain width. In a widening ribbon UpdateTrail replaces these edges later in the same
// frame, as long as the point is alive.
void CFlyer::UpdateTrailEdges()
{
    if (trail.Count() < 2)
        return;
    TrailPoint* first = trail.First();
    const TrailPoint* second = trail.Next(first);
    first->nx = second->nx;
    first->ny = second->ny;
    first->ax = first->x + halfWidth * first->nx;
    first->ay = first->y + halfWidth * first->ny;
    first->bx = first->x - halfWidth * first->nx;
    first->by = first->y - halfWidth * first->ny;
}

void CFlyer::UpdateTrail(double dt)
{
    trailEmpty = 1;
    TrailPoint* prev = nullptr;
    for (TrailPoint* p = trail.First(); p;) {
        TrailPoint* next = trail.Next(p);
        p->age += dt;
        // Points expire oldest first, so the one before an expired point has expired too and can
        // be freed. The test on next spares the last two points when the whole trail has expired.
        if (p->age >= trailLife) {
            p->alpha = 0.0;
            // Only the newest expired point stays, as the ribbon's fading end.
            if (prev && next)
                trail.Free(prev);
        } else {
            trailEmpty = 0;
            double f = p->age / trailLife;
            // Fades evenly with age: at half its life a point has 0.5 * 0.85 = 0.425.
            p->alpha = (1.0 - f) * startAlpha;
            if (widening > 1.0) {
                // Width grows with age: halfWidth 5 and widening 3 give (0.5 * 2 + 1) * 5 = 10 at
                // half life.
                double hw = (f * (widening - 1.0) + 1.0) * halfWidth;
                p->ax = p->x + hw * p->nx;
                p->ay = p->y + hw * p->ny;
                p->bx = p->x - hw * p->nx;
                p->by = p->y - hw * p->ny;
            }
        }
        prev = p;
        p = next;
    }
}

void CFlyer::RenderTrail(double alpha)
{
    if (!g_pPyx)
        return;
    double m = HeadAlphaMultiplier();
    auto pointColour = [&](const TrailPoint& p) {
        double f = p.alpha;
        // Fades the ribbon in along the first 5 percent of the curve: t 0.025 gets half the alpha.
        if (p.t < 0.05)
            f *= p.t / 0.05;
        // Fades the stretch just behind the head, down to zero at the head itself. As the head
        // effect dims, m drops from 1 to 0 and takes this stretch down to two thirds.
        if (progress - p.t < 0.05)
            f *= (progress - p.t) / 0.05 * (m + 2) / 3;
        return (AlphaToByte(f * alpha) << 24) | colour;
    };
    const TrailPoint* a = trail.First();
    if (!a)
        return;
    for (const TrailPoint* b = trail.Next(a); b; a = b, b = trail.Next(b)) {
        pyxQuad q{};
        // The corners run round the section, out along one edge and back along the other.
        // Neighbouring sections share both the edge points and the colour at their joint, so the
        // ribbon has no steps.
        const double xs[4] = {a->ax, b->ax, b->bx, a->bx};
        const double ys[4] = {a->ay, b->ay, b->by, a->by};
        uint32_t ca = pointColour(*a), cb = pointColour(*b);
        const uint32_t cs[4] = {ca, cb, cb, ca};
        for (int i = 0; i < 4; ++i) {
            q.v[i].x = (float)xs[i];
            q.v[i].y = (float)ys[i];
            q.v[i].z = 0.0f;
            q.v[i].col = cs[i];
        }
        q.tex = 0;
        q.blend = PYX_BLEND_ALPHABLEND;
        g_pPyx->Gfx_RenderQuad(&q);
    }
}

void CFlyer::Render(double alpha)
{
    // Fade in over the first 50 pixels.
    if (distance < 50)
        alpha *= distance / 50;
    // The start-up fade applies to ribbon and head alike: at distance 25 both get half the alpha.
    RenderTrail(alpha);
    if (headEffect)
        headEffect->Render(alpha);
}
