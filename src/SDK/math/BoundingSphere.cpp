/*
 * Picks random points around a sphere's centre and hands out four floats in static storage that
 * all callers share.
 */
#include "SDK/math/BoundingSphere.h"

#include "SDK/math/Random.h"

Vector3 BoundingSphere::RandomPoint() const
{
    // Separate statements fix the draw order z, y, x; the evaluation order of constructor
    // arguments is unspecified.
    const float dz = RandomSigned();
    const float dy = RandomSigned();
    const float dx = RandomSigned();
    const Vector3 dir = Vector3(dx, dy, dz).Normalized();
    return centre + dir * radius * RandomUnit();
}

const Vector4* MakeStaticVector4(float x, float y, float z, float w)
{
    static Vector4 record;
    record.Set(x, y, z, w);
    return &record;
}
