/*
 * Builds, combines, inverts, applies and takes apart 4x4 float matrices. Element (row, column)
 * sits at m[4 * column + row] and vectors are columns, so a product a*b applies b first and the
 * translation lies in m[12], m[13] and m[14]. Many builders write just the elements that differ
 * from identity and rely on a default-constructed Matrix being identity. The modifiers multiply on
 * the right, so they act along the matrix's own local axes. The projection builders read the
 * global ClipDepthZeroToOne when they are called, and MatrixStack saves and restores a current
 * matrix around nested changes.
 */
#include "SDK/math/Matrix.h"

#include <cmath>
#include <cstring>

#include "SDK/utils/Debug.h"

// False builds projections with clip depth -1..1, true with 0..1. Matrices built earlier keep the
// range they were built with, so set this before the first projection is made.
bool ClipDepthZeroToOne = false;

namespace
{
// The perspective builders start from this because their m[15] must be 0; an identity start would
// leave 1 there and spoil the divide by -z.
inline Matrix MatrixZeroed()
{
    Matrix r;
    std::memset(r.m, 0, sizeof(r.m));
    return r;
}

// The four cofactors that decide the determinant (elements 0, 4, 8, 12 of the inverse's adjugate).
inline void MatrixFirstCofactors(const float* m, float* inv)
{
    // Fills just these four slots of inv; the other twelve stay uninitialised until GetInverse
    // computes them.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
}

// Expands along the first column, m[0] to m[3]. For a scale of (2, 3, 4), inv[0] is 3*4*1 = 12 and
// the other three products are 0, giving 2*12 = 24.
inline float MatrixDeterminantFromCofactors(const float* m, const float* inv)
{
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

// Cofactors of the translation column of the inverse (elements 12, 13, 14).
inline Vector3 MatrixTranslationCofactors(const float* m, float c12)
{
    // The same expressions as inv[13] and inv[14] in GetInverse, so a change to one must be made
    // in the other.
    const float c13 = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
                      m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    const float c14 = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
                      m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    return {c12, c13, c14};
}

// Evaluates in double and rounds to float. MakeRotationX, SetRotationY and MakeRotationZ use the
// float functions instead, so their elements may differ in the last bit from those of RotateX,
// RotateY and RotateZ.
inline void MatrixSinCos(float a, float& s, float& c)
{
    s = static_cast<float>(std::sin(static_cast<double>(a)));
    c = static_cast<float>(std::cos(static_cast<double>(a)));
}
} // namespace

// Exact comparison without a tolerance: -0 equals +0, and a matrix holding a NaN is unequal even
// to itself.
bool Matrix::operator==(const Matrix& o) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

// ---- Products, inverses, transposition ----

Matrix& Matrix::Multiply(const Matrix& a, const Matrix& b, Matrix& out)
{
    // The product is collected in a local, so out may be the same object as a or b; writing
    // straight into out would overwrite inputs still to be read.
    Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] + a.m[8 + row] * b.m[4 * c + 2] +
                               a.m[12 + row] * b.m[4 * c + 3];
    out = r;
    return out;
}

Matrix Matrix::Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    Multiply(a, b, r);
    return r;
}

void Matrix::SetProduct(const Matrix& a, const Matrix& b)
{
    Multiply(a, b, *this);
}

// Gives the transpose of a*b, which equals transpose(b) * transpose(a).
Matrix& Matrix::MultiplyTransposed(const Matrix& a, const Matrix& b, Matrix& out)
{
    Multiply(a, b, out);
    out.TransposeInPlace();
    return out;
}

Matrix& Matrix::Transpose(const Matrix& src, Matrix& out)
{
    Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * row + c] = src.m[4 * c + row];
    out = r;
    return out;
}

void Matrix::TransposeInPlace()
{
    // Each pair holds an element and its mirror across the diagonal, listed once, since a second
    // swap would undo the first.
    const int pairs[6][2] = {{1, 4}, {2, 8}, {3, 12}, {6, 9}, {7, 13}, {11, 14}};
    for (const auto& p : pairs)
    {
        const float t = m[p[0]];
        m[p[0]] = m[p[1]];
        m[p[1]] = t;
    }
}

