#pragma once
// The one fast inverse square root behind every length, normalisation and distance of the engine, and the
// float constants for pi. Keeping a single approximation means two subsystems measuring the same vector get
// bit-identical answers.
#include <bit>
#include <cstdint>

constexpr float MathPi = 3.1415927f;     // radians
constexpr float MathTwoPi = 6.2831855f;  // radians
constexpr float MathHalfPi = 1.5707964f; // radians

// 1/sqrt(q): bit estimate 0x5F3759DF - (bits >> 1), then exactly two Newton steps in single precision.
// Relative error below about 5e-6. For q = 0 the result stays finite (about 3e19), so q * FastInvSqrt(q)
// is 0 and normalising the zero vector yields the zero vector.
constexpr float FastInvSqrt(float q)
{
    const int32_t bits = std::bit_cast<int32_t>(q);
    float y = std::bit_cast<float>(0x5F3759DF - (bits >> 1));
    const float half = 0.5f * q;
    y = (1.5f - half * y * y) * y;
    y = (1.5f - half * y * y) * y;
    return y;
}

// sqrt(x) as x * FastInvSqrt(x); 0 for 0.
constexpr float FastSqrt(float x)
{
    return x * FastInvSqrt(x);
}

constexpr float Square(float x)
{
    return x * x;
}
