#pragma once
// Vector4: four floats, copied by value. Also a plane: (x, y, z) is the normal and w the offset; a point p
// lies on the plane when n.p + w == 0 and on its inner side when n.p + w >= 0.
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr void Set(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    constexpr Vector3 XYZ() const { return {x, y, z}; }

    constexpr bool operator==(const Vector4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    constexpr bool operator!=(const Vector4& b) const { return !(*this == b); }

    // (r, g, b, a) each times 1/255.
    static constexpr Vector4 FromColor(const Color& c)
    {
        return {c.r * ColorByteToUnit, c.g * ColorByteToUnit, c.b * ColorByteToUnit, c.a * ColorByteToUnit};
    }

    // t <= 0 gives a, t >= 1 gives b exactly.
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t)
    {
        if (t <= 0.0f)
            return a;
        if (t >= 1.0f)
            return b;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }

    // Plane through three points: normal (p2 - p1) x (p3 - p1), not normalised; w = -n.p1.
    static Vector4 MakePlane(const Vector3& p1, const Vector3& p2, const Vector3& p3);

    // Signed n.p + w, scaled by the normal's length.
    static constexpr float PlaneDistance(const Vector4& plane, const Vector3& p)
    {
        return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
    }
};

static_assert(sizeof(Vector4) == 16);
