/*
 * Tests polygon geometry on the ground plane, where x and z matter and y is carried along,
 * together with a few plain 2D helpers. Hulls are checked against small known shapes first and
 * then against random point sets, using a local cross product as an independent judge of turning
 * direction. The remaining tests give fixed shapes to the containment, crossing, nearest-edge,
 * clipping, height and bounds functions and compare the results with values worked out by hand.
 */
#include "SDK/utils/PolygonXZ.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
float PolyTestCross(const Vector3& a, const Vector3& b, const Vector3& c)
{
    // With x to the right and z up, a positive result means that a, b, c turn counter-clockwise.
    // Hull corners are expected to give negative values.
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

std::vector<Vector3> HullOf(const std::vector<Vector3>& points)
{
    int n = 0;
    // The returned array belongs to the caller and must be released with delete[], so it is copied
    // into a vector before being freed.
    Vector3* hull = ConvexHullXZ(points.data(), static_cast<int>(points.size()), &n);
    std::vector<Vector3> result(hull, hull + n);
    delete[] hull;
    return result;
}

// Point on or inside a clockwise convex polygon.
bool PolyTestInsideOrOn(const std::vector<Vector3>& hull, const Vector3& p)
{
    // For a clockwise polygon the inside is on the right of each edge. The small positive slack
    // accepts points on an edge despite rounding.
    for (size_t i = 0; i < hull.size(); ++i)
        if (PolyTestCross(hull[i], hull[(i + 1) % hull.size()], p) > 1e-4f)
            return false;
    return true;
}
}

TEST(PolygonXZ, HullOfASquareWithItsCentre)
{
    // The point (2, 5, 0) has a different height. The hull ignores y when choosing corners but
    // must return the point with its y unchanged.
    std::vector<Vector3> points = {{1, 0, 1}, {0, 0, 0}, {2, 5, 0}, {2, 0, 2}, {0, 0, 2}};
    std::vector<Vector3> hull = HullOf(points);
    ASSERT_EQ(hull.size(), 4u);
    EXPECT_EQ(hull[0], Vector3(0, 0, 0)) << "starts at the first lowest-z corner";
    for (size_t i = 0; i < hull.size(); ++i)
        EXPECT_LT(PolyTestCross(hull[i], hull[(i + 1) % 4], hull[(i + 2) % 4]), 0.0f) << "turns one way";
    for (const Vector3& corner : {Vector3(2, 5, 0), Vector3(2, 0, 2), Vector3(0, 0, 2)})
        EXPECT_NE(std::find(hull.begin(), hull.end(), corner), hull.end());

    Array<Vector3> out;
    ConvexHullXZToArray(points.data(), static_cast<int>(points.size()), out);
    EXPECT_EQ(out.count, 4);
}