float Matrix::GetDeterminant() const
{
    float inv[16];
    MatrixFirstCofactors(m, inv);
    return MatrixDeterminantFromCofactors(m, inv);
}

// Divides the adjugate by the determinant. The whole of src is read into inv before a successful
// result is written, so out may be src. For a scale of (2, 3, 4), m[0] becomes 12 * (1/24) = 0.5.
bool Matrix::GetInverse(const Matrix& src, Matrix& out)
{
    const float* m = src.m;
    float inv[16];
    MatrixFirstCofactors(m, inv);
    const float det = MatrixDeterminantFromCofactors(m, inv);
    // Only an exact 0 counts as singular. In that case out receives four undivided cofactors and
    // keeps its other twelve elements, so its contents are no inverse and the return value must be
    // checked.
    if (det == 0.0f)
    {
        out.m[0] = inv[0];
        out.m[4] = inv[4];
        out.m[8] = inv[8];
        out.m[12] = inv[12];
        return false;
    }
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    const float invDet = static_cast<float>(1.0 / static_cast<double>(det));
    for (int i = 0; i < 16; ++i)
        out.m[i] = inv[i] * invDet;
    return true;
}

// Works through a temporary because GetInverse writes to its output even when it fails; this way a
// singular matrix stays unchanged.
bool Matrix::Invert()
{
    Matrix tmp;
    if (!GetInverse(*this, tmp))
        return false;
    *this = tmp;
    return true;
}

// Inverts the upper-left 3x3 block and ignores the translation and bottom row of src. On success
// the rest of out is identity, so no translation is carried over; on failure out is untouched,
// unlike with GetInverse.
bool Matrix::GetInverse3x3(const Matrix& src, Matrix& out)
{
    auto e = [&src](int r, int c) { return src.m[4 * c + r]; };
    // Cofactor of (r, c) in the 3x3 block.
    auto cof = [&e](int r, int c)
    {
        // Picks the two remaining rows and columns in ascending order, for example 0 and 2 for r =
        // 1. The sign rule below depends on that order.
        const int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
        const int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
        const float minor = e(r0, c0) * e(r1, c1) - e(r0, c1) * e(r1, c0);
        return ((r + c) & 1) ? -minor : minor;
    };
    const float det = e(0, 0) * cof(0, 0) + e(0, 1) * cof(0, 1) + e(0, 2) * cof(0, 2);
    if (det == 0.0f)
        return false;
    const float invDet = 1.0f / det;
    Matrix r;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r.m[4 * c + row] = cof(c, row) * invDet; // adjugate: transposed cofactors
    out = r;
    return true;
}

// On success the matrix's own translation is lost too, because the whole matrix is replaced by the
// result of GetInverse3x3.
bool Matrix::Invert3x3()
{
    Matrix tmp;
    if (!GetInverse3x3(*this, tmp))
        return false;
    *this = tmp;
    return true;
}

// Computes the translation column of the full inverse without the other elements; for an affine
// matrix this is the point that src maps to the origin. A zero determinant returns false and
// leaves the undivided cofactors in out.
bool Matrix::GetInverseTranslation(const Matrix& src, Vector3& out)
{
    float inv[16];
    MatrixFirstCofactors(src.m, inv);
    const float det = MatrixDeterminantFromCofactors(src.m, inv);
    const Vector3 cof = MatrixTranslationCofactors(src.m, inv[12]);
    if (det == 0.0f)
    {
        out = cof;
        return false;
    }
    const float invDet = static_cast<float>(1.0 / static_cast<double>(det));
    out = cof * invDet;
    return true;
}

