// A self-contained projectile: its own cubic Bezier curve, a head particle effect that travels
// with it and a ribbon trail of fading quads behind it.
#pragma once

#include "framework/effects/CLinkedPool.h"

#include <cstdint>

class CParticleSystem;

class CFlyer {
public:
    static const int kTrailCapacity = 512;

    struct TrailPoint {
        double x, y;
        double alpha;
        double t;            // curve parameter where the point was made
        double nx, ny;       // unit normal of the ribbon
        double ax, ay;       // edge A: point + half width x normal
        double bx, by;       // edge B: point - half width x normal
        double age;          // seconds
    };

    CFlyer();
    ~CFlyer();
    CFlyer(const CFlyer&) = delete;
    CFlyer& operator=(const CFlyer&) = delete;

    void StartRandomCurve(double x0, double y0, double x1, double y1, uint32_t rgb);
    void StartArc(double x0, double y0, double x1, double y1, uint32_t rgb);
    void StartFastArc(double x0, double y0, double x1, double y1, uint32_t rgb);

    void Update(double dt);
    void Render(double alpha);
    // The head effect has stopped and has no live particle (without a head effect: arrived and
    // the trail has faded).
    bool IsFinished() const;

    void AddTrailPoint(double x, double y, double t);
    // True when a point was added.
    bool AddTrailPointSubdivided(double x, double y, double t);
    void UpdateTrailEdges();
    void UpdateTrail(double dt);
    void RenderTrail(double alpha);

    // The curve point at parameter p.
    void CurvePoint(double p, double* x, double* y) const;
    TrailPoint* NewestTrailPoint();

    double curveX[4] = {};
    double curveY[4] = {};
    double length = 0.0;
    double distance = 0.0;
    double progress = 0.0;
    double speed = 0.0, acceleration = 0.0;
    uint8_t arrived = 0;
    CParticleSystem* headEffect = nullptr;   // owned; given by the creator before the start
    double timeSinceArrival = 0.0;
    uint8_t trailEmpty = 0;
    CLinkedPool<TrailPoint> trail;
    double lastX = 0.0, lastY = 0.0, lastT = 0.0;
    double trailLife = 0.0;
    double startAlpha = 0.0;
    double halfWidth = 0.0;
    double widening = 1.0;
    uint32_t colour = 0;   // 0xRRGGBB
    double headX = 0.0, headY = 0.0;

private:
    void Start(double x0, double y0, double p1x, double p1y, double p2x, double p2y, double x1, double y1,
               uint32_t rgb, double newSpeed, double newAcceleration, double life, double hw, double widen);
    double HeadAlphaMultiplier() const;
};
