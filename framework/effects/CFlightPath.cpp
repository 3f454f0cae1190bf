/*
 * Builds a four-point Bezier curve and moves a point along it by the distance covered. A builder
 * chooses the two inner points, a random speed and an acceleration and hands them to Build; after
 * that one update function is called per frame. An update moves with the speed left by the
 * previous frame, then changes the speed, and Finish turns the distance into a position. Once
 * arrived is set, the update functions return at once.
 */
#include "framework/effects/CFlightPath.h"

#include "engine/GameRand.h"
#include "framework/Globals.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;

double RandF(double a, double b)
{
    // Without the engine the lower bound is returned, so the result is fixed.
    return g_pPyx ? g_pPyx->Random_Float((float)a, (float)b) : a;
}

int RandI(int a, int b)
{
    return g_pPyx ? g_pPyx->Random_Int(a, b) : a;
}

// (rand() & 1023) / 1023: a fraction in 0..1 from the game's own generator.
double RandFraction()
{
    return (double)(GameRand() & 1023) / 1023.0;
}

}  // namespace

CFlightPath::CFlightPath()
{
    path.basis = SPLINE_BASIS_BEZIER;
    path.step = 3;
}

// Bends a tall path sideways and a wide one up or down; equal spans count as tall. From (0, 0) to
// (200, 100) with h 0.5 the path is wide, so the point is (100, 50 + 0.5 * 200) = (100, 150).
void CFlightPath::ArcPoint(double x0, double y0, double x1, double y1, double h, double* cx, double* cy)
{
    double dx = x1 - x0, dy = y1 - y0;
    if (std::fabs(dx) <= std::fabs(dy)) {
        double s = x1 > x0 ? 1.0 : -1.0;
        *cx = x0 + dx / 2 + s * h * std::fabs(dy);
        *cy = y0 + dy / 2;
    } else {
        double s = y1 > y0 ? 1.0 : -1.0;
        *cx = x0 + dx / 2;
        *cy = y0 + dy / 2 + s * h * std::fabs(dx);
    }
}

void CFlightPath::Build(double x0, double y0, double p1x, double p1y, double p2x, double p2y, double x1,
                        double y1, double newSpeed, double newAcceleration)
{
    // Points are appended, and arrived and brakingStarted are left alone, so each path needs a
    // fresh object.
    path.points.push_back(vector2f((float)x0, (float)y0));
    path.points.push_back(vector2f((float)p1x, (float)p1y));
    path.points.push_back(vector2f((float)p2x, (float)p2y));
    path.points.push_back(vector2f((float)x1, (float)y1));
    path.Build();
    length = path.GetLength();
    distance = 0.0;
    startX = currentX = x0;
    startY = currentY = y0;
    speed = newSpeed;
    acceleration = newAcceleration;
}

void CFlightPath::BuildArc(double x0, double y0, double x1, double y1, double height)
{
    double cx, cy;
    ArcPoint(x0, y0, x1, y1, height, &cx, &cy);
    double sp = RandF(320, 350);
    double ac = RandF(400, 500);
    // One point serves as both inner points. The curve bends towards it without reaching it: at
    // the middle the two weigh 3/4 together, so height 0.5 over a span of 200 bends the path by
    // 75, not 100.
    Build(x0, y0, cx, cy, cx, cy, x1, y1, sp, ac);
}

void CFlightPath::MakeArc(double x0, double y0, double x1, double y1)
{
    BuildArc(x0, y0, x1, y1, 0.5);
}

void CFlightPath::MakeShallowArc(double x0, double y0, double x1, double y1)
{
    BuildArc(x0, y0, x1, y1, 0.25);
}

void CFlightPath::MakeRandomCurve(double x0, double y0, double x1, double y1)
{
    double dx = x1 - x0, dy = y1 - y0;
    int side = RandI(0, 1);
    double a1 = RandFraction() * (kPi / 3);
    double a2 = RandFraction() * (kPi / 3);
    double span;
    if (std::fabs(dx) <= std::fabs(dy)) {
        // On a tall path side 0 puts the first inner point right of the start, at -30 to 30
        // degrees, and the second left of the end, at 150 to 210, which makes an S shape. Side 1
        // swaps the two.
        if (side == 0) {
            a1 -= kPi / 6;
            a2 += 5 * kPi / 6;
        } else {
            a1 += 5 * kPi / 6;
            a2 -= kPi / 6;
        }
        span = std::fabs(dy);
    } else {
        // On a wide path the inner points part vertically: for side 0 the first is level with or
        // below the start, at -60 to 0 degrees, and the second above the end, at 60 to 120.
        if (side == 0) {
            a1 -= kPi / 3;
            a2 += kPi / 3;
        } else {
            a1 += kPi / 3;
            a2 -= kPi / 3;
        }
        span = std::fabs(dx);
    }
    // The inner points lie 30 to 100 percent of the longer span away from their ends.
    double r1 = (RandFraction() * 0.7 + 0.3) * span;
    double r2 = (RandFraction() * 0.7 + 0.3) * span;
    double sp = RandF(50, 80);
    double ac = RandF(600, 800);
    Build(x0, y0, x0 + r1 * std::cos(a1), y0 - r1 * std::sin(a1), x1 + r2 * std::cos(a2),
          y1 - r2 * std::sin(a2), x1, y1, sp, ac);
}

