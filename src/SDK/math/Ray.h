#pragma once
// Ray: a picking ray (origin and unit direction) or a segment (origin and end point). The same record serves
// the debug drawing of rays, which reads its colour and layer.
#include <cstdint>

#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

struct Ray
{
    uint32_t colour = 0xFFFFFFFFu; // r << 24 | g << 16 | b << 8 | a; every made ray starts white (-1)
    int32_t layer = 0;
    Vector3 origin;
    Vector3 direction; // unit length, or the end point when isSegment
    bool isSegment = false;

    Ray() = default;
    Ray(const Vector3& o, const Vector3& d, bool segment = false) : origin(o), direction(d), isSegment(segment) {}

    // Segments: both points transformed. Rays: origin and origin + direction transformed, the direction
    // renormalised.
    void Transform(const Matrix& m);
};

static_assert(sizeof(Ray) == 36);
