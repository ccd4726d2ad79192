#pragma once
// A path handed to a unit: points in one owned array, walked from first to last through `current`.
#include "SDK/math/Vector3.h"

class NavPath
{
public:
    // Copies count points (count >= 1); first and current at point 0, last at point count - 1.
    NavPath(const Vector3* points, int count);
    ~NavPath();
    NavPath(const NavPath&) = delete;
    NavPath& operator=(const NavPath&) = delete;

    // Sum of the 3D distances between consecutive points from first to last.
    float ComputeLength() const;
    int GetCount() const { return static_cast<int>(last - first) + 1; }
    // The cursor went past the last point.
    bool IsFinished() const { return current > last; }

    float length = 0.0f;
    Vector3* first = nullptr;
    Vector3* current = nullptr;
    Vector3* last = nullptr;
};
