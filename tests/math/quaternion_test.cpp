/*
 * Pins the conventions of the quaternion class: rotation direction, product order, Euler order,
 * forward axis and sign choice. Many tests compute one rotation by two routes, such as direct
 * formula against matrix or product against single turns, so that the routes have to agree. The
 * later tests cover interpolation, limited turning and stepwise integration, including inputs that
 * are not unit length. Changing a sign or an operand order in one function will usually break the
 * agreement with another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestHelpers.h"
#include "SDK/math/Quaternion.h"

namespace
{
::testing::AssertionResult QuatNear(const Quaternion& a, const Quaternion& b, float tol)
{
    // The components are compared directly, so q and -q count as different although they describe
    // the same rotation. A NaN component fails the comparison too.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}
} // namespace

TEST(Quaternion, SingleAxisRotationsTurnVectors)
{
    // A positive quarter turn about y takes +x to -z and -z to -x. Forward is the rotated -z axis,
    // hence -x here.
    const Quaternion q = Quaternion::FromAngleY(MathHalfPi);
    EXPECT_VEC3_NEAR(Quaternion::RotateVector(q, {1, 0, 0}), Vector3(0, 0, -1), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::RotateVector(q, {0, 0, -1}), Vector3(-1, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(q.GetForward(), Vector3(-1, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::InverseRotateVector(q, {0, 0, -1}), Vector3(1, 0, 0), 1e-6f);
    EXPECT_TRUE(QuatNear(q, Quaternion::QuarterTurnY, 1e-7f));
    EXPECT_VEC3_NEAR(Quaternion::RotateVector(Quaternion::QuarterTurnX, {0, 1, 0}), Vector3(0, 0, 1), 1e-6f);
}

TEST(Quaternion, ExpandedRotationMatchesProductsAndMatrix)
{
    const Quaternion q = Quaternion::FromEuler(0.7f, -0.4f, 1.3f);
    const Vector3 vs[] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -2, 5}};
    const Matrix m = Quaternion::ToMatrix(q);
    for (const Vector3& v : vs)
    {
        const Vector3 r = Quaternion::RotateVector(q, v);
        EXPECT_VEC3_NEAR(r, Quaternion::RotateVectorByProducts(q, v), 1e-5f);
        EXPECT_VEC3_NEAR(r, m.TransformPoint(v), 1e-5f);
    }
    EXPECT_VEC3_NEAR(q.GetAxisX(), m.GetColumn3(0), 1e-6f);
    EXPECT_VEC3_NEAR(q.GetAxisY(), m.GetColumn3(1), 1e-6f);
    // The third matrix column is the rotated +z axis, so forward is its negative.
    EXPECT_VEC3_NEAR(q.GetForward(), -m.GetColumn3(2), 1e-6f);
    // Euler quaternion and Euler matrix are the same rotation.
    const Matrix e = Matrix::MakeEulerRotation(0.7f, -0.4f, 1.3f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], e.m[i], 1e-6f) << i;
}

TEST(Quaternion, ProductOrderAppliesTheRightOperandFirst)
{
    const Quaternion a = Quaternion::FromAngleX(MathHalfPi), b = Quaternion::FromAngleY(MathHalfPi);
    const Vector3 v(0, 0, 1);
    // The order is visible with this vector: turning about y takes +z to +x, which the turn about
    // x leaves alone. The opposite order would end at -y.
    const Vector3 expected = Quaternion::RotateVector(a, Quaternion::RotateVector(b, v));
    EXPECT_VEC3_NEAR(Quaternion::RotateVector(Quaternion::Multiply(a, b), v), expected, 1e-6f);
    Quaternion c = a;
    // RotateY multiplies on the right, so the added turn happens before the rotation already held.
    c.RotateY(MathHalfPi);
    EXPECT_TRUE(QuatNear(c, Quaternion::Multiply(a, b), 1e-7f));
    // The conjugate of b goes on the left of a, and the zero tolerance requires equal components.
    EXPECT_TRUE(QuatNear(Quaternion::MultiplyByConjugate(a, b), Quaternion::Multiply(b.Conjugate(), a), 0.0f));
    const Quaternion mv = Quaternion::MultiplyVector(a, v);
    // The vector is treated as a quaternion with w = 0, and the result is the raw product, not a
    // rotated vector.
    EXPECT_TRUE(QuatNear(mv, Quaternion::Multiply(a, Quaternion(0, 0, 1, 0)), 0.0f));
}

TEST(Quaternion, EulerAnglesRoundTrip)
{
    // The values stay between -pi and pi, where a yaw read back from the rotation is unambiguous.
    const float yaws[] = {-3.0f, -1.0f, 0.0f, 0.5f, 3.0f};
    for (float yaw : yaws)
    {
        const Quaternion q = Quaternion::FromEuler(yaw, 0, 0);
        EXPECT_TRUE(QuatNear(q, Quaternion::FromAngleY(yaw), 1e-7f));
        EXPECT_NEAR(q.GetYaw(), yaw, 1e-5f);
    }
    const Quaternion q = Quaternion::FromEuler(0.4f, 0.3f, -0.2f);
    EXPECT_NEAR(q.GetYaw(), 0.4f, 1e-5f);
    EXPECT_NEAR(q.GetPitch(), 0.3f, 1e-5f);
    EXPECT_NEAR(q.GetRoll(), -0.2f, 1e-5f);

    // Rz(az) Ry(ay) Rx(ax) form.
    const float ax = 0.3f, ay = -0.5f, az = 0.8f;
    // The rightmost factor acts first: x, then y, then z. The y angle stays within a quarter turn,
    // so the three angles can be recovered uniquely.
    const Quaternion xyz = Quaternion::Multiply(
        Quaternion::FromAngleZ(az), Quaternion::Multiply(Quaternion::FromAngleY(ay), Quaternion::FromAngleX(ax)));
    float rx, ry, rz;
    xyz.GetEulerXYZ(rx, ry, rz);
    EXPECT_NEAR(rx, ax, 1e-5f);
    EXPECT_NEAR(ry, ay, 1e-5f);
    EXPECT_NEAR(rz, az, 1e-5f);
}

TEST(Quaternion, DirectionsTurnTheForwardAxis)
{
    EXPECT_TRUE(QuatNear(Quaternion::FromDirection({0, 0, -1}), Quaternion::Identity, 1e-7f));
    const Vector3 dirs[] = {Vector3(1, 0, 0), Vector3(0.3f, 0.5f, 0.2f).Normalized(),
                            Vector3(-0.7f, -0.2f, 0.4f).Normalized()};
    for (const Vector3& d : dirs)
        EXPECT_VEC3_NEAR(Quaternion::FromDirection(d).GetForward(), d, 1e-5f);
    // A direction a rounding step longer than unit still gives a finite rotation.
    const Quaternion up = Quaternion::FromDirection({0, 1.0000001f, 0});
    EXPECT_FALSE(std::isnan(up.w));
}

TEST(Quaternion, MatrixConversionsRoundTrip)
{
    // Length is divided out during the conversion, and a zero quaternion, which has no direction,
    // gives identity.
    EXPECT_EQ(Quaternion::ToMatrix(Quaternion(0, 0, 0, 2)), Matrix::Identity);
    EXPECT_EQ(Quaternion::ToMatrix(Quaternion(0, 0, 0, 0)), Matrix::Identity);
    const Quaternion samples[] = {
        Quaternion::FromEuler(0.4f, 0.3f, -0.2f),
        Quaternion::FromAxisAngle(Vector3(1, 2, 3).Normalized(), 2.5f),
        Quaternion::FromAngleZ(-1.0f),
    };
    for (const Quaternion& q : samples)
    {
        const Quaternion back = Quaternion::FromRotationMatrix(Quaternion::ToMatrix(q));
        // A matrix cannot tell q from -q. The conversion back picks the one with w not negative,
        // so the expected value is brought to that sign.
        const Quaternion expected = q.w >= 0 ? q : Quaternion(-q.x, -q.y, -q.z, -q.w);
        EXPECT_TRUE(QuatNear(back, expected, 2e-5f));
    }
    // This input has negative w, so the round trip must return it with all four signs flipped.
    const Quaternion neg(-0.5f, 0.5f, 0.5f, -0.5f);
    EXPECT_TRUE(QuatNear(Quaternion::FromRotationMatrix(Quaternion::ToMatrix(neg)),
                         Quaternion(0.5f, -0.5f, -0.5f, 0.5f), 2e-5f));
    // A scaled quaternion still gives a pure rotation.
    const Matrix m = Quaternion::ToMatrix(Quaternion(0, 0.5f, 0, 0.5f));
    EXPECT_VEC3_NEAR(m.TransformPoint({1, 0, 0}), Vector3(0, 0, -1), 1e-6f);

    Matrix rts = Matrix::MakeRotationTranslationScale(Quaternion::FromAngleY(MathHalfPi), {1, 2, 3}, {2, 2, 2});
    // Scale, rotation and translation apply in that order: (2, 0, 0) turns to (0, 0, -2) and moves
    // to (1, 2, 1).
    EXPECT_VEC3_NEAR(rts.TransformPoint({1, 0, 0}), Vector3(1, 2, 1), 1e-6f);
    EXPECT_VEC3_NEAR(MakeRotationTranslationMatrix(Quaternion::Identity, {1, 2, 3}).TransformPoint({0, 0, 0}),
                     Vector3(1, 2, 3), 0.0f);
}

TEST(Quaternion, SlerpEndsShortWayAndLinearWeights)
{
    const Quaternion a = Quaternion::Identity;
    const Quaternion b = Quaternion::FromAngleY(MathHalfPi);
    // Factors at or below zero give the first input itself.
    EXPECT_EQ(Quaternion::Slerp(a, b, -1.0f), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0.0f), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 1.0f), b);
    EXPECT_TRUE(QuatNear(Quaternion::Slerp(a, b, 0.5f), Quaternion::FromAngleY(MathHalfPi * 0.5f), 1e-6f));
    EXPECT_TRUE(QuatNear(Quaternion::Slerp(a, b, 0.25f), Quaternion::FromAngleY(MathHalfPi * 0.25f), 1e-6f));

    // b on the far hemisphere: the middle goes through -b; t = 1 still returns b itself.
    const Quaternion far(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(QuatNear(Quaternion::Slerp(a, far, 0.5f), Quaternion::FromAngleY(MathHalfPi * 0.5f), 1e-6f));
    EXPECT_EQ(Quaternion::Slerp(a, far, 1.0f), far);
    // The half angle is pi - 0.01, so w is about -0.99995. The short way runs through the negated
    // quaternion, a turn of -0.02, whose middle is -0.01.
    const Quaternion nearlyOpposite = Quaternion::FromAngleY(2.0f * MathPi - 0.02f); // a.q close to -1
    Quaternion mid = Quaternion::Slerp(a, nearlyOpposite, 0.5f);
    EXPECT_GT(mid.w, 0.99f);
    // A linear blend cuts across the arc and may come out slightly short, so the length is
    // restored before comparing.
    mid.NormalizeIfShort();
    EXPECT_TRUE(QuatNear(mid, Quaternion::FromAngleY(-0.01f), 1e-5f));

    // Nearly equal inputs use the linear weights (1 - t, t).
    const Quaternion c(0, 0, 0, 1), d(0.01f, 0, 0, 0.99995f);
    ASSERT_GT(Quaternion::Dot(c, d), 0.9999f);
    const Quaternion lin = Quaternion::Slerp(c, d, 0.3f);
    // At this angle of about 0.01, spherical weights would differ by roughly 1.5 parts in 100000.
    // That is more than the float comparison tolerates, so it tells the two formulas apart.
    EXPECT_FLOAT_EQ(lin.x, 0.3f * 0.01f);
    EXPECT_FLOAT_EQ(lin.w, 0.7f + 0.3f * 0.99995f);
}

TEST(Quaternion, NormalizeRotateTowardsAndIntegrate)
{
    // A quaternion longer than unit is left as it is, and one that is too short is stretched to
    // about unit length.
    Quaternion longQ(0, 0, 0, 2);
    longQ.NormalizeIfShort();
    EXPECT_EQ(longQ, Quaternion(0, 0, 0, 2));
    Quaternion shortQ(0, 0, 0, 0.5f);
    shortQ.NormalizeIfShort();
    EXPECT_NEAR(shortQ.w, 1.0f, 1e-5f);

    const Quaternion a = Quaternion::FromAngleY(0.2f);
    EXPECT_EQ(Quaternion::RotateTowards(a, a, 0.1f), a);
    const Quaternion b = Quaternion::FromAngleY(1.2f);
    // The angle is that of the whole rotation, 1.2 - 0.2 = 1 radian, not the half angle stored in
    // the components.
    EXPECT_NEAR(Quaternion::AngleBetween(a, b), 1.0f, 1e-5f);
    const Quaternion step = Quaternion::RotateTowards(a, b, 0.25f);
    // The step is limited to 0.25 radians, so the yaw goes from 0.2 to 0.45. A limit of 5 exceeds
    // the remaining angle and must stop at b without overshooting.
    EXPECT_NEAR(step.GetYaw(), 0.45f, 1e-4f);
    EXPECT_TRUE(QuatNear(Quaternion::RotateTowards(a, b, 5.0f), b, 1e-6f));

    // Spinning about y at 1 rad/s for many small steps turns by about the elapsed time.
    Quaternion q = Quaternion::Identity;
    for (int i = 0; i < 100; ++i)
        q = Quaternion::Integrate(q, {0, 1, 0}, 0.01f);
    // One hundred steps of 0.01 make one second, so -z has turned by 1 radian. The tolerance
    // leaves room for error gathered over the steps, and ToMatrix removes drift in length.
    EXPECT_VEC3_NEAR(Quaternion::ToMatrix(q).TransformPoint({0, 0, -1}), Vector3(-std::sin(1.0f), 0, -std::cos(1.0f)),
                     0.01f);
}