TEST(PolygonXZ, DegenerateHulls)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3> points;
        std::vector<Vector3> hull;
    };
    const Case cases[] = {
        {"no point", {}, {}},
        {"one point", {{3, 1, 4}}, {{3, 1, 4}}},
        {"two points", {{5, 0, 5}, {1, 0, 1}}, {{1, 0, 1}, {5, 0, 5}}},
        {"one point repeated", {{2, 0, 2}, {2, 0, 2}, {2, 0, 2}}, {{2, 0, 2}}},
        {"collinear along x", {{1, 0, 0}, {0, 0, 0}, {3, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        std::vector<Vector3> hull = HullOf(c.points);
        if (c.what == std::string("collinear along x"))
        {
            // The two ends; the start is the earliest point of lowest z that remains on the hull.
            ASSERT_EQ(hull.size(), 2u) << c.what;
            EXPECT_TRUE((hull[0] == Vector3(0, 0, 0) && hull[1] == Vector3(3, 0, 0)) ||
                        (hull[0] == Vector3(3, 0, 0) && hull[1] == Vector3(0, 0, 0)));
            continue;
        }
        EXPECT_EQ(hull, c.hull) << c.what;
    }
}

TEST(PolygonXZ, RandomHullsAreStrictlyConvexAndHoldEveryPoint)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    for (int round = 0; round < 100; ++round)
    {
        // Between 3 and 32 points per round.
        std::vector<Vector3> points(3 + rng() % 30);
        for (auto& p : points)
            p = Vector3(std::round(coord(rng)), coord(rng), std::round(coord(rng))); // grid values: ties happen
        std::vector<Vector3> hull = HullOf(points);
        ASSERT_GE(hull.size(), 1u);
        for (const Vector3& h : hull)
            EXPECT_NE(std::find(points.begin(), points.end(), h), points.end());
        // Points that all fall on one line give fewer than three corners, and a turn cannot be
        // tested then.
        if (hull.size() >= 3)
        {
            // The corners have small whole x and z values, so this cross product is exact in
            // float. The strict comparison therefore rejects collinear and repeated corners.
            for (size_t i = 0; i < hull.size(); ++i)
                EXPECT_LT(PolyTestCross(hull[i], hull[(i + 1) % hull.size()], hull[(i + 2) % hull.size()]), 0.0f);
            for (const Vector3& p : points)
                EXPECT_TRUE(PolyTestInsideOrOn(hull, p)) << round;
        }
        for (size_t i = 1; i < hull.size(); ++i)
            EXPECT_GE(hull[i].z, hull[0].z) << "starts at the lowest z";
    }
}

TEST(PolygonXZ, ContainmentInATriangleOfEitherWinding)
{
    // The cross product of these three corners is -9, and +9 for the reversed order below.
    const Vector3 clockwise[] = {{0, 0, 0}, {0, 0, 3}, {3, 0, 0}};
    const Vector3 counter[] = {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}};
    struct Case
    {
        Vector3 p;
        bool inside;
    };
    // The height of 7 in the first case must not matter. The last point is just inside the slanted
    // side, since 2.9 + 0.05 is below 3.
    const Case cases[] = {{{1, 7, 1}, true}, {{10, 0, 10}, false}, {{-1, 0, 1}, false}, {{2.9f, 0, 0.05f}, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsInsideConvexXZ(clockwise, 3, c.p), c.inside) << c.p.x << "," << c.p.z;
        EXPECT_EQ(IsInsideConvexXZ(counter, 3, c.p), c.inside) << c.p.x << "," << c.p.z;
    }
    EXPECT_TRUE(IsInsideConvexXZ(nullptr, 0, Vector3(100, 0, 100))) << "an empty polygon holds every point";
}

TEST(PolygonXZ, SegmentCrossingsGiveEntryAndExit)
{
    // Edge i runs from corner i to the next one: 0 is z = 0, 1 is x = 2, 2 is z = 2 and 3 is x =
    // 0.
    const Vector3 square[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    struct Case
    {
        Vector3 a, b;
        float t1, t2;
        int e1, e2;
    };
    // In the first case the segment covers 4 units from x = -1, so it enters at x = 0 with t = 1/4
    // and leaves at x = 2 with t = 3/4. A single crossing fills the first slot and leaves -1 in
    // the second.
    const Case cases[] = {
        {{-1, 0, 1}, {3, 0, 1}, 0.25f, 0.75f, 3, 1}, // straight through
        {{3, 0, 1}, {-1, 0, 1}, 0.25f, 0.75f, 1, 3}, // the other way
        {{1, 0, 1}, {3, 0, 1}, 0.5f, -1.0f, 1, -1},  // starts inside
        {{5, 0, 5}, {6, 0, 6}, -1.0f, -1.0f, -1, -1}, // misses
    };
    for (const Case& c : cases)
    {
        // The value 9 matches no expected result, so an output left unwritten on a miss would show
        // up.
        float t1 = 9, t2 = 9;
        int e1 = 9, e2 = 9;
        FindEdgeCrossingsXZ(c.a, c.b, square, 4, &t1, &t2, &e1, &e2);
        EXPECT_NEAR(t1, c.t1, 1e-5f);
        EXPECT_NEAR(t2, c.t2, 1e-5f);
        EXPECT_EQ(e1, c.e1);
        EXPECT_EQ(e2, c.e2);
    }
}

TEST(PolygonXZ, NearestEdgeNeedsAFootOnTheEdge)
{
    const Vector3 square[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    EXPECT_EQ(FindNearestEdge(Vector3(1, 0, -0.5f), square, 4), 0);
    EXPECT_EQ(FindNearestEdge(Vector3(2.3f, 0, 1), square, 4), 1);
    EXPECT_EQ(FindNearestEdge(Vector3(1, 0, 1.8f), square, 4), 2);
    const Vector3 segment[] = {{0, 0, 0}, {2, 0, 0}};
    // The foot of the perpendicular is at x = 5, beyond the segment's end at x = 2 in either
    // direction.
    EXPECT_EQ(FindNearestEdge(Vector3(5, 0, 5), segment, 2), -1) << "no foot within any edge";
    EXPECT_EQ(FindNearestEdge(Vector3(1, 0, 1), nullptr, 0), -1);
}

TEST(PolygonXZ, LineIntersectionsIn2D)
{
    float s = 0, u = 0;
    // Each line is a start point and a direction. The lines meet at (1, 0): half of (2, 0) from
    // the first start and a quarter of (0, 4) from the second.
    ASSERT_TRUE(LineIntersectXZ(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 0, -1), Vector3(0, 0, 4), &s, &u));
    EXPECT_NEAR(s, 0.5f, 1e-6f);
    EXPECT_NEAR(u, 0.25f, 1e-6f);
    // Parallel lines one unit apart have no meeting point, but in the next call the two lines
    // coincide, which counts as a hit at s = 0.
    EXPECT_FALSE(LineIntersectXZ(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(2, 0, 0), &s, &u));
    EXPECT_TRUE(LineIntersectXZ(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(5, 0, 0), Vector3(2, 0, 0), &s, &u));
    EXPECT_EQ(s, 0.0f);

    Vector2 hit;
    // Here each line is given by two points, unlike the start and direction above. Read as
    // directions, these inputs would meet at (4, 4) instead of (2, 2).
    ASSERT_TRUE(IntersectLines2D(Vector2(0, 0), Vector2(4, 4), Vector2(0, 4), Vector2(4, 0), hit));
    EXPECT_NEAR(hit.x, 2.0f, 1e-5f);
    EXPECT_NEAR(hit.y, 2.0f, 1e-5f);
    EXPECT_FALSE(IntersectLines2D(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1), hit));
}

