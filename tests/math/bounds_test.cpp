/*
 * Pins down the edge behaviour of the bounding volumes: a corner-based box, a
 * centre-and-half-extent box, a min/max accumulator and a sphere. Much of it concerns the invalid
 * box, which still shows a unit cube through its getters while merging, overlap and ray tests
 * treat it as empty. Other tests compute one result in two ways and compare, or put a point
 * exactly on a boundary to fix which side counts. The expected values are worked out by hand, so
 * exact comparison is used where the arithmetic is exact and a tolerance where rotation or a root
 * is involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestHelpers.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/CenteredBox.h"
#include "SDK/math/Random.h"
#include "SDK/math/Ray.h"

TEST(BoundingBox, FreshBoxIsInvalidAndPresentsTheUnitCube)
{
    const BoundingBox b;
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetMin(), Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(b.GetMax(), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b.GetCenter(), Vector3::Zero);
    // The stored half extents are hugely negative while the corners describe the unit cube, so the
    // two views of an invalid box disagree; code must ask IsValid before relying on either.
    EXPECT_EQ(b.GetBox().half, Vector3(-1e37f, -1e37f, -1e37f));
    EXPECT_EQ(b.GetSize(), Vector3(1, 1, 1));
    Vector3 corners[8];
    b.GetCorners(corners);
    for (const Vector3& c : corners)
        EXPECT_EQ(Vector3::Abs(c), Vector3(0.5f, 0.5f, 0.5f));
}

TEST(BoundingBox, CornersFollowTheTopFaceFirstOrder)
{
    const BoundingBox b({1, 2, 3}, {4, 5, 6});
    // The first four corners have the maximum y and the last four the minimum. Index 3 is the
    // maximum corner (4, 5, 6) and index 6 the minimum corner (1, 2, 3).
    const Vector3 expected[8] = {{1, 5, 6}, {1, 5, 3}, {4, 5, 3}, {4, 5, 6},
                                 {4, 2, 6}, {4, 2, 3}, {1, 2, 3}, {1, 2, 6}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.GetCornerArray()[i], expected[i]) << i;
    float flat[24];
    // Centre 2.5, 3.5, 4.5 with half extent 1.5 spans the same 1..4, 2..5 and 3..6, so both box
    // types must agree on the corner order.
    CenteredBox({2.5f, 3.5f, 4.5f}, {1.5f, 1.5f, 1.5f}).GetCorners(flat);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Vector3(flat[3 * i], flat[3 * i + 1], flat[3 * i + 2]), expected[i]) << i;
}

TEST(BoundingBox, SetFromPointsAndTransform)
{
    BoundingBox b({0, 0, 0}, {2, 2, 2});
    // A null point list invalidates the box but leaves the old corners readable.
    b.SetFromPoints(nullptr);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetCornerArray()[3], Vector3(2, 2, 2)); // corners untouched

    BoundingBox invalid;
    // Transforming an invalid box moves its unit cube and makes it valid: x runs from -0.5 + 10 to
    // 0.5 + 10. Callers that want to keep a box empty must not transform it.
    invalid.Transform(MakeTranslationMatrix({10, 0, 0}));
    EXPECT_TRUE(invalid.IsValid());
    EXPECT_EQ(invalid.GetMin(), Vector3(9.5f, -0.5f, -0.5f));
    EXPECT_EQ(invalid.GetMax(), Vector3(10.5f, 0.5f, 0.5f));

    BoundingBox r({-1, -2, -3}, {1, 2, 3});
    // A quarter turn about Y swaps the x and z extents, 1 and 3. The box is symmetric, so the
    // direction of the turn does not show here.
    r.Transform(Matrix::MakeRotationY(MathHalfPi));
    EXPECT_VEC3_NEAR(r.GetMin(), Vector3(-3, -2, -1), 1e-6f);
    EXPECT_VEC3_NEAR(r.GetMax(), Vector3(3, 2, 1), 1e-6f);

    BoundingBox c;
    c.SetFromCenteredBox(CenteredBox({1, 1, 1}, {1, 2, 3}));
    EXPECT_EQ(c.GetMin(), Vector3(0, -1, -2));
    EXPECT_EQ(c.GetSourceBox().half, Vector3(1, 2, 3));
    const BoundingBox copy(c);
    EXPECT_EQ(copy.GetSourceBox().half, Vector3(1, 2, 3));
    EXPECT_EQ(copy.GetMax(), c.GetMax());
}

TEST(BoundingBox, MergeRules)
{
    BoundingBox a({0, 0, 0}, {1, 1, 1});
    a.SetRadius(7.0f);
    // Merging an invalid box must be a complete no-op; otherwise its unit cube would pull the
    // minimum down to -0.5.
    a.Merge(BoundingBox());
    EXPECT_EQ(a.GetStoredRadius(), 7.0f); // untouched, no update either
    EXPECT_EQ(a.GetMax(), Vector3(1, 1, 1));

    // A merge that does something drops the radius set by hand, since 7 no longer describes the
    // grown box; -1 means none is stored.
    a.Merge(BoundingBox({-1, 0.5f, 0}, {0.5f, 3, 0.5f}));
    EXPECT_EQ(a.GetMin(), Vector3(-1, 0, 0));
    EXPECT_EQ(a.GetMax(), Vector3(1, 3, 1));
    EXPECT_EQ(a.GetStoredRadius(), -1.0f);

    BoundingBox empty;
    BoundingBox src;
    src.SetFromCenteredBox(CenteredBox({5, 5, 5}, {1, 1, 1}));
    // An invalid receiver takes over the other box, source box included, instead of uniting it
    // with its own unit cube.
    empty.Merge(src);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetMin(), Vector3(4, 4, 4));
    EXPECT_EQ(empty.GetSourceBox().centre, Vector3(5, 5, 5));
}

TEST(BoundingBox, RadiusAndSphereOverlap)
{
    const BoundingBox b({0, 0, 0}, {2, 2, 2});
    // Half the diagonal of a cube of side 2 is the root of 3. It is computed on request and not
    // stored.
    EXPECT_NEAR(b.GetRadius(), std::sqrt(3.0f), 1e-5f);
    EXPECT_EQ(b.GetStoredRadius(), -1.0f);

    BoundingBox x({0, 0, 0}, {2, 0, 0});   // radius 1 around (1, 0, 0)
    BoundingBox gap({3, 0, 0}, {5, 0, 0}); // radius 1 around (4, 0, 0)
    // Centre 2.5 is 1.5 away from the centre of x, less than the radii 1 + 1.
    BoundingBox near({1.5f, 0, 0}, {3.5f, 0, 0});
    EXPECT_FALSE(x.SpheresOverlap(gap));
    EXPECT_TRUE(x.SpheresOverlap(near));
    x.SetRadius(2.0f);
    gap.SetRadius(1.0f);
    EXPECT_FALSE(x.SpheresOverlap(gap)); // centres 3 apart, radii 2 + 1: touching only
    gap.SetRadius(1.01f);
    EXPECT_TRUE(x.SpheresOverlap(gap));
    // The unit cube's centre is only 1 away from the centre of x, whose radius is 2, so this is
    // false because the box is invalid and not because of distance.
    EXPECT_FALSE(x.SpheresOverlap(BoundingBox()));
}

TEST(BoundingBox, IntersectRayUsesTheLineThroughTheFaces)
{
    const BoundingBox b({-1, -1, -1}, {1, 1, 1});
    Vector3 hit;
    EXPECT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), hit));
    EXPECT_EQ(hit, Vector3(-1, 0, 0));
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 3, 0}, {1, 0, 0}), hit));
    // This line would cross the unit cube at the origin; the miss comes from the box being
    // invalid.
    EXPECT_FALSE(BoundingBox().IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), hit));
}

TEST(CenteredBox, ContainmentAndOverlapBoundaries)
{
    const CenteredBox box({0, 0, 0}, {1, 1, 1});
    // The two box types differ only on the face itself: the centred box excludes it, the min/max
    // box includes it.
    struct Case
    {
        Vector3 p;
        bool centred, minMax;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, true, true},
        {{1, 0, 0}, false, true}, // on a face
        {{1.5f, 0, 0}, false, false},
    };
    MinMaxBox mm;
    mm.FromCenteredBox(box);
    for (const Case& c : cases)
    {
        EXPECT_EQ(box.ContainsPoint(c.p), c.centred) << c.p.x;
        EXPECT_EQ(mm.ContainsPoint(c.p.x, c.p.y, c.p.z), c.minMax) << c.p.x;
    }
    EXPECT_TRUE(box.ContainsPointWithMargin({1.5f, 0, 0}, 0.6f));
    // Each axis is clamped on its own: 3 becomes 1, -0.5 stays and -4 becomes -1.
    EXPECT_EQ(box.ClosestPoint({3, -0.5f, -4}), Vector3(1, -0.5f, -1));

    // Boxes that only touch do overlap, unlike the spheres of BoundingBox, which must go past
    // touching.
    EXPECT_TRUE(box.Overlaps(CenteredBox({2, 0, 0}, {1, 1, 1}))); // shared face
    EXPECT_FALSE(box.Overlaps(CenteredBox({2.01f, 0, 0}, {1, 1, 1})));

    const BoundingSphere s({0, 0, 0}, 2);
    EXPECT_TRUE(s.ContainsPoint({0, 2, 0}));
    EXPECT_FALSE(s.ContainsPoint({0, 2.01f, 0}));
    // Height is ignored, and a distance of exactly the radius still counts as inside.
    EXPECT_TRUE(s.ContainsPointXZ({0, 50, 2}));
}

TEST(CenteredBox, MergeAndTransformForms)
{
    const CenteredBox a({0, 0, 0}, {1, 1, 1}), b({3, 1, -2}, {0.5f, 2, 1});
    CenteredBox m1, m2;
    CenteredBox::Merge(a, b, m1);
    CenteredBox::MergeByCorners(a, b, m2);
    EXPECT_EQ(m1.GetMin(), Vector3(-1, -1, -3));
    EXPECT_EQ(m1.GetMax(), Vector3(3.5f, 3, 1));
    EXPECT_VEC3_NEAR(m2.centre, m1.centre, 1e-6f);
    EXPECT_VEC3_NEAR(m2.half, m1.half, 1e-6f);

    // Rotation, uneven scale and translation together make the two transform methods do different
    // arithmetic, yet they must enclose the same box.
    Matrix t = Matrix::MakeEulerRotation(0.4f, 0.3f, -0.2f);
    t.Scale(2.0f, 1.0f, 0.5f);
    t.SetTranslation({5, 6, 7});
    CenteredBox byCorners, byAbs;
    b.Transform(t, byCorners);
    b.TransformAbs(t, byAbs);
    EXPECT_VEC3_NEAR(byCorners.centre, byAbs.centre, 1e-5f);
    EXPECT_VEC3_NEAR(byCorners.half, byAbs.half, 1e-5f);
    CenteredBox inPlace = b;
    inPlace.TransformByCorners(t);
    // Zero tolerance: the in-place form must give exactly the half extents of the corner form.
    EXPECT_VEC3_NEAR(inPlace.half, byCorners.half, 0.0f);

    MinMaxBox acc;
    acc.AddSphere({0, 0, 0}, 1);
    // The box is added shifted by 10 and so reaches x = 11, while the sphere supplies the minimum
    // of -1.
    acc.AddCenteredBoxAt(a, {10, 0, 0});
    const CenteredBox total = acc.ToCenteredBox();
    EXPECT_EQ(total.GetMin(), Vector3(-1, -1, -1));
    EXPECT_EQ(total.GetMax(), Vector3(11, 1, 1));
    acc.Reset();
    EXPECT_FALSE(acc.ContainsPoint(0, 0, 0));
}

TEST(CenteredBox, RandomPointsDrawZThenYThenX)
{
    const CenteredBox box({10, 20, 30}, {1, 2, 3});
    SeedGlobalRandom(31);
    const Vector3 p = box.RandomPoint();
    Random same(31);
    // The draws are separate initialisers because those run left to right; as constructor
    // arguments their order would be unspecified. Changing the order inside RandomPoint would
    // alter seeded results.
    const float dz = same.Signed(), dy = same.Signed(), dx = same.Signed();
    EXPECT_EQ(p, Vector3(10 + dx, 20 + 2 * dy, 30 + 3 * dz));

    const BoundingSphere s({1, 2, 3}, 4);
    for (int i = 0; i < 200; ++i)
        ASSERT_LE(Vector3::Distance(s.RandomPoint(), s.centre), 4.001f);
}

TEST(BoundingSphere, StaticVector4IsOneRecord)
{
    const Vector4* a = MakeStaticVector4(1, 2, 3, 4);
    const Vector4* b = MakeStaticVector4(5, 6, 7, 8);
    // Both calls return the same record, so the second overwrites the first; a caller must copy
    // the value before calling again.
    EXPECT_EQ(a, b);
    EXPECT_EQ(*a, Vector4(5, 6, 7, 8));
}
