// Moves a point along a cubic Bezier path by distance, with a speed, an acceleration and one of
// several speed profiles. The owner reads the current point (and heading) every frame.
#pragma once

#include "framework/effects/Spline2D.h"

#include <cstdint>

class CFlightPath {
public:
    CFlightPath();

    // Builders: the start (x0, y0) and the end (x1, y1); each sets speed and acceleration.
    void MakeArc(double x0, double y0, double x1, double y1);
    void MakeShallowArc(double x0, double y0, double x1, double y1);
    void MakeRandomCurve(double x0, double y0, double x1, double y1);
    void MakeCurveToTarget(double x0, double y0, double x1, double y1);

    // Speed profiles; one is used per path, every frame.
    void Update(double dt);
    void UpdateEaseInOut(double dt);
    void UpdateAccelerating(double dt);
    void UpdateBraking(double dt);

    // Heading in radians, with y pointing up.
    double GetAngle();

    // The arc's inner control point: the midpoint pushed sideways by h times the span.
    static void ArcPoint(double x0, double y0, double x1, double y1, double h, double* cx, double* cy);

    uint8_t arrived = 0;
    Spline2D path;
    double distance = 0.0;
    double length = 0.0;
    double speed = 0.0;
    double acceleration = 0.0;
    double startX = 0.0, startY = 0.0;
    double currentX = 0.0, currentY = 0.0;
    uint8_t brakingStarted = 0;

private:
    // A symmetric arc through ArcPoint at the given height, at a random arc speed.
    void BuildArc(double x0, double y0, double x1, double y1, double height);
    void Build(double x0, double y0, double p1x, double p1y, double p2x, double p2y, double x1,
               double y1, double newSpeed, double newAcceleration);
    void Move(double step);
    void Finish();
};
