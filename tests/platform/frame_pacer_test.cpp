// The frame pacer on a driven clock: how many passes a simulated second lets through.
#include "platforms/linux/FramePacer.h"

#include <gtest/gtest.h>

namespace
{
int64_t g_fakeNow = 0;
int g_sleeps = 0;

int64_t FakeNow() { return g_fakeNow; }
void FakeSleepUntil(int64_t ns)
{
    ++g_sleeps;
    if (ns > g_fakeNow)
        g_fakeNow = ns;
}

struct PacingCase
{
    const char* what;
    int refreshHz;
    bool vsyncOn;
    int64_t swapNanos; // time one pass takes before the pacer is asked
    int passesLow;     // passes let through in one simulated second
    int passesHigh;
    bool sleeps;
};

const PacingCase kPacingCases[] = {
    {"swap returns at once, 60 Hz mode", 60, false, 0, 60, 62, true},
    {"swap returns at once, unknown rate counts as 60 Hz", 0, false, 0, 60, 62, true},
    {"swap returns at once, 144 Hz mode", 144, false, 50000, 144, 145, true},
    {"vsync honoured at 60 Hz: nothing waited", 60, true, 16666667, 60, 61, false},
    {"vsync honoured, mode rounded down to 59 Hz: nothing waited", 59, true, 16666667, 60, 61, false},
    {"vsync accepted but ignored: held near the refresh", 60, true, 100000, 60, 68, true},
    {"slow passes are never held back", 60, false, 40000000, 25, 26, false},
};
}

TEST(FramePacer, HoldsTheLoopToTheDisplayRefresh)
{
    for (const PacingCase& c : kPacingCases)
    {
        g_fakeNow = 1000;
        g_sleeps = 0;
        FramePacer pacer(&FakeNow, &FakeSleepUntil);
        pacer.Configure(c.refreshHz, c.vsyncOn);
        int passes = 0;
        while (g_fakeNow < 1000 + 1000000000LL)
        {
            ++passes;
            g_fakeNow += c.swapNanos;
            pacer.AfterSwap();
        }
        EXPECT_GE(passes, c.passesLow) << c.what;
        EXPECT_LE(passes, c.passesHigh) << c.what;
        EXPECT_EQ(g_sleeps > 0, c.sleeps) << c.what;
    }
}

// A long stall (a blocked inactive window, a slow load) is not made up by a burst of unpaced passes.
TEST(FramePacer, AStallIsNotFollowedByABurst)
{
    g_fakeNow = 0;
    g_sleeps = 0;
    FramePacer pacer(&FakeNow, &FakeSleepUntil);
    pacer.Configure(60, false);
    for (int i = 0; i < 5; ++i)
        pacer.AfterSwap();
    g_fakeNow += 2000000000LL;
    pacer.AfterSwap();
    const int64_t afterStall = g_fakeNow;
    for (int i = 0; i < 3; ++i)
        pacer.AfterSwap();
    EXPECT_EQ(g_fakeNow - afterStall, 3 * pacer.GetPeriod());
}
