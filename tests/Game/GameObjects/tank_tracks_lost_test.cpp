// A tank of the medium sample build whose tracks card is switched off (as a hit that knocks the tracks off
// does) holds its drive: with the throttle and the steering held full it stops within seconds, then stands
// where it is without turning; its turret still turns; with the card back on it drives again. The run goes
// to build/test-output/tank_tracks_lost.csv.
#include "SampleTanksFixture.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/math/MathUtils.h"

#include <cmath>

namespace
{
class TankTracksLostTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
    }
    void Step()
    {
        FrameTime = kTankStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }
    static float Heading(GameObject* tank)
    {
        const Vector3 d = tank->GetDirection();
        return std::atan2(d.x, d.z);
    }
    // The heading of the turret's forward axis.
    static float TurretHeading(TankObject* tank)
    {
        if (!tank->physicsTank)
            return 0.0f;
        const Vector3 d = tank->physicsTank->GetTurretMatrix().GetColumn3(2);
        return std::atan2(d.x, d.z);
    }
    static float Speed(TankObject* tank)
    {
        const Vector3 v = tank->GetVelocity();
        return std::hypot(v.x, v.z);
    }
};
} // namespace

TEST_F(TankTracksLostTest, WithoutItsTracksATankStopsAndStandsThenDrivesWithThemBack)
{
    TankObject* tank = AddSampleTank(NewSampleDef("sample_medium", 0, 0.0f, -40.0f));
    ASSERT_NE(tank, nullptr);
    StackCfg* stack = tank->GetStackCfg();
    ASSERT_NE(stack, nullptr);
    Array<CardCfg*> cards;
    ASSERT_EQ(stack->GetCardsOfType(cards, CARD_TRACKS, -1, STACK_CARDS_ENABLED, 1), 1);
    CardCfg* tracks = cards[0];
    std::FILE* csv = OpenDriveTrace(root, "tank_tracks_lost.csv", "step,x,z,speed,heading,tracks");
    int step = 0;
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 24.0f); ++i, ++step)
        {
            Step();
            if (csv && step % 6 == 0)
                std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.4f,%d\n", step, tank->GetPosition().x, tank->GetPosition().z,
                             Speed(tank), Heading(tank), tracks->enabled ? 1 : 0);
        }
    };

    tank->throttleInput = 1.0f;
    run(5.0f);
    ASSERT_GT(Speed(tank), 3.0f) << "it drives with its tracks";

    // Knocked off: full throttle and full steering held from here on.
    stack->SetCardEnabled(tracks, false);
    tank->steerInput = 1.0f;
    run(6.0f);
    EXPECT_LT(Speed(tank), 0.5f) << "stopped within 6 s";
    const Vector3 stopped = tank->GetPosition();
    const float heading = Heading(tank);
    const float turret = TurretHeading(tank);
    tank->yawInput = 1.0f;
    run(8.0f);
    const Vector3 now = tank->GetPosition();
    EXPECT_LT(std::hypot(now.x - stopped.x, now.z - stopped.z), 0.5f) << "it stands where it stopped";
    EXPECT_LT(std::fabs(WrapAngle(Heading(tank) - heading)), 0.05f) << "it does not turn on the spot";
    EXPECT_GT(std::fabs(WrapAngle(TurretHeading(tank) - turret)), 0.2f) << "the turret still turns";

    // The card back on (a respawn restores the build): it drives again.
    tank->yawInput = 0.0f;
    tank->steerInput = 0.0f;
    stack->SetCardEnabled(tracks, true);
    run(4.0f);
    const Vector3 after = tank->GetPosition();
    EXPECT_GT(std::hypot(after.x - now.x, after.z - now.z), 5.0f) << "with its tracks back it drives";
    if (csv)
        std::fclose(csv);
}
