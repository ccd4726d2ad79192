/*
 * Checks the matrix class and its stack, mostly by comparing one way of reaching a result with
 * another: a builder against a product of simpler builders, a special inverse against the general
 * one, an in-place form against the one with an output. The conventions that hold throughout are
 * column-major storage, column vectors, right-handed rotations and -Z as the forward direction.
 * Two sample matrices, one with orthogonal scaled axes and one sheared, feed many of the tests so
 * that shortcuts valid for pure rotations are exposed. The depth-range switch is global, so the
 * test that turns it on must turn it off again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestHelpers.h"
#include "SDK/math/Matrix.h"

namespace
{
::testing::AssertionResult MatNear(const Matrix& a, const Matrix& b, float tol)
{
    // The negated comparison makes a NaN element fail, since NaN <= tol is false. A tolerance of 0
    // asks for equal elements.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    return ::testing::AssertionSuccess();
}

// A few invertible matrices of different kinds: affine with scale, a view, a projection, a shear.
Matrix MatrixSampleAffine()
{
    // Scale works in the local frame and stretches the columns, so the axes stay orthogonal. The
    // determinant is 2 * 0.5 * 3 = 3.
    Matrix m = Matrix::MakeEulerRotation(0.3f, -0.7f, 1.1f);
    m.Scale(2.0f, 0.5f, 3.0f);
    m.SetTranslation({4, -5, 6});
    return m;
}

Matrix MatrixSampleShear()
{
    // The arguments fill the matrix column by column, so 7, 8, 9 is the translation. The first
    // three columns are not perpendicular to each other, which means a transpose cannot pass for
    // an inverse.
    return Matrix(1, 0.5f, 0.25f, 0, 0.3f, 2, -0.4f, 0, 0.1f, 0.2f, 1.5f, 0, 7, 8, 9, 1);
}
} // namespace

TEST(Matrix, PointsAndDirectionsTransform)
{
    Matrix t;
    t.InitTranslation(10, 20, 30);
    EXPECT_EQ(t.TransformPoint({1, 2, 3}), Vector3(11, 22, 33));
    EXPECT_EQ(t.TransformDirection({1, 2, 3}), Vector3(1, 2, 3));
    EXPECT_EQ(t.TransformZ({1, 2, 3}), 33.0f);
    EXPECT_EQ(t.TransformPoint2D({1, 2}), Vector2(11, 22));
    EXPECT_EQ(t.TransformDirection2D({1, 2}), Vector2(1, 2));
    // With w = 0 the translation column drops out, so the vector behaves as a direction.
    const Vector4 v = t.TransformVector4({1, 2, 3, 0});
    EXPECT_EQ(v, Vector4(1, 2, 3, 0));
}

TEST(Matrix, ProductAppliesTheRightOperandFirst)
{
    const Matrix t = MakeTranslationMatrix({1, 0, 0});
    const Matrix r = Matrix::MakeRotationY(MathHalfPi);
    // The rotation takes (0, 0, 1) to (1, 0, 0), then the translation gives (2, 0, 0). In the
    // other order (1, 0, 1) is rotated to (1, 0, -1).
    EXPECT_VEC3_NEAR(Matrix::Multiply(t, r).TransformPoint({0, 0, 1}), Vector3(2, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(Matrix::Multiply(r, t).TransformPoint({0, 0, 1}), Vector3(1, 0, -1), 1e-6f);

    // Output aliasing an input is safe.
    Matrix a = t;
    Matrix::Multiply(a, r, a);
    EXPECT_TRUE(MatNear(a, Matrix::Multiply(t, r), 0.0f));
}

TEST(Matrix, RotationBuildersAreRightHanded)
{
    // A positive quarter turn carries y to z about X, z to x about Y, and x to y about Z. The
    // one-argument MakeAxisAngle turns about Y, and a positive yaw swings the forward axis -Z
    // toward -X.
    struct Case
    {
        Matrix m;
        Vector3 in, out;
    } cases[] = {
        {Matrix::MakeRotationX(MathHalfPi), {0, 1, 0}, {0, 0, 1}},
        {Matrix::MakeRotationY(MathHalfPi), {0, 0, 1}, {1, 0, 0}},
        {Matrix::MakeRotationZ(MathHalfPi), {1, 0, 0}, {0, 1, 0}},
        {Matrix::MakeAxisAngle({0, 0, 1}, MathHalfPi), {1, 0, 0}, {0, 1, 0}},
        {Matrix::MakeAxisAngle(MathHalfPi), {0, 0, 1}, {1, 0, 0}},
        {Matrix::MakeEulerRotation(MathHalfPi, 0, 0), {0, 0, -1}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_VEC3_NEAR(c.m.TransformPoint(c.in), c.out, 1e-6f);
    EXPECT_VEC3_NEAR(Matrix::RotatePointAboutAxis({1, 0, 0}, {0, 0, 1}, MathHalfPi), Vector3(0, 1, 0), 1e-6f);
}

TEST(Matrix, AxisAngleAndEulerAgreeWithTheSingleAxisBuilders)
{
    const float a = 0.83f;
    EXPECT_TRUE(MatNear(Matrix::MakeAxisAngle({1, 0, 0}, a), Matrix::MakeRotationX(a), 1e-6f));
    EXPECT_TRUE(MatNear(Matrix::MakeAxisAngle({0, 1, 0}, a), Matrix::MakeRotationY(a), 1e-6f));
    EXPECT_TRUE(MatNear(Matrix::MakeAxisAngle({0, 0, 1}, a), Matrix::MakeRotationZ(a), 1e-6f));

    const float yaw = 0.4f, pitch = -0.9f, roll = 2.2f;
    // Roll is applied first, then pitch, then yaw, because the rightmost factor reaches the vector
    // first. Changing the order in MakeEulerRotation would change every orientation built from
    // three angles.
    const Matrix composed = Matrix::Multiply(
        Matrix::MakeRotationY(yaw), Matrix::Multiply(Matrix::MakeRotationX(pitch), Matrix::MakeRotationZ(roll)));
    const Matrix e = Matrix::MakeEulerRotation(yaw, pitch, roll);
    EXPECT_TRUE(MatNear(e, composed, 1e-6f));
    EXPECT_NEAR(e.GetAngleZ(), std::atan2(e.m[1], e.m[0]), 0.0f);

    // Pure pitch / yaw / roll read back through the angle queries.
    EXPECT_NEAR(Matrix::MakeRotationX(0.5f).GetAngleX(), 0.5f, 1e-6f);
    EXPECT_NEAR(Matrix::MakeRotationY(0.5f).GetAngleY(), 0.5f, 1e-5f);
    EXPECT_NEAR(Matrix::MakeRotationZ(0.5f).GetAngleZ(), 0.5f, 1e-6f);
}

TEST(Matrix, InverseTimesMatrixIsIdentity)
{
    // The projections matter here: a perspective matrix has a bottom row other than 0, 0, 0, 1, so
    // an inverse that assumes an affine input would fail.
    const Matrix samples[] = {
        MatrixSampleAffine(),
        MatrixSampleShear(),
        Matrix::MakeLookAt({3, 4, 5}, {0, 1, 0}, {0, 1, 0}),
        Matrix::MakePerspective(1.0f, 1.5f, 0.5f, 300.0f),
        Matrix::MakeOrtho(-4, 6, -2, 3, 0.1f, 50),
    };
    for (const Matrix& m : samples)
    {
        Matrix inv;
        ASSERT_TRUE(Matrix::GetInverse(m, inv));
        // Both orders are multiplied out, so the result is checked as a right and as a left
        // inverse.
        EXPECT_TRUE(MatNear(Matrix::Multiply(m, inv), Matrix::Identity, 2e-5f));
        EXPECT_TRUE(MatNear(Matrix::Multiply(inv, m), Matrix::Identity, 2e-5f));
        EXPECT_NEAR(m.GetDeterminant() * inv.GetDeterminant(), 1.0f, 1e-4f);

        Vector3 t;
        ASSERT_TRUE(Matrix::GetInverseTranslation(m, t));
        EXPECT_VEC3_NEAR(t, inv.GetTranslation(), 1e-5f);

        Matrix copy = m;
        EXPECT_TRUE(copy.Invert());
        // Zero tolerance: the in-place form must give the same elements as the version with a
        // separate output.
        EXPECT_TRUE(MatNear(copy, inv, 0.0f));
    }
}

TEST(Matrix, DeterminantIsMultiplicative)
{
    EXPECT_FLOAT_EQ(Matrix::MakeScale(2, 3, 4).GetDeterminant(), 24.0f);
    const Matrix a = MatrixSampleAffine(), b = MatrixSampleShear();
    // The two determinants are 3 and 2.8, so the product should come to about 8.4.
    EXPECT_NEAR(Matrix::Multiply(a, b).GetDeterminant(), a.GetDeterminant() * b.GetDeterminant(), 1e-3f);
}

TEST(Matrix, SingularMatricesAreRefusedAndLeftUnchanged)
{
    Matrix zeroRow = MatrixSampleShear();
    // Elements 1, 5, 9 and 13 form the y row in column-major order. With that row zero the
    // determinant is zero.
    zeroRow.m[1] = zeroRow.m[5] = zeroRow.m[9] = zeroRow.m[13] = 0.0f;
    Matrix out;
    EXPECT_FALSE(Matrix::GetInverse(zeroRow, out));
    const Matrix before = zeroRow;
    EXPECT_FALSE(zeroRow.Invert());
    EXPECT_EQ(zeroRow, before);

    Matrix flat = Matrix::MakeScale(1, 0, 1);
    // An arbitrary recognisable value, so that a refused inversion that still wrote to its output
    // would be noticed.
    const Matrix untouched = Matrix::MakeScale(7, 7, 7);
    out = untouched;
    EXPECT_FALSE(Matrix::GetInverse3x3(flat, out));
    EXPECT_EQ(out, untouched);
    EXPECT_FALSE(flat.Invert3x3());
    EXPECT_EQ(flat, Matrix::MakeScale(1, 0, 1));
    Vector3 t;
    EXPECT_FALSE(Matrix::GetInverseTranslation(flat, t));
    EXPECT_FALSE(Matrix::GetInverseScaled(flat, out, 1, 1));
}

TEST(Matrix, PartialInversesMatchTheFullOne)
{
    const Matrix m = MatrixSampleAffine();
    Matrix full, three;
    ASSERT_TRUE(Matrix::GetInverse(m, full));
    ASSERT_TRUE(Matrix::GetInverse3x3(m, three));
    // For an affine matrix the upper-left block of the full inverse is the inverse of the 3x3
    // block, so the two must agree. The 3x3 form leaves the translation at zero instead of
    // inverting it.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(three.m[4 * c + r], full.m[4 * c + r], 1e-5f);
    EXPECT_EQ(three.GetTranslation(), Vector3::Zero);
    EXPECT_EQ(three.m[15], 1.0f);

    // Rotation with uniform scale s: transpose / s^2 inverts the 3x3.
    Matrix rs = Matrix::MakeEulerRotation(1.0f, 0.2f, -0.3f);
    rs.Scale(2.0f);
    rs.SetTranslation({1, 2, 3});
    Matrix scaled, exact;
    // The scale is 2, so the factor for the transposed block is 1 / 2^2 = 0.25. The comparison
    // with the general inverse covers the translation as well.
    ASSERT_TRUE(Matrix::GetInverseScaled(rs, scaled, 1.0f, 0.25f));
    ASSERT_TRUE(Matrix::GetInverse(rs, exact));
    EXPECT_TRUE(MatNear(scaled, exact, 1e-5f));
}

TEST(Matrix, TransposeForms)
{
    const Matrix m = MatrixSampleShear();
    Matrix t;
    Matrix::Transpose(m, t);
    Matrix in = m;
    in.TransposeInPlace();
    EXPECT_EQ(in, t);
    // Element 4 * column + row trades places with 4 * row + column, so 1 pairs with 4 and 14 with
    // 11.
    EXPECT_EQ(t.m[1], m.m[4]);
    EXPECT_EQ(t.m[14], m.m[11]);
    Matrix mt, expected;
    // The result is the transpose of the whole product, not a product with one transposed operand.
    Matrix::MultiplyTransposed(m, MatrixSampleAffine(), mt);
    Matrix::Transpose(Matrix::Multiply(m, MatrixSampleAffine()), expected);
    EXPECT_EQ(mt, expected);
    // A rotation's transpose is its inverse, so the second call undoes the first.
    EXPECT_VEC3_NEAR(
        Matrix::MakeRotationY(0.7f).TransformTransposed(Matrix::MakeRotationY(0.7f).TransformDirection({1, 2, 3})),
        Vector3(1, 2, 3), 1e-5f);
}

TEST(Matrix, ModifiersActInTheLocalFrame)
{
    const Matrix base = MatrixSampleShear();
    const float a = 0.6f;
    // Each modifier must equal multiplying its own matrix on the right of the current one. The
    // sheared base makes a left multiplication give a different result. The lambdas capture
    // nothing, so they convert to plain function pointers, and the single value serves as angle,
    // distance or scale factor.
    struct Case
    {
        const char* name;
        void (*apply)(Matrix&, float);
        Matrix local;
    } cases[] = {
        {"RotateX", [](Matrix& m, float v) { m.RotateX(v); }, Matrix::MakeRotationX(a)},
        {"RotateY", [](Matrix& m, float v) { m.RotateY(v); }, Matrix::MakeRotationY(a)},
        {"RotateZ", [](Matrix& m, float v) { m.RotateZ(v); }, Matrix::MakeRotationZ(a)},
        {"Translate", [](Matrix& m, float v) { m.Translate(v, 2 * v, -v); }, MakeTranslationMatrix({a, 2 * a, -a})},
        {"MoveAlongZ", [](Matrix& m, float v) { m.MoveAlongZ(v); }, MakeTranslationMatrix({0, 0, a})},
        {"Scale", [](Matrix& m, float v) { m.Scale(v, 2.0f, 3.0f); }, Matrix::MakeScale(a, 2, 3)},
        {"RotateAxisAngle", [](Matrix& m, float v) { m.RotateAxisAngle(v, Vector3(0.6f, 0.0f, 0.8f)); },
         Matrix::MakeAxisAngle({0.6f, 0.0f, 0.8f}, a)},
    };
    for (const Case& c : cases)
    {
        Matrix m = base;
        c.apply(m, a);
        EXPECT_TRUE(MatNear(m, Matrix::Multiply(base, c.local), 1e-5f)) << c.name;
    }
}

TEST(Matrix, ProjectionsMapTheirPlanesToTheClipRange)
{
    const Matrix p = Matrix::MakePerspective(MathHalfPi, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(p.TransformProjected({0, 0, -1}).z, -1.0f, 1e-6f);
    EXPECT_NEAR(p.TransformProjected({0, 0, -100}).z, 1.0f, 1e-5f);
    // At 90 degrees and distance 1 the half height is tan(45 degrees) = 1, so this point is the
    // upper right corner of the near plane.
    EXPECT_VEC3_NEAR(p.TransformProjected({1, 1, -1}), Vector3(1, 1, -1), 1e-6f);

    // Bottom is 600 and top is 0, which flips y: the origin lands at the upper left of clip space,
    // as in window coordinates.
    const Matrix o = Matrix::MakeOrtho(0, 800, 600, 0, -1, 1);
    EXPECT_VEC3_NEAR(o.TransformPoint({0, 0, 0}), Vector3(-1, 1, 0), 1e-6f);
    EXPECT_VEC3_NEAR(o.TransformPoint({800, 600, 0}), Vector3(1, -1, 0), 1e-6f);

    const Matrix nf = Matrix::MakePerspectiveNoFar(MathHalfPi, 1.0f);
    EXPECT_NEAR(nf.TransformProjected({0, 0, -1}).z, -1.0f, 1e-6f);
    // Without a far plane the depth approaches 1 but must stay below it, even a million units
    // away.
    EXPECT_LT(nf.TransformProjected({0, 0, -1e6f}).z, 1.0f);

    // The flag takes effect while a projection is being built, so it is restored right after the
    // two calls and the checks can run without it. Leaving it set would change the depth range for
    // later tests.
    ClipDepthZeroToOne = true;
    const Matrix p01 = Matrix::MakePerspective(MathHalfPi, 1.0f, 1.0f, 100.0f);
    const Matrix o01 = Matrix::MakeOrtho(-1, 1, -1, 1, 1, 10);
    ClipDepthZeroToOne = false;
    EXPECT_NEAR(p01.TransformProjected({0, 0, -1}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(p01.TransformProjected({0, 0, -100}).z, 1.0f, 1e-5f);
    EXPECT_NEAR(o01.TransformPoint({0, 0, -1}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(o01.TransformPoint({0, 0, -10}).z, 1.0f, 1e-6f);
}

TEST(Matrix, ProjectedTransformWithZeroWIsReportedAndUndivided)
{
    AssertRecorder rec;
    Matrix m;
    // A default matrix is the identity, so clearing this element makes the whole bottom row zero
    // and w becomes 0 for every point.
    m.m[15] = 0.0f;
    EXPECT_EQ(m.TransformProjected({1, 2, 3}), Vector3(1, 2, 3));
    EXPECT_EQ(m.TransformProjected2D({1, 2}), Vector2(1, 2));
    EXPECT_TRUE(rec.Saw("Expression: val != 0.f"));
    EXPECT_EQ(rec.Count(), 2u);
}

TEST(Matrix, DirectionFramesAndLookAt)
{
    // Two fast roots multiply here, so the error is about twice that of one.
    EXPECT_TRUE(MatNear(Matrix::FromDirection({0, 0, -1}), Matrix::Identity, 1e-5f));
    // The frame maps the forward axis -Z onto the requested direction.
    EXPECT_VEC3_NEAR(Matrix::FromDirection({1, 0, 0}).TransformPoint({0, 0, -1}), Vector3(1, 0, 0), 1e-5f);
    const Vector3 d = Vector3(1, 1, -2).Normalized();
    const Matrix f = Matrix::FromDirectionAndPosition(d, {5, 6, 7});
    EXPECT_VEC3_NEAR(f.TransformPoint({0, 0, -1}), Vector3(5, 6, 7) + d, 1e-5f);
    EXPECT_NEAR(f.m[1], 0.0f, 0.0f); // horizontal x axis
    EXPECT_NEAR(f.GetDeterminant(), 1.0f, 1e-4f);
    Matrix ft = Matrix::FromDirectionAndPositionTransposed(d, {5, 6, 7});
    ft.TransposeInPlace();
    EXPECT_TRUE(MatNear(ft, f, 0.0f));

    const Matrix look = Matrix::MakeLookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    // The eye is 5 units from the target, so the target ends up 5 units along -Z. The tolerance
    // grows with that distance.
    EXPECT_VEC3_NEAR(look.TransformPoint({0, 0, 0}), Vector3(0, 0, -5), 5 * 5e-6f);
    const Matrix eyeAt = Matrix::MakeLookAt({2, 3, 4}, {7, 3, 4}, {0, 1, 0});
    EXPECT_VEC3_NEAR(eyeAt.TransformPoint({7, 3, 4}), Vector3(0, 0, -5), 1e-4f);
    EXPECT_VEC3_NEAR(Matrix::MakeLookAtFromOrigin({0, 0, -3}, {0, 1, 0}).TransformPoint({0, 0, -3}), Vector3(0, 0, -3),
                     1e-4f);

    // The forward and up vectors have lengths 2 and 3 and are normalized inside, so one unit
    // forward from (1, 2, 3) is (1, 2, 2). The x axis is forward cross up.
    const Matrix frame = Matrix::MakeFrameNormalized({1, 2, 3}, {0, 0, -2}, {0, 3, 0});
    EXPECT_VEC3_NEAR(frame.TransformPoint({0, 0, -1}), Vector3(1, 2, 2), 1e-5f);
    EXPECT_VEC3_NEAR(frame.GetColumn3(0), Vector3(1, 0, 0), 1e-5f);
}

TEST(Matrix, ShadowAndObliqueProjections)
{
    // The last argument acts as the light's w. With 0 the light is a direction, so the point drops
    // straight down; with 1 it is a position, and the ray is stretched by 10 / (10 - 5) = 2.
    const Matrix dir = Matrix::MakeShadow({0, 1, 0, 0}, {0, 1, 0}, 0.0f);
    EXPECT_VEC3_NEAR(dir.TransformProjected({3, 7, 2}), Vector3(3, 0, 2), 1e-6f);
    // A point light at (0, 10, 0) throws (1, 5, 0) onto the ground at (2, 0, 0).
    const Matrix point = Matrix::MakeShadow({0, 1, 0, 0}, {0, 10, 0}, 1.0f);
    EXPECT_VEC3_NEAR(point.TransformProjected({1, 5, 0}), Vector3(2, 0, 0), 1e-5f);

    const Matrix proj = Matrix::MakePerspective(1.2f, 1.0f, 0.5f, 100.0f);
    // A reflection camera below the plane y = 1 keeps what lies above it (the plane's positive side).
    const Matrix view = Matrix::MakeLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    // The plane is y - 1 = 0 in world space, positive above the water. The view matrix is passed
    // along with it because the projection works in eye space.
    const Vector4 water(0, 1, 0, -1);
    Matrix oblique;
    Matrix::MakeObliqueProjection(proj, view, water, oblique);
    // Including the view lets the checks below use world points. Points on the plane must land on
    // the near depth -1, and a point below it, at y = 0.5, falls outside the clip range.
    const Matrix clip = Matrix::Multiply(oblique, view);
    for (const Vector3& p : {Vector3(0, 1, 0), Vector3(3, 1, -20), Vector3(-2, 1, 5)})
        EXPECT_NEAR(clip.TransformProjected(p).z, -1.0f, 1e-3f);
    const float above = clip.TransformProjected({0, 3, -10}).z;
    EXPECT_GT(above, -1.0f);
    EXPECT_LE(above, 1.0f);
    EXPECT_LT(clip.TransformProjected({0, 0.5f, -10}).z, -1.0f);
    // x and y are untouched: only the depth row changes.
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(oblique.m[4 * c], proj.m[4 * c]);
        EXPECT_EQ(oblique.m[4 * c + 1], proj.m[4 * c + 1]);
    }
}

TEST(Matrix, ScaleDecomposition)
{
    Matrix m = Matrix::MakeEulerRotation(0.3f, 0.2f, 0.1f);
    m.Scale(2, 3, 4);
    // Scaling after the rotation stretches the columns, so each component of the scale is the
    // length of one column.
    EXPECT_VEC3_NEAR(m.GetScale(), Vector3(2, 3, 4), 1e-4f);
    m.RemoveScale();
    EXPECT_VEC3_NEAR(m.GetScale(), Vector3(1, 1, 1), 1e-5f);
    Matrix flat = Matrix::MakeScale(2, 0, 1);
    flat.RemoveScale();
    EXPECT_TRUE(MatNear(flat, Matrix::MakeScale(1, 0, 1), 1e-5f)); // the zero column stays, no NaN

    const Matrix t = Matrix::MakeTransform({0.1f, 0.2f, 0.3f}, {1, 2, 3}, {2, 2, 2});
    Matrix rot;
    // Despite the name this keeps the scale and removes just the translation.
    t.GetRotationPart(rot);
    EXPECT_EQ(rot.GetTranslation(), Vector3::Zero);
    EXPECT_VEC3_NEAR(rot.GetScale(), Vector3(2, 2, 2), 1e-5f);
    Matrix rotT;
    t.GetRotationPartTransposed(rotT);
    rotT.TransposeInPlace();
    EXPECT_EQ(rotT, rot);
}

TEST(MatrixStack, PushPopAndBounds)
{
    AssertRecorder rec;
    MatrixStack stack(2);
    const Matrix a = MakeTranslationMatrix({1, 0, 0});
    // Popping an empty stack leaves the identity in place and reports nothing, since the count of
    // 1 below belongs to the refused push.
    stack.Pop();
    EXPECT_EQ(stack.Current(), Matrix::Identity);

    stack.Push(); // saves identity
    stack.Current() = a;
    stack.Push(); // saves a
    stack.Current() = Matrix::MakeScale(2, 2, 2);
    stack.Push(); // full: reported, nothing written
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(stack.Depth(), 2);
    // The refused push kept the depth at 2, so this pop brings back the last saved matrix.
    stack.Pop();
    EXPECT_EQ(stack.Current(), a);
    stack.Push();
    // PopAll goes straight to the bottom entry, the identity saved first. On an empty stack it
    // changes nothing.
    stack.PopAll();
    EXPECT_EQ(stack.Current(), Matrix::Identity);
    EXPECT_EQ(stack.Depth(), 0);
    stack.PopAll();
    EXPECT_EQ(stack.Current(), Matrix::Identity);
}
