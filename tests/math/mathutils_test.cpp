/*
 * Pins down the results of the scalar, angle, bit, half-float, sorting, quadratic, layer-weight
 * and geometry helpers, with much of the effort spent on edge inputs such as signed zero, NaN,
 * empty ranges and the most negative integers. Several tests walk a local table of inputs and
 * expected outputs and stream the input into the failure message, so a failing row can be told
 * apart. Helpers that return through reference parameters get fresh or deliberately seeded
 * variables, so a skipped write shows up. The comparison counter of the sorting test is the one
 * mutable global defined here, and that test resets it before relying on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MathTestHelpers.h"
#include "SDK/math/MathUtils.h"

TEST(MathUtils, WrapAngleAndDifferences)
{
    // The wrapped range is open at -pi and closed at +pi: -pi comes back as +pi, while +pi stays.
    // An input of 7 loses one full turn and becomes about 0.717.
    struct Case
    {
        float in, out;
    } wraps[] = {
        {3 * MathPi / 2, -MathPi / 2}, {-MathPi, MathPi}, {MathPi, MathPi},
        {7.0f, 7.0f - MathTwoPi},      {0.5f, 0.5f},      {-7.0f, -7.0f + MathTwoPi},
    };
    for (const Case& c : wraps)
        EXPECT_NEAR(WrapAngle(c.in), c.out, 1e-6f) << c.in;
    float inPlace = 7.0f;
    WrapAngleInPlace(inPlace);
    EXPECT_NEAR(inPlace, 7.0f - MathTwoPi, 1e-6f);
    EXPECT_NEAR(WrapAngle2Pi(-1.0f), MathTwoPi - 1.0f, 1e-6f);
    EXPECT_NEAR(WrapAngle2Pi(7.0f), 7.0f - MathTwoPi, 1e-6f);

    // The result is the first angle minus the second, taken the short way round. 0.1 and 2pi - 0.1
    // lie on either side of the wrap, so the answer is 0.2 and not about -6.08.
    EXPECT_NEAR(AngleDifference(0.1f, MathTwoPi - 0.1f), 0.2f, 1e-5f);
    EXPECT_NEAR(AngleDifference(MathTwoPi - 0.1f, 0.1f), -0.2f, 1e-5f);
    // An exact half turn comes out as -pi here, the opposite end from the one WrapAngle picks.
    EXPECT_EQ(AngleDifference(MathPi, 0.0f), -MathPi);
}

TEST(MathUtils, AlignAnglesRule)
{
    struct Case
    {
        float a, b, outA, outB;
    } cases[] = {
        {1.0f, 2.0f, 1.0f, 2.0f},                         // already close
        {-3.0f, 3.0f, -3.0f + MathTwoPi, 3.0f},           // a negative: a moves
        {3.0f, -3.0f, 3.0f, -3.0f + MathTwoPi},           // b negative: b moves
        {6.0f, 1.0f, 6.0f, 1.0f + MathTwoPi},             // a > b
        {8.0f, 1.0f, 8.0f - MathTwoPi, 1.0f + MathTwoPi}, // a beyond 2pi comes back first, then a > b
    };
    for (const Case& c : cases)
    {
        // AlignAngles rewrites both arguments in place, so it gets copies and the table row stays
        // intact for the message. For -3 and 3, which are 6 apart as numbers, adding a turn to the
        // first gives about 3.283, only 0.283 from the other.
        float a = c.a, b = c.b;
        AlignAngles(a, b);
        EXPECT_NEAR(a, c.outA, 1e-6f) << c.a << " " << c.b;
        EXPECT_NEAR(b, c.outB, 1e-6f) << c.a << " " << c.b;
    }
}

TEST(MathUtils, RotationsAndAim)
{
    float x = 2, y = 1;
    // The offset from the pivot (1, 1) is (1, 0). A clockwise quarter turn with y up makes it (0,
    // -1), which lands on (1, 0).
    RotatePoint2D(x, y, 1, 1, MathHalfPi); // clockwise
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);

    float yaw = 0, pitch = 0;
    AimAngles({0, 0, -1}, {0, 1, 0}, {0, 0, -5}, yaw, pitch);
    EXPECT_NEAR(yaw, 0.0f, 1e-3f);
    EXPECT_NEAR(pitch, 0.0f, 1e-3f);
    AimAngles({0, 0, -1}, {0, 1, 0}, {-5, 0, -5}, yaw, pitch);
    // The sign of the yaw is left open here. The mirrored target below must then give the same
    // angle with the opposite sign.
    EXPECT_NEAR(std::fabs(yaw), MathPi / 4, 1e-3f);
    EXPECT_NEAR(pitch, 0.0f, 1e-3f);
    float yaw2 = 0;
    AimAngles({0, 0, -1}, {0, 1, 0}, {5, 0, -5}, yaw2, pitch);
    EXPECT_NEAR(yaw2, -yaw, 1e-3f);
    AimAngles({0, 0, -1}, {0, 1, 0}, {0, 5, -5}, yaw, pitch);
    EXPECT_NEAR(std::fabs(pitch), MathPi / 4, 1e-3f);
}

TEST(MathUtils, ScalarHelpers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sign tells -0 from +0 although the two compare equal, whereas SignOrZero maps a zero of
    // either sign to 0.
    EXPECT_EQ(Sign(-0.0f), -1);
    EXPECT_EQ(Sign(0.0f), 1);
    EXPECT_EQ(SignOrZero(-0.0f), 0);
    EXPECT_EQ(SignOrZero(-2.0f), -1);
    // Zero is replaced by a tiny value that keeps its sign, which makes the result usable as a
    // divisor. NaN takes the positive replacement, and ordinary values pass through.
    EXPECT_EQ(NonZeroSigned(0.0f), 1.1920929e-7f);
    EXPECT_EQ(NonZeroSigned(-0.0f), -1.1920929e-7f);
    EXPECT_EQ(NonZeroSigned(nan), 1.1920929e-7f);
    EXPECT_EQ(NonZeroSigned(-3.0f), -3.0f);
    EXPECT_TRUE(IsNearlyEqual(1.0f, 1.05f, 0.1f));
    // In float, 1.1f - 1.0f is slightly more than 0.1f, so this case does not show whether the
    // tolerance itself is inclusive.
    EXPECT_FALSE(IsNearlyEqual(1.0f, 1.1f, 0.1f));
    EXPECT_EQ(TriangleWave(0.0f), 0.0f);
    EXPECT_EQ(TriangleWave(0.5f), 1.0f);
    // The wave has period 1 and peaks at the half, so 3.25 acts like 0.25 and gives 0.5.
    EXPECT_EQ(TriangleWave(3.25f), 0.5f);
    // Frac measures from the floor, -1.25 - (-2) = 0.75, while ModF truncates toward zero and
    // leaves a negative fraction.
    EXPECT_FLOAT_EQ(Frac(-1.25f), 0.75f);
    float whole = 0;
    EXPECT_FLOAT_EQ(ModF(-1.25f, whole), -0.25f);
    EXPECT_EQ(whole, -1.0f);
    EXPECT_FLOAT_EQ(LogBase(8.0f, 2.0f), 3.0f);
    EXPECT_EQ(SnapTowardZero(-2.7f, 1), -2.0f);
    // A step of 0 means no snapping, so the value comes back without a division by zero.
    EXPECT_EQ(SnapTowardZero(7.0f, 0), 7.0f);
    EXPECT_EQ(SnapTowardOrigin(5.5f, 2, 1), 5.0f);
    EXPECT_EQ(Remap(5, 0, 10, 100, 200), 150.0f);
    EXPECT_EQ(Remap(5, 3, 3, 100, 200), 100.0f); // empty input range
    // The argument order differs from Remap: the output range comes first and the value last.
    EXPECT_EQ(RemapClamped(100, 200, 0, 10, 15), 200.0f);
    EXPECT_EQ(RemapClamped(100, 200, 0, 10, -5), 100.0f);
    // The ramp falls as the first argument rises past the second: (0 - 1) / 2 = -0.5, limited to
    // -1 and 1. A zero width at the centre gives 0 and not NaN.
    EXPECT_EQ(SignedRamp(10, 0, 2), -1.0f);
    EXPECT_EQ(SignedRamp(-10, 0, 2), 1.0f);
    EXPECT_EQ(SignedRamp(1, 0, 2), -0.5f);
    EXPECT_EQ(SignedRamp(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(Determinant2x2(1, 2, 3, 4, 1e-6f), -2.0f);
    EXPECT_FLOAT_EQ(Determinant2x2(3, 4, 1, 2, 1e-6f), 2.0f);
    // The plain determinant would be 4e-9 - 2e-9 = 2e-9. With a tolerance of 1e-6 the result must
    // be exactly zero.
    EXPECT_EQ(Determinant2x2(1e-9f, 2, 1e-9f, 4, 1e-6f), 0.0f);
    EXPECT_EQ(MathHuge(), 1e37f);
    EXPECT_GT(TimeNow(), 1600000000);
}

TEST(MathUtils, IntAbsKeepsTheMostNegativeValue)
{
    EXPECT_EQ(IntAbs(int32_t(-5)), 5);
    EXPECT_EQ(IntAbs(int32_t(7)), 7);
    // In two's complement the minimum has no positive counterpart, so it maps to itself. The
    // narrower overloads keep this too: -32768 stays negative although 32768 would fit in an int.
    EXPECT_EQ(IntAbs(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(IntAbs(int16_t(-300)), 300);
    EXPECT_EQ(IntAbs(int16_t(-32768)), -32768);
    EXPECT_EQ(IntAbs(int8_t(-100)), 100);
    EXPECT_EQ(IntAbs(int8_t(-128)), -128);
}

TEST(MathUtils, BitHelpers)
{
    struct Case
    {
        uint32_t n, ceil;
    } ceils[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {16, 16}, {17, 32}, {0x80000000u, 0x80000000u}};
    for (const Case& c : ceils)
        EXPECT_EQ(CeilPowerOfTwo(c.n), c.ceil) << c.n;
    EXPECT_TRUE(IsPowerOfTwoPlusOne(17));
    EXPECT_FALSE(IsPowerOfTwoPlusOne(16));
    EXPECT_FALSE(IsPowerOfTwoPlusOne(1));
    EXPECT_TRUE(IsPowerOfTwo(64));
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_FALSE(IsPowerOfTwo(-8));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Log2OfPowerOfTwo(1u << i), i);
    EXPECT_EQ(BitLength(0), 0);
    EXPECT_EQ(BitLength(-5), 0);
    EXPECT_EQ(BitLength(1), 1);
    EXPECT_EQ(BitLength(255), 8);
    EXPECT_EQ(BitLength(256), 9);
}

TEST(MathUtils, HalfFloatConversions)
{
    // 65504 is the largest finite half, and 65520 already becomes infinity although cutting its
    // mantissa would keep 65504. At the low end 2^-24 is the smallest subnormal and 2^-14 the
    // smallest normal value.
    struct Case
    {
        float f;
        uint16_t h;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {5.9604645e-8f, 0x0001},
        {2.9e-8f, 0x0000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {6.1035156e-5f, 0x0400},
        {1.0009766f, 0x3C01},
        {1.0009765f, 0x3C00}, // truncation, not rounding
        {std::numeric_limits<float>::infinity(), 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.f), c.h) << c.f;
    EXPECT_EQ(FloatToHalf(std::bit_cast<float>(0x7FC00000u)), 0x7E00);
    // A NaN whose payload would vanish in 10 bits stays a NaN.
    const uint16_t smallNaN = FloatToHalf(std::bit_cast<float>(0x7F800001u));
    EXPECT_EQ(smallNaN & 0x7C00, 0x7C00);
    EXPECT_NE(smallNaN & 0x03FF, 0);

    EXPECT_EQ(HalfToFloat(0x0001), 5.9604645e-8f);
    EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    const float negZero = HalfToFloat(0x8000);
    // Both zeros compare equal to 0.0f, so the sign needs its own check.
    EXPECT_EQ(negZero, 0.0f);
    EXPECT_TRUE(std::signbit(negZero));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));

    // Every finite half survives the round trip.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        // An exponent of all ones marks infinities and NaNs, which are covered above. The other
        // 63488 patterns convert to float exactly, so the truncation on the way back has nothing
        // to drop.
        if ((h & 0x7C00) == 0x7C00)
            continue;
        const float f = HalfToFloat(static_cast<uint16_t>(h));
        ASSERT_EQ(FloatToHalf(f), h) << std::hex << h;
    }
}

namespace
{
int g_shellCompares = 0;
int ShellCompareInts(const void* a, const void* b)
{
    ++g_shellCompares;
    // As with qsort, the arguments point at array slots. Each slot holds a pointer to an int,
    // hence the double dereference.
    const int x = **static_cast<int* const*>(a);
    const int y = **static_cast<int* const*>(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}
} // namespace

TEST(MathUtils, ShellSortOrdersPointersByTheirTargets)
{
    std::vector<int> values = {5, -3, 9, 9, 0, 12, -7, 4, 1, 8, 2, 6, 3};
    std::vector<void*> items;
    for (int& v : values)
        items.push_back(&v);
    ShellSort(items.data(), static_cast<int>(items.size()), &ShellCompareInts);
    std::vector<int> sorted;
    for (void* p : items)
        sorted.push_back(*static_cast<int*>(p));
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted.size(), values.size());

    // The first sort has already counted comparisons, so the counter is cleared before checking
    // that 0 and 1 elements need none.
    g_shellCompares = 0;
    ShellSort(items.data(), 0, &ShellCompareInts);
    ShellSort(items.data(), 1, &ShellCompareInts);
    EXPECT_EQ(g_shellCompares, 0);

    int a = 2, b = 1;
    void* two[2] = {&a, &b};
    ShellSort(two, 2, &ShellCompareInts);
    EXPECT_EQ(g_shellCompares, 1); // one pass with gap 1
    EXPECT_EQ(two[0], &b);
}

TEST(MathUtils, SolveQuadraticCases)
{
    // The roots are not in ascending order: r1 is the one where -b and the square root add up in
    // magnitude. For b = -3 that is (3 + 1) / 2 = 2, for b = 3 it is -2, and b = 0 takes the
    // negative root first.
    struct Case
    {
        float a, b, c;
        int count;
        float r1, r2;
    } cases[] = {
        {1, -3, 2, 2, 2, 1}, {1, 3, 2, 2, -2, -1}, {1, 2, 1, 1, -1, 0}, {1, 0, 1, 0, 0, 0}, {2, 0, -8, 2, -2, 2},
    };
    for (const Case& c : cases)
    {
        int count = -1;
        float r1 = 0, r2 = 0;
        SolveQuadratic(c.a, c.b, c.c, count, r1, r2);
        ASSERT_EQ(count, c.count) << c.a << " " << c.b << " " << c.c;
        if (count >= 1)
        {
            EXPECT_NEAR(r1, c.r1, 2e-5f);
        }
        if (count == 2)
        {
            EXPECT_NEAR(r2, c.r2, 2e-5f);
        }
    }
    int count = -1;
    float r1 = 0, r2 = 0;
    SolveQuadratic(1, 2, 1, count, r1, r2);
    EXPECT_EQ(r1, -1.0f); // exactly

    AssertRecorder rec;
    // With a = 0 the equation is linear, 2x - 4 = 0. The call reports one assertion and still
    // delivers the root 2.
    SolveQuadratic(0, 2, -4, count, r1, r2);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r1, 2.0f);
}

TEST(MathUtils, LayerFactorsAndWeightsInvertEachOther)
{
    const float weights[][4] = {{0.2f, 0.3f, 0.1f, 0.25f}, {0.0f, 0.5f, 0.5f, 0.0f}, {0.25f, 0.25f, 0.25f, 0.25f}};
    for (const auto& w : weights)
    {
        // The fifth weight is what the four given ones leave over: the first row sums to 0.85, so
        // back[4] is about 0.15.
        float f[4], back[5];
        WeightsToLayerFactors(w[0], w[1], w[2], w[3], f[0], f[1], f[2], f[3]);
        LayerFactorsToWeights(f[0], f[1], f[2], f[3], back[0], back[1], back[2], back[3], back[4]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], w[i], 1e-5f);
        EXPECT_NEAR(back[0] + back[1] + back[2] + back[3] + back[4], 1.0f, 1e-5f);
    }
    // A full first layer leaves nothing for the others, without NaN.
    float f0, f1, f2, f3;
    WeightsToLayerFactors(1.0f, 0.0f, 0.0f, 0.0f, f0, f1, f2, f3);
    EXPECT_EQ(f0, 1.0f);
    EXPECT_EQ(f1, 0.0f);

    const uint8_t factors[4] = {255, 0, 0, 0};
    uint8_t bytes[5];
    LayerFactorsToWeights(factors, bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[4], 0);

    float w[5] = {1, 1, 2, 0, 0};
    NormalizeWeights5(w[0], w[1], w[2], w[3], w[4]);
    EXPECT_EQ(w[2], 0.5f);
    // A zero sum cannot be scaled to 1, so the weights stay zero instead of turning into NaN.
    float z[5] = {0, 0, 0, 0, 0};
    NormalizeWeights5(z[0], z[1], z[2], z[3], z[4]);
    EXPECT_EQ(z[0], 0.0f);
}

TEST(MathUtils, TriangleAndSectorGeometry)
{
    EXPECT_VEC3_NEAR(TriangleNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1), 1e-5f);
    Vector3 c, h;
    TriangleBounds({0, 0, 0}, {4, -2, 1}, {1, 6, -3}, c, h);
    // The bounds are a centre and half extents: x runs from 0 to 4, so the centre is 2 and the
    // half extent 2.
    EXPECT_EQ(c, Vector3(2, 2, -1));
    EXPECT_EQ(h, Vector3(2, 4, 2));

    struct Case
    {
        Vector2 offset;
        bool inside;
    } cases[] = {
        {{5, 0}, true},     {{5, 1}, true},   {{5, 5}, false}, // 45 degrees is outside a 30 degree half angle
        {{0.5f, 0}, false}, {{20, 0}, false}, {{-5, 0}, false},
    };
    for (const Case& s : cases)
        EXPECT_EQ(InSector2D(s.offset, {1, 0}, 30.0f * MathPi / 180.0f, 1.0f, 10.0f), s.inside)
            << s.offset.x << "," << s.offset.y;
}
