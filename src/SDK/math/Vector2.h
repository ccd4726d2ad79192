#pragma once
// Vector2: two floats, copied by value. Screen positions and ground-plane (x, z) quantities.
// Lengths go through FastInvSqrt (math/FastMath.h), not std::sqrt.
// Division by a zero divisor is reported through KV_ASSERT; the zero divisor is then treated as 1, so the
// dividend comes back unchanged and no infinity or NaN leaves the operation.
#include "SDK/math/FastMath.h"

struct Vector3;

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static const Vector2 Zero;  // (0, 0)
    static const Vector2 UnitX; // (1, 0)

    constexpr void Set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }

    // Arithmetic
    constexpr Vector2 operator+(const Vector2& b) const { return {x + b.x, y + b.y}; }
    constexpr Vector2 operator+(float s) const { return {x + s, y + s}; }
    constexpr Vector2 operator-(const Vector2& b) const { return {x - b.x, y - b.y}; }
    constexpr Vector2 operator-(float s) const { return {x - s, y - s}; }
    constexpr Vector2 operator*(const Vector2& b) const { return {x * b.x, y * b.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator/(const Vector2& b) const;
    Vector2 operator/(float s) const;

    constexpr Vector2& operator+=(const Vector2& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    constexpr Vector2& operator+=(float s)
    {
        x += s;
        y += s;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& b)
    {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    constexpr Vector2& operator-=(float s)
    {
        x -= s;
        y -= s;
        return *this;
    }
    constexpr Vector2& operator*=(const Vector2& b)
    {
        x *= b.x;
        y *= b.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(const Vector2& b);
    Vector2& operator/=(float s);

    // Exact float comparison of every component.
    constexpr bool operator==(const Vector2& b) const { return x == b.x && y == b.y; }
    constexpr bool operator!=(const Vector2& b) const { return !(*this == b); }

    // Lengths (fast inverse square root)
    constexpr float LengthSquared() const { return x * x + y * y; }
    constexpr float Length() const { return FastSqrt(LengthSquared()); }
    constexpr float InverseLength() const { return FastInvSqrt(LengthSquared()); }
    // No test for zero: the zero vector stays zero.
    constexpr void Normalize() { *this *= InverseLength(); }
    constexpr Vector2 Normalized() const { return *this * InverseLength(); }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // z of the 3D cross product of (a, 0) and (b, 0).
    static constexpr float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
    static constexpr float DistanceSquared(const Vector2& a, const Vector2& b) { return (a - b).LengthSquared(); }
    static constexpr float Distance(const Vector2& a, const Vector2& b) { return (a - b).Length(); }

    // t <= 0 gives a, t >= 1 gives b exactly.
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t)
    {
        if (t <= 0.0f)
            return a;
        if (t >= 1.0f)
            return b;
        return a + (b - a) * t;
    }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static Vector2 Abs(const Vector2& v);
    // Per component: v > lo ? min(v, hi) : lo (so NaN gives lo).
    static Vector2 Clamp(const Vector2& v, float lo, float hi);
    static Vector2 Clamp(const Vector2& v, const Vector2& lo, const Vector2& hi);
    static Vector2 ClampNonNegative(const Vector2& v);
    // v - n * 2(v.n)
    static constexpr Vector2 Reflect(const Vector2& v, const Vector2& n) { return v - n * (2.0f * Dot(v, n)); }
    // d.(b - a) / |b - a|; 0 when a == b.
    static float CosAngleTo(const Vector2& d, const Vector2& a, const Vector2& b);
    // atan2(-v.x, -v.y)
    static float GetHeading(const Vector2& v);
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // If |x| > 1 divides by |x|, then if |y| > 1 divides by |y|; true when anything changed.
    static bool ClampToUnitSquare(Vector2& v);
    // (cos a, sin a)
    static Vector2 FromAngle(float a);
    // In place: v = pivot + rotate(v - pivot, a), counter-clockwise for positive a.
    static void RotateAround(Vector2& v, const Vector2& pivot, float a);
    // Distance from q to the segment p0-p1 (p0 when the segment is a point).
    static float PointSegmentDistance(const Vector2& p0, const Vector2& p1, const Vector2& q);
    // Ground-plane mapping: (v.y, h, v.x). Inverse of Vector3::ToVector2ZX.
    static Vector3 ToVector3(const Vector2& v, float h);

    // Random fills through the global Random (component order x, y).
    void SetRandomInBox(float ex, float ey);
    void SetRandomSymmetric(float ex, float ey);
};

constexpr Vector2 operator*(float s, const Vector2& v)
{
    return v * s;
}
constexpr Vector2 operator+(float s, const Vector2& v)
{
    return v + s;
}
constexpr Vector2 operator-(float s, const Vector2& v)
{
    return {s - v.x, s - v.y};
}
// s divided by every component (asserted and guarded like the other divisions).
Vector2 operator/(float s, const Vector2& v);

constexpr Vector2 Vector2::Zero{0.0f, 0.0f};
constexpr Vector2 Vector2::UnitX{1.0f, 0.0f};

static_assert(sizeof(Vector2) == 8);
