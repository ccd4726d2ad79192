/*
 * Free-standing scalar routines for angles, ramps, bit tricks, half floats, sorting, blend weights
 * and small geometry tests. They share no state, so they can be called in any order, and only
 * TimeNow depends on something other than its arguments. Angles are radians. Cosines are clamped
 * to [-1, 1] before acos, since rounding can push them just outside its domain.
 * WeightsToLayerFactors and the float LayerFactorsToWeights are inverses for non-negative weights
 * whose sum does not exceed 1.
 */
#include "SDK/math/MathUtils.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "SDK/utils/Debug.h"

namespace
{
inline float MathUtilsClampUnit(float v)
{
    // NaN fails both comparisons and passes through unchanged.
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// 0 unless x > 0, else min(x, 1): NaN gives 0.
inline float MathUtilsClamp01(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}
} // namespace

// ---- Angles ----

float WrapAngle(float a)
{
    // fmod keeps the sign of a and stays within one turn of zero, so a single correction below is
    // enough. The result lies in (-pi, pi]: -pi becomes +pi, and 3pi/2 becomes -pi/2.
    const float x = std::fmod(a, MathTwoPi);
    if (x > MathPi)
        return x - MathTwoPi;
    if (x <= -MathPi)
        return x + MathTwoPi;
    return x;
}

void WrapAngleInPlace(float& a)
{
    a = WrapAngle(a);
}

float WrapAngle2Pi(float a)
{
    const double twoPi = static_cast<double>(MathTwoPi);
    // Worked in double to limit rounding. A tiny negative angle can still round up to MathTwoPi in
    // the final float cast, so the upper end of the range is included.
    double x = std::fmod(static_cast<double>(a), twoPi);
    if (x > twoPi)
        x -= twoPi;
    else if (x < 0.0)
        x += twoPi;
    return static_cast<float>(x);
}

float AngleDifference(float a, float b)
{
    // d can span almost two turns, so acos(cos d) folds it to the shortest angle and the sign of
    // sin d restores the direction. For a = 3, b = -3, d is 6, and the result is about -0.283.
    const float d = WrapAngle(a) - WrapAngle(b);
    const float c = MathUtilsClampUnit(std::cos(d));
    const float angle = std::fabs(std::acos(c));
    return std::signbit(std::sin(d)) ? -angle : angle;
}

void AlignAngles(float& a, float& b)
{
    if (std::fabs(a - b) <= MathPi)
        return;
    if (a > MathTwoPi)
        a -= MathTwoPi;
    else if (a < -MathTwoPi)
        a += MathTwoPi;
    if (b > MathTwoPi)
        b -= MathTwoPi;
    else if (b < -MathTwoPi)
        b += MathTwoPi;
    if (a < 0.0f)
        a += MathTwoPi;
    else if (b < 0.0f)
        b += MathTwoPi;
    else if (a > b)
        b += MathTwoPi;
}

void RotatePoint2D(float& px, float& py, float cx, float cy, float angle)
{
    // The negated angle makes positive angles turn clockwise with x right and y up: (1, 0) about
    // the origin by pi/2 goes to (0, -1).
    const float s = std::sin(-angle);
    const float c = std::cos(-angle);
    // Both offsets are taken before px is overwritten, because py needs the old px as well.
    const float dx = px - cx, dy = py - cy;
    px = c * dx - s * dy + cx;
    py = c * dy + s * dx + cy;
}

void AimAngles(const Vector3& forward, const Vector3& up, const Vector3& target, float& yaw, float& pitch)
{
    // forward and up must be unit length and perpendicular; target is a direction, not a position.
    // Yaw drops the part of target along up, pitch the part along right, and each measures what
    // remains against forward. Targets towards right give negative yaw, targets towards up
    // negative pitch.
    const Vector3 right = Vector3::Cross(forward, up);
    const Vector3 p = (target - up * Vector3::Dot(target, up)).Normalized();
    yaw = -static_cast<float>(SignOrZero(Vector3::Dot(right, p))) *
          std::acos(MathUtilsClampUnit(Vector3::Dot(forward, p)));
    const Vector3 q = (target - right * Vector3::Dot(target, right)).Normalized();
    pitch =
        -static_cast<float>(SignOrZero(Vector3::Dot(q, up))) * std::acos(MathUtilsClampUnit(Vector3::Dot(forward, q)));
}

// ---- Scalars ----

int Sign(float x)
{
    // Tests the sign bit, so -0 gives -1; SignOrZero gives 0 for both zeros.
    return std::signbit(x) ? -1 : 1;
}

int SignOrZero(float x)
{
    return x == 0.0f ? 0 : Sign(x);
}

float NonZeroSigned(float x)
{
    constexpr float kMin = 1.1920929e-7f;
    if (std::isnan(x))
        return kMin;
    const float ax = std::fabs(x);
    // The sign survives even for zero: -0 becomes -kMin, so a division by the result keeps its
    // direction.
    return std::copysign(ax > kMin ? ax : kMin, x);
}

bool IsNearlyEqual(float a, float b, float eps)
{
    // Strict comparison: an eps of 0 rejects even equal values, and NaN is unequal to everything.
    return eps > std::fabs(a - b);
}

float TriangleWave(float x)
{
    // Period 1, with 0 at whole numbers and 1 halfway between: x = 0.25 gives s = 0.75 and a
    // result of 0.5.
    const float s = x + 0.5f;
    return std::fabs((s - std::floor(s)) * 2.0f - 1.0f);
}

float Frac(float x)
{
    // Floor keeps the result non-negative: -0.25 gives 0.75, where ModF would give -0.25.
    return x - std::floor(x);
}

float ModF(float x, float& whole)
{
    return std::modf(x, &whole);
}

float LogBase(float x, float base)
{
    return std::log(x) / std::log(base);
}

float SnapTowardZero(float x, float step)
{
    if (!(step > 0.0f))
        return x;
    // Flooring the magnitude and then restoring the sign rounds towards zero on both sides: -7.5
    // with step 2 gives -6.
    return static_cast<float>(SignOrZero(x)) * std::floor(std::fabs(x) / step) * step;
}

float SnapTowardOrigin(float x, float step, float origin)
{
    return SnapTowardZero(x - origin, step) + origin;
}

float Remap(float v, float inMin, float inMax, float outMin, float outMax)
{
    float t = (v - inMin) / (inMax - inMin);
    // An empty input range divides by zero; the infinity or NaN is replaced so that the result is
    // outMin.
    if (!std::isfinite(t))
        t = 0.0f;
    return outMin + (outMax - outMin) * t;
}

float RemapClamped(float outMin, float outMax, float inMin, float inMax, float v)
{
    float t = (v - inMin) / (inMax - inMin);
    // The negated test also catches NaN. With an empty input range, v above inMin gives outMax and
    // other values give outMin. Note that the argument order differs from Remap.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return outMin + (outMax - outMin) * t;
}

float SignedRamp(float v, float centre, float width)
{
    if (v > centre + width)
        return -1.0f;
    if (v < centre - width)
        return 1.0f;
    // Only v equal to centre gets here with a zero width; returning early avoids 0 / 0.
    if (width == 0.0f)
        return 0.0f;
    return (centre - v) / width;
}

float DistanceRamp(float a, float b, float c, float d, float e, float f)
{
    // t is where the rising line c * c + 2at meets the line e * e + 2b(d - t), which falls to e *
    // e at d. With a = b = 1, c = e = 0 and d = 4, t is 2, q is 4 and s is about 2.
    const float t = (e * e - c * c + 2.0f * b * d) / (2.0f * (a + b));
    // A crossing before zero means the falling line is already the lower one at the start, so its
    // value there is used.
    const float q = t < 0.0f ? 2.0f * b * d + e * e : 2.0f * a * t + c * c;
    const float s = FastSqrt(q);
    if (c > s + f)
        return -1.0f;
    if (s - f > c)
        return 1.0f;
    return (s - c) / f;
}

float Determinant2x2(float a, float b, float c, float d, float eps)
{
    // Computes ad - bc by eliminating with the larger of a and c, which keeps the quotient within
    // [-1, 1]. If that pivot is below eps the result is 0, whatever b and d are. For 1, 2, 3, 4
    // the pivot is c and the result is -2.
    if (std::fabs(a) >= std::fabs(c))
    {
        if (std::fabs(a) < eps)
            return 0.0f;
        return (d - (c / a) * b) * a;
    }
    if (std::fabs(c) < eps)
        return 0.0f;
    return -c * (b - (a / c) * d);
}

void SolveQuadratic(float a, float b, float c, int& count, float& r1, float& r2)
{
    KV_ASSERT(a != 0.0f);
    if (a == 0.0f)
    {
        // Linear: b x + c = 0.
        if (b == 0.0f)
        {
            count = 0;
            return;
        }
        count = 1;
        r1 = -c / b;
        return;
    }
    // Expands to b * b - 4ac.
    const float disc = (b - 2.0f * a) * (b + 2.0f * c) + 2.0f * b * (a - c);
    if (disc < 0.0f)
    {
        count = 0;
        return;
    }
    if (disc == 0.0f)
    {
        count = 1;
        r1 = -b / (2.0f * a);
        return;
    }
    count = 2;
    float s = FastSqrt(disc);
    // Giving s the sign of b means b + s adds magnitudes and loses no digits to cancellation; it
    // also keeps q nonzero for the division below. For x^2 - 3x + 2, s is -1, q is 2 and the roots
    // are 2 and 1. The roots are not sorted.
    if (b < 0.0f)
        s = -s;
    const float q = -0.5f * (b + s);
    r1 = q / a;
    r2 = c / q;
}

int64_t TimeNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int32_t IntAbs(int32_t a)
{
    // m is all ones for a negative input and zero otherwise, so adding and xoring negates only
    // negatives: -5 becomes -6, then 5. Unsigned arithmetic avoids signed overflow; the most
    // negative value returns itself.
    const uint32_t m = static_cast<uint32_t>(a >> 31);
    return static_cast<int32_t>(m ^ (static_cast<uint32_t>(a) + m));
}

int16_t IntAbs(int16_t a)
{
    const uint16_t m = static_cast<uint16_t>(a >> 15);
    return static_cast<int16_t>(static_cast<uint16_t>(m ^ static_cast<uint16_t>(static_cast<uint16_t>(a) + m)));
}

int8_t IntAbs(int8_t a)
{
    const uint8_t m = static_cast<uint8_t>(a >> 7);
    return static_cast<int8_t>(static_cast<uint8_t>(m ^ static_cast<uint8_t>(static_cast<uint8_t>(a) + m)));
}

// ---- Bits ----

int BitLength(int32_t n)
{
    int count = 0;
    // Zero and negative inputs give 0; 8 gives 4.
    while (n > 0)
    {
        n >>= 1;
        ++count;
    }
    return count;
}

int Log2OfPowerOfTwo(uint32_t n)
{
    int r = 0;
    // Each mask selects the bit positions whose index contains that power of two. Bit 20 passes
    // the 16 and 4 tests, giving 20. Inputs with several bits set mix their indices, and 0 gives
    // 0.
    if (n > 0xFFFFu)
        r |= 16;
    if (n & 0xFF00FF00u)
        r |= 8;
    if (n & 0xF0F0F0F0u)
        r |= 4;
    if (n & 0xCCCCCCCCu)
        r |= 2;
    if (n & 0xAAAAAAAAu)
        r |= 1;
    return r;
}

uint32_t CeilPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 0;
    // Subtracting first leaves exact powers unchanged. The shifts then fill every lower bit: 5
    // becomes 4, 7, then 8. Inputs above 0x80000000 wrap to 0.
    uint32_t v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

bool IsPowerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

bool IsPowerOfTwoPlusOne(int32_t n)
{
    return n - 1 > 0 && ((n - 1) & (n - 2)) == 0;
}

// ---- Half floats ----

uint16_t FloatToHalf(float f)
{
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const uint32_t s = bits & 0x80000000u;
    uint32_t a = bits & 0x7FFFFFFFu;
    // Below 2^-14 the half is subnormal. Scaling by 2^37 leaves a count of 2^-24 steps above the
    // 13 bits shifted out later, so 2^-24 itself ends as 1.
    if (a < 0x38800000u)
        a = static_cast<uint32_t>(std::fabs(f) * 137438953472.0f); // |f| * 2^37
    // Finite values above 65504, the largest half, become infinity.
    if (a > 0x477FE000u && a < 0x7F800000u)
        a = 0x7F800000u;
    // A NaN with only low payload bits would turn into infinity after the shift, so one surviving
    // bit is set.
    if (a > 0x7F800000u && a < 0x7F802000u)
        a = 0x7F802000u;
    a >>= 13;
    // 0x1C000 is the exponent bias difference, 112, in half position. Normal values lose it once
    // (1.0: 0x1FC00 to 0x3C00), infinity and NaN twice (0x3FC00 to 0x7C00). Dropped mantissa bits
    // are truncated.
    if (a > 0x23BFFu)
        a -= 0x1C000u;
    if (a > 0x3FFu)
        a -= 0x1C000u;
    return static_cast<uint16_t>(a | (s >> 16));
}

float HalfToFloat(uint16_t h)
{
    const uint32_t s = h & 0x8000u;
    uint32_t a = h & 0x7FFFu;
    // Mirrors FloatToHalf: normals regain the bias difference once, infinity and NaN twice, while
    // zero and subnormals skip it and are scaled as integers.
    if (a > 0x3FFu)
    {
        a += 0x1C000u;
        if (a > 0x23BFFu)
            a += 0x1C000u;
    }
    uint32_t bits;
    if (a < 0x400u)
        bits = std::bit_cast<uint32_t>(static_cast<float>(a) * 5.9604645e-8f); // a * 2^-24
    else
        bits = a << 13;
    return std::bit_cast<float>(bits + (s << 16));
}

// ---- Sorting ----

void ShellSort(void** items, int count, SortCompareFn compare)
{
    if (!items || count < 2)
        return;
    unsigned gap = static_cast<unsigned>(count) / 2;
    while (gap != 0)
    {
        for (int i = static_cast<int>(gap); i < count; ++i)
        {
            void* tmp = items[i];
            int j = i;
            // compare receives the addresses of the slots, as with qsort, not the stored pointers
            // themselves.
            while (j >= static_cast<int>(gap) && compare(&items[j - gap], &tmp) > 0)
            {
                items[j] = items[j - gap];
                j -= static_cast<int>(gap);
            }
            items[j] = tmp;
        }
        // Gaps of 2 or more shrink to at least 1, so a final pass with gap 1 runs before 1 rounds
        // to 0. Ten items use gaps 5, 2, 1.
        gap = static_cast<unsigned>(std::roundf(static_cast<float>(gap) * 0.45454547f));
    }
}

void SortPointers(void* items, int count, int size, SortCompareFn compare)
{
    if (!items || count < 2 || size <= 0)
        return;
    std::qsort(items, static_cast<size_t>(count), static_cast<size_t>(size), compare);
}

// ---- Blend weights ----

void WeightsToLayerFactors(float w0, float w1, float w2, float w3, float& f0, float& f1, float& f2, float& f3)
{
    f0 = MathUtilsClamp01(w0);
    // Each factor is the weight's share of what earlier layers left over: 0.5, 0.25, 0.125, 0.125
    // gives 0.5, 0.5, 0.5, 1. With nothing left, 0 / 0 clamps to 0 and a positive weight to 1.
    f1 = MathUtilsClamp01(w1 / (1.0f - f0));
    f2 = MathUtilsClamp01(w2 / ((1.0f - f1) * (1.0f - f0)));
    f3 = MathUtilsClamp01(w3 / ((1.0f - f0) * (1.0f - f1) * (1.0f - f2)));
}

void LayerFactorsToWeights(float f0, float f1, float f2, float f3, float& w0, float& w1, float& w2, float& w3,
                           float& w4)
{
    w0 = f0;
    w1 = (1.0f - f0) * f1;
    w2 = (1.0f - f0) * (1.0f - f1) * f2;
    w3 = (1.0f - f0) * (1.0f - f1) * (1.0f - f2) * f3;
    // The remainder that no layer claimed, which makes the five weights sum to 1 apart from
    // rounding.
    w4 = (1.0f - f0) * (1.0f - f1) * (1.0f - f2) * (1.0f - f3);
}

void LayerFactorsToWeights(const uint8_t factors[4], uint8_t weights[5])
{
    float w[5];
    LayerFactorsToWeights(factors[0] / 255.0f, factors[1] / 255.0f, factors[2] / 255.0f, factors[3] / 255.0f, w[0],
                          w[1], w[2], w[3], w[4]);
    // The cast truncates, so the five bytes can sum to less than 255.
    for (int i = 0; i < 5; ++i)
        weights[i] = static_cast<uint8_t>(w[i] * 255.0f);
}

void NormalizeWeights5(float& w0, float& w1, float& w2, float& w3, float& w4)
{
    const float sum = w0 + w1 + w2 + w3 + w4;
    // All-zero weights stay as they are instead of becoming NaN.
    if (sum == 0.0f)
        return;
    w0 /= sum;
    w1 /= sum;
    w2 /= sum;
    w3 /= sum;
    w4 /= sum;
}

// ---- Geometry ----

Vector3 TriangleNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    // The vertex order sets the direction: swapping p1 and p2 flips the normal.
    return Vector3::Cross(p1 - p0, p2 - p0).Normalized();
}

void TriangleBounds(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3& centre, Vector3& halfSize)
{
    const Vector3 lo = Vector3::Min(p0, p1, p2);
    const Vector3 hi = Vector3::Max(p0, p1, p2);
    centre = (lo + hi) * 0.5f;
    halfSize = hi - centre;
}

bool InSector2D(const Vector2& offset, const Vector2& dir, float halfAngle, float minDist, float maxDist)
{
    // dir must be unit length. Cosine falls as the angle grows up to pi, so a smaller dot product
    // means outside the sector; no acos is needed.
    if (Vector2::Dot(dir, offset.Normalized()) < std::cos(halfAngle))
        return false;
    const float d = offset.Length();
    return minDist <= d && d <= maxDist;
}
