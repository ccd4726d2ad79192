// Sun shadow cascades without a device: the light remap and view, the far-cascade schedule, the clear/draw
// rule of the depth passes, the slice corners and the texel-snapped fit.
#include "SDK/SceneEffects/ShadowCascades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace ShadowCascades;

// Matrix stores its columns one after another, so element (r, c) sits at m[4 * c + r]. For a view
// matrix the row is one of the light's axes in world space; the translation in m[12 + r] is left
// out.
Vector3 Row(const Matrix& m, int r) { return {m.m[r], m.m[4 + r], m.m[8 + r]}; }

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(ShadowLight, RemapNeverFromBelowNorFlatterThanAQuarter)
{
    struct Row3
    {
        Vector3 in, beforeNormalising;
    };
    const Row3 rows[] = {
        {{1.0f, -0.5f, 0.0f}, {1.0f, 0.25f, 0.0f}}, // below the horizon counts as flat
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.25f, 1.0f}},
        {{0.6f, 0.8f, 0.0f}, {0.6f, 0.85f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Row3& r : rows)
        ExpectNear(RemapLightDirection(r.in), r.beforeNormalising.Normalized(), 2e-3f);
}

TEST(ShadowLight, ViewLooksAlongTheLightAndStaysFiniteStraightUp)
{
    // Straight up and nearly straight up are the hard cases: a cross product with the world's up
    // vector shrinks to nothing there, and normalising it would give values that are not finite.
    const Vector3 lights[] = {{0.3f, 0.5f, 0.2f}, {0.0f, 1.0f, 0.0f}, {0.05f, 0.995f, 0.0f}, {0.0f, 0.25f, 1.0f}};
    for (Vector3 l : lights)
    {
        l = l.Normalized();
        const Matrix v = MakeLightView(l);
        for (float f : v.m)
            ASSERT_TRUE(std::isfinite(f));
        // Row 2 points toward the sun, so light-space z grows toward it. The fit tests below rely
        // on that direction.
        ExpectNear(Row(v, 2), l, 2e-3f);
        EXPECT_NEAR(Vector3::Dot(Row(v, 0), Row(v, 2)), 0.0f, 1e-3f);
    }
}

// The interval is 2 plus one for each full 25 units of height, up to 6: 75 gives 5, and both 100
// and 5000 give 6. Negative heights and NaN fall back to 2.
TEST(FarCascade, IntervalGrowsWithHeight)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float height;
        int32_t interval;
    } rows[] = {{0, 2}, {24.9f, 2}, {25, 3}, {49.9f, 3}, {50, 4}, {75, 5}, {100, 6}, {5000, 6}, {-3, 2}, {nan, 2}};
    for (const auto& r : rows)
        EXPECT_EQ(FarCascadeInterval(r.height), r.interval) << r.height;
}

TEST(FarCascade, RedrawnEveryIntervalFramesAtHeight)
{
    const Vector3 sun = Vector3{0.3f, 0.8f, 0.2f}.Normalized();
    const struct
    {
        float height;
        std::vector<int> dueFrames;
    } rows[] = {{0, {1, 3, 5, 7, 9, 11}}, {25, {1, 4, 7, 10}}, {100, {1, 7}}};
    for (const auto& r : rows)
    {
        // The schedule carries its frame count and last sun direction between calls, so each
        // height needs a fresh one. The first call is always due, then every interval-th: with 3,
        // frames 1, 4, 7 and 10.
        FarCascadeSchedule schedule;
        std::vector<int> due;
        for (int frame = 1; frame <= 12; ++frame)
            if (schedule.Advance(sun, FarCascadeInterval(r.height)))
                due.push_back(frame);
        EXPECT_EQ(due, r.dueFrames) << r.height;
    }
}

TEST(FarCascade, SunTurnForcesTheRedraw)
{
    const struct
    {
        float degrees;
        bool forced;
    } rows[] = {{5.0f, false}, {10.0f, true}, {90.0f, true}};
    for (const auto& r : rows)
    {
        FarCascadeSchedule schedule;
        const Vector3 sun{0.0f, 0.0f, 1.0f};
        // This call stores the sun's direction and restarts the count. With an interval of 6 the
        // next call cannot be due by count, so a true result there can only come from the turn.
        ASSERT_TRUE(schedule.Advance(sun, 6)); // first frame: no direction seen yet
        const float a = r.degrees * 3.14159265f / 180.0f;
        EXPECT_EQ(schedule.Advance({std::sin(a), 0.0f, std::cos(a)}, 6), r.forced) << r.degrees;
    }
}

