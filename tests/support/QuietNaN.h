#pragma once
// A quiet NaN, for the tests that hand bad numbers to the code under test.
#include <limits>

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
