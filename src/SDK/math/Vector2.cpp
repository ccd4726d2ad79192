/*
 * Does the plane geometry that needs checks or library maths: division, clamping, angles, rotation
 * and segment distance. Nothing is kept between calls. The compound divisions, ClampToUnitSquare
 * and RotateAround write to their operand, while the others return a new value. Zero divisors and
 * zero-length differences are dealt with before dividing.
 */
#include "SDK/math/Vector2.h"

#include <cmath>

#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

namespace
{
// A zero divisor has been reported by the caller's assertion; dividing by 1 instead keeps infinities and
// NaNs out of every result.
inline float Vector2SafeDivisor(float d)
{
    return d != 0.0f ? d : 1.0f;
}
} // namespace

Vector2 Vector2::operator/(const Vector2& v2) const
{
    KV_ASSERT_MSG(v2.x != 0.f && v2.y != 0.f, "Expression: v2->x != 0.f && v2->y != 0.f");
    // Each component is guarded separately: (6, 4) / (2, 0) gives (3, 4).
    return {x / Vector2SafeDivisor(v2.x), y / Vector2SafeDivisor(v2.y)};
}

Vector2 Vector2::operator/(float val) const
{
    KV_ASSERT_MSG(val != 0.f, "Expression: val != 0.f");
    const float d = Vector2SafeDivisor(val);
    return {x / d, y / d};
}

Vector2& Vector2::operator/=(const Vector2& v)
{
    KV_ASSERT_MSG(v.x != 0.f && v.y != 0.f, "Expression: v.x != 0.f && v.y != 0.f");
    x /= Vector2SafeDivisor(v.x);
    y /= Vector2SafeDivisor(v.y);
    return *this;
}

Vector2& Vector2::operator/=(float val)
{
    KV_ASSERT_MSG(val != 0.f, "Expression: val != 0.f");
    const float d = Vector2SafeDivisor(val);
    x /= d;
    y /= d;
    return *this;
}

Vector2 operator/(float s, const Vector2& v)
{
    KV_ASSERT_MSG(v.x != 0.f && v.y != 0.f, "Expression: v->x != 0.f && v->y != 0.f");
    return {s / Vector2SafeDivisor(v.x), s / Vector2SafeDivisor(v.y)};
}

Vector2 Vector2::Abs(const Vector2& v)
{
    return {std::fabs(v.x), std::fabs(v.y)};
}

Vector2 Vector2::Clamp(const Vector2& v, float lo, float hi)
{
    // If lo exceeds hi, values above lo give hi and the rest give lo.
    return {v.x > lo ? std::fmin(v.x, hi) : lo, v.y > lo ? std::fmin(v.y, hi) : lo};
}

Vector2 Vector2::Clamp(const Vector2& v, const Vector2& lo, const Vector2& hi)
{
    return {v.x > lo.x ? std::fmin(v.x, hi.x) : lo.x, v.y > lo.y ? std::fmin(v.y, hi.y) : lo.y};
}

Vector2 Vector2::ClampNonNegative(const Vector2& v)
{
    return {v.x > 0.0f ? v.x : 0.0f, v.y > 0.0f ? v.y : 0.0f};
}

float Vector2::CosAngleTo(const Vector2& d, const Vector2& a, const Vector2& b)
{
    // Only the difference is normalised, so the result is a cosine only when d has unit length.
    const Vector2 diff = b - a;
    const float q = diff.LengthSquared();
    if (q == 0.0f)
        return 0.0f;
    return Dot(d, diff) * FastInvSqrt(q);
}

float Vector2::GetHeading(const Vector2& v)
{
    // Heading 0 points along (0, -1), and (-1, 0) gives pi/2.
    return std::atan2(-v.x, -v.y);
}

bool Vector2::ClampToUnitSquare(Vector2& v)
{
    bool changed = false;
    const float ax = std::fabs(v.x);
    if (ax > 1.0f)
    {
        v.x /= ax;
        v.y /= ax;
        changed = true;
    }
    // Read y after the x pass, which may already have shrunk it. Dividing both components keeps
    // the direction: (4, 8) becomes (1, 2), then (0.5, 1).
    const float ay = std::fabs(v.y);
    if (ay > 1.0f)
    {
        v.x /= ay;
        v.y /= ay;
        changed = true;
    }
    return changed;
}

Vector2 Vector2::FromAngle(float a)
{
    return {std::cos(a), std::sin(a)};
}

void Vector2::RotateAround(Vector2& v, const Vector2& pivot, float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    // The offset is taken before v is overwritten. With pivot (1, 1) and a = pi/2, (2, 1) has
    // offset (1, 0) and lands on about (1, 2).
    const Vector2 d = v - pivot;
    v = {pivot.x + (d.x * c - d.y * s), pivot.y + (d.x * s + d.y * c)};
}

float Vector2::PointSegmentDistance(const Vector2& p0, const Vector2& p1, const Vector2& q)
{
    const Vector2 d = p1 - p0;
    const float c = Dot(d, d);
    if (c == 0.0f)
        return Distance(q, p0);
    // t is the position of q's projection along the segment, 0 at p0 and 1 at p1. For p0 (0, 0),
    // p1 (4, 0) and q (1, 3), t is 4 / 16 = 0.25 and the nearest point is (1, 0).
    const float t = Dot(q - p0, d) / c;
    Vector2 nearest;
    if (t < 0.0f)
        nearest = p0;
    else if (t > 1.0f)
        nearest = p1;
    else
        nearest = p0 + d * t;
    return Distance(q, nearest);
}

Vector3 Vector2::ToVector3(const Vector2& v, float h)
{
    return {v.y, h, v.x};
}