TEST(CascadePasses, FlagClearClearsEachMapOnce)
{
    const bool flags[] = {false, false, false, true, true, false, false, true};
    const bool clears[] = {true, false, false, true, true, true, false, true};
    const bool draws[] = {false, false, false, true, true, false, false, true};
    // PlanCascadePass updates the marker, which has to live from frame to frame. With the flag
    // off, the first frame clears the map, so no old shadows stay, and later ones leave it alone;
    // a frame with the flag on clears and draws, and arms the next single clear.
    bool marker = false;
    for (size_t i = 0; i < std::size(flags); ++i)
    {
        const CascadePassPlan plan = PlanCascadePass(flags[i], marker);
        EXPECT_EQ(plan.clear, clears[i]) << i;
        EXPECT_EQ(plan.drawCasters, draws[i]) << i;
    }
}

TEST(CascadePasses, GibsInTheNearCascadeOnly)
{
    EXPECT_TRUE(CascadeDrawsGibs(0));
    EXPECT_FALSE(CascadeDrawsGibs(1));
}

// At 90 degrees the half height equals the distance and the half width is twice that. Around x = 5
// the near plane spans 3 to 7 and the far plane, at distance 10, spans -15 to 25. Each plane runs
// bottom left, top left, top right, bottom right, so corners 0 and 6 are opposite ends of the
// slice.
TEST(CascadeCorners, NearThenFarPlaneInWindingOrder)
{
    ShadowCascade c;
    c.nearZ = 1.0f;
    c.farZ = 10.0f;
    c.fov = 3.14159265f * 0.5f; // h = d
    c.aspect = 2.0f;
    ComputeCascadeCorners(c, {5, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    const Vector3 expected[8] = {{3, -1, -1},   {3, 1, -1},   {7, 1, -1},   {7, -1, -1},
                                 {-15, -10, -10}, {-15, 10, -10}, {25, 10, -10}, {25, -10, -10}};
    for (int i = 0; i < 8; ++i)
        ExpectNear(c.corners[i], expected[i], 1e-3f);
}

// The forward and sun vectors need not have unit length; they are normalised where they are used.
struct FitCase
{
    Vector3 camera;
    Vector3 forward;
    float far;
    Vector3 sun;
};

// Up is rebuilt from right and forward, so the three axes stay perpendicular for a tilted view.
// Forward must not be vertical, or its cross product with the world's up is zero.
ShadowCascade MakeSlice(const FitCase& f)
{
    ShadowCascade c;
    c.nearZ = kCascadeNear;
    c.farZ = f.far;
    c.fov = 1.0f + kFovMargin;
    c.aspect = 16.0f / 9.0f;
    const Vector3 fw = f.forward.Normalized();
    const Vector3 right = Vector3::Cross(fw, {0, 1, 0}).Normalized();
    ComputeCascadeCorners(c, f.camera, fw, Vector3::Cross(right, fw), right);
    return c;
}

const FitCase kFits[] = {
    {{0, 10, 0}, {0, 0, -1}, kNearCascadeFar, {0.3f, 0.8f, 0.2f}},
    {{120, 40, -50}, {1, -0.3f, 0.2f}, kFarCascadeFar, {-0.5f, 0.4f, 0.1f}},
    {{-3, 2, 7}, {0.2f, 0.1f, 1}, kFarCascadeFar, {0.0f, 1.0f, 0.0f}},
};

TEST(CascadeFit, SpanIsTheLongDiagonalForNarrowViewsAndTheFarPlaneForWide)
{
    const struct
    {
        float fov;
        bool farPlaneWider;
    } rows[] = {{0.3f, false}, {1.2f, true}};
    for (const auto& r : rows)
    {
        ShadowCascade c;
        c.nearZ = kCascadeNear;
        c.farZ = kNearCascadeFar;
        c.fov = r.fov;
        c.aspect = 16.0f / 9.0f;
        ComputeCascadeCorners(c, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
        const float diagonal = (c.corners[0] - c.corners[6]).Length();
        const float farPlane = (c.corners[4] - c.corners[6]).Length();
        EXPECT_NEAR(CascadeSpan(c), r.farPlaneWider ? farPlane : diagonal, 1e-3f) << r.fov;
    }
}

TEST(CascadeFit, SliceInsideTheWindowAndCastersBehindItKept)
{
    for (const FitCase& f : kFits)
    {
        const ShadowCascade c = MakeSlice(f);
        const Vector3 l = RemapLightDirection(f.sun.Normalized());
        const Matrix view = MakeLightView(l);
        Matrix proj;
        FitCascadeProjection(view, c, kExtrusion, proj);
        // The view is applied first, then the projection.
        const Matrix pv = Matrix::Multiply(proj, view);
        for (const Vector3& corner : c.corners)
        {
            const Vector3 p = pv.TransformPoint(corner);
            EXPECT_LE(std::fabs(p.x), 1.0f + 1e-3f);
            EXPECT_LE(std::fabs(p.y), 1.0f + 1e-3f);
            EXPECT_LE(std::fabs(p.z), 1.0f + 1e-3f);
            // The depth range reaches 150 units past the slice toward the sun, and nearer the sun is nearer.
            EXPECT_LE(std::fabs(pv.TransformPoint(corner + l * 140.0f).z), 1.0f + 1e-3f);
            // A caster has to come out with a smaller depth than what it shades, or the depth
            // comparison would never find it in front.
            EXPECT_LT(pv.TransformPoint(corner + l * 10.0f).z, p.z);
        }
    }
}

// If the window slid by part of a texel, shadow edges would crawl as the camera moves. The view
// depends on the sun alone, so both windows are measured in the same light units.
TEST(CascadeFit, WindowMovesInWholeTexels)
{
    for (const FitCase& f : kFits)
    {
        const Matrix view = MakeLightView(RemapLightDirection(f.sun.Normalized()));
        Matrix p0, p1;
        const ShadowCascade c0 = MakeSlice(f);
        FitCase moved = f;
        moved.camera += Vector3{0.37f, 0.0f, 0.11f};
        const ShadowCascade c1 = MakeSlice(moved);
        FitCascadeProjection(view, c0, kExtrusion, p0);
        FitCascadeProjection(view, c1, kExtrusion, p1);
        // The window is the span plus 2 units wide. Moving the camera leaves the slice's shape
        // alone, so one texel size serves both fits.
        const float texel = (CascadeSpan(c0) + 2.0f) / kMapSize;
        // Left window edge in light units: (-1 - m12) / m0.
        const float left0 = (-1.0f - p0.m[12]) / p0.m[0];
        const float left1 = (-1.0f - p1.m[12]) / p1.m[0];
        const float steps = (left1 - left0) / texel;
        EXPECT_NEAR(steps, std::round(steps), 0.05f);
        // Stronger than the step check: the edge itself lies on a grid of whole texels counted
        // from the light-space origin.
        EXPECT_NEAR(left0 / texel, std::round(left0 / texel), 0.05f);
    }
}

// Without tier3 all three axes go from -1..1 to 0..1. With it, depth is already 0..1 and passes
// through, and y is flipped: clip y -1 becomes 1.
TEST(CascadeUpload, BiasMapsClipToTexture)
{
    const struct
    {
        bool tier3;
        Vector3 clip, tex;
    } rows[] = {{false, {-1, -1, -1}, {0, 0, 0}}, {false, {1, 1, 1}, {1, 1, 1}},
                {true, {-1, -1, 0}, {0, 1, 0}},   {true, {1, 1, 1}, {1, 0, 1}}};
    for (const auto& r : rows)
        ExpectNear(MakeShadowBias(r.tier3).TransformPoint(r.clip), r.tex);
}

// Matrix3x4 is stored row by row and Matrix column by column, so m[8 + c] is compared with m[4 * c
// + 2].
TEST(CascadeUpload, DepthRowsSqueezedAndPulled)
{
    const Matrix bias = MakeShadowBias(false);
    const Matrix proj = Matrix::MakeOrtho(-10, 10, -10, 10, 1, 100);
    const Matrix view = MakeLightView(Vector3{0.2f, 0.9f, 0.1f}.Normalized());
    const Matrix t = Matrix::Multiply(bias, Matrix::Multiply(proj, view));
    Matrix3x4 a, b;
    MakeCascadeUploadMatrices(bias, proj, view, a, b);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(a.m[c], t.m[4 * c]);                     // row 0 untouched
        EXPECT_FLOAT_EQ(a.m[8 + c], t.m[4 * c + 2] * 0.99995f); // row 2 squeezed
        // The bottom row of an affine product is 0, 0, 0, 1, so the pull touches only the constant
        // term at c = 3. Its size, |m[10]|, is the depth change over one world unit along z.
        EXPECT_NEAR(b.m[8 + c], t.m[4 * c + 2] * 0.9999f - std::fabs(t.m[10]) * t.m[4 * c + 3], 1e-6f);
    }
}
} // namespace
