// The atmosphere's derived colours and the environment-settings blend.
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Both globals belong to the whole file and outlive a test, so a test zeroes the count before the
// part it checks. The text holds the latest report only.
int g_atmosAsserts = 0;
std::string g_atmosAssertText;
// Answering Continue lets the reporting code run on into its fallback, whose results the test can
// then inspect.
int CountAtmosAssert(const char* text, const char*)
{
    ++g_atmosAsserts;
    g_atmosAssertText = text;
    return ASSERT_ANSWER_CONTINUE;
}
}

TEST(AtmosphereState, OpticalDepthScaleAtTheEnds)
{
    // An argument of 1 leaves just the constant term of the polynomial: 2^-0.00287 is about
    // 0.99801.
    EXPECT_NEAR(AtmosphereState::OpticalDepthScale(1.0f), std::exp2(-0.00287f), 1e-6f);
    EXPECT_NEAR(AtmosphereState::OpticalDepthScale(1.0f), 0.998f, 0.0005f);
    // x = 2: -0.00287 + 2 (0.459 + 2 (3.83 + 2 (-6.80 + 2 * 5.25))) = 45.83513
    EXPECT_NEAR(std::log2(AtmosphereState::OpticalDepthScale(-1.0f)), 45.835f, 0.01f);
}

TEST(AtmosphereState, ThirdTermFollowsThePath)
{
    // scratch scalar = S13 * 0.0015 * -4 * e, with e = 1 / 1.4375 deferred and 1.4375 forward.
    struct Case
    {
        uint8_t deferred;
        float e;
    } cases[] = {{1, 0.6957f}, {0, 1.4375f}};
    for (const Case& c : cases)
    {
        AtmosphereState a;
        a.deferred = c.deferred;
        a.ComputeColors(1.0f);
        // Dividing by 16 * 0.0015 * -4 = -0.096 isolates e, so the scalar itself is about -0.0668
        // deferred and -0.138 forward.
        EXPECT_NEAR(a.scratchScalar / (16.0f * 0.0015f * -4.0f), c.e, 1e-4f) << int(c.deferred);
        // Rayleigh scattering goes with the inverse fourth power of the wavelength; for 0.65 the
        // factor is about 5.602.
        const float inv = 1.0f / std::pow(0.65f, 4.0f);
        EXPECT_NEAR(a.scratchB.x, inv * 16.0f * 0.0025f * -4.0f * c.e, 1e-3f);
        EXPECT_NEAR(a.scratchA.x, inv * AtmosphereKr4Pi + AtmosphereKm4Pi, 1e-5f);
    }
}

TEST(AtmosphereState, FlagsAndBlendByHeight)
{
    struct Case
    {
        float v;
        uint8_t shadows;
        // The rows describe a ramp (v + 0.05) / 0.05 held to 0..1: -0.025 gives 0.025 / 0.05 =
        // 0.5. Shadows are already off at exactly -0.05, where the ramp reaches 0.
        float t;
    } cases[] = {{-0.05f, 0, 0.0f}, {0.0f, 1, 1.0f}, {-0.025f, 1, 0.5f}, {1.0f, 1, 1.0f}, {-1.0f, 0, 0.0f}};
    // One object serves every row, so the flag has to be recomputed in both directions, on after
    // off and off after on.
    AtmosphereState a;
    for (const Case& c : cases)
    {
        a.ComputeColors(c.v);
        EXPECT_EQ(a.sunShadows, c.shadows) << c.v;
        EXPECT_NEAR(a.blend, c.t, 1e-5f) << c.v;
    }
}

TEST(AtmosphereState, ColoursAtZenithAndFarBelow)
{
    // ComputeColors is not called before the first checks, so construction alone has to register
    // the object and fill in its colours.
    AtmosphereState a;
    EXPECT_EQ(AtmosphereState::Get(), &a);
    // Zenith: bright, warm-to-blue ordering of the Rayleigh term (blue is scattered out most).
    EXPECT_GT(a.sunColor.x, a.sunColor.z);
    EXPECT_GT(a.sunColor.x, 0.9f);
    EXPECT_EQ(a.sunColorBytes.a, 255);
    // The byte conversion truncates: a channel of 0.999 gives 254, not 255.
    EXPECT_EQ(a.sunColorBytes.r, uint8_t(a.sunColor.x * 255.0f));
    EXPECT_NEAR(a.lightingConstant, 4.0f / a.sunColor.x, 1e-5f);
    EXPECT_NEAR(a.sunLuminance, 0.299f * a.sunColor.x + 0.587f * a.sunColor.y + 0.114f * a.sunColor.z, 1e-6f);
    // Far below the horizon the unfloored colour underflows; the floors keep it finite.
    a.ComputeColors(-1.0f);
    EXPECT_EQ(a.sunColor, Vector3(0.2f, 0.2f, 0.4f));
    // 10 is 4 / 0.4, so blue is the divisor here while red was at the zenith: the largest channel
    // counts, not a fixed one.
    EXPECT_FLOAT_EQ(a.lightingConstant, 10.0f);
    EXPECT_GE(a.sunVector.x, 0.05f);
    EXPECT_GE(a.sunVector.z, 0.1f);
}

