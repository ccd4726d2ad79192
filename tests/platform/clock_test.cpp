/*
 * Checks the fine and coarse clocks against a test time that moves only when advanced, plus one
 * run on real time. The fixture resets the clocks around its tests so no test time leaks out.
 */
#include "SDK/utils/Clock.h"

#include <gtest/gtest.h>

namespace
{
class Clocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetClocks();
        SetTestClockNanos(7000000000LL);
        StartClock();
    }
    void TearDown() override { ResetClocks(); }
};
}

TEST_F(Clocks, FineClockCountsSecondsSinceStart)
{
    EXPECT_EQ(GetTimeSeconds(), 0.0f);
    AdvanceTestClock(0.5);
    EXPECT_FLOAT_EQ(GetTimeSeconds(), 0.5f);
    StartClock();
    EXPECT_EQ(GetTimeSeconds(), 0.0f);
    EXPECT_EQ(GetClockRecord().frequency, 1000000000LL);
    EXPECT_TRUE(GetClockRecord().usesCounter);
}

TEST_F(Clocks, FineClockKeepsMicrosecondStepsAfterHours)
{
    // At 18000 s neighbouring floats lie about 0.00195 apart. The 0.001 step is just over half of
    // that, so it rounds up to the next float; 0.0005 would vanish.
    AdvanceTestClock(3600.0 * 5);
    float a = GetTimeSeconds();
    AdvanceTestClock(0.001);
    EXPECT_GT(GetTimeSeconds(), a);
}

TEST_F(Clocks, CoarseClockSplitsMillisecondsSinceItsFirstCall)
{
    ElapsedTime t{-1, -1};
    GetElapsedSecondsAndMicros(&t);
    EXPECT_EQ(t.seconds, 0);
    EXPECT_EQ(t.micros, 0);
    struct Case
    {
        double advance;
        int seconds;
        int micros;
    };
    // The advances add up to 2.345, 2.3454 and 3.001 s, cut to whole milliseconds. Had the 0.4 ms
    // been dropped, the last row would give 0 micros.
    const Case cases[] = {{2.345, 2, 345000}, {0.0004, 2, 345000}, {0.6556, 3, 1000}};
    for (const Case& c : cases)
    {
        AdvanceTestClock(c.advance);
        GetElapsedSecondsAndMicros(&t);
        EXPECT_EQ(t.seconds, c.seconds);
        EXPECT_EQ(t.micros, c.micros);
    }
    GetElapsedSecondsAndMicros(nullptr); // ignored, no crash
}

TEST(ClocksReal, MonotonicClockNeverGoesBack)
{
    ResetClocks();
    float previous = GetTimeSeconds();
    for (int i = 0; i < 1000; ++i)
    {
        float now = GetTimeSeconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
}
