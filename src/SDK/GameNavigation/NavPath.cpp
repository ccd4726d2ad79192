/*
 * Owns a copy of the points, at least one so that first and last stay valid, and sums the length
 * only after both are set, since the sum walks between them.
 */
#include "SDK/GameNavigation/NavPath.h"

#include <cmath>

NavPath::NavPath(const Vector3* points, int count)
{
    if (count < 1)
        count = 1;
    first = new Vector3[count];
    for (int i = 0; i < count; ++i)
        first[i] = points ? points[i] : Vector3();
    current = first;
    last = first + count - 1;
    length = ComputeLength();
}

NavPath::~NavPath() { delete[] first; }

float NavPath::ComputeLength() const
{
    float sum = 0.0f;
    for (const Vector3* p = first; p < last; ++p)
    {
        const Vector3 d = p[1] - p[0];
        sum += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return sum;
}
