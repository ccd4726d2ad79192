/*
 * Validates a grid shape's scaling and computes the half size of its box under a rotation, leaving
 * the inverse untouched when the scaling is refused.
 */
#include "SDK/Physics/GridShapeMath.h"

#include "SDK/utils/Debug.h"

#include <cmath>

bool AcceptGridScaling(const char* shapeName, const btVector3& scaling, btVector3* inverse)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!std::isfinite(scaling[i]) || scaling[i] <= 0.0f)
        {
            DebugPrint(DEBUG_PRINT_ERROR, "%s: scaling (%g, %g, %g) refused", shapeName, double(scaling.x()),
                       double(scaling.y()), double(scaling.z()));
            return false;
        }
    }
    inverse->setValue(1.0f / scaling.x(), 1.0f / scaling.y(), 1.0f / scaling.z());
    return true;
}

btVector3 GridShapeExtent(const btTransform& t, const btVector3& localMin, const btVector3& localMax,
                          const btVector3& scaling, btScalar margin)
{
    // Absolute matrix entries stop opposite signs from cancelling: half sizes (2, 1, 3) turned 90
    // degrees about y give (3, 1, 2) before the margin.
    const btVector3 half = scaling * (localMax - localMin) * 0.5f;
    const btMatrix3x3 absBasis = t.getBasis().absolute();
    return btVector3(absBasis[0].dot(half) + margin, absBasis[1].dot(half) + margin, absBasis[2].dot(half) + margin);
}
