#pragma once
// BoundingSphere: centre and radius (4 floats). Arrays of them mark mission areas.
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

struct BoundingSphere
{
    Vector3 centre;
    float radius = 0.0f;

    constexpr BoundingSphere() = default;
    constexpr BoundingSphere(const Vector3& c, float r) : centre(c), radius(r) {}

    void Set(const Vector3& c, float r)
    {
        centre = c;
        radius = r;
    }
    void SetRadius(float r) { radius = r; }

    // The surface counts as inside.
    bool ContainsPoint(const Vector3& p) const { return radius * radius >= Vector3::DistanceSquared(p, centre); }
    // The same with y ignored.
    bool ContainsPointXZ(const Vector3& p) const { return radius * radius >= Vector3::DistanceSquaredXZ(p, centre); }
    // A point from three RandomSigned draws (z, y, x) normalised, scaled by radius and by RandomUnit.
    // Neither uniform over directions nor volume-weighted.
    Vector3 RandomPoint() const;
};

static_assert(sizeof(BoundingSphere) == 16);

// Writes the four floats into one static record and returns it; each call overwrites the previous result.
const Vector4* MakeStaticVector4(float x, float y, float z, float w);