TEST(AtmosphereState, ZeroDivisorsAreReportedAndGuarded)
{
    g_atmosAsserts = 0;
    SetAssertAnswerOverride(CountAtmosAssert);
    AtmosphereState a;
    a.current[ENV_WAVELENGTH_COLOR + 1] = 0.0f; // no finite scattering for green
    a.ComputeColors(0.5f);
    EXPECT_GE(g_atmosAsserts, 1);
    EXPECT_NE(g_atmosAssertText.find("wavelength"), std::string::npos);
    EXPECT_TRUE(std::isfinite(a.sunColor.y));
    // A black sun keeps the last lighting constant.
    g_atmosAsserts = 0;
    // Taken after the update at 0.5, so it is the constant that the black sun below must leave
    // alone.
    const float before = a.lightingConstant;
    for (int i = 0; i < 3; ++i)
        a.current[ENV_COLOR_FLOOR + i] = 0.0f;
    a.ComputeColors(-1.0f);
    SetAssertAnswerOverride(nullptr);
    EXPECT_GE(g_atmosAsserts, 1);
    EXPECT_EQ(a.lightingConstant, before);
}

TEST(EnvSettings, LerpBlendsGroupsAndExtrapolatesScalars)
{
    EnvSettings a, b;
    for (int i = 0; i < ENV_SETTING_COUNT; ++i)
    {
        // Each value equals its index and b lies 10 higher, so out[i] - i is 10 times the blend
        // factor applied to that setting.
        a[i] = float(i);
        b[i] = float(i) + 10.0f;
    }
    const int scalars[] = {13, 14, 27, 36, 37, 38};
    auto isScalar = [&](int i) { return std::find(std::begin(scalars), std::end(scalars), i) != std::end(scalars); };
    struct Case
    {
        float t;
        float group; // offset of group values from a
        // Groups hold t to 0..1 while scalars use it as given: t = 1.5 moves a group by 10 and a
        // scalar by 15, and t = -1 moves them by 0 and -10.
        float scalar;
    } cases[] = {{1.5f, 10.0f, 15.0f}, {0.5f, 5.0f, 5.0f}, {-1.0f, 0.0f, -10.0f}, {1.0f, 10.0f, 10.0f}};
    for (const Case& c : cases)
    {
        EnvSettings out;
        EnvSettings::Lerp(out, a, b, c.t);
        for (int i = 0; i < ENV_SETTING_COUNT; ++i)
            EXPECT_FLOAT_EQ(out[i], float(i) + (isScalar(i) ? c.scalar : c.group)) << "t " << c.t << " index " << i;
    }
}

TEST(EnvSettings, DefaultsOfAFreshMap)
{
    const EnvSettings s;
    EXPECT_FLOAT_EQ(s[ENV_FOG_DENSITY], 300.0f);
    EXPECT_FLOAT_EQ(s[ENV_SUN_ELEVATION], 0.5f);
    EXPECT_FLOAT_EQ(s[ENV_EXPOSURE_A] * s[ENV_EXPOSURE_B], 1.4375f);
    EXPECT_FLOAT_EQ(s[ENV_DOF + 1], 1000.0f);
    EXPECT_FLOAT_EQ(s[ENV_FOG_RANGE + 1], 500.0f);
}

TEST(Color, ScaleClampedClampsEachChannel)
{
    struct Case
    {
        Color in;
        Vector3 f;
        // Products are truncated, then limited: 10 * 0.99 = 9.9 gives 9, 10 * 25.6 = 256 gives
        // 255, and NaN gives 0. Alpha comes from the input unscaled.
        Color out;
    } cases[] = {
        {Color(100, 200, 50, 7), Vector3(0.5f, 2.0f, -1.0f), Color(50, 255, 0, 7)},
        {Color(255, 255, 255, 255), Vector3(1.0f, 1.0f, 1.0f), Color(255, 255, 255, 255)},
        {Color(10, 10, 10, 0), Vector3(NAN, 0.99f, 25.6f), Color(0, 9, 255, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color::ScaleClamped(c.in, c.f), c.out);
}
