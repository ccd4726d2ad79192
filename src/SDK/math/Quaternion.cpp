/*
 * Builds, combines, converts and applies rotations stored as quaternions. The composing methods go
 * through Multiply, and the angle builders halve their angle in double precision before rounding
 * to float. The Euler and axis getters use formulas that expect unit length, while ToMatrix
 * divides the length out. Little here renormalises, so a caller that chains many products has to
 * watch the length itself. The matrix builders at the end take their rotation from ToMatrix.
 */
#include "SDK/math/Quaternion.h"

#include <cmath>

namespace
{
// Sine and cosine of half an angle, taken in double precision.
inline void QuatHalfSinCos(float a, float& s, float& c)
{
    const double h = static_cast<double>(a) * 0.5;
    s = static_cast<float>(std::sin(h));
    c = static_cast<float>(std::cos(h));
}

// Keeps rounding from pushing an asin argument just past 1, which would give NaN.
inline float QuatClampUnit(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

Quaternion Quaternion::Multiply(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Multiply returns a new value, so the old components are all read before they are overwritten.
// Multiplying on the right makes the new rotation act in the local frame.
void Quaternion::MultiplyInPlace(const Quaternion& q)
{
    *this = Multiply(*this, q);
}

// For unit b this solves b * r = a for r, which is the rotation a as seen from the frame of b.
Quaternion Quaternion::MultiplyByConjugate(const Quaternion& a, const Quaternion& b)
{
    return Multiply(b.Conjugate(), a);
}

void Quaternion::NormalizeIfShort()
{
    const float n = x * x + y * y + z * z + w * w;
    if (n < 0.99999f)
    {
        const float k = FastInvSqrt(n);
        x *= k;
        y *= k;
        z *= k;
        w *= k;
    }
}

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float a)
{
    float s, c;
    QuatHalfSinCos(a, s, c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

Quaternion Quaternion::FromAngleX(float a)
{
    float s, c;
    QuatHalfSinCos(a, s, c);
    return {s, 0.0f, 0.0f, c};
}

Quaternion Quaternion::FromAngleY(float a)
{
    float s, c;
    QuatHalfSinCos(a, s, c);
    return {0.0f, s, 0.0f, c};
}

Quaternion Quaternion::FromAngleZ(float a)
{
    float s, c;
    QuatHalfSinCos(a, s, c);
    return {0.0f, 0.0f, s, c};
}

// This is q(yaw) * q(pitch) * q(roll) multiplied out, with the zero terms of the three single-axis
// quaternions dropped. With pitch and roll at zero it reduces to (0, sy, 0, cy), the same as
// FromAngleY.
Quaternion Quaternion::FromEuler(float yaw, float pitch, float roll)
{
    float sy, cy, sp, cp, sr, cr;
    QuatHalfSinCos(yaw, sy, cy);
    QuatHalfSinCos(pitch, sp, cp);
    QuatHalfSinCos(roll, sr, cr);
    return {sp * cy * cr + cp * sy * sr, cp * sy * cr - sp * cy * sr, cp * cy * sr - sp * sy * cr,
            cp * cy * cr + sp * sy * sr};
}

void Quaternion::SetEuler(float yaw, float pitch, float roll)
{
    *this = FromEuler(yaw, pitch, roll);
}

// Yaw comes from the horizontal part of d and pitch from its height. For d = (-1, 0, 0) the yaw is
// atan2(1, 0), a quarter turn about y, which carries (0, 0, -1) onto d.
void Quaternion::SetDirection(const Vector3& d)
{
    // A direction a rounding step longer than unit must not turn the pitch into NaN.
    *this = FromEuler(std::atan2(-d.x, -d.z), std::asin(QuatClampUnit(d.y)), 0.0f);
}

void Quaternion::SetDirection(float dx, float dy, float dz)
{
    SetDirection(Vector3(dx, dy, dz));
}

Quaternion Quaternion::FromDirection(const Vector3& d)
{
    Quaternion q;
    q.SetDirection(d);
    return q;
}

void Quaternion::RotateX(float a)
{
    MultiplyInPlace(FromAngleX(a));
}

void Quaternion::RotateY(float a)
{
    MultiplyInPlace(FromAngleY(a));
}

void Quaternion::RotateZ(float a)
{
    MultiplyInPlace(FromAngleZ(a));
}

void Quaternion::RotateAxis(float a, const Vector3& axis)
{
    MultiplyInPlace(FromAxisAngle(axis, a));
}

// Inverts FromEuler for a unit quaternion. Near a pitch of plus or minus 90 degrees both atan2
// arguments approach zero, so yaw and roll are then poorly determined.
float Quaternion::GetYaw() const
{
    return std::atan2(2.0f * (z * x + w * y), 1.0f - 2.0f * (x * x + y * y));
}

float Quaternion::GetPitch() const
{
    return std::asin(QuatClampUnit(2.0f * (w * x - z * y)));
}

float Quaternion::GetRoll() const
{
    return std::atan2(2.0f * (y * x + w * z), 1.0f - 2.0f * (x * x + z * z));
}

// The composition order differs from FromEuler, so these angles cannot be fed back into it. The
// atan2 terms use squared components in place of 1, which lets a common scale cancel in their
// ratios.
void Quaternion::GetEulerXYZ(float& ax, float& ay, float& az) const
{
    const double dx = x, dy = y, dz = z, dw = w;
    ax = static_cast<float>(std::atan2(2.0 * (dz * dy + dx * dw), dz * dz - dy * dy - dx * dx + dw * dw));
    ay = static_cast<float>(std::asin(2.0 * (dw * dy - dx * dz)));
    az = static_cast<float>(std::atan2(2.0 * (dz * dw + dy * dx), dx * dx - dy * dy - dz * dz + dw * dw));
}

Vector3 Quaternion::GetForward() const
{
    return {-2.0f * (y * w + z * x), 2.0f * (x * w - z * y), 2.0f * (x * x + y * y) - 1.0f};
}

Vector3 Quaternion::GetAxisX() const
{
    return {1.0f - 2.0f * (y * y + z * z), 2.0f * (w * z + x * y), 2.0f * (x * z - w * y)};
}

Vector3 Quaternion::GetAxisY() const
{
    return {2.0f * (x * y - z * w), 1.0f - 2.0f * (z * z + x * x), 2.0f * (z * y + w * x)};
}

void Quaternion::ToMatrix(const Quaternion& q, Matrix& out)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length removes any scale. For (0, 2, 0, 0) n is 4 and s is 0.5, so
    // m[0] and m[10] become 1 - 0.5 * 4 = -1 and m[5] stays 1, a half turn about y.
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    Matrix r;
    r.m[0] = 1.0f - s * (q.y * q.y + q.z * q.z);
    r.m[1] = s * (q.x * q.y + q.w * q.z);
    r.m[2] = s * (q.x * q.z - q.w * q.y);
    r.m[4] = s * (q.x * q.y - q.w * q.z);
    r.m[5] = 1.0f - s * (q.x * q.x + q.z * q.z);
    r.m[6] = s * (q.y * q.z + q.w * q.x);
    r.m[8] = s * (q.x * q.z + q.w * q.y);
    r.m[9] = s * (q.y * q.z - q.w * q.x);
    r.m[10] = 1.0f - s * (q.x * q.x + q.y * q.y);
    out = r;
}

Matrix Quaternion::ToMatrix(const Quaternion& q)
{
    Matrix r;
    ToMatrix(q, r);
    return r;
}

// For a pure rotation each diagonal sum is four times one squared component, so half its root is
// that component's size. Clamping at zero absorbs rounding. The differences of mirrored elements
// equal 4wx, 4wy and 4wz, and with w taken as non-negative they carry the signs of x, y and z.
void Quaternion::SetFromMatrix(const Matrix& mat)
{
    const float* m = mat.m;
    auto halfRoot = [](float v) { return 0.5f * FastSqrt(v > 0.0f ? v : 0.0f); };
    w = halfRoot(1.0f + m[0] + m[5] + m[10]);
    x = std::copysign(halfRoot(1.0f + m[0] - m[5] - m[10]), m[6] - m[9]);
    y = std::copysign(halfRoot(1.0f - m[0] + m[5] - m[10]), m[8] - m[2]);
    z = std::copysign(halfRoot(1.0f - m[0] - m[5] + m[10]), m[1] - m[4]);
}

Quaternion Quaternion::FromRotationMatrix(const Matrix& m)
{
    Quaternion q;
    q.SetFromMatrix(m);
    return q;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    float c = Dot(a, b);
    Quaternion bb = b;
    // A quaternion and its negative are the same rotation. Flipping b when the dot product is
    // negative takes the shorter arc.
    if (c < 0.0f)
    {
        bb = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    float wa, wb;
    // Close to 1 the sine of theta nears zero and the division below would lose precision, so
    // plain linear weights are used. This also keeps acos away from a c that rounding has pushed
    // above 1.
    if (c > 0.9999f)
    {
        wa = 1.0f - t;
        wb = t;
    }
    else
    {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return {a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb};
}

// The w of a* b is the cosine of half the angle between them. Its absolute value treats q and -q
// as equal, so unit inputs give at most pi.
float Quaternion::AngleBetween(const Quaternion& a, const Quaternion& b)
{
    const float w = std::fabs(Multiply(a.Conjugate(), b).w);
    return 2.0f * std::acos(w < 1.0f ? w : 1.0f);
}

Quaternion Quaternion::RotateTowards(const Quaternion& a, const Quaternion& b, float maxAngle)
{
    const float theta = AngleBetween(a, b);
    // With theta 1.0 and maxAngle 0.25 this gives t = 0.25; with maxAngle 2.0 it gives 1 and the
    // result is b. Equal rotations make it 0 / 0, and the NaN test below then keeps a.
    float t = (theta < maxAngle ? theta : maxAngle) / theta;
    if (std::isnan(t))
        t = 0.0f;
    return Slerp(a, b, t);
}

// Adds half of dt times (omega, 0) * q, a first-order step, so accuracy depends on a small dt.
// Omega stands on the left because it is given in world axes.
Quaternion Quaternion::Integrate(const Quaternion& q, const Vector3& omega, float dt)
{
    const float h = dt * 0.5f;
    const Quaternion r = Multiply(Quaternion(omega.x * h, omega.y * h, omega.z * h, 0.0f), q);
    Quaternion out(q.x + r.x, q.y + r.y, q.z + r.z, q.w + r.w);
    out.NormalizeIfShort();
    return out;
}

Vector3 Quaternion::RotateVector(const Quaternion& q, const Vector3& v)
{
    // Expanded q (v, 0) q*: (w^2 - u.u) v + 2 (u.v) u + 2 w (u x v), exact for any length of q.
    const Vector3 u(q.x, q.y, q.z);
    return v * (q.w * q.w - Vector3::Dot(u, u)) + u * (2.0f * Vector3::Dot(u, v)) + Vector3::Cross(u, v) * (2.0f * q.w);
}

Vector3 Quaternion::RotateVectorByProducts(const Quaternion& q, const Vector3& v)
{
    const Quaternion r = Multiply(Multiply(q, Quaternion(v.x, v.y, v.z, 0.0f)), q.Conjugate());
    return {r.x, r.y, r.z};
}

// The conjugate is the inverse only for a unit quaternion; other lengths scale the result by the
// squared length.
Vector3 Quaternion::InverseRotateVector(const Quaternion& q, const Vector3& v)
{
    return RotateVector(q.Conjugate(), v);
}

Quaternion Quaternion::MultiplyVector(const Quaternion& q, const Vector3& v)
{
    return Multiply(q, Quaternion(v.x, v.y, v.z, 0.0f));
}

// ---- Matrix builders from a quaternion ----

void Matrix::SetRotation(const Quaternion& q)
{
    Quaternion::ToMatrix(q, *this);
}

void Matrix::SetRotationTranslation(const Quaternion& q, const Vector3& p)
{
    Quaternion::ToMatrix(q, *this);
    // ToMatrix overwrites the whole matrix, so the translation has to be written after it.
    SetTranslation(p);
}

Matrix MakeRotationTranslationMatrix(const Quaternion& q, const Vector3& p)
{
    Matrix r;
    r.SetRotationTranslation(q, p);
    return r;
}

Matrix Matrix::MakeRotationTranslationScale(const Quaternion& q, const Vector3& p, const Vector3& scale)
{
    Matrix r;
    r.SetRotationTranslation(q, p);
    for (int i = 0; i < 3; ++i)
    {
        // Each pass scales one component of all three rotated axes, so scaling happens along the
        // object's own axes before rotation. The translation is left unscaled.
        r.m[i] *= scale.x;
        r.m[4 + i] *= scale.y;
        r.m[8 + i] *= scale.z;
    }
    return r;
}
