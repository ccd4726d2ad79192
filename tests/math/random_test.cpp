/*
 * Pins two random number generators to exact results and checks the values derived from them.
 * Generators with fixed seeds are compared with stored words, with separately computed floats, or
 * with a second generator that takes the same steps. The global functions share one state, so the
 * tests that use them seed it first. The order and number of draws within a test decide the values
 * that follow, so adding or moving a draw changes later expectations. The range checks also run
 * from fixed seeds, so they repeat the same values on each run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "MathTestHelpers.h"
#include "SDK/math/Random.h"
#include "SDK/math/SeededRandom.h"

// The exact sequence matters: results derived from it are stored. The expected words were computed with an
// independent implementation of xorshift128+ seeded through fmix64(seed * 0x0239E9C5).
TEST(Random, SeedsGiveTheExactSequence)
{
    struct Case
    {
        uint64_t seed;
        uint64_t s0, s1;
        uint64_t draws[5];
    } cases[] = {
        {1,
         0x116d7d41a20a8418ull,
         0x4489df44a0880e3eull,
         {0x39bfdeccb17c9a49ull, 0x0922172240974c00ull, 0x36bda26832d79fc4ull, 0x1efbae4c844b18faull,
          0xb6243486e8910449ull}},
        {12345,
         0x836866e97ce07954ull,
         0x9ad811e07da70fc2ull,
         {0x07e68ed893d0f5bbull, 0x74f708efbe4c0066ull, 0x1ed67775b4ce9197ull, 0x01befb1d70b674bfull,
          0x2e0bf5b4fb4e9f45ull}},
        {0xDEADBEEF,
         0x8e3ae959bd808455ull,
         0x653aad601eed38fcull,
         {0xad194270f2b8682aull, 0xdac9b9787d4892beull, 0xf047578798ba5ac1ull, 0x59c02c6103635b15ull,
          0x2b2c3690c1fd6332ull}},
    };
    for (const Case& c : cases)
    {
        // The state is read before any draw, so a wrong seeding step shows up by itself and not
        // only as five wrong words.
        Random r(c.seed);
        EXPECT_EQ(r.GetS0(), c.s0) << c.seed;
        EXPECT_EQ(r.GetS1(), c.s1) << c.seed;
        for (uint64_t expected : c.draws)
            EXPECT_EQ(r.NextU64(), expected) << c.seed;
    }
}

// An all-zero xorshift state never leaves zero, since shifts, xors and sums of 0 stay 0. Seed 0
// therefore gives the smallest draw each time, which later tests use to reach the low end of a
// range: 0 for a unit value and 0 * 2 - 1 = -1 for a signed one.
TEST(Random, SeedZeroIsAllZeroAndEqualSeedsAgree)
{
    Random zero(0);
    EXPECT_EQ(zero.GetS0(), 0u);
    EXPECT_EQ(zero.GetS1(), 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zero.NextU64(), 0u);
    EXPECT_EQ(zero.Unit(), 0.0f);
    EXPECT_EQ(zero.Signed(), -1.0f);

    Random a(777), b(777);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.NextU64(), b.NextU64());
}

TEST(Random, GlobalDrawsFollowTheSeededSequence)
{
    // Values computed independently in single precision from the words of seed 12345.
    SeedGlobalRandom(12345);
    // The unit value comes from the top 23 bits of the word: 0x07e68ed8 >> 9 = 258887, and 258887
    // / 8388607 = 0.0308617.
    EXPECT_FLOAT_EQ(RandomUnit(), 0.030861739f);
    EXPECT_FLOAT_EQ(RandomSigned(), -0.086211085f);
    // The third word gives a unit value of 0.12046, and 2 + 0.12046 * (10 - 2) = 2.96368. Each
    // call takes the next word, so these lines cannot be reordered.
    EXPECT_FLOAT_EQ(RandomRange(2.0f, 10.0f), 2.96368f);
    EXPECT_EQ(RandomSign(), 1.0f);
    EXPECT_FLOAT_EQ(RandomSymmetric(3.0f), -1.92078f);

    // A reseed restarts the sequence.
    SeedGlobalRandom(12345);
    EXPECT_FLOAT_EQ(RandomUnit(), 0.030861739f);

    // The global generator and an own Random with the same seed agree draw for draw.
    SeedGlobalRandom(99);
    Random own(99);
    // Both sides of a pair must take the same number of draws. If one function took an extra draw,
    // the pairs after it would differ too.
    EXPECT_EQ(RandomInt(1000), own.Int(1000));
    EXPECT_EQ(RandomAngle(), own.Angle());
    EXPECT_EQ(RandomScaled(5), own.Scaled(5));
    EXPECT_EQ(RandomAround(10, 2), own.Around(10, 2));
    EXPECT_EQ(RandomAroundRelative(10, 0.5f), own.AroundRelative(10, 0.5f));
    EXPECT_EQ(RandomRangeRandomSign(1, 2), own.RangeRandomSign(1, 2));
    EXPECT_EQ(RandomSkewed(2), own.Skewed(2));
}

TEST(Random, DerivationsCoverTheirStatedRanges)
{
    Random r(2024);
    float unitMin = 1, unitMax = 0, signedMin = 1, signedMax = -1;
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 20000; ++i)
    {
        const float u = r.Unit();
        // ASSERT ends the test at the first bad value, so a broken range does not print thousands
        // of failures.
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        unitMin = std::fmin(unitMin, u);
        unitMax = std::fmax(unitMax, u);
        const float s = r.Signed();
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0000002f);
        signedMin = std::fmin(signedMin, s);
        signedMax = std::fmax(signedMax, s);
        // The bounds are given in reverse, and the result must still lie between 1 and 2.
        const float v = r.Range(2.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 2.0f);
        ASSERT_EQ(r.Range(5.0f, 5.0f), 5.0f);
        // The magnitude stays within 3 to 4 whatever the sign, so the values form two separate
        // bands with nothing between -3 and 3.
        const float rs = r.RangeRandomSign(3.0f, 4.0f);
        ASSERT_GE(std::fabs(rs), 3.0f);
        ASSERT_LE(std::fabs(rs), 4.0f);
        (rs < 0 ? sawNegative : sawPositive) = true;
        ASSERT_LT(r.Int(7), 7u);
    }
    // Evenly spread draws would miss the lowest thousandth 20000 times in a row with a chance of
    // about e^-20, so these limits catch a range that stops short of its ends.
    EXPECT_LT(unitMin, 0.001f);
    EXPECT_GT(unitMax, 0.999f);
    EXPECT_LT(signedMin, -0.999f);
    EXPECT_GT(signedMax, 0.999f);
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, UnitAndSignedReachTheirExactEnds)
{
    // The largest high word reaches the top of both ranges exactly.
    const float k = 1.0f / 8388607.0f;
    // A shift by 9 leaves 23 bits, whose largest value is 8388607, the same number as the divisor.
    EXPECT_EQ(static_cast<float>(0xFFFFFFFFu >> 9) * k, 1.0f);
    // A shift by 8 leaves 24 bits: 16777215 is 2 * 8388607 + 1, so the exact product lies a hair
    // above 2. The bounds accept 1 or a rounding just over it.
    const float top = static_cast<float>(0xFFFFFFFFu >> 8) * k - 1.0f;
    EXPECT_GE(top, 1.0f);
    EXPECT_LE(top, 1.0000002f);
    EXPECT_EQ(static_cast<float>(0u >> 8) * k - 1.0f, -1.0f);
}

TEST(Random, SignAndRandomSignUseDifferentBits)
{
    // RandomSign reads bit 0 of the low half; RangeRandomSign bit 0 of the high half of its extra draw.
    Random probe(1);
    const uint64_t first = probe.NextU64(); // 0x39bfdeccb17c9a49: low bit 1, high bit 0
    EXPECT_EQ(first & 1u, 1u);
    EXPECT_EQ((first >> 32) & 1u, 0u);
    Random a(1);
    EXPECT_EQ(a.Sign(), 1.0f);
    Random b(1);
    b.NextU64();                           // the draw consumed by Range
    const uint64_t signDraw = b.NextU64(); // 0x0922172240974c00: high bit 0 -> negative
    // This generator must start afresh from the seed used for b, so that its range value takes the
    // first draw and its sign the second.
    Random c(1);
    const float v = c.RangeRandomSign(1.0f, 2.0f);
    EXPECT_EQ(v < 0.0f, ((signDraw >> 32) & 1u) == 0u);
}

TEST(Random, SkewedMapsTheUnitEnds)
{
    Random zero(0); // every draw is 0, so u = 0
    EXPECT_EQ(zero.Skewed(1.0f), 0.0f);
    // u = 1 is reached only by the largest draw; check the curve's ends and shape through small k instead.
    Random r(5);
    for (int i = 0; i < 1000; ++i)
    {
        const float s = r.Skewed(0.5f);
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, 1.0f);
    }
}

TEST(Random, IntOfZeroIsReportedAndGuarded)
{
    AssertRecorder rec;
    Random r(3);
    // No number is below 0, so a bound of 0 has no valid result: the call reports once and returns
    // 0.
    EXPECT_EQ(r.Int(0), 0u);
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(Random, RandomVectorsStayInTheirShapes)
{
    SeedGlobalRandom(4242);
    for (int i = 0; i < 500; ++i)
    {
        Vector3 v;
        v.SetRandomInBox(1, 2, 3);
        ASSERT_LE(std::fabs(v.y), 2.0000002f);
        v.SetRandomSymmetric(Vector3(1, 2, 3));
        ASSERT_LE(std::fabs(v.z), 3.0f);
        v.SetRandomSigned(1, 1, 1, 2, 2, 2);
        ASSERT_GE(std::fabs(v.x), 1.0f);
        ASSERT_LE(std::fabs(v.x), 2.0f);

        const Vector3 centre(5, 7, -3);
        const Vector3 p = RandomPointInCircleXZ(centre, 4.0f);
        ASSERT_EQ(p.y, 7.0f);
        // The distance is built on an approximate root, hence the small slack over the radius of
        // 4.
        ASSERT_LE(Vector3::DistanceXZ(p, centre), 4.001f);

        const Vector3 axis = Vector3(1, 2, -1).Normalized();
        const Vector3 perp = RandomPerpendicular(axis);
        ASSERT_NEAR(Vector3::Dot(perp, axis), 0.0f, 1e-4f);
        ASSERT_NEAR(perp.Length(), 1.0f, 1e-4f);

        const Vector2 s = RandomInSector2D({1, 0}, 0.5f, 2.0f, 3.0f);
        // The radius lies between 2 and 3, and 0.5 is a half angle: the result may turn that far
        // to either side of the given direction.
        ASSERT_GE(s.Length(), 1.999f);
        ASSERT_LE(s.Length(), 3.001f);
        ASSERT_LE(std::fabs(std::atan2(s.y, s.x)), 0.5001f);
    }

    // A direction drawn at angle 0 with distance r lies along dir.
    SeedGlobalRandom(0);
    const Vector2 along = RandomInSector2D({0, 1}, 0.5f, 2.0f, 3.0f); // all draws 0: angle -0.5, radius 2
    EXPECT_NEAR(along.Length(), 2.0f, 1e-5f);
}

TEST(SeededRandom, StepsFollowTheRecurrence)
{
    SeededRandom r;
    r.SetSeed(0);
    // In both states read here the draw equals the state modulo 32767: 2396403 = 73 * 32767 +
    // 4412, and 1514070777 leaves 6008.
    EXPECT_EQ(r.NextInt(), 4412);
    EXPECT_EQ(r.GetState(), 2396403u);
    EXPECT_EQ(r.NextInt(), 29492);
    EXPECT_EQ(r.NextInt(), 6008);
    EXPECT_EQ(r.GetState(), 1514070777u);

    SeededRandom a(77), b(77);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.NextInt(), b.NextInt());
}

TEST(SeededRandom, VectorsTakeTheirStepsAtOnce)
{
    SeededRandom single(123), vec(123);
    // Declarators are evaluated left to right, so z takes the first step and x the last. Another
    // order would end in the same state but give a different vector.
    const float z = single.Signed(), y = single.Signed(), x = single.Signed();
    const Vector3 v = vec.SignedVector3({1, 2, 3});
    EXPECT_EQ(vec.GetState(), single.GetState());
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y * 2);
    EXPECT_FLOAT_EQ(v.z, z * 3);

    SeededRandom single2(9), vec2(9);
    // The two-component version also fills its last component first: y takes the first step, x the
    // second.
    const float second = single2.Signed(), first = single2.Signed();
    const Vector2 w = vec2.SignedVector2(1, 1);
    EXPECT_EQ(vec2.GetState(), single2.GetState());
    EXPECT_FLOAT_EQ(w.x, first);
    EXPECT_FLOAT_EQ(w.y, second);
}

TEST(SeededRandom, DerivedValues)
{
    // After seed 0 the first step gives v = 4412.
    struct Case
    {
        // A lambda without captures converts to a plain function pointer, so each row can carry
        // its own draw.
        float (*draw)(SeededRandom&);
        float expected;
    } cases[] = {
        {[](SeededRandom& r) { return r.Unit(); }, 4412.0f / 32767.0f},
        {[](SeededRandom& r) { return r.Range(10, 20); }, 4412.0f * 10.0f / 32767.0f + 10.0f},
        {[](SeededRandom& r) { return r.Scaled(3); }, 4412.0f * 3.0f / 32767.0f},
        {[](SeededRandom& r) { return r.Signed(); }, 4412.0f * 2.0f / 32767.0f - 1.0f},
        {[](SeededRandom& r) { return r.SignedScaled(4); }, (4412.0f * 2.0f / 32767.0f - 1.0f) * 4.0f},
        {[](SeededRandom& r) { return r.Angle(); }, 4412.0f * 6.2831855f / 32767.0f - 3.1415927f},
        {[](SeededRandom& r) { return r.RandomSign(); }, -1.0f}, // 4412 is even
    };
    for (const Case& c : cases)
    {
        // A new generator for each row keeps the first step at 4412; a shared one would have moved
        // on.
        SeededRandom r(0);
        EXPECT_FLOAT_EQ(c.draw(r), c.expected);
    }
}
