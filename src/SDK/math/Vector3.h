#pragma once
// Vector3: three packed floats (12 bytes, no fourth lane), copied by value. World frame: right-handed, y up,
// forward (0, 0, -1), angles in radians.
// Lengths, normalisation and distances go through FastInvSqrt (math/FastMath.h).
// Division by a zero divisor is reported through KV_ASSERT; each zero divisor component is then treated as 1,
// so that component of the dividend comes back unchanged and no infinity or NaN leaves the operation.
#include "SDK/math/FastMath.h"
#include "SDK/math/Vector2.h"

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static const Vector3 Zero;    // (0, 0, 0)
    static const Vector3 One;     // (1, 1, 1)
    static const Vector3 Up;      // (0, 1, 0)
    static const Vector3 UnitX;   // (1, 0, 0)
    static const Vector3 UnitZ;   // (0, 0, 1)
    static const Vector3 Forward; // (0, 0, -1): the forward axis of an unrotated object

    constexpr void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    // Arithmetic
    constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3 operator+(float s) const { return {x + s, y + s, z + s}; }
    constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector3 operator-(float s) const { return {x - s, y - s, z - s}; }
    constexpr Vector3 operator*(const Vector3& b) const { return {x * b.x, y * b.y, z * b.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator/(const Vector3& b) const;
    Vector3 operator/(float s) const;

    constexpr Vector3& operator+=(const Vector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    constexpr Vector3& operator+=(float s)
    {
        x += s;
        y += s;
        z += s;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    constexpr Vector3& operator-=(float s)
    {
        x -= s;
        y -= s;
        z -= s;
        return *this;
    }
    constexpr Vector3& operator*=(const Vector3& b)
    {
        x *= b.x;
        y *= b.y;
        z *= b.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(const Vector3& b);
    Vector3& operator/=(float s);

    // Exact float comparison of every component.
    constexpr bool operator==(const Vector3& b) const { return x == b.x && y == b.y && z == b.z; }
    constexpr bool operator!=(const Vector3& b) const { return !(*this == b); }

    // Component i (0 x, 1 y, 2 z). Out-of-range indices are reported and then clamped into 0..2.
    float& operator[](int i);
    float operator[](int i) const;

    // Scaled copy (same as v * s).
    constexpr Vector3 Scale(float s) const { return *this * s; }

    // Lengths (fast inverse square root)
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    constexpr float Length() const { return FastSqrt(LengthSquared()); }
    constexpr float InverseLength() const { return FastInvSqrt(LengthSquared()); }
    constexpr float LengthSquaredXZ() const { return x * x + z * z; }
    constexpr float InverseLengthXZ() const { return FastInvSqrt(LengthSquaredXZ()); }
    // No test for zero: the zero vector stays zero.
    constexpr void Normalize() { *this *= InverseLength(); }
    constexpr Vector3 Normalized() const { return *this * InverseLength(); }
    constexpr float MinElement() const
    {
        const float m = x < y ? x : y;
        return m < z ? m : z;
    }
    constexpr float MaxElement() const
    {
        const float m = x > y ? x : y;
        return m > z ? m : z;
    }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr float DistanceSquared(const Vector3& a, const Vector3& b) { return (a - b).LengthSquared(); }
    static constexpr float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }
    static constexpr float DistanceSquaredXZ(const Vector3& a, const Vector3& b) { return (a - b).LengthSquaredXZ(); }
    static constexpr float DistanceXZ(const Vector3& a, const Vector3& b) { return FastSqrt(DistanceSquaredXZ(a, b)); }

    // t <= 0 gives a, t >= 1 gives b exactly, otherwise a + (b - a) * t.
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
    {
        if (t <= 0.0f)
            return a;
        if (t >= 1.0f)
            return b;
        return a + (b - a) * t;
    }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b)
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b, const Vector3& c) { return Min(Min(a, b), c); }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b, const Vector3& c) { return Max(Max(a, b), c); }
    static Vector3 Abs(const Vector3& v);
    // Per component: v > lo ? min(v, hi) : lo (so NaN gives lo).
    static Vector3 Clamp(const Vector3& v, float lo, float hi);
    // Clamp into [0, 1] per component; NaN gives 0.
    static Vector3 Saturate(const Vector3& v);
    // v - n * 2(v.n)
    static constexpr Vector3 Reflect(const Vector3& v, const Vector3& n) { return v - n * (2.0f * Dot(v, n)); }
    // acos of a.b clamped to [-1, 1]; a and b of unit length.
    static float AngleBetweenUnit(const Vector3& a, const Vector3& b);
    // The same after normalising copies of a and b.
    static float AngleBetween(const Vector3& a, const Vector3& b);
    // d.(b - a) / |b - a|; 0 when a == b.
    static float CosAngleTo(const Vector3& d, const Vector3& a, const Vector3& b);
    // atan2(-d.x, -d.z): 0 for the forward direction (0, 0, -1), pi/2 for (-1, 0, 0).
    static float GetYaw(const Vector3& d);
    // asin(d.y), d of unit length.
    static float GetPitch(const Vector3& d);
    // v without its component along the up axis.
    static Vector3 ProjectOnHorizontalPlane(const Vector3& v);
    // When |v[axis]| > limit the whole vector is scaled so that |v[axis]| == limit. A bad axis is reported and
    // v is returned unchanged.
    static Vector3 LimitAxis(const Vector3& v, int axis, float limit);

    // (v.z, v.x): inverse of Vector2::ToVector3.
    static constexpr Vector2 ToVector2ZX(const Vector3& v) { return {v.z, v.x}; }
    static constexpr Vector2 ToVector2XZ(const Vector3& v) { return {v.x, v.z}; }

    // Random fills through the global Random (component order x, y, z).
    void SetRandomInBox(float ex, float ey, float ez);
    void SetRandomSymmetric(float ex, float ey, float ez);
    void SetRandomSymmetric(const Vector3& extents);
    // Each component +-[min, max] of its axis (two draws per component).
    void SetRandomSigned(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
};

constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}
constexpr Vector3 operator+(float s, const Vector3& v)
{
    return v + s;
}
constexpr Vector3 operator-(float s, const Vector3& v)
{
    return {s - v.x, s - v.y, s - v.z};
}
// s divided by every component (asserted and guarded like the other divisions).
Vector3 operator/(float s, const Vector3& v);

constexpr Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::One{1.0f, 1.0f, 1.0f};
constexpr Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};
constexpr Vector3 Vector3::UnitX{1.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::UnitZ{0.0f, 0.0f, 1.0f};
constexpr Vector3 Vector3::Forward{0.0f, 0.0f, -1.0f};

static_assert(sizeof(Vector3) == 12);
