/*
 * Answers plane-geometry questions by the signs and ratios of 2D cross products: building hulls,
 * testing points, crossing and clipping lines, and interpolating heights. The array hull wraps
 * ConvexHullXZ, clipping rests on IntersectLines2D and through it on LineIntersectXZ, and
 * HeightOnTriangle asks TriangleArea2D first whether the triangle is usable. Parallel tests
 * compare a cross product that is not normalised with one fixed limit, so very short direction
 * vectors also count as parallel.
 */
#include "SDK/utils/PolygonXZ.h"
#include "SDK/math/Intersection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
inline float PolyCrossXZ(const Vector3& u, const Vector3& v) { return u.x * v.z - u.z * v.x; }
inline float PolyCross2D(const Vector2& u, const Vector2& v) { return u.x * v.y - u.y * v.x; }
const float kPolyParallelLimit = 0.0001f;
}

// For (x, z) points 0 = (0,0), 1 = (1,0), 2 = (1,1), 3 = (0,1) the sorted order is 0, 3, 1, 2. The
// upper pass drops 1 and leaves 0, 3, 2; the lower pass adds 1 and returns to 0, so the result is
// 0, 3, 2, 1.
Vector3* ConvexHullXZ(const Vector3* points, int count, int* outCount)
{
    if (outCount)
        *outCount = 0;
    if (!points || count <= 0 || !outCount)
        return nullptr;

    // Monotone chain over indices sorted by (x, z): unlike an angle sort about a pivot it needs no shared
    // state for the comparison and treats collinear points consistently.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [points](int l, int r) {
        if (points[l].x != points[r].x)
            return points[l].x < points[r].x;
        return points[l].z < points[r].z;
    });
    std::vector<int> hull;
    hull.reserve(static_cast<size_t>(count) + 1);
    auto turnsClockwise = [points](int a, int b, int c) {
        return PolyCrossXZ(points[b] - points[a], points[c] - points[a]) < 0.0f;
    };
    // Clockwise in (x, z): the upper chain left to right, then the lower chain right to left.
    for (int i : order)
    {
        // A zero cross product pops too, which is what removes collinear and repeated points.
        while (hull.size() >= 2 && !turnsClockwise(hull[hull.size() - 2], hull.back(), i))
            hull.pop_back();
        hull.push_back(i);
    }
    // The upper chain ends at the rightmost point. The lower pass starts one before it and may not
    // pop below this size, so it cannot eat into the finished chain.
    size_t upperSize = hull.size();
    for (int k = count - 2; k >= 0; --k)
    {
        int i = order[static_cast<size_t>(k)];
        while (hull.size() > upperSize && !turnsClockwise(hull[hull.size() - 2], hull.back(), i))
            hull.pop_back();
        hull.push_back(i);
    }
    if (hull.size() > 1)
        hull.pop_back(); // the chain ends where it began
    // Repeated points of a degenerate set collapse to their distinct ends.
    if (hull.size() == 2 && points[hull[0]].x == points[hull[1]].x && points[hull[0]].z == points[hull[1]].z)
        hull.pop_back();

    // Start at the lowest z, the earliest input point among equals.
    size_t first = 0;
    for (size_t k = 1; k < hull.size(); ++k)
    {
        const Vector3& p = points[hull[k]];
        const Vector3& best = points[hull[first]];
        if (p.z < best.z || (p.z == best.z && hull[k] < hull[first]))
            first = k;
    }
    // Reading from first with a wrap rotates the start without changing the winding.
    Vector3* result = new Vector3[hull.size()];
    for (size_t k = 0; k < hull.size(); ++k)
        result[k] = points[hull[(first + k) % hull.size()]];
    *outCount = static_cast<int>(hull.size());
    return result;
}

// When there is no hull the count stays 0, so out is emptied, and delete[] on null does nothing.
void ConvexHullXZToArray(const Vector3* points, int count, Array<Vector3>& out)
{
    int hullCount = 0;
    Vector3* hull = ConvexHullXZ(points, count, &hullCount);
    out.SetSize(hullCount);
    for (int i = 0; i < hullCount; ++i)
        out[i] = hull[i];
    delete[] hull;
}

// Counts on which side of each edge p lies; an inside point has the same side throughout. A zero
// counts with the negatives, so for the winding ConvexHullXZ produces a point on the boundary is
// inside.
bool IsInsideConvexXZ(const Vector3* polygon, int count, const Vector3& p)
{
    int positive = 0, other = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3& s = polygon[i];
        const Vector3& e = polygon[(i + 1) % count];
        if (PolyCrossXZ(p - e, s - e) > 0.0f)
            ++positive;
        else
            ++other;
    }
    return positive == 0 || other == 0;
}

