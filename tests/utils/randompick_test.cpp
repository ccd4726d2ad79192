/*
 * Checks random picks, shuffles and light patterns by making their inputs repeatable: the global
 * generator is seeded, the frame time is set by hand and the scene clock is replaced. These are
 * shared by the whole process, so the frame time, the clock and the assert hook are put back after
 * use.
 */
#include "SDK/GameGeneric/Game.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/LightPattern.h"
#include "SDK/utils/RandomPick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
int g_pickReports = 0;
// Counts only reports with this text and answers "continue", so the run goes on past a failed
// check.
int CountPickReport(const char* text, const char*)
{
    if (std::string(text).find("Incorrect value for n [0]!") != std::string::npos)
        ++g_pickReports;
    return ASSERT_ANSWER_CONTINUE;
}

// A time of 0.1 s lies inside the first unit of 0.15 s, where the letter e is lit.
float FixedSceneClock()
{
    return 0.1f;
}
}

TEST(PickUniqueRandom, WritesEveryValueOnceAndReportsMissingOnes)
{
    SeedGlobalRandom(1234);
    int out[3] = {0, 0, 0};
    PickUniqueRandom(10, 13, 3, out);
    std::vector<int> got(out, out + 3);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{10, 11, 12}));

    g_pickReports = 0;
    SetAssertAnswerOverride(&CountPickReport);
    int more[5] = {-7, -7, -7, -7, -7};
    // The range 0 to 2 has three values for five places. Each missing one is reported, hence 2,
    // and its place keeps the -7.
    PickUniqueRandom(0, 3, 5, more);
    SetAssertAnswerOverride(nullptr);
    EXPECT_EQ(g_pickReports, 2);
    std::vector<int> first(more, more + 3);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(more[3], -7);
    EXPECT_EQ(more[4], -7);
}

TEST(ShuffledIndices, IsAReproduciblePermutation)
{
    std::vector<int> a(50), b(50);
    SeedGlobalRandom(99);
    ShuffledIndices(50, a.data());
    SeedGlobalRandom(99);
    ShuffledIndices(50, b.data());
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[i], i);
    // Guards against a shuffle that returns the indices in order, which would pass the checks
    // above.
    int moved = 0;
    for (int i = 0; i < 50; ++i)
        moved += a[i] != i;
    EXPECT_GT(moved, 0);
    int one = -1;
    ShuffledIndices(1, &one);
    EXPECT_EQ(one, 0);
}

TEST(LightPattern, MorseLetterEIsOneUnitOnThenTwentyFourOff)
{
    char units[LightPattern::kMaxMorseUnits];
    int n = LightPattern::BuildMorseUnits("e", units);
    // One unit on, a gap of 3 and a close of 21 make 25; at 0.15 s each that is the 3.75 s cycle
    // used below.
    EXPECT_EQ(n, 25);
    EXPECT_EQ(std::string(units, n), "." + std::string(24, ' '));
    // a = ".-" (5 units), no gap before the space, the space (7), b = "-..." (9), the gap (3), the close (21).
    EXPECT_EQ(LightPattern::BuildMorseUnits("a b", units), 5 + 7 + 9 + 3 + 21);
    EXPECT_EQ(std::string(units, 15), ". ..." + std::string(7, ' ') + "...");
    // Digits blink as the letters a..j; other characters give nothing.
    EXPECT_EQ(LightPattern::BuildMorseUnits("0#", units), LightPattern::BuildMorseUnits("a", units));

    LightPattern light;
    light.SetMorseText("e", true, true);
    EXPECT_EQ(light.mode, LightPattern::MODE_MORSE);
    EXPECT_TRUE(light.ownsText);
    // Sample the middle of each 0.05 s slice over two cycles of 3.75 s.
    float savedFrameTime = FrameTime;
    FrameTime = 0.05f;
    int onSlices = 0;
    for (int i = 0; i < 150; ++i)
    {
        // Update adds the frame time before it works out the value, so it is taken off here. The
        // first slice starts at -0.025 and is sampled at 0.025.
        light.time = i * 0.05f + 0.025f - FrameTime;
        light.Update();
        float t = i * 0.05f + 0.025f;
        bool on = light.value == 1.0f;
        onSlices += on;
        float inCycle = std::fmod(t, 3.75f);
        EXPECT_EQ(on, inCycle < 0.15f) << t;
    }
    // The lit 0.15 s spans three slices of 0.05 s in each of the two cycles.
    EXPECT_EQ(onSlices, 6);
    FrameTime = savedFrameTime;

    // The copy gets text of its own, so that freeing one light's text does not leave the other
    // with a dangling pointer.
    LightPattern copy(light);
    EXPECT_NE(copy.text, light.text);
    EXPECT_STREQ(copy.text, "e");
    light.FreeText();
    EXPECT_EQ(light.text, nullptr);
}

TEST(LightPattern, ModesAndFlickerRange)
{
    float savedFrameTime = FrameTime;
    FrameTime = 0.04f;
    LightPattern light;
    light.Update();
    EXPECT_EQ(light.value, 1.0f);
    light.SetMode(LightPattern::MODE_OFF);
    // Changing the mode starts its time again from zero; the Update after it adds one frame.
    EXPECT_EQ(light.time, 0.0f);
    light.Update();
    EXPECT_EQ(light.value, 0.0f);
    EXPECT_FLOAT_EQ(light.time, 0.04f);

    SeedGlobalRandom(7);
    LightPattern::ResetFlickerTable();
    light.SetMode(LightPattern::MODE_FLICKER);
    // Both start outside the possible range, so the first sample replaces them.
    float low = 2.0f, high = -1.0f;
    for (int i = 0; i < 500; ++i)
    {
        light.Update();
        low = std::min(low, light.value);
        high = std::max(high, light.value);
    }
    EXPECT_GE(low, 0.65f);
    EXPECT_LE(high, 1.0f);
    // Some spread is required, as a constant value would pass the two range checks.
    EXPECT_GT(high - low, 0.05f);
    FrameTime = savedFrameTime;

    // A negative time reads the scene clock.
    SetLightPatternClock(&FixedSceneClock);
    EXPECT_EQ(LightPattern::MorseValue("e", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(LightPattern::FlickerValue(-1.0f), LightPattern::FlickerValue(0.1f));
    SetLightPatternClock(nullptr);
}