TEST(PolygonXZ, ClippingAreaAndHeight)
{
    Array<Vector2> subject;
    for (Vector2 p : {Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)})
        subject.Add(p);
    const Vector2 clip[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}}; // counter-clockwise: inside is on the left
    // The subject is clipped in place. The overlap is the square from (1, 1) to (2, 2).
    ClipPolygonConvex2D(subject, clip, 4);
    ASSERT_EQ(subject.count, 4);
    float area = 0;
    for (int i = 0; i < subject.count; ++i)
        area += Vector2::Cross(subject[i], subject[(i + 1) % subject.count]) * 0.5f;
    EXPECT_NEAR(area, 1.0f, 1e-4f);

    EXPECT_NEAR(TriangleArea2D(Vector2(0, 0), Vector2(3, 0), Vector2(0, 4)), 6.0f, 1e-3f);
    EXPECT_NEAR(TriangleArea2D(Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)), 0.0f, 1e-3f);

    // y = x + 2z on the triangle's corners.
    Vector3 a(0, 0, 0), b(4, 4, 0), c(0, 8, 4);
    Vector3 p(1, 0, 1);
    // The function writes the height into p.y: 1 + 2 * 1 = 3.
    HeightOnTriangle(a, b, c, p, 0.01f);
    EXPECT_NEAR(p.y, 3.0f, 1e-4f);
    Vector3 q(1, 0, 1);
    // All three corners have z = 0, so the triangle has no area seen from above and no slope to
    // interpolate.
    HeightOnTriangle(a, Vector3(1, 5, 0), Vector3(2, 2, 0), q, 0.01f);
    EXPECT_EQ(q.y, 5.0f) << "a flat triangle gives its highest corner";
}

TEST(PolygonXZ, NearestPointAndBounds)
{
    const Vector3 points[] = {{0, 0, 0}, {5, 5, 5}, {-2, 1, 3}};
    EXPECT_EQ(FindNearestPoint(Vector3(4, 4, 4), points, 3), 1);
    EXPECT_EQ(FindNearestPoint(Vector3(4, 4, 4), points, 0), -1);
    Vector3 centre, extents;
    ComputeBoundsCentreExtents(points, 3, centre, extents);
    EXPECT_EQ(centre, Vector3(1.5f, 2.5f, 2.5f));
    // The extents are half sizes: x runs from -2 to 5, giving centre 1.5 and extent 3.5.
    EXPECT_EQ(extents, Vector3(3.5f, 2.5f, 2.5f));
}