// Solves a + t * d = s + along * e for each edge by cross products. With A = (-1, 0.5), B = (3,
// 0.5) and the unit square, the edge (0,0) to (0,1) gives g = -4, t = -1 / -4 = 0.25 and along =
// -2 / -4 = 0.5; the opposite side gives t = 0.5.
void FindEdgeCrossingsXZ(const Vector3& a, const Vector3& b, const Vector3* polygon, int count, float* firstT,
                         float* secondT, int* firstEdge, int* secondEdge)
{
    float t1 = -1.0f, t2 = -1.0f;
    int e1 = -1, e2 = -1;
    Vector3 d = b - a;
    for (int i = 0; i < count; ++i)
    {
        const Vector3& s = polygon[i];
        Vector3 e = polygon[(i + 1) % count] - s;
        Vector3 w = s - a;
        float g = d.z * e.x - d.x * e.z;
        float h = w.z * d.x - w.x * d.z;
        float t = 0.0f;
        if (std::fabs(g) >= kPolyParallelLimit)
        {
            t = (w.z * e.x - w.x * e.z) / g;
            float along = h / g;
            if (t < 0.0f || t > 1.0f || along < 0.0f || along > 1.0f)
                continue;
        }
        else if (std::fabs(h) >= kPolyParallelLimit)
        {
            // Parallel and apart. An edge on the segment's own line falls through instead and is
            // recorded with t = 0.
            continue;
        }
        if (e1 < 0)
        {
            t1 = t;
            e1 = i;
        }
        else if (t > t1)
        {
            t2 = t;
            e2 = i;
        }
        else
        {
            // Keeps t1 <= t2 whatever the edge order: finding 0.5 and then 0.25 moves 0.5 to the
            // second slot. With a single crossing the second slot stays at -1.
            t2 = t1;
            e2 = e1;
            t1 = t;
            e1 = i;
        }
    }
    if (firstT)
        *firstT = t1;
    if (secondT)
        *secondT = t2;
    if (firstEdge)
        *firstEdge = e1;
    if (secondEdge)
        *secondEdge = e2;
}

int FindNearestEdge(const Vector3& p, const Vector3* polygon, int count)
{
    float best = 1e30f;
    int result = -1;
    for (int i = 0; i < count; ++i)
    {
        float distSq = 0.0f, t = 0.0f;
        PointSegmentDistanceSq(polygon[i], polygon[(i + 1) % count], p, distSq, t);
        // A rejected edge gets the starting value of best, and the strict comparison below then
        // never picks it; if all are rejected the result is -1.
        if (t < 0.0f || t > 1.0f)
            distSq = 1e30f;
        if (distSq < best)
        {
            best = distSq;
            result = i;
        }
    }
    return result;
}

// Treats both inputs as endless lines: s and u are not limited to 0..1, so a caller that needs
// segments must check them itself. On false neither output is written.
bool LineIntersectXZ(const Vector3& a, const Vector3& d1, const Vector3& b, const Vector3& d2, float* s, float* u)
{
    Vector3 w = b - a;
    float g = d1.z * d2.x - d2.z * d1.x;
    if (std::fabs(g) >= kPolyParallelLimit)
    {
        *s = (d2.x * w.z - d2.z * w.x) / g;
        *u = (d1.x * w.z - d1.z * w.x) / g;
        return true;
    }
    if (std::fabs(d1.x * w.z - d1.z * w.x) < kPolyParallelLimit)
    {
        *s = 0.0f;
        *u = 0.0f;
        return true;
    }
    return false;
}

// Lifts the points into XZ with y as z. Collinear lines come back with s = 0, so out is then p1.
bool IntersectLines2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2, Vector2& out)
{
    float s = 0.0f, u = 0.0f;
    Vector3 a(p1.x, 0.0f, p1.y), d1(p2.x - p1.x, 0.0f, p2.y - p1.y);
    Vector3 b(q1.x, 0.0f, q1.y), d2(q2.x - q1.x, 0.0f, q2.y - q1.y);
    if (!LineIntersectXZ(a, d1, b, d2, &s, &u))
        return false;
    out = p1 + (p2 - p1) * s;
    return true;
}

