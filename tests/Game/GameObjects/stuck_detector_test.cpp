// The stuck detector: a window of movement samples whose time, distance and angle sums decide "stuck"; its
// queue's growth; its record and what a damaged record does.
#include "Game/GameObjects/GameAI/StuckDetector.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The navigator's detector: window 3 s, minimum 2 s, distance 0.8, angle 0.2.
TStuckDetector NavigatorDetector() { return TStuckDetector(3.0f, 2.0f, 0.8f, 0.2f); }

Quaternion Yaw(float angle) { return Quaternion(0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f)); }

// Steps of dt from a Reset at the origin, moving `speed` along x and turning `turnRate` about y per second;
// the first step (counted from 1) at which the detector says stuck, or 0 when it never does.
int FirstStuckStep(float dt, int steps, float speed, float turnRate)
{
    TStuckDetector detector = NavigatorDetector();
    detector.Reset(Vector3(), Quaternion());
    for (int i = 1; i <= steps; ++i)
    {
        const float t = dt * static_cast<float>(i);
        detector.AddSample(dt, Vector3(speed * t, 0.0f, 0.0f), Yaw(turnRate * t));
        if (detector.IsStuck())
            return i;
    }
    return 0;
}
} // namespace

TEST(StuckDetector, StuckOnlyWhenTheWindowHeldLittleMovementForTheMinimumTime)
{
    // dt 0.25 s sums exactly: the 8th sample brings the time to 2 s.
    const struct
    {
        const char* name;
        float speed;    // units per second
        float turnRate; // radians per second
        int expected;   // first stuck step, 0 never
    } cases[] = {
        {"standing still: stuck exactly at 2 s", 0.0f, 0.0f, 8},
        {"turning in place over 0.2 rad in the window", 0.0f, 0.11f, 0},
        {"creeping at 0.4 units per second", 0.4f, 0.0f, 8},
        {"moving at 0.5 units per second", 0.5f, 0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstStuckStep(0.25f, 80, c.speed, c.turnRate), c.expected) << c.name;
}

TEST(StuckDetector, AWindowOfThreeSecondsHoldsSeventyTwoStepsAndTheQueueGrowsTwice)
{
    TStuckDetector detector = NavigatorDetector();
    std::vector<int> capacities{detector.GetSampleCapacity()};
    for (int i = 0; i < 24 * 10; ++i)
    {
        detector.AddSample(1.0f / 24.0f, Vector3(), Quaternion());
        if (detector.GetSampleCapacity() != capacities.back())
            capacities.push_back(detector.GetSampleCapacity());
        if (i + 1 == 72)
        {
            EXPECT_EQ(detector.GetSampleCount(), 72) << "after 3 s";
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{32, 64, 128}));
    EXPECT_LE(detector.GetTimeSum(), 3.0f + 1e-5f);
    // Reset starts again with 32 slots and the one starting sample, from which the next sample measures.
    detector.Reset(Vector3(1.0f, 0.0f, 0.0f), Quaternion());
    EXPECT_EQ(detector.GetSampleCapacity(), 32);
    ASSERT_EQ(detector.GetSampleCount(), 1);
    detector.AddSample(0.5f, Vector3(1.0f, 0.0f, 2.0f), Yaw(0.1f));
    EXPECT_NEAR(detector.GetSample(1).distance, 2.0f, 1e-6f);
    EXPECT_NEAR(detector.GetSample(1).angle, 0.1f, 1e-3f);
    EXPECT_NEAR(detector.GetDistanceSum(), 2.0f, 1e-6f);
}

TEST(StuckDetector, TheRecordRoundTripsAndADamagedCountReadsNoSamples)
{
    TStuckDetector detector = NavigatorDetector();
    detector.Reset(Vector3(3.0f, 1.0f, -2.0f), Yaw(0.3f));
    for (int i = 1; i <= 40; ++i)
        detector.AddSample(0.1f, Vector3(3.0f + 0.01f * i, 1.0f, -2.0f), Yaw(0.3f + 0.001f * i));
    DataBufferExpandable out(64);
    ASSERT_TRUE(detector.WriteState(out));
    const int size = out.GetPos();
    EXPECT_EQ(size, TStuckDetector::kRecordHeaderBytes + detector.GetSampleCount() * TStuckDetector::kRecordSampleBytes);

    TStuckDetector copy(1.0f, 1.0f, 1.0f, 1.0f);
    DataBuffer in(out.GetData(), size);
    ASSERT_TRUE(copy.ReadState(in));
    EXPECT_EQ(in.GetPos(), size);
    EXPECT_EQ(copy.IsStuck(), detector.IsStuck());
    DataBufferExpandable again(64);
    ASSERT_TRUE(copy.WriteState(again));
    ASSERT_EQ(again.GetPos(), size);
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + size),
              std::vector<uint8_t>(again.GetData(), again.GetData() + size));

    // A count the bytes cannot hold, or a negative one, reads no samples instead of looping on garbage.
    for (int32_t count : {1 << 30, -5})
    {
        std::vector<uint8_t> bad(out.GetData(), out.GetData() + size);
        DataBuffer patch(bad.data(), static_cast<int>(bad.size()));
        patch.SetPos(TStuckDetector::kRecordHeaderBytes - 4);
        patch.WriteInt32(count);
        TStuckDetector reader = NavigatorDetector();
        DataBuffer damaged(bad.data(), static_cast<int>(bad.size()));
        EXPECT_FALSE(reader.ReadState(damaged)) << count;
        EXPECT_EQ(reader.GetSampleCount(), 0) << count;
    }
}
