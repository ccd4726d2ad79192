#pragma once
// Ray against sphere: the ray from `origin` along the unit `direction`, at most `length` long, meets the
// sphere of `radius` around `centre`. On a meeting, *entry (when given) is where the ray enters the sphere,
// or the origin itself when it starts inside.
#include "SDK/math/Vector3.h"

#include <cmath>

inline bool RaySphereIntersect(const Vector3& origin, const Vector3& direction, float length, const Vector3& centre,
                               float radius, Vector3* entry)
{
    const Vector3 toCentre = centre - origin;
    const float along = Vector3::Dot(toCentre, direction);
    const float d2 = toCentre.LengthSquared() - along * along;
    const float r2 = radius * radius;
    if (!(radius > 0.0f) || d2 > r2)
        return false;
    const float half = std::sqrt(r2 - d2);
    const float tIn = along - half;
    const float tOut = along + half;
    if (tOut < 0.0f || tIn > length)
        return false;
    if (entry)
        *entry = origin + direction * (tIn > 0.0f ? tIn : 0.0f);
    return true;
}
