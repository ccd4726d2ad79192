// A guest's copy of a host's tank that drives: fed the host tank's movement updates at the host's rhythm (one
// about every tenth of a second, every tenth of them full), the copy drives on the host's inputs in its own
// physics between the full ones and stays within the way the host's tank covers in one state period. Both
// tanks are in one world, the copy on a lane beside the host's: the full updates it reads are moved onto it.
#include "SampleTanksFixture.h"

#include "Game/Network/NetworkGameServer.h"
#include "SDK/utils/DataBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kLane = 30.0f; // metres between the host's tank and its copy, along x

class TankNetworkCopyTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        SampleTanksFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
        host = AddSampleTank(NewSampleDef("sample_light", 1, -kLane * 0.5f, 40.0f));
        copy = AddSampleTank(NewSampleDef("sample_light", 2, kLane * 0.5f, 40.0f));
        ASSERT_NE(host, nullptr);
        ASSERT_NE(copy, nullptr);
        copy->ForceVisibility(true);
        copy->UpdateVisibility();
    }
    void Step()
    {
        FrameTime = kTankStep;
        mode->Update();
        mode->StepPhysics(0);
    }
    // The host tank's movement update as the host writes it, moved onto the copy's lane; false when the tank
    // wrote none.
    bool Relay()
    {
        std::vector<uint8_t> bytes(512);
        DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
        bool full = false;
        host->WriteFullState(out, full);
        if (out.Failed() || out.GetPos() == 0)
            return false;
        const int length = out.GetPos();
        std::vector<uint8_t> moved(512);
        DataBuffer in(static_cast<const void*>(bytes.data()), length);
        DataBuffer rewrite(moved.data(), static_cast<int>(moved.size()));
        rewrite.WriteUInt8(in.ReadUInt8());
        if (full)
        {
            PhysicsBodyState state;
            if (!ReadTankBodyState(in, state))
                return false;
            state.position.x += kLane;
            WriteTankBodyState(rewrite, state);
        }
        while (in.GetPos() < length)
            rewrite.WriteUInt8(in.ReadUInt8());
        DataBuffer reader(static_cast<const void*>(moved.data()), rewrite.GetPos());
        copy->ReadFullState(reader);
        return true;
    }
    // How far the copy is from the host's tank, its lane taken off, on the ground.
    float Gap() const
    {
        const Vector3 h = host->GetPosition();
        const Vector3 c = copy->GetPosition();
        return std::hypot(c.x - kLane - h.x, c.z - h.z);
    }

    TankObject* host = nullptr;
    TankObject* copy = nullptr;
};

TEST_F(TankNetworkCopyTest, ACopyOfADrivingTankStaysWithinOneStatePeriodOfIt)
{
    // The copy starts where the host's tank is: the first update is a full one.
    for (int i = 0; i < TANK_FULL_UPDATE_EVERY - 1; ++i)
    {
        std::vector<uint8_t> skip(512);
        DataBuffer out(skip.data(), static_cast<int>(skip.size()));
        bool full = false;
        host->WriteFullState(out, full);
    }
    ASSERT_TRUE(Relay());
    EXPECT_LT(Gap(), 0.5f);

    // Six seconds: forward, then a turn while driving, then a stop. The host sends at its rhythm.
    const float period = NetworkGameServer::STATE_PERIOD;
    float accumulator = 0.0f;
    float excess = -1.0f; // the largest gap beyond its allowance
    float excessGap = 0.0f, excessAllowed = 0.0f;
    float topSpeed = 0.0f;
    const Vector3 start = host->GetPosition();
    const int steps = static_cast<int>(6.0f / kTankStep);
    for (int i = 0; i < steps; ++i)
    {
        const float t = static_cast<float>(i) * kTankStep;
        host->throttleInput = t < 4.5f ? 1.0f : 0.0f;
        host->steerInput = t > 2.0f && t < 3.5f ? 1.0f : 0.0f;
        Step();
        accumulator += kTankStep / period;
        while (accumulator > 1.0f)
        {
            accumulator -= 1.0f;
            ASSERT_TRUE(Relay());
        }
        // Within the way covered in one state period at the speed of the moment (and a hand's breadth).
        const float speed = std::fabs(host->GetSpeed());
        topSpeed = std::max(topSpeed, speed);
        const float allowed = speed * period + 0.25f;
        if (Gap() - allowed > excess)
        {
            excess = Gap() - allowed;
            excessGap = Gap();
            excessAllowed = allowed;
        }
    }
    const Vector3 end = host->GetPosition();
    EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 15.0f) << "the host's tank drove";
    EXPECT_GT(topSpeed, 5.0f);
    EXPECT_LE(excess, 0.0f) << "the copy was " << excessGap << " m off the host's tank, " << excessAllowed
                            << " allowed";
}
} // namespace
