/*
 * Checks the fast inverse square root and the two-, three- and four-component vectors built around
 * it. Results that pass through the root are compared with a tolerance, while plain arithmetic is
 * compared exactly. Bad input, such as a zero divisor or an axis out of range, must be reported
 * and still give a usable value, so those tests create an AssertRecorder before the call and look
 * for the text of the failed condition. The remaining cases fix conventions that callers depend
 * on: axis order, the direction of angles, clamping order and the treatment of NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MathTestHelpers.h"
#include "SDK/math/Color.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

TEST(FastInvSqrt, StaysWithinItsErrorBoundAcrossMagnitudes)
{
    const float inputs[] = {1e-30f, 1e-6f, 0.01f, 0.5f, 1.0f, 2.0f, 3.0f, 25.0f, 1234.5f, 1e6f, 3.4e37f};
    for (float q : inputs)
    {
        // The reference is computed in double and compared as a ratio, so one relative bound
        // serves inputs from 1e-30 to 3.4e37.
        const double exact = 1.0 / std::sqrt(static_cast<double>(q));
        EXPECT_NEAR(FastInvSqrt(q) / exact, 1.0, 5e-6) << q;
    }
    EXPECT_NEAR(FastInvSqrt(1.0f), 0.9999956f, 2e-7f);
}

TEST(FastInvSqrt, ZeroGivesZeroLengthAndZeroNormal)
{
    // A finite result matters because 0 times infinity is NaN, while 0 times a finite number is 0.
    // The zero length and zero normals below depend on that.
    EXPECT_TRUE(std::isfinite(FastInvSqrt(0.0f)));
    EXPECT_EQ(Vector3::Zero.Length(), 0.0f);
    Vector3 v = Vector3::Zero;
    v.Normalize();
    EXPECT_EQ(v, Vector3::Zero);
    EXPECT_EQ(Vector2::Zero.Normalized(), Vector2::Zero);
}

TEST(Vector3, LengthIsTheFastApproximationNotAnExactRoot)
{
    const float len = Vector3(3, 4, 0).Length();
    EXPECT_NEAR(len, 5.0f, 5.0f * 5e-6f);
    // The engine-wide value: any other root here would change results stored elsewhere.
    EXPECT_NEAR(len, 4.999982f, 1e-6f);
    // The approximation falls about 0.000018 short of 5, so an exact root put in its place would
    // fail here.
    EXPECT_NE(len, 5.0f);
    EXPECT_NEAR(Vector3(0, 0, 2).Normalized().z, 1.0f, 5e-6f);
    EXPECT_NEAR(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f, 5e-5f);
    // The heights 100 and -7 are ignored, which leaves a 3-4-5 triangle. The squared form takes no
    // root and can be compared exactly.
    EXPECT_NEAR(Vector3::DistanceXZ({0, 100, 0}, {3, -7, 4}), 5.0f, 5e-5f);
    EXPECT_EQ(Vector3::DistanceSquaredXZ({0, 100, 0}, {3, -7, 4}), 25.0f);
}

TEST(Vector3, LerpClampsAtTheEndsAndInterpolatesBetween)
{
    const Vector3 a(1, 2, 3), b(5, -2, 7);
    struct Case
    {
        float t;
        Vector3 expected;
    } cases[] = {
        {-0.5f, a}, {0.0f, a}, {1.0f, b}, {3.0f, b}, {0.25f, a + (b - a) * 0.25f}, {0.5f, {3, 0, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vector3::Lerp(a, b, c.t), c.expected) << c.t;
}

TEST(Vector3, DivisionByZeroIsReportedAndLeavesNoInfinity)
{
    AssertRecorder rec;
    // A zero divisor component acts as 1, so y stays 2 / 1 = 2 while the other components divide
    // as usual.
    const Vector3 q = Vector3(1, 2, 3) / Vector3(1, 0, 1);
    EXPECT_TRUE(rec.Saw("Expression: v2->x != 0.f && v2->y != 0.f && v2->z != 0.f"));
    EXPECT_EQ(q, Vector3(1, 2, 3));

    EXPECT_EQ(Vector3(4, 6, 8) / 0.0f, Vector3(4, 6, 8));
    EXPECT_TRUE(rec.Saw("Expression: val != 0.f"));

    // Each form of division has its own condition text, so the recorder shows which operator made
    // the report. The middle component is 6 / 1 = 6.
    const Vector3 r = 6.0f / Vector3(2, 0, 3);
    EXPECT_TRUE(rec.Saw("Expression: v->x != 0.f && v->y != 0.f && v->z != 0.f"));
    EXPECT_EQ(r, Vector3(3, 6, 2));

    Vector3 w(2, 4, 6);
    w /= Vector3(0, 2, 3);
    EXPECT_TRUE(rec.Saw("Expression: v.x != 0.f && v.y != 0.f && v.z != 0.f"));
    EXPECT_EQ(w, Vector3(2, 2, 2));

    // The recorder already holds the earlier reports, so a valid division is checked by the count
    // not growing.
    const size_t before = rec.Count();
    EXPECT_EQ(Vector3(2, 4, 6) / Vector3(2, 4, 3), Vector3(1, 1, 2));
    EXPECT_EQ(rec.Count(), before);
}

TEST(Vector2, DivisionByZeroIsReportedAndLeavesNoInfinity)
{
    AssertRecorder rec;
    EXPECT_EQ(Vector2(3, 4) / Vector2(0, 2), Vector2(3, 2));
    EXPECT_TRUE(rec.Saw("Expression: v2->x != 0.f && v2->y != 0.f"));
    EXPECT_EQ(Vector2(3, 4) / 0.0f, Vector2(3, 4));
    EXPECT_TRUE(rec.Saw("Expression: val != 0.f"));
    // Negative zero compares equal to 0, so it is replaced by 1 as well and gives 8 rather than
    // minus infinity.
    EXPECT_EQ(8.0f / Vector2(-0.0f, 4), Vector2(8, 2));
    EXPECT_TRUE(rec.Saw("Expression: v->x != 0.f && v->y != 0.f"));
    Vector2 w(5, 6);
    w /= Vector2(5, 0);
    EXPECT_TRUE(rec.Saw("Expression: v.x != 0.f && v.y != 0.f"));
    EXPECT_EQ(w, Vector2(1, 6));
}

TEST(Vector3, IndexOutOfRangeIsReportedAndStaysInsideTheVector)
{
    AssertRecorder rec;
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(rec.Count(), 0u);
    // An index past the end reads the last component, and a negative one refers to the first, so
    // the write below changes x.
    EXPECT_EQ(v[3], 3.0f);
    v[-1] = 9.0f;
    EXPECT_EQ(v, Vector3(9, 2, 3));
    EXPECT_TRUE(rec.Saw("Expression: axis >= 0 && axis <= 2"));
    // Here a bad axis is not moved to the nearest one: limiting z = 3 to 1 would shrink the
    // vector, but it comes back unchanged.
    EXPECT_EQ(Vector3::LimitAxis(v, 5, 1.0f), v);
}

TEST(Vector3, LimitAxisScalesTheWholeVector)
{
    // The limit applies to the magnitude of the axis: |-4| exceeds 2, so all components are scaled
    // by 2 / 4. Keeping the ratio preserves the direction.
    EXPECT_EQ(Vector3::LimitAxis({2, -4, 1}, 1, 2.0f), Vector3(1, -2, 0.5f));
    EXPECT_EQ(Vector3::LimitAxis({2, -1, 1}, 1, 2.0f), Vector3(2, -1, 1));
}

TEST(Vector3, GroundPlaneConversionsRoundTrip)
{
    // The first 2D component becomes z and the second becomes x, with the height in y. Only the ZX
    // conversion therefore restores the input; XZ returns it swapped.
    const Vector3 v = Vector2::ToVector3({2, 5}, 7);
    EXPECT_EQ(v, Vector3(5, 7, 2));
    EXPECT_EQ(Vector3::ToVector2ZX(v), Vector2(2, 5));
    EXPECT_EQ(Vector3::ToVector2XZ(v), Vector2(5, 2));
}

TEST(Vector3, YawPitchAndHeadingFollowTheWorldFrame)
{
    struct Case
    {
        Vector3 d;
        float yaw;
    } cases[] = {
        {{0, 0, -1}, 0.0f}, {{-1, 0, 0}, MathHalfPi}, {{1, 0, 0}, -MathHalfPi}, {{0, 0, 1}, -MathPi}, // atan2(-0, -1)
    };
    // Yaw is 0 along -z and grows towards -x. For +z the sign of zero decides between -pi and +pi,
    // so rewriting a negation as a subtraction from 0 could flip the result.
    for (const Case& c : cases)
        EXPECT_NEAR(Vector3::GetYaw(c.d), c.yaw, 1e-6f);
    EXPECT_NEAR(Vector3::GetPitch({0, 1, 0}), MathHalfPi, 1e-6f);
    EXPECT_NEAR(Vector2::GetHeading({0, -1}), 0.0f, 1e-6f);
    EXPECT_NEAR(Vector2::GetHeading({-1, 0}), MathHalfPi, 1e-6f);
}

TEST(Vector3, SaturateAndClampSendNaNToTheLowBound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Vector3::Saturate({-1, 0.5f, 2}), Vector3(0, 0.5f, 1));
    // Every ordered comparison with NaN is false, so the order of the tests inside a clamp decides
    // where NaN ends up. Here it must be the low bound.
    EXPECT_EQ(Vector3::Saturate({nan, 0.25f, nan}), Vector3(0, 0.25f, 0));
    EXPECT_EQ(Vector3::Clamp({nan, 5, -5}, -1, 1), Vector3(-1, 1, -1));
    EXPECT_EQ(Vector2::Clamp({3, -3}, {0, 0}, {1, 2}), Vector2(1, 0));
    EXPECT_EQ(Vector2::ClampNonNegative({-2, 3}), Vector2(0, 3));
}

TEST(Vector3, AnglesAndProjections)
{
    EXPECT_NEAR(Vector3::AngleBetweenUnit({1, 0, 0}, {0, 1, 0}), MathHalfPi, 1e-6f);
    EXPECT_EQ(Vector3::AngleBetweenUnit({1, 0, 0}, {1.0001f, 0, 0}), 0.0f); // clamped, not NaN
    EXPECT_NEAR(Vector3::AngleBetween({3, 0, 0}, {0, 0, -9}), MathHalfPi, 1e-5f);
    // The cosine is taken between the direction and the line from the second argument to the
    // third: (3, 0, 4) has length 5, so 3 / 5 = 0.6. Two equal points give no line, and the result
    // is 0.
    EXPECT_NEAR(Vector3::CosAngleTo({1, 0, 0}, {1, 1, 1}, {4, 1, 5}), 0.6f, 1e-5f);
    EXPECT_EQ(Vector3::CosAngleTo({1, 0, 0}, {1, 1, 1}, {1, 1, 1}), 0.0f);
    EXPECT_VEC3_NEAR(Vector3::ProjectOnHorizontalPlane({1, 5, 2}), Vector3(1, 0, 2), 1e-4f);
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, {0, 1, 0}), Vector3(1, 1, 0));
    EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
    EXPECT_EQ(Vector2::Cross({1, 0}, {0, 1}), 1.0f);
    EXPECT_EQ(Vector3(3, -1, 2).MinElement(), -1.0f);
    EXPECT_EQ(Vector3(3, -1, 2).MaxElement(), 3.0f);
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {2, 4, 9}, {0, 6, 6}), Vector3(0, 4, 3));
}

// The nearest place on the line is held between the two ends, so queries beyond them measure to
// the end point. In the last case both ends coincide, and a projection divided by the squared
// length would be 0 / 0.
TEST(Vector2, PointSegmentDistanceCoversEndsMiddleAndDegenerateSegments)
{
    struct Case
    {
        Vector2 p0, p1, q;
        float expected;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, 3}, 3.0f},  // perpendicular foot inside
        {{0, 0}, {10, 0}, {-3, 4}, 5.0f}, // before p0
        {{0, 0}, {10, 0}, {13, 4}, 5.0f}, // beyond p1
        {{2, 2}, {2, 2}, {5, 6}, 5.0f},   // a point segment
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Vector2::PointSegmentDistance(c.p0, c.p1, c.q), c.expected, 1e-4f);
}

TEST(Vector2, ClampToUnitSquareKeepsTheDirection)
{
    struct Case
    {
        Vector2 in, out;
        bool changed;
    } cases[] = {
        {{0.5f, -0.5f}, {0.5f, -0.5f}, false},
        {{4, 2}, {1, 0.5f}, true},
        {{-1, 4}, {-0.25f, 1}, true},
        {{4, 8}, {0.5f, 1}, true}, // x first (to (1, 2)), then y
    };
    for (const Case& c : cases)
    {
        Vector2 v = c.in;
        // The vector is changed in place and the return value says whether it was. Dividing both
        // components by the larger magnitude keeps the direction, as in (-1, 4) / 4 = (-0.25, 1).
        EXPECT_EQ(Vector2::ClampToUnitSquare(v), c.changed);
        EXPECT_EQ(v, c.out);
    }
}

TEST(Vector2, RotationsTurnCounterClockwise)
{
    Vector2 v(2, 1);
    // Relative to the centre the point is (1, 0); a quarter turn makes it (0, 1), and adding the
    // centre back gives (1, 2).
    Vector2::RotateAround(v, {1, 1}, MathHalfPi);
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 2.0f, 1e-6f);
    const Vector2 f = Vector2::FromAngle(MathHalfPi);
    EXPECT_NEAR(f.x, 0.0f, 1e-6f);
    EXPECT_NEAR(f.y, 1.0f, 1e-6f);
    EXPECT_EQ(Vector2::Perpendicular({1, 0}), Vector2(0, 1));
}

TEST(Vector4, ColorConversionAndPlanes)
{
    const Vector4 c = Vector4::FromColor(Color(255, 0, 128, 255));
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_NEAR(c.z, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    EXPECT_VEC3_NEAR(Color::ToVector3(Color(0, 255, 51)), Vector3(0, 1, 0.2f), 1e-6f);

    const Vector3 p1(1, 2, 3), p2(4, 2, 3), p3(1, 2, -5);
    const Vector4 plane = Vector4::MakePlane(p1, p2, p3);
    for (const Vector3& p : {p1, p2, p3})
        EXPECT_EQ(Vector4::PlaneDistance(plane, p), 0.0f);
    // The normal is the raw cross product, (3, 0, 0) x (0, 0, -8) = (0, 24, 0), not a unit vector.
    // The order of the points decides which side counts as positive.
    const Vector3 n = Vector3::Cross(p2 - p1, p3 - p1);
    EXPECT_EQ(plane.XYZ(), n);
    EXPECT_GT(Vector4::PlaneDistance(plane, p1 + n), 0.0f);
}
