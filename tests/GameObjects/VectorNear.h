#pragma once
// Positions and directions compared component by component.
#include "SDK/math/Vector3.h"

#include <gtest/gtest.h>

inline void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
