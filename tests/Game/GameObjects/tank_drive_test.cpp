// The sample tank driven through one scene on the hills map at 24 steps a second: rest, full throttle,
// release, steering, turret turning and stabilised aim while the hull turns. Every step goes into
// test-output/tank_drive.csv under the build folder, so a failing run can be looked at.
#include "TankFixture.h"

#include "SDK/math/MathUtils.h"

class TankDriveTest : public TankFixture
{
protected:
    void TearDown() override
    {
        if (csv)
            std::fclose(csv);
        TankFixture::TearDown();
    }
    void OpenTrace()
    {
        csv = OpenDriveTrace(root, "tank_drive.csv",
                             "phase,step,speed,gear,rpm,shift,left,right,brake,heading,pitch,yaw,gun_heading,x,y,z,wheels");
        ASSERT_NE(csv, nullptr);
    }
    float GunHeading() const
    {
        Matrix gun;
        return TankHeadingOf(tank->GetGunTransform(gun));
    }
    // One step, traced.
    void Drive(const char* phase, Vector2 drive, Vector2 aim = {})
    {
        Step(drive, aim);
        for (float angle : {tank->GetTrackRotation().x, tank->GetTrackRotation().y})
        {
            EXPECT_GT(angle, -MathPi);
            EXPECT_LE(angle, MathPi);
        }
        const Vector3 p = Position();
        std::fprintf(csv, "%s,%d,%.4f,%.0f,%.1f,%.3f,%.3f,%.3f,%.3f,%.5f,%.5f,%.5f,%.5f,%.3f,%.3f,%.3f,%d\n", phase,
                     ++steps, tank->GetForwardSpeed(), tank->GetGear(), tank->GetRpm(), tank->GetShiftProgress(),
                     tank->GetLeftForce(), tank->GetRightForce(), tank->GetBrake(), Heading(), tank->GetAimAngles().x,
                     tank->GetAimAngles().y, GunHeading(), p.x, p.y, p.z, WheelsTouching());
    }

    std::FILE* csv = nullptr;
    int steps = 0;
};

TEST_F(TankDriveTest, SampleTankDrivesOnTheHills)
{
    OpenTrace();
    // Facing +X near the plateau's western edge, with room to run east.
    Place(-105.0f, 0.0f, -MathPi / 2.0f);
    for (int i = 0; i < 48; ++i)
        Drive("settle", {});

    // At rest: four wheels on the ground, no drift.
    const Vector3 rest = Position();
    for (int i = 0; i < 120; ++i)
    {
        Drive("rest", {});
        ASSERT_EQ(WheelsTouching(), 4) << i;
    }
    EXPECT_LT((Position() - rest).Length(), 0.05f);
    EXPECT_NEAR(rest.y + tank->GetBodyDrop(), kPlateauHeight + 0.5f, 0.1f);

    // Full throttle for 20 s: gears only go up, each upshift once the shift is done and the engine is high.
    const float top = params.maxSpeed_mpers();
    float best = 0.0f, worst = 0.0f, gear = tank->GetGear();
    int upshifts = 0;
    bool moving = false;
    for (int i = 0; i < 480; ++i)
    {
        const float progress = tank->GetShiftProgress(), rpm = tank->GetRpm();
        Drive("throttle", {0.0f, 1.0f});
        const float v = tank->GetForwardSpeed();
        moving |= v > 0.0f;
        if (moving)
        {
            EXPECT_GE(tank->GetGear(), gear) << i;
            if (tank->GetGear() > gear && gear >= 1.0f)
            {
                ++upshifts;
                EXPECT_GE(progress, 1.0f) << i;
                EXPECT_GT(rpm, 0.8f * params.maxRpm) << i;
            }
        }
        gear = tank->GetGear();
        best = std::max(best, v);
        if (best >= 0.9f * top)
            worst = std::max(worst, v);
    }
    EXPECT_EQ(upshifts, params.gearCount - 1);
    EXPECT_EQ(tank->GetGear(), float(params.gearCount));
    EXPECT_GE(best, 0.9f * top);
    EXPECT_LE(worst, 1.02f * top);

    // Released: full brake while |v| >= 1.25, then standstill.
    for (int i = 0; i < 240; ++i)
    {
        const float v = tank->GetForwardSpeed();
        Drive("release", {});
        if (std::fabs(v) >= 1.25f)
            EXPECT_EQ(tank->GetBrake(), params.maxBreakPower()) << i;
        else
            EXPECT_LE(tank->GetBrake(), params.maxBreakPower()) << i;
    }
    EXPECT_LT(std::fabs(tank->GetForwardSpeed()), 0.05f);

    // Steering right alone turns right, unbraked.
    const float heading = Heading();
    for (int i = 0; i < 24; ++i)
    {
        Drive("steer", {1.0f, 0.0f});
        EXPECT_EQ(tank->GetBrake(), 0.0f);
    }
    EXPECT_LT(AngleDifference(Heading(), heading), -0.1f);
    for (int i = 0; i < 48; ++i)
        Drive("settle", {});

    // The turret at full yaw rate for one second turns rotSpeedTurret degrees.
    const float yaw = tank->GetAimAngles().y;
    for (int i = 0; i < 24; ++i)
        Drive("turret", {}, {0.0f, 1.0f});
    EXPECT_NEAR(tank->GetAimAngles().y - yaw, params.rotSpeedTurret() * MathPi / 180.0f, 1e-4f);

    // Stabilised, the gun keeps its world heading while the hull turns 90 degrees.
    tank->SetStabilised(true);
    const float gunHeading = GunHeading();
    const float start = Heading();
    float turned = 0.0f, last = start, drift = 0.0f, largestStep = 0.0f;
    for (int i = 0; i < 24 * 30 && turned > -MathPi / 2.0f; ++i)
    {
        Drive("stabilised", {1.0f, 0.0f});
        largestStep = std::max(largestStep, std::fabs(AngleDifference(Heading(), last)));
        turned += AngleDifference(Heading(), last);
        last = Heading();
        drift = std::max(drift, std::fabs(AngleDifference(GunHeading(), gunHeading)));
    }
    EXPECT_LE(turned, -MathPi / 2.0f);
    // The aim is taken before the physics step, so the gun trails the hull by at most one step's turn.
    EXPECT_LT(drift, largestStep + 0.005f);
}
