/*
 * Checks the geometric intersection helpers in two ways. Most tests walk through small tables of
 * hand-worked cases, many of them placed exactly on a boundary to fix whether touching counts. The
 * two random tests compare triangle overlap and sphere against triangle with references computed
 * by another method, skip cases too close to call, and then check that enough hits and misses
 * remain. Results often come back through reference parameters, some of which are also inputs, so
 * the values set before a call can matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "MathTestHelpers.h"
#include "SDK/math/Intersection.h"
#include "SDK/math/Random.h"

TEST(Intersection, PointSegmentDistances)
{
    // t is the foot's position along the line and stays unclamped, while the distance uses the
    // clamped point: (13, 4, 0) gives t = 130 / 100 = 1.3, but its squared distance is 3 * 3 + 4 *
    // 4 = 25, measured to b.
    struct Case
    {
        Vector3 p;
        float distSq, t;
    } cases[] = {
        {{5, 3, 0}, 9.0f, 0.5f},    // beside the middle
        {{13, 4, 0}, 25.0f, 1.3f},  // beyond b: distance to b, t unclamped
        {{-3, 0, 4}, 25.0f, -0.3f}, // before a
        {{10, 0, 0}, 0.0f, 1.0f},   // on the end point
    };
    const Vector3 a(0, 0, 0), b(10, 0, 0);
    for (const Case& c : cases)
    {
        float d = -1, t = -1;
        PointSegmentDistanceSq(a, b, c.p, d, t);
        EXPECT_NEAR(d, c.distSq, 1e-4f) << c.p.x;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.p.x;
        EXPECT_EQ(PointSegmentDistanceSqOnly(a, b, c.p), d);
    }
    // When the foot falls off the segment this form answers 1e30, a value that a search for the
    // minimum passes over.
    EXPECT_EQ(PointSegmentDistanceSqInside(a, b, {13, 4, 0}), 1e30f);
    EXPECT_NEAR(PointSegmentDistanceSqInside(a, b, {5, 3, 0}), 9.0f, 1e-4f);

    // A segment with squared length below 1e-5 counts as its start.
    float d, t;
    // 0.003 squared is 9e-6, below the limit, so t is 0; 0.0032 squared is 1.024e-5, so the second
    // segment is a real one with t about 312.
    PointSegmentDistanceSq({0, 0, 0}, {0.003f, 0, 0}, {1, 0, 0}, d, t);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(d, 1.0f);
    PointSegmentDistanceSq({0, 0, 0}, {0.0032f, 0, 0}, {1, 0, 0}, d, t);
    EXPECT_GT(t, 1.0f);

    Vector3 out;
    ClosestPointOnLine(out, {0, 0, 0}, {0.7f, 0, 0}, {5, 5, 5}); // shorter than about 0.707
    EXPECT_EQ(out, Vector3(5, 5, 5));
    ClosestPointOnLine(out, {0, 0, 0}, {1, 0, 0}, {5, 5, 5}); // unclamped
    EXPECT_EQ(out, Vector3(5, 0, 0));
}

TEST(Intersection, BoxTests)
{
    const Vector3 lo(-1, -1, -1), hi(1, 1, 1);
    // There is one bit for each side, so a corner region adds its bits. The z pair runs against
    // the x and y pairs: above the maximum is 0x20, the larger bit, where above x or y is the
    // smaller. A point on a face sets no bit.
    struct Outcode
    {
        Vector3 p;
        int code;
    } codes[] = {{{0, 0, 0}, 0},  {{2, 0, 0}, 1},    {{-2, 0, 0}, 2},    {{0, 2, 0}, 4},
                 {{0, -2, 0}, 8}, {{0, 0, 2}, 0x20}, {{0, 0, -2}, 0x10}, {{2, -2, 2}, 1 | 8 | 0x20},
                 {{1, 1, 1}, 0}};
    for (const Outcode& c : codes)
        EXPECT_EQ(PointOutcode(hi, lo, c.p), c.code);

    EXPECT_TRUE(BoxesOverlapMinMax(lo, hi, {1, 1, 1}, {2, 2, 2})); // touching corner
    EXPECT_FALSE(BoxesOverlapMinMax(lo, hi, {1.01f, 0, 0}, {2, 2, 2}));

    // The hit is sought on the whole line, not just within delta: the third case crosses at t =
    // -4, and the last needs t = 4 to come down from y = 5 to 1.
    struct Seg
    {
        Vector3 origin, delta;
        bool hit;
        Vector3 point;
    } segs[] = {
        {{0, 0.5f, 0}, {5, 0, 0}, true, {0, 0.5f, 0}},    // origin inside
        {{-5, 0.5f, 0}, {10, 0, 0}, true, {-1, 0.5f, 0}}, // enters through the x face
        {{-5, 0.5f, 0}, {-1, 0, 0}, true, {-1, 0.5f, 0}}, // pointing away: the line still crosses
        {{-5, 3, 0}, {10, 0, 0}, false, {}},              // passes above
        {{-5, 0, 0}, {0, 1, 0}, false, {}},               // parallel to the x face
        {{0, 5, 0}, {0, -1, 0}, true, {0, 1, 0}},         // enters through the top
    };
    for (const Seg& s : segs)
    {
        Vector3 out(99, 99, 99);
        EXPECT_EQ(SegmentBoxIntersection(lo, hi, s.origin, s.delta, out), s.hit) << s.origin.x << "," << s.origin.y;
        EXPECT_EQ(out, s.hit ? s.point : Vector3(99, 99, 99));
    }

    bool hit = false;
    Vector3 p;
    RayBoxSlab(lo, hi, {-5, 0, 0}, {1, 0, 0}, hit, p);
    EXPECT_TRUE(hit);
    EXPECT_VEC3_NEAR(p, Vector3(-1, 0, 0), 1e-5f);
    RayBoxSlab(hi, lo, {0.5f, 0, 0}, {1, 0, 0}, hit, p); // corners in either order; origin inside
    EXPECT_TRUE(hit);
    EXPECT_EQ(p, Vector3(0.5f, 0, 0));
    RayBoxSlab(lo, hi, {-5, 0, 0}, {-1, 0, 0}, hit, p);
    EXPECT_FALSE(hit);
    RayBoxSlab(lo, hi, {-5, 3, 0}, {1, 0, 0}, hit, p);
    EXPECT_FALSE(hit);

    const CenteredBox box({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(PointInCenteredBoxAt({11, 1, 0}, {10, 0, 0}, box)); // faces inside
    EXPECT_FALSE(PointInCenteredBoxAt({12.5f, 0, 0}, {10, 0, 0}, box));
    EXPECT_TRUE(PointInCenteredBoxAt({11.4f, 0, 0}, {10, 0, 0}, box, 0.5f));
    EXPECT_FALSE(PointInCenteredBoxAt({11.6f, 0, 0}, {10, 0, 0}, box, 0.5f));
}

TEST(Intersection, OrientedBoxesAndMatrixVolumes)
{
    // Turned a quarter about y: the matrix's -column 2 is world -x... the box's z runs along it.
    const Matrix axes = Matrix::MakeRotationY(MathHalfPi);
    const CenteredBox box({0, 0, 2}, {1, 1, 1}); // local z from 1 to 3
    const Vector3 origin(10, 0, 0);
    const Vector3 back = -axes.GetColumn3(2);
    // The box lies along back, from 1 to 3, so origin + back * 2 is its centre and the mirrored
    // point is well outside.
    EXPECT_TRUE(PointInOrientedBox(origin + back * 2.0f, origin, box, axes));
    EXPECT_FALSE(PointInOrientedBox(origin - back * 2.0f, origin, box, axes));
    EXPECT_TRUE(PointInOrientedBoxScaled(origin + back * 4.0f, origin, axes, box, 2.0f, 0.0f));
    // The sphere's centre is 0.5 beyond the end face at 3, within its radius of 0.6.
    EXPECT_TRUE(SphereInOrientedBoxScaled(BoundingSphere(origin + back * 3.5f, 0.6f), origin, box, axes, 1.0f));

    // The matrix columns act as half axes round (5, 0, 0): x 3 to 7, y and z -1 to 1. At x = 7.5
    // the gap is 0.5, so radius 0.6 touches and 0.4 does not. The corner case separates the
    // shapes: 1.9 and 0.95 fit in the box, but sqrt(1.9^2 + 0.95^2) = 2.12 exceeds the cylinder's
    // 2 + 0.1.
    Matrix m = Matrix::MakeScale(2, 1, 1);
    m.SetTranslation({5, 0, 0});
    struct Case
    {
        Vector3 c;
        float r;
        bool box, cylinder;
    } cases[] = {
        {{5, 0, 0}, 0.1f, true, true},         {{7.5f, 0, 0}, 0.6f, true, true}, // past the x half axis, within r
        {{7.5f, 0, 0}, 0.4f, false, false},    {{5, 1.8f, 0}, 0.9f, true, true},
        {{6.9f, 0.95f, 0}, 0.1f, true, false}, // box corner region, 2.12 from the cylinder's axis
        {{5, 0, 1.5f}, 0.6f, true, true},      // beyond the top cap within r
        {{20, 0, 0}, 1.0f, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SphereIntersectsMatrixBox(c.c, m, c.r), c.box) << c.c.x << "," << c.c.y << "," << c.c.z;
        EXPECT_EQ(SphereIntersectsMatrixCylinder(c.c, m, c.r), c.cylinder) << c.c.x << "," << c.c.y << "," << c.c.z;
    }
}

TEST(Intersection, Spheres)
{
    EXPECT_TRUE(SpheresOverlap({0, 0, 0}, 1, {3, 0, 0}, 2)); // touching counts
    EXPECT_FALSE(SpheresOverlap({0, 0, 0}, 1, {3.01f, 0, 0}, 2));
    EXPECT_TRUE(BoundingSpheresOverlap({{0, 0, 0}, 1}, {{0, 2, 0}, 1}));
    EXPECT_TRUE(PointInSphere({0, 2, 0}, {{0, 0, 0}, 2}));
    EXPECT_TRUE(PointInSphereWithMargin({0, 2.5f, 0}, {{0, 0, 0}, 2}, 0.5f));
    EXPECT_TRUE(PointWithinRadius({3, 4, 0}, 5));
    EXPECT_FALSE(PointWithinRadius({3, 4, 0}, 4.99f));
    EXPECT_TRUE(PointInSphereSq({0, 0, 2}, {0, 0, 0, 4})); // fourth float is the squared radius

    // t is the fraction of maxLength, not a distance: entry at 10 - 2 = 8 of 20 gives 0.4.
    // Starting inside gives t = 0 and the origin itself.
    struct Case
    {
        Vector3 origin;
        float maxLength;
        bool hit;
        float t;
        Vector3 point;
    } cases[] = {
        {{0, 0, 0}, 20.0f, true, 0.4f, {8, 0, 0}}, // entry at 8 of 20
        {{9, 0, 0}, 20.0f, true, 0.0f, {9, 0, 0}}, // starts inside
        {{20, 0, 0}, 20.0f, false, 0, {}},         // sphere behind
        {{0, 0, 0}, 5.0f, false, 0, {}},           // too short to reach
        {{0, 2.5f, 0}, 20.0f, false, 0, {}},       // passes beside
    };
    for (const Case& c : cases)
    {
        float t = -1;
        Vector3 p;
        ASSERT_EQ(RaySphere(c.origin, {1, 0, 0}, c.maxLength, {10, 0, 0}, 2, t, p), c.hit) << c.origin.x;
        if (c.hit)
        {
            EXPECT_NEAR(t, c.t, 1e-5f);
            EXPECT_VEC3_NEAR(p, c.point, 1e-4f);
        }
    }
    float t;
    Vector3 p;
    ASSERT_TRUE(SegmentSphere({0, 0, 0}, {16, 0, 0}, {10, 0, 0}, 2, t, p));
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    AssertRecorder rec;
    // Coinciding ends leave nothing to normalise, so this is a miss even though the point is the
    // sphere's centre.
    EXPECT_FALSE(SegmentSphere({10, 0, 0}, {10, 0, 0}, {10, 0, 0}, 2, t, p)); // no direction
}

TEST(Intersection, SweptSphereAgainstAnEdge)
{
    const Vector3 a(0, 0, 0), b(10, 0, 0);
    // t goes in as the earliest contact found so far and is replaced only by a smaller one, so it
    // has to be set back to 1 before each unrelated sweep.
    float t = 1.0f;
    Vector3 p;
    // Falling onto the middle of the edge from y = 5 with radius 1: contact when y = 1, at t = 0.4.
    ASSERT_TRUE(SweptSphereEdge({5, 5, 0}, {0, -10, 0}, 1.0f, a, b, t, p));
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    EXPECT_VEC3_NEAR(p, Vector3(5, 0, 0), 1e-4f);
    // A later contact does not replace an earlier one.
    EXPECT_FALSE(SweptSphereEdge({5, 5, 0}, {0, -10, 0}, 1.0f, a, b, t = 0.3f, p));
    // Passing beyond the end A meets vertex A.
    t = 1.0f;
    ASSERT_TRUE(SweptSphereEdge({-0.5f, 5, 0}, {0, -10, 0}, 1.0f, a, b, t, p));
    EXPECT_EQ(p, a);
    // The centre passes 0.5 beside A, so it touches at height sqrt(1 - 0.25) = 0.866, which gives
    // t = 0.413.
    EXPECT_NEAR(t, (5.0f - std::sqrt(0.75f)) / 10.0f, 1e-4f);
    // Moving along the edge's own line (a == 0) falls back to the vertex.
    t = 1.0f;
    EXPECT_TRUE(SweptSphereEdge({-5, 0, 0}, {10, 0, 0}, 1.0f, a, b, t, p));
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    // Missing altogether.
    t = 1.0f;
    EXPECT_FALSE(SweptSphereEdge({5, 5, 5}, {0, -10, 0}, 1.0f, a, b, t, p));
}

TEST(Intersection, PlanesAndSegments)
{
    const Vector4 ground(0, 1, 0, 0);
    Vector3 out;
    EXPECT_TRUE(RayPlane({1, 5, 2}, {0, -1, 0}, ground, out));
    EXPECT_EQ(out, Vector3(1, 0, 2));
    // The origin's side decides, not the heading: behind the plane is refused even when moving
    // toward it, while an origin in front is accepted below even when moving away.
    EXPECT_FALSE(RayPlane({1, -5, 2}, {0, 1, 0}, ground, out)); // origin behind
    EXPECT_FALSE(RayPlane({1, 5, 2}, {1, 0, 0}, ground, out));  // parallel
    EXPECT_TRUE(RayPlane({1, 5, 2}, {0, 1, 0}, ground, out));   // pointing away: the line's point behind
    EXPECT_EQ(out, Vector3(1, 0, 2));

    EXPECT_TRUE(SweptSpherePlane({0, 5, 0}, {3, -1, 0}, 1.0f, ground, out));
    // The centre drops 4 units to height 1, drifting 3 * 4 = 12 along x. The output is the contact
    // point on the plane, not the centre at (12, 1, 0).
    EXPECT_EQ(out, Vector3(12, 0, 0));
    // point is both input and output: it names the plane y = 2, then receives the hit.
    Vector3 point(0, 2, 0);
    EXPECT_TRUE(RayPlaneAtPoint(Ray({4, 7, 1}, {0, -1, 0}), point, 0, 1, 0));
    EXPECT_EQ(point, Vector3(4, 2, 1));

    struct Seg
    {
        Vector3 a, b;
        bool hit;
        float t;
    } segs[] = {
        {{0, 3, 0}, {0, -1, 0}, true, 0.5f}, // crosses y = 1
        {{0, 1, 0}, {0, 5, 0}, true, 0.0f},  // starts on the plane
        {{0, 3, 0}, {0, 2, 0}, false, 0},    // stops short
        {{0, 1, 0}, {5, 1, 0}, false, 0},    // lies in the plane: no single crossing
        {{0, 2, 0}, {5, 2, 0}, false, 0},    // parallel above
    };
    for (const Seg& s : segs)
    {
        // -1 lies outside the range of t, so it shows below that a miss writes nothing.
        float t = -1;
        Vector3 p;
        // Here the plane is dot(n, p) = 1, so the constant is compared; in the Vector4 planes the
        // fourth value is added instead.
        ASSERT_EQ(SegmentPlane({0, 1, 0}, s.a, 1.0f, s.b, &t, &p), s.hit) << s.a.y << " " << s.b.y;
        if (s.hit)
        {
            EXPECT_EQ(t, s.t);
            EXPECT_EQ(p.y, 1.0f);
        }
        else
        {
            EXPECT_EQ(t, -1.0f);
        }
    }
    EXPECT_TRUE(SegmentPlane({0, 1, 0}, {0, 3, 0}, 1.0f, {0, -1, 0}, nullptr, nullptr));

    // The normal is used at its own length: 2 * 3 - 2 = 4, twice the true distance.
    EXPECT_EQ(PlaneDistance({0, 2, 0, -2}, {5, 3, 5}), 4.0f);
    EXPECT_EQ(PlanePointSide({0, 1, 0}, {0, 1, 0}, {0, 4, 0}), 3.0f);
    EXPECT_EQ(PlaneSign({0, 1, 0}, {0, 1, 0}, 1.0f), 1.0f);
    EXPECT_EQ(PlaneSign({0, 1, 0}, {0, 0.5f, 0}, 1.0f), -1.0f);
    // The factor is (2 * 3 - 2) / (2 * 2) = 1, divided by the normal's squared length. A zero
    // normal has to give 0 rather than a division by zero.
    EXPECT_EQ(PlaneProjectionFactor({0, 2, 0}, {0, 3, 0}, 2.0f), 1.0f);
    EXPECT_EQ(PlaneProjectionFactor({0, 0, 0}, {0, 3, 0}, 2.0f), 0.0f);

    const Vector3 pts[2] = {{0, 0, 0}, {10, 0, 0}};
    const Vector3 normals[2] = {{1, 0, 0}, {-1, 0, 0}};
    EXPECT_TRUE(PointInsidePlanes({5, 0, 0}, 2, pts, normals));
    EXPECT_TRUE(PointInsidePlanes({10, 0, 0}, 2, pts, normals));
    EXPECT_FALSE(PointInsidePlanes({11, 0, 0}, 2, pts, normals));
}

TEST(Intersection, TrianglesAndRays)
{
    // Triangle in the plane y = 0; (C - A) x (B - A) points up.
    const Vector3 a(0, 0, 0), b(0, 0, -4), c(4, 0, 0);
    // The cases below depend on this winding, because RayTriangle accepts hits only from the side
    // this cross product points to.
    ASSERT_GT(Vector3::Cross(c - a, b - a).y, 0.0f);
    struct Case
    {
        Vector3 origin, dir;
        bool hit;
    } cases[] = {
        {{1, 5, -1}, {0, -1, 0}, true},  {{2, 5, -2}, {0, -1, 0}, true}, // on the long edge
        {{3, 5, -3}, {0, -1, 0}, false},                                 // outside
        {{1, -5, -1}, {0, 1, 0}, false},                                 // from the back
        {{1, 5, -1}, {0, 1, 0}, false},                                  // heading away
        {{1, 5, -1}, {1, 0, 0}, false},                                  // parallel
    };
    for (const Case& k : cases)
    {
        Vector3 out(99, 99, 99);
        EXPECT_EQ(RayTriangle(a, b, c, k.origin, k.dir, out), k.hit) << k.origin.x << "," << k.origin.y;
        if (k.hit)
        {
            EXPECT_NEAR(out.y, 0.0f, 1e-6f);
        }
    }
    // PointInTriangle for each dominant axis and both normal signs.
    const Vector3 tris[3][3] = {
        {{0, 0, 0}, {0, 4, 0}, {0, 0, 4}}, // plane x = 0
        {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, // plane y = 0
        {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, // plane z = 0
    };
    for (const auto& t : tris)
    {
        // The normal has length 16 and is used unnormalised, in both signs: the answer must not
        // depend on its length or on the winding.
        const Vector3 n = Vector3::Cross(t[1] - t[0], t[2] - t[0]);
        for (const Vector3& normal : {n, -n})
        {
            EXPECT_TRUE(PointInTriangle(t[0], t[1], t[2], normal, (t[0] + t[1] + t[2]) * (1.0f / 3.0f)));
            EXPECT_TRUE(PointInTriangle(t[0], t[1], t[2], normal, (t[1] + t[2]) * 0.5f)); // edge
            EXPECT_TRUE(PointInTriangle(t[0], t[1], t[2], normal, t[2]));                 // vertex
            // t[0] is the zero point, so t[1] + t[2] is the far corner of the parallelogram: in
            // the plane but outside the triangle.
            EXPECT_FALSE(PointInTriangle(t[0], t[1], t[2], normal, t[1] + t[2]));
        }
    }
}

TEST(Intersection, TriangleTriangleOverlap)
{
    auto tri = [](Vector3 p, Vector3 q, Vector3 r)
    { return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z}; };
    const auto base = tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}); // in z = 0
    // The coplanar rows matter on their own: two triangles in one plane have no single line where
    // their planes meet, so an interval test along that line cannot decide them.
    struct Case
    {
        const char* name;
        std::vector<float> other;
        bool overlap;
    } cases[] = {
        {"piercing", tri({1, 1, -1}, {1, 1, 1}, {2, 2, 1}), true},
        {"above", tri({1, 1, 1}, {2, 1, 1}, {1, 2, 2}), false},
        {"touching at a vertex", tri({4, 0, 0}, {5, 0, 1}, {5, 0, -1}), true},
        {"crossing plane outside", tri({5, 5, -1}, {5, 5, 1}, {6, 6, 1}), false},
        {"coplanar overlapping", tri({1, 1, 0}, {5, 1, 0}, {1, 5, 0}), true},
        {"coplanar contained", tri({0.5f, 0.5f, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}), true},
        {"coplanar disjoint", tri({5, 5, 0}, {6, 5, 0}, {5, 6, 0}), false},
        {"coplanar sharing an edge", tri({0, 0, 0}, {4, 0, 0}, {0, -4, 0}), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TrianglesIntersect(base.data(), c.other.data()), c.overlap) << c.name;
        EXPECT_EQ(TrianglesIntersect(c.other.data(), base.data()), c.overlap) << c.name << " (swapped)";
    }
}

TEST(Intersection, SphereAgainstTriangle)
{
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);
    // (-1, 0, -1) is only 1 from the lines through both edges at A, yet sqrt(2) from the triangle,
    // so testing edge lines without their ends would wrongly report a hit.
    struct Case
    {
        Vector3 centre;
        float r;
        bool hit;
    } cases[] = {
        {{1, 0.5f, 1}, 1.0f, true},         // above the face
        {{1, 1.5f, 1}, 1.0f, false},        // face plane separates
        {{-0.5f, 0.5f, -0.5f}, 1.0f, true}, // near vertex A
        {{-1, 0, -1}, 1.0f, false},         // vertex A region, sqrt(2) away
        {{2, 0, -0.9f}, 1.0f, true},        // near edge AB
        {{2, 0, -1.1f}, 1.0f, false},       // edge AB separates
        {{3, 0, 3}, 1.0f, true},            // 2/sqrt(2) - ... from the long edge: 1.414 > 1? see below
    };
    // Distance of (3, 0, 3) to the edge x + z = 4 is 2 / sqrt(2) = 1.414: outside for r = 1.
    cases[6].hit = false;
    for (const Case& k : cases)
        EXPECT_EQ(SphereTriangle(a, b, c, k.centre, k.r), k.hit)
            << k.centre.x << "," << k.centre.y << "," << k.centre.z;
    EXPECT_TRUE(SphereTriangle(a, b, c, {3, 0, 3}, 1.5f));
}

TEST(Intersection, EllipsoidsAndSpheresAtTheOrigin)
{
    bool hit = true;
    Vector3 p;
    RaySphereAtOrigin({-5, 0, 0}, {1, 0, 0}, 2, hit, p);
    ASSERT_TRUE(hit);
    EXPECT_VEC3_NEAR(p, Vector3(-2, 0, 0), 1e-4f);
    RaySphereAtOrigin({0.5f, 0, 0}, {1, 0, 0}, 2, hit, p); // from inside: the far root
    ASSERT_TRUE(hit);
    EXPECT_VEC3_NEAR(p, Vector3(2, 0, 0), 1e-4f);
    RaySphereAtOrigin({5, 0, 0}, {1, 0, 0}, 2, hit, p);
    EXPECT_FALSE(hit);
    // The discriminant is close to 0 at a tangent, and the square root magnifies rounding there,
    // hence the wider tolerance.
    RaySphereAtOrigin({-5, 2, 0}, {1, 0, 0}, 2, hit, p); // tangent: one root
    ASSERT_TRUE(hit);
    EXPECT_VEC3_NEAR(p, Vector3(0, 2, 0), 1e-3f);
    RaySphereAtOrigin({-5, 0, 0}, {0, 0, 0}, 2, hit, p);
    EXPECT_FALSE(hit);

    const Vector3 radii(4, 1, 2);
    RayEllipsoid({-10, 0, 0}, {1, 0, 0}, radii, hit, p);
    ASSERT_TRUE(hit);
    EXPECT_VEC3_NEAR(p, Vector3(-4, 0, 0), 1e-4f);
    // The rotation is applied first and the translation second. The half axis of length 4 then
    // points along y round (0, 10, 0), so the ellipsoid spans y 6 to 14.
    const Matrix place = Matrix::Multiply(MakeTranslationMatrix({0, 10, 0}), Matrix::MakeRotationZ(MathHalfPi));
    RayEllipsoidTransformed({0, 20, 0}, {0, -1, 0}, radii, place, hit, p); // long axis now along y
    ASSERT_TRUE(hit);
    EXPECT_VEC3_NEAR(p, Vector3(0, 14, 0), 1e-4f);
    // A zero scale cannot be inverted, so the ray cannot be taken into the ellipsoid's space.
    RayEllipsoidTransformed({0, 20, 0}, {0, -1, 0}, radii, Matrix::MakeScale(0, 1, 1), hit, p);
    EXPECT_FALSE(hit);

    Vector3 n;
    EllipsoidNormal({4, 0, 0}, radii, n);
    EXPECT_VEC3_NEAR(n, Vector3(1, 0, 0), 1e-5f);
    EllipsoidNormal({0, 0, 2}, radii, n);
    EXPECT_VEC3_NEAR(n, Vector3(0, 0, 1), 1e-5f);
    EllipsoidNormalTransformed({0, 14, 0}, radii, place, n);
    EXPECT_VEC3_NEAR(n, Vector3(0, 1, 0), 1e-5f);

    EXPECT_TRUE(PointInEllipsoid({4, 0, 0}, radii));
    EXPECT_FALSE(PointInEllipsoid({0, 1.1f, 0}, radii));
    EXPECT_TRUE(PointInEllipsoidTransformed({0, 13.5f, 0}, radii, place));
    EXPECT_FALSE(PointInEllipsoidTransformed({3, 10, 0}, radii, place));
}

TEST(Intersection, TwoDimensionalHelpers)
{
    Vector2 x;
    // The line is given as a * x + b * y + c = 0, so 1, 0, -2 means x = 2.
    ClipLineIntersect2D(x, {0, 0}, {4, 2}, 1, 0, -2); // x = 2
    EXPECT_EQ(x, Vector2(2, 1));
    ClipLineIntersect2D(x, {0, 0}, {4, 2}, 0, 1, -1); // y = 1
    EXPECT_EQ(x, Vector2(2, 1));
    // Only lines along an axis are supported; with both a and b set the result is (0, 0).
    ClipLineIntersect2D(x, {0, 0}, {4, 2}, 1, 1, -1); // not axis-aligned
    EXPECT_EQ(x, Vector2(0, 0));

    const Vector2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vector2 out[8];
    // Points with a * x + b * y + c >= 0 are kept, here x >= 0.5. Two corners survive and two new
    // ones appear on the cut. The last argument is the capacity of out.
    const int n = ClipPolygonHalfPlane2D(square, out, 4, 1, 0, -0.5f, 8); // keep x >= 0.5
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
        EXPECT_GE(out[i].x, 0.5f);
    EXPECT_EQ(ClipPolygonHalfPlane2D(square, out, 4, 1, 0, -5.0f, 8), 0); // all clipped
    EXPECT_EQ(ClipPolygonHalfPlane2D(square, out, 4, 1, 0, 5.0f, 8), 4);  // all kept
    EXPECT_EQ(ClipPolygonHalfPlane2D(square, out, 4, 1, 0, -0.5f, 2), 2); // capped at the capacity

    const float quad[8] = {0, 0, 2, 0, 2, 2, 0, 2};
    // With half-open edges, a point on the border between two neighbouring quads belongs to
    // exactly one of them.
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {{1, 1, true},  {3, 1, false}, {1, -0.5f, false}, {0, 1, true},
                 {2, 1, false}, {1, 0, false}, {1, 2, true}}; // half-open: left and top edges in, right and bottom out
    for (const Case& c : cases)
        EXPECT_EQ(PointInQuad2D(quad, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(Intersection, ConesAndSmallHelpers)
{
    // The angle runs from the axis to the surface, so at height 5 the cone reaches 5 to each side:
    // 4.9 is in and 5.5 is out.
    const float angle = MathPi / 4;
    EXPECT_TRUE(PointInCone({0, 5, 0}, {0, 0, 0}, 0.0f, {0, 1, 0}, angle));
    EXPECT_TRUE(PointInCone({4.9f, 5, 0}, {0, 0, 0}, 0.0f, {0, 1, 0}, angle));
    EXPECT_FALSE(PointInCone({5.5f, 5, 0}, {0, 0, 0}, 0.0f, {0, 1, 0}, angle));
    // (5.5 - 5) cos 45 = 0.354 from the surface: inside a margin of 0.4.
    EXPECT_TRUE(PointInCone({5.5f, 5, 0}, {0, 0, 0}, 0.4f, {0, 1, 0}, angle));

    float a = 3, b = 1;
    SortPair(a, b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 3.0f);
    EXPECT_EQ(Max4(1, 7, 3, 5), 7.0f);
    EXPECT_EQ(Min4(1, 7, -3, 5), -3.0f);
    EXPECT_EQ(Min3(4, 2, 9), 2.0f);
}

namespace
{
// Reference for non-coplanar triangles: they meet exactly when an edge of one crosses the other. Edge tests
// in double precision; `margin` reports how close the case came to a boundary so borderline cases are skipped.
bool IsectRefEdgeHitsTriangle(const Vector3& p, const Vector3& q, const Vector3 t[3], double& margin)
{
    auto sub = [](const Vector3& a, const Vector3& b) {
        return std::array<double, 3>{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
    };
    auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b)
    { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // Solves p + w * d = t[0] + u * e1 + v * e2, where w is the position along the edge and u, v
    // are the weights of corners t[1] and t[2].
    const auto e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]), d = sub(q, p);
    const auto h = cross(d, e2);
    const double det = dot(e1, h);
    // The edge runs parallel to the plane or nearly so; leaving here avoids dividing by a value
    // near zero, and margin stays untouched.
    if (std::fabs(det) < 1e-9)
        return false;
    const auto s = sub(p, t[0]);
    const double u = dot(s, h) / det;
    const auto qv = cross(s, e1);
    const double v = dot(d, qv) / det;
    const double w = dot(e2, qv) / det;
    // The smallest value over successive calls is kept, so the caller must start it high and pass
    // the same variable for all edges.
    margin = std::min({margin, std::fabs(u), std::fabs(v), std::fabs(1 - u - v), std::fabs(w), std::fabs(1 - w)});
    return u >= 0 && v >= 0 && u + v <= 1 && w >= 0 && w <= 1;
}
} // namespace

TEST(Intersection, TriangleOverlapAgreesWithEdgeCrossingsOnRandomCases)
{
    Random r(8080);
    int checked = 0, overlapping = 0;
    for (int i = 0; i < 3000; ++i)
    {
        Vector3 a[3], b[3];
        for (Vector3& v : a)
            v = Vector3(r.Symmetric(2), r.Symmetric(2), r.Symmetric(2));
        for (Vector3& v : b)
            v = Vector3(r.Symmetric(2), r.Symmetric(2), r.Symmetric(2));
        double margin = 1e9;
        bool expected = false;
        for (int e = 0; e < 3; ++e)
        {
            // |= evaluates each call, where || would stop at the first hit and leave out the
            // margins of the remaining edges.
            expected |= IsectRefEdgeHitsTriangle(a[e], a[(e + 1) % 3], b, margin);
            expected |= IsectRefEdgeHitsTriangle(b[e], b[(e + 1) % 3], a, margin);
        }
        // This close to a boundary, rounding may decide the float result, so a disagreement would
        // mean nothing.
        if (margin < 1e-3)
            continue;
        ++checked;
        overlapping += expected ? 1 : 0;
        ASSERT_EQ(TriTriOverlap(a[0], a[1], a[2], b[0], b[1], b[2]), expected) << "case " << i;
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(overlapping, 200); // both outcomes are well represented
    EXPECT_LT(overlapping, checked - 200);
}

TEST(Intersection, SphereTriangleAgreesWithTheDistanceOnRandomCases)
{
    // Distance to a triangle: to its plane when the foot lies inside, else to the nearest edge.
    auto distance = [](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
    {
        const Vector3 n = Vector3::Cross(b - a, c - a);
        const float nn = n.LengthSquared();
        // n is not of unit length, so dot(p - a, n) is divided by its squared length to reach the
        // foot.
        const Vector3 foot = p - n * (Vector3::Dot(p - a, n) / nn);
        // Each weight has the sign of the foot's side of one edge, measured against n; three
        // non-negative weights put the foot inside, whatever the winding.
        const float w0 = Vector3::Dot(Vector3::Cross(b - foot, c - foot), n);
        const float w1 = Vector3::Dot(Vector3::Cross(c - foot, a - foot), n);
        const float w2 = Vector3::Dot(Vector3::Cross(a - foot, b - foot), n);
        if (w0 >= 0 && w1 >= 0 && w2 >= 0)
            return std::sqrt(Vector3::DistanceSquared(p, foot));
        const float d = std::min({PointSegmentDistanceSqOnly(a, b, p), PointSegmentDistanceSqOnly(b, c, p),
                                  PointSegmentDistanceSqOnly(c, a, p)});
        return std::sqrt(d);
    };
    Random r(99);
    int checked = 0, touching = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const Vector3 a(r.Symmetric(2), r.Symmetric(2), r.Symmetric(2));
        const Vector3 b(r.Symmetric(2), r.Symmetric(2), r.Symmetric(2));
        const Vector3 c(r.Symmetric(2), r.Symmetric(2), r.Symmetric(2));
        const Vector3 centre(r.Symmetric(3), r.Symmetric(3), r.Symmetric(3));
        const float radius = r.Range(0.1f, 1.5f);
        // Leaves out slivers: 1e-2 is the squared cross product, so an area below 0.05. Dividing
        // by nn would be unstable for them.
        if (Vector3::Cross(b - a, c - a).LengthSquared() < 1e-2f)
            continue;
        const float d = distance(a, b, c, centre);
        // Drops spheres whose surface almost touches the triangle, where rounding could turn the
        // answer either way.
        if (std::fabs(d - radius) < 1e-3f)
            continue;
        ++checked;
        touching += d <= radius ? 1 : 0;
        ASSERT_EQ(SphereTriangle(a, b, c, centre, radius), d <= radius) << "case " << i << " distance " << d;
    }
    EXPECT_GT(checked, 2500);
    EXPECT_GT(touching, 200);
    EXPECT_LT(touching, checked - 200);
}
