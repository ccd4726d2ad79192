#pragma once
// Scalar, angle, bit and half-float helpers shared by the whole engine. Angles are radians; pi is the float
// MathPi (FastMath.h). Free functions on plain values: no state, no allocation.
#include <cstdint>

#include "SDK/math/FastMath.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

// ---- Angles ----
// Into (-pi, pi]: pi stays pi and -pi becomes pi.
float WrapAngle(float a);
void WrapAngleInPlace(float& a);
// Into [0, 2pi] (computed in double precision).
float WrapAngle2Pi(float a);
// Signed a - b in [-pi, pi]; AngleDifference(pi, 0) is -pi because sin of the float pi is negative.
float AngleDifference(float a, float b);
// Makes |a - b| <= pi workable for interpolation by moving one of them by 2pi (see the source for the rule).
void AlignAngles(float& a, float& b);
// Turns (px, py) clockwise about (cx, cy) by a positive angle.
void RotatePoint2D(float& px, float& py, float cx, float cy, float angle);
// Yaw and pitch (radians) that turn `forward` (with `up`) toward `target`.
void AimAngles(const Vector3& forward, const Vector3& up, const Vector3& target, float& yaw, float& pitch);

// ---- Scalars ----
// -1 when the sign bit is set (including -0), else +1.
int Sign(float x);
// 0 for 0, else Sign(x).
int SignOrZero(float x);
// max(|x|, 1.1920929e-7) with the sign of x; NaN gives +1.1920929e-7. A divisor that is never 0.
float NonZeroSigned(float x);
// eps > |a - b|.
bool IsNearlyEqual(float a, float b, float eps);
// 0 at whole numbers, 1 halfway between, period 1.
float TriangleWave(float x);
// x - floor(x).
float Frac(float x);
// Fraction of x, whole part to *whole (as the C library's modf).
float ModF(float x, float& whole);
float LogBase(float x, float base);
// SignOrZero(x) * floor(|x| / step) * step; a step <= 0 leaves x unchanged.
float SnapTowardZero(float x, float step);
float SnapTowardOrigin(float x, float step, float origin);
// outMin + (outMax - outMin) * t with t = (v - inMin) / (inMax - inMin), not clamped; an empty input range
// gives t = 0.
float Remap(float v, float inMin, float inMax, float outMin, float outMax);
// The same with t clamped to [0, 1]. Note the argument order differs from Remap.
float RemapClamped(float outMin, float outMax, float inMin, float inMax, float v);
// -1 above centre + width, +1 below centre - width, else (centre - v) / width (0 for width 0).
float SignedRamp(float v, float centre, float width);
float DistanceRamp(float a, float b, float c, float d, float e, float f);
// a*d - b*c with partial pivoting; 0 when the pivot is below eps.
float Determinant2x2(float a, float b, float c, float d, float eps);
// Roots of a x^2 + b x + c = 0, stable form: count 0, 1 (r1) or 2 (r1, r2). a == 0 is reported and solved
// as the linear equation.
void SolveQuadratic(float a, float b, float c, int& count, float& r1, float& r2);
// The float 1e37, the engine's "infinitely far".
constexpr float MathHuge()
{
    return 1e37f;
}
// Calendar time in seconds.
int64_t TimeNow();
// Branch-free absolute value; the most negative value stays unchanged.
int32_t IntAbs(int32_t a);
int16_t IntAbs(int16_t a);
int8_t IntAbs(int8_t a);

// ---- Bits ----
// floor(log2 n) + 1 for n > 0, 0 for n <= 0.
int BitLength(int32_t n);
// Index of the set bit of a power of two.
int Log2OfPowerOfTwo(uint32_t n);
// Smallest power of two >= n for 1 <= n <= 2^31; 0 for 0.
uint32_t CeilPowerOfTwo(uint32_t n);
bool IsPowerOfTwo(int32_t n);
bool IsPowerOfTwoPlusOne(int32_t n);

// ---- Half floats (IEEE 754 binary16 patterns) ----
// Truncating, never rounding; above 65504 gives infinity, NaNs stay NaN.
uint16_t FloatToHalf(float f);
// Exact.
float HalfToFloat(uint16_t h);

// ---- Sorting ----
using SortCompareFn = int (*)(const void* a, const void* b);
// Shell sort of an array of pointers with gaps count/2, then gap*0.45454547 rounded. compare receives
// pointers to two array slots (as qsort's comparator does); a positive result orders the first after the
// second. Not stable.
void ShellSort(void** items, int count, SortCompareFn compare);
// The C library's qsort.
void SortPointers(void* items, int count, int size, SortCompareFn compare);

// ---- Blend weights ----
// Inverts LayerFactorsToWeights for weights summing to at most 1; each factor in [0, 1], NaN giving 0.
void WeightsToLayerFactors(float w0, float w1, float w2, float w3, float& f0, float& f1, float& f2, float& f3);
void LayerFactorsToWeights(float f0, float f1, float f2, float f3, float& w0, float& w1, float& w2, float& w3,
                           float& w4);
// Byte form: the four factors are bytes scaled by 1/255; each weight is stored as trunc(weight * 255).
void LayerFactorsToWeights(const uint8_t factors[4], uint8_t weights[5]);
// Each divided by the sum of the five (left unchanged when the sum is 0).
void NormalizeWeights5(float& w0, float& w1, float& w2, float& w3, float& w4);

// ---- Geometry ----
// normalised (p1 - p0) x (p2 - p0).
Vector3 TriangleNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2);
void TriangleBounds(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3& centre, Vector3& halfSize);
// offset within halfAngle of the unit dir and minDist <= |offset| <= maxDist.
bool InSector2D(const Vector2& offset, const Vector2& dir, float halfAngle, float minDist, float maxDist);