void CFlightPath::MakeCurveToTarget(double x0, double y0, double x1, double y1)
{
    double dx = x1 - x0, dy = y1 - y0;
    double a1 = RandF(0, kPi);
    double a2;
    // The position of the end decides from which side the path comes in: an end at (900, 600)
    // takes the first case, 90 to 180 degrees, so the inner point lies up and to the left of it.
    if (x1 >= 820 && y1 >= 384)
        a2 = kPi - RandF(0, kPi / 2);
    else if (x1 >= 820)
        a2 = kPi + RandF(0, kPi / 2);
    else if (y1 < 384)
        a2 = -RandF(0, kPi / 2);
    else
        a2 = RandF(0, kPi / 2);
    double r = (std::fabs(dx) + std::fabs(dy)) / 5;
    double sp = RandF(60, 80);
    double ac = RandF(500, 700);
    Build(x0, y0, x0 + r * std::cos(a1), y0 - r * std::sin(a1), x1 + r * std::cos(a2),
          y1 - r * std::sin(a2), x1, y1, sp, ac);
}

void CFlightPath::Move(double step)
{
    distance += step;
    // The cap keeps the distance on the path and lets Finish recognise the arrival.
    if (distance > length)
        distance = length;
}

void CFlightPath::Finish()
{
    vector2f p = path.Evaluate((float)distance);
    currentX = p.x;
    currentY = p.y;
    if (distance >= length)
        arrived = 1;
}

void CFlightPath::Update(double dt)
{
    if (arrived)
        return;
    Move(speed * dt);
    // Speeds up over the first half and keeps that speed for the rest.
    if (distance < length / 2)
        speed += acceleration * dt;
    Finish();
}

void CFlightPath::UpdateEaseInOut(double dt)
{
    if (arrived)
        return;
    Move(speed * dt);
    if (distance < length / 2) {
        speed += acceleration * dt;
    } else {
        speed -= acceleration * dt;
        // The floor keeps the point moving, so braking cannot leave it short of the end.
        if (speed < 10)
            speed = 10;
    }
    Finish();
}

void CFlightPath::UpdateAccelerating(double dt)
{
    if (arrived)
        return;
    Move(speed * dt);
    speed += acceleration * dt;
    Finish();
}

void CFlightPath::UpdateBraking(double dt)
{
    if (arrived)
        return;
    // Time runs slower over the last fifth, down to 0.2 at the end.
    double step = dt;
    if (length > 0 && distance > 0.8 * length) {
        // At 90 percent of the way k is 1 - 0.1 * 4 = 0.6, so the frame counts for 0.6 of its
        // time.
        double k = 1.0 - (distance / length - 0.8) * 4.0;
        step = dt * std::min(1.0, std::max(0.0, k));
    }
    Move(speed * step);
    if (distance < length / 2) {
        speed += acceleration * step;
    } else {
        if (!brakingStarted) {
            // Taken once, from the speed at the start of braking. This rate would bring the speed
            // to zero in one unit of slowed time, but the floor of 500 below stops it, and also
            // lifts a slower point to 500.
            acceleration = speed;
            brakingStarted = 1;
        }
        speed -= acceleration * step;
        if (speed < 500)
            speed = 500;
    }
    Finish();
}

double CFlightPath::GetAngle()
{
    vector2f p, q;
    // Within 0.1 of the end the pair of sample points shifts back, so that the two do not fall
    // together at the end of the path.
    if (distance + 0.1 >= length) {
        p = path.Evaluate((float)(distance - 0.1));
        q = path.Evaluate((float)distance);
    } else {
        p = path.Evaluate((float)distance);
        q = path.Evaluate((float)(distance + 0.1));
    }
    return std::atan2(-(double)(q.y - p.y), (double)(q.x - p.x));
}
