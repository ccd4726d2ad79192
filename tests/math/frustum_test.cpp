/*
 * Checks frustum culling, projection and picking against numbers worked out by hand. Some tests
 * pass identity matrices, which turn the frustum into the cube from -1 to 1; others use one
 * perspective camera at (0, 0, 10). In both set-ups Update must receive the projection and then
 * the view before a query means anything. The projection tests go from world to window and back,
 * ending with a pick ray that must pass through the point it was projected from. Ray transforms
 * are checked last, without a frustum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestHelpers.h"
#include "SDK/math/Frustum.h"

namespace
{
// A camera at (0, 0, 10) looking down -z, 90 degree vertical field, square, near 1, far 100.
Frustum FrustumCamera()
{
    // tan 45 is 1, so the visible half width equals the distance ahead: at z = 0, which is 10
    // away, x and y run from -10 to 10.
    Frustum f;
    f.Update(Matrix::MakePerspective(MathHalfPi, 1.0f, 1.0f, 100.0f),
             Matrix::MakeLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}));
    return f;
}
const ViewportRect kFrustumViewport{0, 0, 800, 600};
} // namespace

TEST(Frustum, IdentityMatricesGiveTheUnitCubePlanes)
{
    Frustum f;
    f.Update(Matrix::Identity, Matrix::Identity);
    // The normals point inward, so a point is inside when x * p.x + y * p.y + z * p.z + p.w is at
    // least 0: x = 1.5 gives -0.5 for the right plane. The index order is checked too.
    const Vector4 expected[6] = {
        {-1, 0, 0, 1}, // right: x <= 1
        {1, 0, 0, 1},  // left: x >= -1
        {0, 1, 0, 1},  // bottom: y >= -1
        {0, -1, 0, 1}, // top: y <= 1
        {0, 0, -1, 1}, // far: z <= 1
        {0, 0, 1, 1},  // near: z >= -1
    };
    for (int i = 0; i < 6; ++i)
    {
        const Vector4& p = f.GetPlane(i);
        EXPECT_NEAR(p.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(p.y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(p.z, expected[i].z, 1e-5f) << i;
        EXPECT_NEAR(p.w, expected[i].w, 1e-5f) << i;
        EXPECT_NEAR(p.XYZ().Length(), 1.0f, 1e-5f) << i;
    }
}

TEST(Frustum, PointAndSphereCulling)
{
    Frustum f;
    f.Update(Matrix::Identity, Matrix::Identity);
    // A sphere is culled once its centre lies more than r behind a plane. At x = 1.5 the right
    // plane gives -0.5, equal to -r, and counts as visible; 1.51 gives -0.51.
    struct Case
    {
        Vector3 c;
        float r;
        bool visible;
    } cases[] = {
        {{0, 0, 0}, 0.0f, true},      {{1, 0, 0}, 0.0f, true},      // on the right plane
        {{1.5f, 0, 0}, 0.5f, true},                                 // surface touches from outside
        {{1.51f, 0, 0}, 0.5f, false},                               // r plus a little outside
        {{0, -3, 0}, 1.0f, false},    {{0, 0, 1.5f}, 0.49f, false}, // beyond far
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(f.IntersectsSphere(c.c, c.r), c.visible) << c.c.x << "," << c.c.y << "," << c.c.z;
        EXPECT_EQ(f.IntersectsSphere4(Vector4(c.c, c.r)), c.visible);
    }
    EXPECT_TRUE(f.ContainsPoint({1, 1, 1}));
    EXPECT_FALSE(f.ContainsPoint({0, 0, 1.01f}));
    EXPECT_TRUE(f.ContainsPointNoFar({0, 0, 50})); // NoFar ignores the far plane
    EXPECT_TRUE(f.IntersectsSphereNoFar({0, 0, 50}, 0.1f));
    EXPECT_TRUE(f.IntersectsSphere4NoFar({0, 0, 50, 0.1f}));
    EXPECT_FALSE(f.ContainsPointNoFar({0, 0, -1.01f}));

    float nearDistance = 0;
    // The near-plane distance is written even when the sphere is culled. It belongs to the centre,
    // without the radius: -3 + 1 = -2 here, and 40 + 1 = 41 below.
    EXPECT_FALSE(f.IntersectsSphereNoFarNear({0, 0, -3}, 1.0f, nearDistance));
    EXPECT_NEAR(nearDistance, -2.0f, 1e-5f);
    EXPECT_TRUE(f.IntersectsSphereNoFarNear({0, 0, 40}, 1.0f, nearDistance));
    EXPECT_NEAR(nearDistance, 41.0f, 41.0f * 5e-6f);
}

TEST(Frustum, BoxClassification)
{
    Frustum f;
    f.Update(Matrix::Identity, Matrix::Identity);
    // A class follows from the centre's distance to a plane against the box's reach along the
    // normal. Centre x 0.5 gives distance 0.5 and reach 0.5, still inside; centre x 3 gives -2 and
    // reach 1, outside.
    struct Case
    {
        CenteredBox box;
        int cls;
    } cases[] = {
        {{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, FRUSTUM_INSIDE},
        {{{0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}}, FRUSTUM_INSIDE},  // touches the right plane from inside
        {{{1, 0, 0}, {0.5f, 0.5f, 0.5f}}, FRUSTUM_INTERSECTS}, // straddles one plane
        {{{3, 0, 0}, {1, 5, 5}}, FRUSTUM_OUTSIDE},             // behind the right plane, straddles others
        {{{0, 0, 0}, {5, 5, 5}}, FRUSTUM_INTERSECTS},          // contains the frustum
        {{{0, 0, 2}, {0.99f, 0.1f, 0.99f}}, FRUSTUM_OUTSIDE},  // beyond far
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(f.ClassifyBox(c.box), c.cls) << c.box.centre.x << "," << c.box.centre.z;
        EXPECT_EQ(f.IntersectsBox(c.box), c.cls != FRUSTUM_OUTSIDE);
        EXPECT_EQ(f.IntersectsBoxPoints(c.box.centre, c.box.half), c.cls != FRUSTUM_OUTSIDE);
    }
    const CenteredBox farBox({0, 0, 2}, {0.99f, 0.1f, 0.99f});
    EXPECT_TRUE(f.IntersectsBoxNoFar(farBox));
    EXPECT_TRUE(f.IntersectsBoxPointsNoFar(farBox.centre, farBox.half));
    // The range is used in place of the far plane. This box spans 2.01 to 3.99 beyond the near
    // plane, so 2 stops short and 3.5 reaches it.
    EXPECT_FALSE(f.IntersectsBoxInRange(farBox, 2.0f)); // centre 3 beyond the near plane
    EXPECT_TRUE(f.IntersectsBoxInRange(farBox, 3.5f));
    const CenteredBox unit({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(f.IntersectsBoxAt(unit, {3, 0, 0}));
    EXPECT_TRUE(f.IntersectsBoxAt(unit, {1.4f, 0, 0}));
    EXPECT_FALSE(f.IntersectsTransformedBox(unit, MakeTranslationMatrix({0, 5, 0})));
    EXPECT_EQ(f.ClassifyTransformedBox(unit, Matrix::MakeScale(0.5f, 0.5f, 0.5f)), FRUSTUM_INSIDE);
}

TEST(Frustum, PerspectiveCameraCulling)
{
    const Frustum f = FrustumCamera();
    EXPECT_TRUE(f.ContainsPoint({0, 0, 0}));
    EXPECT_TRUE(f.ContainsPoint({4, 4, 0}));     // 10 ahead, 45 degrees: inside within 10
    EXPECT_FALSE(f.ContainsPoint({0, 0, 20}));   // behind the camera
    EXPECT_FALSE(f.ContainsPoint({0, 0, 9.5f})); // in front of the near plane
    EXPECT_FALSE(f.ContainsPoint({0, 0, -95}));  // beyond far
    EXPECT_FALSE(f.ContainsPoint({11, 0, 0}));
    // At depth 10 the side plane is at x = 10. The centre is 1 past it sideways but only cos 45 =
    // 0.707 along the normal, which is within the radius.
    EXPECT_TRUE(f.IntersectsSphere({11, 0, 0}, 1.0f));

    Frustum moved;
    moved.Update(f.GetProjection(), Matrix::MakeLookAt({0, 0.05f, 10}, {0, 0.05f, 0}, {0, 1, 0}));
    EXPECT_TRUE(f.IsSimilar(moved, 0.1f, 0.99f));
    EXPECT_FALSE(f.IsSimilar(moved, 0.01f, 0.99f));
    Frustum turned;
    turned.Update(f.GetProjection(), Matrix::MakeLookAt({0, 0, 10}, {3, 0, 0}, {0, 1, 0}));
    // The direction (3, 0, -10) has cosine 10 / sqrt(109) = 0.958 with -z, below 0.99, so a
    // generous distance limit does not help.
    EXPECT_FALSE(f.IsSimilar(turned, 100.0f, 0.99f));
}

TEST(Frustum, ProjectionToTheViewport)
{
    const Frustum f = FrustumCamera();
    Vector2 n;
    EXPECT_NEAR(f.ProjectPoint({0, 5, 0}, n), -10.0f, 10.0f * 5e-6f); // view built with fast roots
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n.y, -0.5f, 1e-5f); // y flipped: up is negative
    Vector3 ndc;
    EXPECT_NEAR(f.ProjectPointNdc({0, 5, 0}, ndc), -10.0f, 10.0f * 5e-6f);
    EXPECT_NEAR(ndc.y, 0.5f, 1e-5f);
    // The argument is treated as a direction: as a point, (0, 0, -1) lies 11 ahead of the camera
    // and would give -11.
    EXPECT_NEAR(f.GetViewDepth({0, 0, -1}), -1.0f, 5e-6f);

    Vector3 w;
    ASSERT_TRUE(f.ProjectToViewport({0, 0, 0}, w, kFrustumViewport));
    EXPECT_NEAR(w.x, 400.0f, 1e-3f);
    EXPECT_NEAR(w.y, 300.0f, 1e-3f);
    ASSERT_TRUE(f.ProjectToViewport({0, 5, 0}, w, kFrustumViewport));
    EXPECT_NEAR(w.y, 150.0f, 1e-2f);                                    // window y grows downward
    EXPECT_FALSE(f.ProjectToViewport({0, 0, 10}, w, kFrustumViewport)); // in the camera plane
    EXPECT_FALSE(f.ProjectToViewport({0, 0, 12}, w, kFrustumViewport)); // behind

    Vector3 free;
    ASSERT_TRUE(ProjectToViewport(f.GetView(), {0, 5, 0}, f.GetProjection(), kFrustumViewport, free));
    EXPECT_NEAR(free.x, 400.0f, 1e-3f);
    EXPECT_NEAR(free.y, 450.0f, 1e-2f); // not flipped
    EXPECT_GT(free.z, 0.0f);
    EXPECT_LT(free.z, 1.0f);
    EXPECT_FALSE(ProjectToViewport(f.GetView(), {3, 3, 10}, f.GetProjection(), kFrustumViewport, free));
}

TEST(Frustum, UnprojectAndPickingRays)
{
    const Frustum f = FrustumCamera();
    Vector3 nearPoint, farPoint;
    ASSERT_TRUE(f.Unproject({400, 300, 0}, nearPoint, kFrustumViewport));
    ASSERT_TRUE(f.Unproject({400, 300, 1}, farPoint, kFrustumViewport));
    EXPECT_VEC3_NEAR(nearPoint, Vector3(0, 0, 9), 1e-4f);
    EXPECT_VEC3_NEAR(farPoint, Vector3(0, 0, -90), 2e-2f);

    Ray ray;
    ray.layer = 5;
    ScreenPointToRay(f, ray, 400, 300, kFrustumViewport);
    EXPECT_EQ(ray.layer, 0);
    EXPECT_EQ(ray.colour, 0xFFFFFFFFu);
    EXPECT_FALSE(ray.isSegment);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-5f);
    EXPECT_VEC3_NEAR(ray.direction, Vector3(0, 0, -1), 1e-4f);

    // A pixel's ray passes through the world point that projects onto that pixel.
    const Vector3 target(3, -2, -5);
    Vector3 pixel;
    ASSERT_TRUE(f.ProjectToViewport(target, pixel, kFrustumViewport));
    const ViewportRect exact{0, 0, 800, 600};
    Ray pick;
    // Depth 15 puts the target at x = 400 + 400 * 3 / 15 = 480 and y = 300 + 300 * 2 / 15 = 340.
    // Rounding matters, since a plain cast would turn 479.9999 into 479.
    ScreenPointToRay(f, pick, static_cast<int>(std::lround(pixel.x)), static_cast<int>(std::lround(pixel.y)), exact);
    const Vector3 toTarget = (target - pick.origin).Normalized();
    EXPECT_GT(Vector3::Dot(toTarget, pick.direction), 0.9999f);

    Vector3 unused;
    EXPECT_FALSE(f.Unproject({1, 1, 0}, unused, ViewportRect{0, 0, 0, 0}));
}

TEST(Ray, TransformRenormalisesRaysAndMovesSegments)
{
    Ray r({1, 0, 0}, {0, 0, -1});
    // The scale of 3 stretches the direction too, so it must be normalised again to stay of unit
    // length.
    r.Transform(Matrix::MakeScaleTranslation(Vector3(3, 3, 3), Vector3(0, 1, 0)));
    EXPECT_VEC3_NEAR(r.origin, Vector3(3, 1, 0), 1e-6f);
    EXPECT_VEC3_NEAR(r.direction, Vector3(0, 0, -1), 1e-5f);
    // For a segment the direction field holds the end point, so a translation moves it, which it
    // would not do to a true direction.
    Ray s({1, 0, 0}, {2, 0, 0}, true);
    s.Transform(MakeTranslationMatrix({0, 0, 5}));
    EXPECT_EQ(s.direction, Vector3(2, 0, 5));
    Vector4 v;
    TransformVector4(MakeTranslationMatrix({1, 2, 3}), {1, 1, 1, 1}, v);
    EXPECT_EQ(v, Vector4(2, 3, 4, 1));
}
