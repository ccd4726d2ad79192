#pragma once
// The distance between two points seen from above (y left out): how far apart units are on the ground.
#include "SDK/math/Vector3.h"

#include <cmath>

inline float Distance2D(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
