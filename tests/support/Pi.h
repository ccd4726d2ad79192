#pragma once
// Pi and a degree in radians, as the tests' angles use them (the floats nearest to them).
inline constexpr float kPi = 3.14159265f;
inline constexpr float kDeg = kPi / 180.0f;
