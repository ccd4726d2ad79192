/*
 * Carries a ray or a segment through a matrix as two points.
 */
#include "SDK/math/Ray.h"

void Ray::Transform(const Matrix& m)
{
    if (isSegment)
    {
        origin = m.TransformPoint(origin);
        direction = m.TransformPoint(direction);
        return;
    }
    const Vector3 o = m.TransformPoint(origin);
    const Vector3 tip = m.TransformPoint(origin + direction);
    origin = o;
    // Subtracting two transformed points cancels any translation in m, and normalising undoes its
    // scale.
    direction = (tip - o).Normalized();
}
