// A chain of cubic segments through 2D control points, walked by arc length.
#pragma once

#include "framework/effects/Math2D.h"

#include <cstdint>
#include <vector>

constexpr matrix4f SPLINE_BASIS_BEZIER(-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0);
constexpr matrix4f SPLINE_BASIS_HERMITE(2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0);
constexpr matrix4f SPLINE_BASIS_CATMULL_ROM(-0.5f, 1.5f, -1.5f, 0.5f, 1, -2.5f, 2, -0.5f, -0.5f, 0, 0.5f, 0,
                                            0, 1, 0, 0);
constexpr matrix4f SPLINE_BASIS_BSPLINE(-1.0f / 6, 0.5f, -0.5f, 1.0f / 6, 0.5f, -1, 0.5f, 0, -0.5f, 0, 0.5f,
                                        0, 1.0f / 6, 2.0f / 3, 1.0f / 6, 0);

template <class T>
class Spline {
public:
    virtual void Build() = 0;
    virtual T Evaluate(float distance) = 0;
protected:
    ~Spline() = default;
};

class Spline2D : public Spline<vector2f> {
public:
    struct Sample {
        float t;        // curve parameter, 0..1 after Build
        float length;   // arc length from the start, pixels
        float x, y;
    };

    matrix4f basis = SPLINE_BASIS_BEZIER;
    int32_t step = 3;
    std::vector<vector2f> points;    // append, then Build
    std::vector<Sample> samples;

    // Rebuilds the arc-length table from the control points.
    void Build() override;
    // The curve point at the given arc length (clamped to the ends).
    vector2f Evaluate(float distance) override;
    // Index of the sample at or before the distance.
    uint32_t FindSample(float distance) const;
    float EvalBasis(float p0, float p1, float p2, float p3, float u) const;
    // The curve's total length.
    float GetLength() const { return samples.empty() ? 0.0f : samples.back().length; }

private:
    struct Node;
    vector2f SegmentPoint(int s, float u) const;
    void SubdivideSegment(Node* a, Node* e, int s, int depth);
};
