/*
 * Turns control points into a table of curve points with their running arc length, so that a
 * distance can be mapped to a position. Build joins the ends of each segment by a straight chord,
 * and SubdivideSegment splits chords until they follow the curve closely. Evaluate then searches
 * the table and does not look at the points, so Build must run again after points, basis or step
 * change.
 */
#include "framework/effects/Spline2D.h"

#include <cmath>
#include <list>

namespace {
// Deep enough for any curve the game draws; stops a degenerate curve (NaN or huge coordinates)
// from recursing without end.
const int kMaxDepth = 16;

float Dist(float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}
}

// The working list during Build; iterators into std::list stay valid across inserts.
struct Spline2D::Node {
    std::list<Sample>* list;
    std::list<Sample>::iterator it;
};

float Spline2D::EvalBasis(float p0, float p1, float p2, float p3, float u) const {
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = (double)(basis.m[r][0] * p0) + (double)(basis.m[r][1] * p1) + (double)(basis.m[r][2] * p2) +
               (double)(basis.m[r][3] * p3);
    return (float)(c[0] * (double)(u * u * u) + c[1] * (double)(u * u) + c[2] * (double)u + c[3]);
}

// Indices wrap round the point list, so a curve can close on itself: with 6 points and step 3, the
// segment at s = 3 uses points 3, 4, 5 and 0.
vector2f Spline2D::SegmentPoint(int s, float u) const {
    size_t n = points.size();
    const vector2f& a = points[(size_t)s % n];
    const vector2f& b = points[(size_t)(s + 1) % n];
    const vector2f& c = points[(size_t)(s + 2) % n];
    const vector2f& d = points[(size_t)(s + 3) % n];
    return vector2f(EvalBasis(a.x, b.x, c.x, d.x, u), EvalBasis(a.y, b.y, c.y, d.y, u));
}

void Spline2D::SubdivideSegment(Node* a, Node* e, int s, int depth) {
    Sample& A = *a->it;
    Sample& E = *e->it;
    float tm = (A.t + E.t) / 2;
    // During Build t grows by 1 per segment, so the segment's start is taken off: for s = 3 and
    // step 3, t runs from 1 to 2 and a midpoint of 1.5 gives u = 0.5.
    float u = tm - (float)s / (float)step;
    vector2f m = SegmentPoint(s, u);
    float d1 = Dist(A.x, A.y, m.x, m.y);
    float d2 = Dist(m.x, m.y, E.x, E.y);
    float chord = Dist(A.x, A.y, E.x, E.y);
    float excess = d1 + d2 - chord;
    // A long first half is split even without excess, since an S-shaped curve can cross its chord
    // at the midpoint. The last test stops on NaN.
    if ((d1 <= 50 && excess <= 0.001f) || depth >= kMaxDepth || !(excess == excess)) return;
    // Lengths are cumulative, so e and the samples after it all move by the detour; mid is
    // inserted afterwards with its own length already right.
    for (auto it = e->it; it != a->list->end(); ++it) it->length += excess;
    Sample mid{tm, A.length + d1, m.x, m.y};
    Node nm{a->list, a->list->insert(e->it, mid)};
    SubdivideSegment(a, &nm, s, depth + 1);
    SubdivideSegment(&nm, e, s, depth + 1);
}

void Spline2D::Build() {
    samples.clear();
    // Without points there is no curve; a single point is a curve of length 0 at that point.
    if (points.empty()) return;
    if (points.size() == 1) {
        samples.push_back(Sample{0, 0, points[0].x, points[0].y});
        return;
    }
    std::list<Sample> work;
    vector2f p0 = SegmentPoint(0, 0);
    work.push_back(Sample{0, 0, p0.x, p0.y});
    int n = (int)points.size();
    for (int s = 0; s <= n - step; s += step) {
        vector2f end = SegmentPoint(s, 1);
        Sample& last = work.back();
        Sample ns{(float)(s + step) / (float)step, last.length + Dist(last.x, last.y, end.x, end.y), end.x, end.y};
        Node a{&work, std::prev(work.end())};
        work.push_back(ns);
        Node e{&work, std::prev(work.end())};
        SubdivideSegment(&a, &e, s, 0);
    }
    float lastT = work.back().t;
    // With fewer points than step no segment was added, and the lone sample keeps t = 0.
    if (lastT != 0)
        for (Sample& smp : work) smp.t /= lastT;
    samples.assign(work.begin(), work.end());
}

uint32_t Spline2D::FindSample(float d) const {
    if (samples.size() < 2) return 0;
    uint32_t lo = 0, hi = (uint32_t)samples.size();
    bool ascending = samples.back().length >= samples.front().length;
    while (hi - lo > 1) {
        uint32_t mid = (lo + hi) / 2;
        if ((d >= samples[mid].length) == ascending) lo = mid;
        else hi = mid;
    }
    return lo;
}

vector2f Spline2D::Evaluate(float d) {
    if (samples.empty()) return vector2f();
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    if (d <= first.length) return vector2f(first.x, first.y);
    if (d >= last.length) return vector2f(last.x, last.y);
    uint32_t i = FindSample(d);
    if (i + 1 < samples.size()) {
        const Sample& a = samples[i];
        const Sample& b = samples[i + 1];
        float span = b.length - a.length;
        if (span <= 0) return vector2f(a.x, a.y);
        // Weights the neighbours by distance: for lengths 10 and 14 and d = 11, the result is 3/4
        // of a plus 1/4 of b.
        return vector2f((a.x * (b.length - d) + b.x * (d - a.length)) / span,
                        (a.y * (b.length - d) + b.y * (d - a.length)) / span);
    }
    return vector2f(last.x, last.y);
}