// Each clip edge filters the output of the previous one. The clip polygon must wind opposite to
// the hulls made above, whose inside has a negative cross product.
void ClipPolygonConvex2D(Array<Vector2>& subject, const Vector2* clip, int clipCount)
{
    std::vector<Vector2> current(subject.begin(), subject.end());
    for (int c = 0; c < clipCount && !current.empty(); ++c)
    {
        const Vector2& C = clip[c];
        const Vector2& D = clip[(c + 1) % clipCount];
        auto inside = [&](const Vector2& p) { return PolyCross2D(D - C, p - C) >= 0.0f; };
        std::vector<Vector2> next;
        for (size_t k = 0; k < current.size(); ++k)
        {
            const Vector2& P = current[k];
            const Vector2& prev = current[(k + current.size() - 1) % current.size()];
            bool in = inside(P), prevIn = inside(prev);
            Vector2 crossing;
            // The crossing goes in before P to keep the outline in order. For the edge (0,0) to
            // (1,0), going from (0,-1) to (0,1) adds (0,0) and then (0,1).
            if (in != prevIn && IntersectLines2D(prev, P, C, D, crossing))
                next.push_back(crossing);
            if (in)
                next.push_back(P);
        }
        current.swap(next);
    }
    subject.SetSize(static_cast<int>(current.size()));
    for (size_t k = 0; k < current.size(); ++k)
        subject[static_cast<int>(k)] = current[k];
}

float TriangleArea2D(const Vector2& a, const Vector2& b, const Vector2& c)
{
    float la = Vector2::Distance(b, c), lb = Vector2::Distance(a, c), lc = Vector2::Distance(a, b);
    float s = (la + lb + lc) * 0.5f;
    // Sides 3, 4, 5 give s = 6 and a product of 6 * 3 * 2 * 1 = 36, so an area of 6. For a flat
    // triangle rounding can push the product just below zero, hence the clamp before the root.
    float product = s * (s - la) * (s - lb) * (s - lc);
    if (product < 0.0f)
        product = 0.0f;
    return FastSqrt(product);
}

// Solves for the weights s and t of b and c. With a = (0,0,0), b = (2,4,0), c = (0,2,2) and p at x
// = 1, z = 0.5, s = 0.5 and t = 0.25, so p.y = 0.5 * 4 + 0.25 * 2 = 2.5. The weights are not
// clamped: outside the triangle p.y follows its plane.
void HeightOnTriangle(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& p, float minArea)
{
    float highest = std::max(a.y, std::max(b.y, c.y));
    float area = TriangleArea2D(Vector2(a.x, a.z), Vector2(b.x, b.z), Vector2(c.x, c.z));
    if (area < minArea)
    {
        p.y = highest;
        return;
    }
    // p - a = s (b - a) + t (c - a) in XZ, by elimination with the larger pivot of the x and z rows.
    float m00 = b.x - a.x, m01 = c.x - a.x, r0 = p.x - a.x;
    float m10 = b.z - a.z, m11 = c.z - a.z, r1 = p.z - a.z;
    // Without the swap an edge with b.x equal to a.x would divide by zero, though the triangle is
    // sound.
    if (std::fabs(m10) > std::fabs(m00))
    {
        std::swap(m00, m10);
        std::swap(m01, m11);
        std::swap(r0, r1);
    }
    const float tiny = 1e-7f;
    if (std::fabs(m00) < tiny)
    {
        p.y = highest;
        return;
    }
    float factor = m10 / m00;
    float m11r = m11 - factor * m01;
    float r1r = r1 - factor * r0;
    if (std::fabs(m11r) < tiny)
    {
        p.y = highest;
        return;
    }
    float t = r1r / m11r;
    float s = (r0 - m01 * t) / m00;
    p.y = a.y + s * (b.y - a.y) + t * (c.y - a.y);
}

int FindNearestPoint(const Vector3& p, const Vector3* points, int count)
{
    float best = 1e30f;
    int result = -1;
    for (int i = 0; i < count; ++i)
    {
        float q = Vector3::DistanceSquared(points[i], p);
        // The strict comparison keeps the first of equally near points.
        if (q < best)
        {
            best = q;
            result = i;
        }
    }
    return result;
}

void ComputeBoundsCentreExtents(const Vector3* points, int count, Vector3& centre, Vector3& extents)
{
    if (count <= 0)
    {
        centre = Vector3::Zero;
        extents = Vector3::Zero;
        return;
    }
    // Starting from the first point rather than zero keeps the origin out of the bounds.
    Vector3 lo = points[0], hi = points[0];
    for (int i = 1; i < count; ++i)
    {
        lo = Vector3::Min(lo, points[i]);
        hi = Vector3::Max(hi, points[i]);
    }
    centre = (lo + hi) * 0.5f;
    // Half the size: bounds 2 to 6 on an axis give centre 4 and extent 2.
    extents = hi - centre;
}
