/*
 * Does the 3D vector work that needs checks or library maths: division, indexing, clamping,
 * angles, projection and plane construction. Nothing is kept between calls. Bad divisors and axes
 * are first reported through the assertion and then replaced or bypassed, so the functions still
 * return a defined result. The angle helpers build on the header's dot product and fast
 * normalisation.
 */
#include "SDK/math/Vector3.h"

#include <cmath>

#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

namespace
{
// A zero divisor has been reported by the caller's assertion; dividing by 1 instead keeps infinities and
// NaNs out of every result.
inline float Vector3SafeDivisor(float d)
{
    return d != 0.0f ? d : 1.0f;
}

inline int Vector3SafeAxis(int axis)
{
    // Keeps the array lookups in bounds: -1 becomes 0 and 7 becomes 2.
    return axis < 0 ? 0 : (axis > 2 ? 2 : axis);
}
} // namespace

Vector3 Vector3::operator/(const Vector3& v2) const
{
    KV_ASSERT_MSG(v2.x != 0.f && v2.y != 0.f && v2.z != 0.f,
                  "Expression: v2->x != 0.f && v2->y != 0.f && v2->z != 0.f");
    return {x / Vector3SafeDivisor(v2.x), y / Vector3SafeDivisor(v2.y), z / Vector3SafeDivisor(v2.z)};
}

Vector3 Vector3::operator/(float val) const
{
    KV_ASSERT_MSG(val != 0.f, "Expression: val != 0.f");
    const float d = Vector3SafeDivisor(val);
    return {x / d, y / d, z / d};
}

Vector3& Vector3::operator/=(const Vector3& v)
{
    KV_ASSERT_MSG(v.x != 0.f && v.y != 0.f && v.z != 0.f, "Expression: v.x != 0.f && v.y != 0.f && v.z != 0.f");
    x /= Vector3SafeDivisor(v.x);
    y /= Vector3SafeDivisor(v.y);
    z /= Vector3SafeDivisor(v.z);
    return *this;
}

Vector3& Vector3::operator/=(float val)
{
    KV_ASSERT_MSG(val != 0.f, "Expression: val != 0.f");
    const float d = Vector3SafeDivisor(val);
    x /= d;
    y /= d;
    z /= d;
    return *this;
}

Vector3 operator/(float s, const Vector3& v)
{
    KV_ASSERT_MSG(v.x != 0.f && v.y != 0.f && v.z != 0.f, "Expression: v->x != 0.f && v->y != 0.f && v->z != 0.f");
    return {s / Vector3SafeDivisor(v.x), s / Vector3SafeDivisor(v.y), s / Vector3SafeDivisor(v.z)};
}

float& Vector3::operator[](int axis)
{
    KV_ASSERT_MSG(axis >= 0 && axis <= 2, "Expression: axis >= 0 && axis <= 2");
    // The pointer table lets the caller write to the chosen member itself; the const overload
    // needs only a copy of the values.
    float* c[3] = {&x, &y, &z};
    return *c[Vector3SafeAxis(axis)];
}

float Vector3::operator[](int axis) const
{
    KV_ASSERT_MSG(axis >= 0 && axis <= 2, "Expression: axis >= 0 && axis <= 2");
    const float c[3] = {x, y, z};
    return c[Vector3SafeAxis(axis)];
}

Vector3 Vector3::Abs(const Vector3& v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Vector3 Vector3::Clamp(const Vector3& v, float lo, float hi)
{
    return {v.x > lo ? std::fmin(v.x, hi) : lo, v.y > lo ? std::fmin(v.y, hi) : lo, v.z > lo ? std::fmin(v.z, hi) : lo};
}

Vector3 Vector3::Saturate(const Vector3& v)
{
    return {v.x > Zero.x ? std::fmin(v.x, One.x) : Zero.x, v.y > Zero.y ? std::fmin(v.y, One.y) : Zero.y,
            v.z > Zero.z ? std::fmin(v.z, One.z) : Zero.z};
}

float Vector3::AngleBetweenUnit(const Vector3& a, const Vector3& b)
{
    float c = Dot(a, b);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

float Vector3::AngleBetween(const Vector3& a, const Vector3& b)
{
    // A zero vector stays zero when normalised, so its dot product is 0 and the angle comes out as
    // pi/2.
    return AngleBetweenUnit(a.Normalized(), b.Normalized());
}

float Vector3::CosAngleTo(const Vector3& d, const Vector3& a, const Vector3& b)
{
    const Vector3 diff = b - a;
    const float q = diff.LengthSquared();
    // Equal points have no direction between them, so the answer is 0 by convention.
    if (q == 0.0f)
        return 0.0f;
    return Dot(d, diff) * FastInvSqrt(q);
}

float Vector3::GetYaw(const Vector3& d)
{
    return std::atan2(-d.x, -d.z);
}

float Vector3::GetPitch(const Vector3& d)
{
    return std::asin(d.y);
}

Vector3 Vector3::ProjectOnHorizontalPlane(const Vector3& v)
{
    const Vector3 u = Up.Normalized();
    // Subtracting the part along the up axis leaves x and z alone: (3, 5, 4) becomes about (3, 0,
    // 4).
    return v - u * Dot(v, u);
}

Vector3 Vector3::LimitAxis(const Vector3& v, int axis, float limit)
{
    KV_ASSERT_MSG(axis >= 0 && axis <= 2, "Expression: axis >= 0 && axis <= 2");
    // Return before indexing, because operator[] would clamp a bad axis and limit the wrong
    // component.
    if (axis < 0 || axis > 2)
        return v;
    const float a = std::fabs(v[axis]);
    // The negated test also returns v when the component is NaN. The zero test matters for a
    // negative limit, where a = 0 would pass the first test and then be divided by.
    if (!(a > limit) || a == 0.0f)
        return v;
    // All components share the factor limit / a, so the direction is kept for a positive limit.
    // With (2, 4, 6), axis 1 and limit 2, scaled is (4, 8, 12) and the result is (1, 2, 3).
    const Vector3 scaled = v * limit;
    return {scaled.x / a, scaled.y / a, scaled.z / a};
}

Vector4 Vector4::MakePlane(const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    // The normal is (p2 - p1) x (p3 - p1), expanded and not normalised, so swapping two points
    // flips it and collinear points give zero, up to rounding.
    Vector4 plane;
    plane.x = p2.y * (p3.z - p1.z) + p1.y * (p2.z - p3.z) + p3.y * (p1.z - p2.z);
    plane.y = p2.z * (p3.x - p1.x) + p1.z * (p2.x - p3.x) + p3.z * (p1.x - p2.x);
    plane.z = p2.x * (p3.y - p1.y) + p1.x * (p2.y - p3.y) + p3.x * (p1.y - p2.y);
    const float det =
        p1.x * (p2.y * p3.z - p2.z * p3.y) + p1.y * (p2.z * p3.x - p2.x * p3.z) + p1.z * (p2.x * p3.y - p2.y * p3.x);
    // det equals the normal dotted with p1, so points on the plane satisfy x*px + y*py + z*pz + w
    // = 0. Points (0, 2, 0), (0, 2, 1) and (1, 2, 0) give normal (0, 1, 0) and w = -2.
    plane.w = -det;
    return plane;
}