// Replaces the inverse of the 3x3 block by its transpose times rb, which is exact in principle
// only for a rotation with uniform scale s and rb = 1/(s*s). With s = 2 an axis element 2 must
// become 0.5, so rb is 0.25. The translation is the true inverse one times ta, so ta = 1 keeps it.
// On failure out is untouched.
bool Matrix::GetInverseScaled(const Matrix& src, Matrix& out, float ta, float rb)
{
    Vector3 t;
    if (!GetInverseTranslation(src, t))
        return false;
    Matrix r;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r.m[4 * c + row] = src.m[4 * row + c] * rb;
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[12] = t.x * ta;
    r.m[13] = t.y * ta;
    r.m[14] = t.z * ta;
    r.m[15] = 1.0f;
    out = r;
    return true;
}

// ---- Builders ----

void Matrix::InitTranslation(float x, float y, float z)
{
    *this = Identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void Matrix::InitTranslationV(const Vector3& v)
{
    InitTranslation(v.x, v.y, v.z);
}

Matrix MakeTranslationMatrix(const Vector3& v)
{
    Matrix r;
    r.InitTranslationV(v);
    return r;
}

Matrix Matrix::MakeUniformScale(float s)
{
    return MakeScale(s, s, s);
}

Matrix Matrix::MakeScale(float x, float y, float z)
{
    Matrix r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix Matrix::MakeScaleV(const Vector3& s)
{
    return MakeScale(s.x, s.y, s.z);
}

Matrix Matrix::MakeScaleTranslation(const Vector3& scale, const Vector3& translation)
{
    Matrix r = MakeScaleV(scale);
    r.SetTranslation(translation);
    return r;
}

// Uses t for x, y and z alike, so the offset runs along the diagonal.
Matrix Matrix::MakeScaleTranslation(float s, float t)
{
    return MakeScaleTranslation(Vector3(s, s, s), Vector3(t, t, t));
}

// A positive angle turns +Y toward +Z: at pi/2 the Y column becomes (0, 1, 0) turned into (0, 0,
// 1).
Matrix Matrix::MakeRotationX(float a)
{
    Matrix r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Matrix Matrix::MakeRotationY(float a)
{
    Matrix r;
    r.SetRotationY(a);
    return r;
}

// A positive angle turns +Z toward +X. Any previous content, translation included, is replaced,
// whereas RotateY adds to what is there.
void Matrix::SetRotationY(float a)
{
    *this = Identity;
    const float c = std::cos(a), s = std::sin(a);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// A positive angle turns +X toward +Y.
Matrix Matrix::MakeRotationZ(float a)
{
    Matrix r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// Rodrigues' rotation formula. The axis must have unit length, as it is not normalised here;
// another length would add scale and shear. With axis (0, 0, 1) the elements reduce to those of
// MakeRotationZ.
Matrix Matrix::MakeAxisAngle(const Vector3& axis, float a)
{
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Matrix r;
    r.m[0] = t * x * x + c;
    r.m[1] = t * x * y + s * z;
    r.m[2] = t * x * z - s * y;
    r.m[4] = t * x * y - s * z;
    r.m[5] = t * y * y + c;
    r.m[6] = t * y * z + s * x;
    r.m[8] = t * x * z + s * y;
    r.m[9] = t * y * z - s * x;
    r.m[10] = t * z * z + c;
    return r;
}

Matrix Matrix::MakeAxisAngle(float a)
{
    return MakeAxisAngle(Vector3::Up, a);
}

// Equals RotationY(yaw) * RotationX(pitch) * RotationZ(roll), so roll is applied to a vector first
// and yaw last. Translation is reset to 0.
void Matrix::SetEulerRotation(float yaw, float pitch, float roll)
{
    float sy, cy, sp, cp, sr, cr;
    MatrixSinCos(yaw, sy, cy);
    MatrixSinCos(pitch, sp, cp);
    MatrixSinCos(roll, sr, cr);
    *this = Identity;
    m[0] = sr * sp * sy + cr * cy;
    m[1] = sr * cp;
    m[2] = sr * sp * cy - cr * sy;
    m[4] = cr * sy * sp - sr * cy;
    m[5] = cr * cp;
    m[6] = cr * cy * sp + sr * sy;
    m[8] = cp * sy;
    m[9] = -sp;
    m[10] = cp * cy;
}

Matrix Matrix::MakeEulerRotation(float yaw, float pitch, float roll)
{
    Matrix r;
    r.SetEulerRotation(yaw, pitch, roll);
    return r;
}

// The angles are stored as x = pitch, y = yaw, z = roll, hence the reordered arguments. Scaling
// the columns makes the result translation * rotation * scale, so scale acts along the local axes
// before the rotation.
Matrix Matrix::MakeTransform(const Vector3& angles, const Vector3& position, const Vector3& scale)
{
    Matrix r = MakeEulerRotation(angles.y, angles.x, angles.z);
    for (int i = 0; i < 3; ++i)
    {
        r.m[i] *= scale.x;
        r.m[4 + i] *= scale.y;
        r.m[8 + i] *= scale.z;
    }
    r.SetTranslation(position);
    return r;
}

namespace
{
Matrix MatrixFromDirectionWith(const Vector3& d, float oneMinusY2)
{
    // Negative so that local -Z ends up along d: for unit d the third column is -d, and d = (0, 0,
    // -1) gives k = -1 and the identity. The X column stays horizontal, so there is no roll. A
    // vertical d has no horizontal part, and the result then depends on what FastInvSqrt gives for
    // 0.
    const float k = -FastInvSqrt(d.x * d.x + d.z * d.z);
    const float h = FastSqrt(oneMinusY2);
    Matrix r;
    r.m[0] = d.z * k;
    r.m[1] = 0.0f;
    r.m[2] = -d.x * k;
    r.m[4] = d.x * k * d.y;
    r.m[5] = h;
    r.m[6] = d.z * k * d.y;
    r.m[8] = d.x * k * h;
    r.m[9] = -d.y;
    r.m[10] = d.z * k * h;
    return r;
}
} // namespace

Matrix Matrix::FromDirection(const Vector3& d)
{
    return MatrixFromDirectionWith(d, 1.0f - d.y * d.y);
}

// Guards the square root against a d slightly longer than 1: d.y = 1.0001 gives q of about
// -0.0002, which becomes 0. A NaN also becomes 0, since it fails the first comparison.
Matrix Matrix::FromDirectionClamped(const Vector3& d)
{
    float q = 1.0f - d.y * d.y;
    q = q > 0.0f ? (q < 1.0f ? q : 1.0f) : 0.0f;
    return MatrixFromDirectionWith(d, q);
}

Matrix Matrix::FromDirectionAndPosition(const Vector3& d, const Vector3& p)
{
    Matrix r = FromDirection(d);
    r.SetTranslation(p);
    return r;
}

// Scales the three axis columns after the position is set, so the position itself is not scaled.
Matrix Matrix::FromDirectionAndPosition(const Vector3& d, const Vector3& p, const Vector3& scale)
{
    Matrix r = FromDirectionAndPosition(d, p);
    for (int i = 0; i < 3; ++i)
    {
        r.m[i] *= scale.x;
        r.m[4 + i] *= scale.y;
        r.m[8 + i] *= scale.z;
    }
    return r;
}

Matrix Matrix::FromDirectionAndPosition(const Vector3& d, const Vector3& p, float scale)
{
    Matrix r = FromDirectionAndPosition(d, p);
    // Stops before element 12 to keep the position unscaled. Elements 3, 7 and 11 are included but
    // are 0 here.
    for (int i = 0; i < 12; ++i)
        r.m[i] *= scale;
    return r;
}

// Stores the rows of the transform one after another: the position goes to m[3], m[7] and m[11],
// and m[12] to m[14] stay 0. The Transform methods expect the other layout.
Matrix Matrix::FromDirectionAndPositionTransposed(const Vector3& d, const Vector3& p)
{
    Matrix r = FromDirection(d);
    r.TransposeInPlace();
    r.m[3] = p.x;
    r.m[7] = p.y;
    r.m[11] = p.z;
    return r;
}

// Uses the vectors as given, so forward and up must already be unit length and perpendicular for
// the result to be a pure rotation and translation. Local -Z maps to forward.
Matrix Matrix::MakeFrame(const Vector3& position, const Vector3& forward, const Vector3& up)
{
    const Vector3 x = Vector3::Cross(forward, up);
    return Matrix(x.x, x.y, x.z, 0, up.x, up.y, up.z, 0, -forward.x, -forward.y, -forward.z, 0, position.x, position.y,
                  position.z, 1);
}

Matrix Matrix::MakeFrameNormalized(const Vector3& position, const Vector3& forward, const Vector3& up)
{
    const Vector3 f = forward.Normalized();
    const Vector3 u = up.Normalized();
    const Vector3 x = Vector3::Cross(f, u);
    // Rebuilt from x and f rather than taken from u, so the Y axis is perpendicular to forward
    // even when up leans toward it.
    const Vector3 y = Vector3::Cross(x, f);
    return Matrix(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, -f.x, -f.y, -f.z, 0, position.x, position.y, position.z, 1);
}

// World-to-view matrix: the camera axes form the rows and the camera looks along -Z. With eye (0,
// 0, 5), target at the origin and up +Y, m[14] is -5, so the target lands at view z = -5. The up
// vector must not be parallel to eye - target, or the cross product has no direction.
Matrix Matrix::MakeLookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    const Vector3 z = (eye - target).Normalized();
    const Vector3 x = Vector3::Cross(up, z).Normalized();
    const Vector3 y = Vector3::Cross(z, x);
    return Matrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Vector3::Dot(x, eye), -Vector3::Dot(y, eye),
                  -Vector3::Dot(z, eye), 1);
}

Matrix Matrix::MakeLookAtFromOrigin(const Vector3& target, const Vector3& up)
{
    return MakeLookAt(Vector3::Zero, target, up);
}

// Puts -z into clip w through m[11], with nearZ and farZ as positive distances that must differ.
// For 1 and 3 in the -1..1 range, m[10] = -2 and m[14] = -3: z = -1 gives -1/1 = -1 and z = -3
// gives 3/3 = 1. In the 0..1 range both are -1.5, giving 0 and 1.
Matrix Matrix::MakePerspective(float fovY, float aspect, float nearZ, float farZ)
{
    Matrix r = MatrixZeroed();
    const float f = std::cos(fovY * 0.5f) / std::sin(fovY * 0.5f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[11] = -1.0f;
    if (!ClipDepthZeroToOne)
    {
        r.m[10] = (nearZ + farZ) / (nearZ - farZ);
        r.m[14] = 2.0f * nearZ * farZ / (nearZ - farZ);
    }
    else
    {
        r.m[10] = farZ / (nearZ - farZ);
        r.m[14] = nearZ * farZ / (nearZ - farZ);
    }
    return r;
}

// The limit of MakePerspective for an infinite far distance with the near distance fixed at 1.
// Depth approaches 1 as distance grows: in the -1..1 range, z = -1 gives (1 - 2)/1 = -1.
Matrix Matrix::MakePerspectiveNoFar(float fovY, float aspect)
{
    Matrix r = MatrixZeroed();
    const double half = static_cast<double>(fovY) * 0.5;
    const float f = static_cast<float>(std::cos(half)) / static_cast<float>(std::sin(half));
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = -1.0f;
    r.m[11] = -1.0f;
    r.m[14] = ClipDepthZeroToOne ? -1.0f : -2.0f;
    return r;
}

// Here n and f are distances along -Z, and opposite bounds must differ because their differences
// are divisors. For l = 0 and r = 800, m[0] = 0.0025 and m[12] = -1, so x = 0 maps to -1 and x =
// 800 to 1. Clip w stays 1.
Matrix Matrix::MakeOrtho(float l, float r, float b, float t, float n, float f)
{
    Matrix o;
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    o.m[12] = -(l + r) / (r - l);
    o.m[13] = -(b + t) / (t - b);
    if (!ClipDepthZeroToOne)
    {
        o.m[10] = -2.0f / (f - n);
        o.m[14] = -(n + f) / (f - n);
    }
    else
    {
        o.m[10] = -1.0f / (f - n);
        o.m[14] = -n / (f - n);
    }
    return o;
}

// Rewrites the depth row of proj so that depth is measured from the given world-space plane.
// ClipDepthZeroToOne must hold the value it had when proj was built.
Matrix& Matrix::MakeObliqueProjection(const Matrix& proj, const Matrix& view, const Vector4& plane, Matrix& out)
{
    // The world plane moves to clip space through the inverse transpose of proj*view.
    Matrix inv;
    GetInverse(Multiply(proj, view), inv);
    Vector4 c;
    c.x = inv.m[0] * plane.x + inv.m[1] * plane.y + inv.m[2] * plane.z + inv.m[3] * plane.w;
    c.y = inv.m[4] * plane.x + inv.m[5] * plane.y + inv.m[6] * plane.z + inv.m[7] * plane.w;
    c.z = inv.m[8] * plane.x + inv.m[9] * plane.y + inv.m[10] * plane.z + inv.m[11] * plane.w;
    c.w = inv.m[12] * plane.x + inv.m[13] * plane.y + inv.m[14] * plane.z + inv.m[15] * plane.w;
    // Dividing by the absolute value gives c.z magnitude 1 while keeping the plane's orientation;
    // a zero z is left unscaled to avoid dividing by 0.
    const float az = std::fabs(c.z);
    if (az != 0.0f)
    {
        c.x /= az;
        c.y /= az;
        c.z /= az;
        c.w /= az;
    }
    // New clip z = c.clip - clip.w: -1 (OpenGL) on the plane; with the 0..1 range clip z = c.clip is 0 there.
    if (!ClipDepthZeroToOne)
        c.w -= 1.0f;
    if (c.z < 0.0f)
        c = Vector4(-c.x, -c.y, -c.z, -c.w);
    // Identity except for the depth row, so x, y and w from proj pass through and screen positions
    // do not change.
    Matrix t;
    t.m[2] = c.x;
    t.m[6] = c.y;
    t.m[10] = c.z;
    t.m[14] = c.w;
    return Multiply(t, proj, out);
}

// Flattens points onto the plane along rays from the light: lightW = 1 is a point light, 0 a
// direction. The result needs a divide by w, as in TransformProjected. For plane (0, 1, 0, 0) and
// a light at (0, 10, 0), d is 10 and (1, 5, 0) gives (10, 0, 0) with w = 5, so the shadow is at
// (2, 0, 0).
Matrix Matrix::MakeShadow(const Vector4& plane, const Vector3& light, float lightW)
{
    const float d = plane.x * light.x + plane.y * light.y + plane.z * light.z + plane.w * lightW;
    const float l[4] = {light.x, light.y, light.z, lightW};
    const float p[4] = {plane.x, plane.y, plane.z, plane.w};
    Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * c + row] = (row == c ? d : 0.0f) - l[row] * p[c];
    return r;
}

// ---- Modifiers ----

void Matrix::Translate(float x, float y, float z)
{
    // Equals this * translation: the offset follows the matrix's own axes, scale included. On a
    // matrix scaled by 2, x = 1 moves the origin by 2. Row 3 is included so that projective
    // matrices stay correct.
    for (int i = 0; i < 4; ++i)
        m[12 + i] += x * m[i] + y * m[4 + i] + z * m[8 + i];
}

void Matrix::Translate(const Vector3& v)
{
    Translate(v.x, v.y, v.z);
}

// The x term of Translate alone; MoveAlongY and MoveAlongZ do the same for their columns.
void Matrix::MoveAlongX(float a)
{
    for (int i = 0; i < 4; ++i)
        m[12 + i] += a * m[i];
}

void Matrix::MoveAlongY(float a)
{
    for (int i = 0; i < 4; ++i)
        m[12 + i] += a * m[4 + i];
}

void Matrix::MoveAlongZ(float a)
{
    for (int i = 0; i < 4; ++i)
        m[12 + i] += a * m[8 + i];
}

// Equals this * MakeRotationX(a), which mixes just the Y and Z columns, so the position is kept
// and the turn is about the local X axis.
void Matrix::RotateX(float a)
{
    float s, c;
    MatrixSinCos(a, s, c);
    for (int i = 0; i < 4; ++i)
    {
        // Both old values are saved first because each new column needs both of them.
        const float c1 = m[4 + i], c2 = m[8 + i];
        m[4 + i] = c1 * c + c2 * s;
        m[8 + i] = c2 * c - c1 * s;
    }
}

void Matrix::RotateY(float a)
{
    float s, c;
    MatrixSinCos(a, s, c);
    for (int i = 0; i < 4; ++i)
    {
        const float c0 = m[i], c2 = m[8 + i];
        m[i] = c0 * c - c2 * s;
        m[8 + i] = c2 * c + c0 * s;
    }
}

void Matrix::RotateZ(float a)
{
    float s, c;
    MatrixSinCos(a, s, c);
    for (int i = 0; i < 4; ++i)
    {
        const float c0 = m[i], c1 = m[4 + i];
        m[i] = c0 * c + c1 * s;
        m[4 + i] = c1 * c - c0 * s;
    }
}

// Turns about a unit axis given in local coordinates. Only the 3x3 block changes; unlike RotateX,
// RotateY and RotateZ, this leaves the bottom row alone, which makes no difference while that row
// is 0, 0, 0, 1.
void Matrix::RotateAxisAngle(float a, const Vector3& axis)
{
    const Matrix rot = MakeAxisAngle(axis, a);
    float r[9];
    // Each new column reads all three old ones, so the product is finished in r before anything is
    // written back.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[3 * c + row] = m[row] * rot.m[4 * c] + m[4 + row] * rot.m[4 * c + 1] + m[8 + row] * rot.m[4 * c + 2];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[4 * c + row] = r[3 * c + row];
}

void Matrix::RotateAxisAngle(float a, float ax, float ay, float az)
{
    RotateAxisAngle(a, Vector3(ax, ay, az));
}

void Matrix::Scale(float s)
{
    Scale(s, s, s);
}

// Equals this * scale: the columns are scaled and the position stays where it is.
void Matrix::Scale(float x, float y, float z)
{
    for (int i = 0; i < 4; ++i)
    {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

void Matrix::Scale(const Vector3& s)
{
    Scale(s.x, s.y, s.z);
}

// ---- Transforms ----

Vector3 Matrix::TransformPoint(const Vector3& p) const
{
    // Takes the point's w as 1 and drops the resulting w, so it suits affine matrices; projections
    // need TransformProjected.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix::TransformProjected(const Vector3& p) const
{
    const Vector3 q = TransformPoint(p);
    const float val = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    KV_ASSERT_MSG(val != 0.f, "Expression: val != 0.f");
    // With w = 0 the undivided point is returned, so a caller gets finite input values back
    // instead of a division by 0.
    if (val == 0.0f)
        return q;
    return {q.x / val, q.y / val, q.z / val};
}

// Treats w as 0, so translation has no effect, while scale still changes the length.
Vector3 Matrix::TransformDirection(const Vector3& v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Multiplies by the transpose of the 3x3 block. For a pure rotation this is the inverse, so it
// undoes TransformDirection.
Vector3 Matrix::TransformTransposed(const Vector3& v) const
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

// The z of TransformPoint without the cost of x and y.
float Matrix::TransformZ(const Vector3& p) const
{
    return m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
}

Vector4 Matrix::TransformVector4(const Vector4& v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector2 Matrix::TransformPoint2D(const Vector2& v) const
{
    return {m[0] * v.x + m[4] * v.y + m[12], m[1] * v.x + m[5] * v.y + m[13]};
}

// The 2D form of TransformProjected with z taken as 0, including the same result for w = 0.
Vector2 Matrix::TransformProjected2D(const Vector2& v) const
{
    const Vector2 q = TransformPoint2D(v);
    const float val = m[3] * v.x + m[7] * v.y + m[15];
    KV_ASSERT_MSG(val != 0.f, "Expression: val != 0.f");
    if (val == 0.0f)
        return q;
    return {q.x / val, q.y / val};
}

Vector2 Matrix::TransformDirection2D(const Vector2& v) const
{
    return {m[0] * v.x + m[4] * v.y, m[1] * v.x + m[5] * v.y};
}

// The axis passes through the origin and must be unit length, as MakeAxisAngle requires.
Vector3 Matrix::RotatePointAboutAxis(const Vector3& p, const Vector3& axis, float a)
{
    return MakeAxisAngle(axis, a).TransformPoint(p);
}

// ---- Decomposition ----

Vector3 Matrix::GetScale() const
{
    // Column lengths are not negative, so mirroring does not show in the result.
    return {GetColumn3(0).Length(), GetColumn3(1).Length(), GetColumn3(2).Length()};
}

void Matrix::RemoveScale()
{
    const Vector3 s = GetScale();
    const float f[3] = {s.x, s.y, s.z};
    for (int c = 0; c < 3; ++c)
    {
        // A collapsed axis stays zero instead of being divided by 0. Mirrored axes keep their
        // direction, and the translation is not touched.
        if (f[c] == 0.0f)
            continue;
        for (int i = 0; i < 3; ++i)
            m[4 * c + i] /= f[c];
    }
}

// Copies the 3x3 block as it is, so scale stays in it unless RemoveScale ran first. The local lets
// out be this matrix.
void Matrix::GetRotationPart(Matrix& out) const
{
    Matrix r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[4 * c + row] = m[4 * c + row];
    out = r;
}

void Matrix::GetRotationPartTransposed(Matrix& out) const
{
    Matrix r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[4 * row + c] = m[4 * c + row];
    out = r;
}

// The three angle getters fit the order RotationZ * RotationY * RotationX, which is not the order
// of SetEulerRotation, so angles read from a combined rotation cannot be passed back there. A
// uniform positive scale cancels out.
float Matrix::GetAngleX() const
{
    return std::atan2(m[6], m[10]);
}

// The root is not negative, so the angle lies in [-pi/2, pi/2]. A turn of 120 degrees about Y
// therefore reads as 60 here, with 180 degrees from both GetAngleX and GetAngleZ, which together
// describe the same rotation.
float Matrix::GetAngleY() const
{
    return std::atan2(-m[2], FastSqrt(m[6] * m[6] + m[10] * m[10]));
}

float Matrix::GetAngleZ() const
{
    return std::atan2(m[1], m[0]);
}

// ---- MatrixStack ----

MatrixStack::MatrixStack(int capacity)
    : m_entries(capacity > 0 ? new Matrix[capacity] : nullptr), m_capacity(capacity > 0 ? capacity : 0)
{
}

// The stack owns its array; for a capacity of 0 or less the pointer is null, which delete[]
// accepts.
MatrixStack::~MatrixStack()
{
    delete[] m_entries;
}

// Saves a copy and leaves the current matrix in place for further changes. m_top is both the
// number of saved matrices and the next free slot. A push on a full stack saves nothing, so later
// pops no longer pair with their pushes.
void MatrixStack::Push()
{
    KV_ASSERT_MSG(m_top < m_capacity, "MatrixStack::Push: the stack is full");
    if (m_top >= m_capacity)
        return;
    m_entries[m_top++] = m_current;
}

// Discards the current matrix in favour of the last saved one; on an empty stack the current
// matrix stays.
void MatrixStack::Pop()
{
    if (m_top == 0)
        return;
    m_current = m_entries[--m_top];
}

// Ends in the same state as popping until empty: entry 0 holds the matrix that was current at the
// first push.
void MatrixStack::PopAll()
{
    if (m_top == 0)
        return;
    m_top = 0;
    m_current = m_entries[0];
}
