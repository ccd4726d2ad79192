// The control arithmetic of a tank: drive vector, reversing, slope grip, speed average, stand height,
// computer driving, turret turning and the turret yaw wrap.
#include "Game/GameObjects/TankControlRules.h"

#include "SDK/math/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TankControlRules, DriveVectorIgnoresTheDeadZoneAndRescalesSteering)
{
    struct Case
    {
        float x, y, steer, throttle;
    };
    const Case cases[] = {
        {0.2f, 0.5f, 0.0f, 1.0f},     {-0.675f, 0.1f, -0.5f, 0.0f}, {1.0f, -0.35f, 1.0f, -1.0f},
        {-1.0f, -0.34f, -1.0f, 0.0f}, {0.35f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        float steer = 9.0f, throttle = 9.0f;
        TankAnalogDrive({c.x, c.y}, steer, throttle);
        EXPECT_NEAR(steer, c.steer, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(throttle, c.throttle) << c.x << "," << c.y;
    }
    float steer = 1.0f, throttle = 1.0f;
    TankAnalogDrive({std::nanf(""), std::numeric_limits<float>::infinity()}, steer, throttle);
    EXPECT_EQ(steer, 0.0f);
    EXPECT_EQ(throttle, 0.0f);
}

TEST(TankControlRules, ReversingMirrorsSteeringOnlyWhileRollingBack)
{
    struct Case
    {
        float steer, throttle, speed, outSteer, outThrottle;
    };
    const Case cases[] = {
        {-1.0f, -1.0f, -2.0f, 1.0f, -1.0f}, // reversing: steering mirrored
        {-1.0f, -1.0f, 3.0f, 0.0f, -1.0f},  // still rolling forward: straight back
        {1.0f, -0.3f, 0.0f, -1.0f, 0.0f},   // light press: turn on the spot the other way
        {0.2f, -0.3f, 0.0f, 0.0f, -1.0f},   // little steering: straight back
        {0.7f, 1.0f, 0.0f, 0.7f, 1.0f},     // driving forward: untouched
    };
    for (const Case& c : cases)
    {
        float steer = c.steer, throttle = c.throttle;
        TankNaturalReverse(steer, throttle, c.speed);
        EXPECT_EQ(steer, c.outSteer) << c.steer << "," << c.throttle << "," << c.speed;
        EXPECT_EQ(throttle, c.outThrottle) << c.steer << "," << c.throttle << "," << c.speed;
    }
}

TEST(TankControlRules, ClimbingASteepSlopeLosesGrip)
{
    // 30 degrees: normal height cos 30, travel height sin 30.
    const float normalY = std::cos(MathPi / 6.0f);
    EXPECT_NEAR(TankContactTraction(0.5f, true, normalY, 1.0f), 0.3464f, 1e-4f);
    EXPECT_EQ(TankContactTraction(-0.5f, true, normalY, 0.3f), 1.0f);  // rolling down
    EXPECT_EQ(TankContactTraction(0.1f, true, normalY, 0.3f), 1.0f);   // level enough
    EXPECT_EQ(TankContactTraction(0.5f, false, normalY, 0.25f), 0.25f); // in the air: kept
    EXPECT_EQ(TankContactTraction(0.5f, true, 0.95f, 0.25f), 1.0f);    // gentle ground
}

TEST(TankControlRules, SpeedAverageChangesEveryFifthSample)
{
    float samples[TANK_SPEED_SAMPLES] = {};
    int index = 0;
    float average = -1.0f;
    for (int i = 1; i <= 4; ++i)
    {
        TankAddSpeedSample(samples, index, average, float(i));
        EXPECT_EQ(average, -1.0f);
    }
    TankAddSpeedSample(samples, index, average, 5.0f);
    EXPECT_FLOAT_EQ(average, 3.0f);
    EXPECT_EQ(index, 0);
    for (int i = 6; i <= 9; ++i)
    {
        TankAddSpeedSample(samples, index, average, 100.0f);
        EXPECT_FLOAT_EQ(average, 3.0f) << i;
    }
    TankAddSpeedSample(samples, index, average, 100.0f);
    EXPECT_FLOAT_EQ(average, 100.0f);
    // A spoilt index starts again instead of writing past the samples.
    index = 77;
    TankAddSpeedSample(samples, index, average, 1.0f);
    EXPECT_EQ(index, 1);
}

TEST(TankControlRules, StandHeightRisesOnSlopes)
{
    EXPECT_FLOAT_EQ(TankHoverHeight(10.0f, 10.0f, 1.0f, 0.4f), 9.6f);
    EXPECT_FLOAT_EQ(TankHoverHeight(10.0f, 10.0f, 0.85f, 0.4f), 10.6f);
    EXPECT_FLOAT_EQ(TankHoverHeight(10.0f, 10.0f, 0.92f, 0.4f), 10.1f);
    // On a bridge above the terrain the slope of the ground below does not count.
    EXPECT_FLOAT_EQ(TankHoverHeight(15.0f, 10.0f, 0.85f, 0.0f), 15.0f);
    EXPECT_FLOAT_EQ(TankHoverHeight(-3.0f, 5.0f, 1.0f, 0.0f), 0.0f);
}

TEST(TankControlRules, ComputerDrivesStraightAtFullSkill)
{
    // Straight ahead, far away, full skill: full throttle, no steering.
    TankAIDrive drive = TankComputerDrive(0.0f, 100.0f, 100.0f, 0.0f, 0.5f, 10.0f, 1.0f);
    EXPECT_EQ(drive.steer, 0.0f);
    EXPECT_EQ(drive.throttle, 1.0f);
    // Half skill scales both by 0.75; a goal behind (negative request) reverses.
    drive = TankComputerDrive(0.0f, -100.0f, 100.0f, 0.0f, 0.5f, 10.0f, 0.5f);
    EXPECT_FLOAT_EQ(drive.throttle, -0.75f);
    // A goal to the left (positive error) steers left (negative) at the clamped gain.
    drive = TankComputerDrive(0.3f, 100.0f, 100.0f, 0.0f, 0.5f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(drive.steer, -0.6f);
    EXPECT_FLOAT_EQ(drive.throttle, 1.0f - 0.36f);
    // A sharp turn to the right near the goal drives at the slow-down ramp, never below 0.2; far from
    // the goal the ramp does not hold it back.
    drive = TankComputerDrive(-0.9f, 100.0f, 3.0f, 0.0f, 1.0f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(drive.steer, 0.9f);
    EXPECT_FLOAT_EQ(drive.throttle, 0.2f);
    drive = TankComputerDrive(-0.4f, 100.0f, 9.0f, 0.0f, 0.5f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(drive.throttle, 0.3f);
    drive = TankComputerDrive(-0.4f, 100.0f, 30.0f, 0.0f, 0.5f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(drive.throttle, 0.36f);
    // Nothing requested: standing; a build without top speed still moves; NaN errors steer straight.
    EXPECT_EQ(TankComputerDrive(0.0f, 0.0f, 1e30f, 0.0f, 0.5f, 10.0f, 1.0f).throttle, 0.0f);
    EXPECT_EQ(TankComputerDrive(0.0f, 50.0f, 50.0f, 0.0f, 0.5f, 0.0f, 1.0f).throttle, 1.0f);
    EXPECT_EQ(TankComputerDrive(std::nanf(""), 50.0f, 50.0f, std::nanf(""), 0.0f, 10.0f, 1.0f).steer, 0.0f);
}

TEST(TankControlRules, ComputerSteerGainIsTheInverseTurningCoefficientWithinItsBounds)
{
    struct Case
    {
        float coefficient, gain;
    } cases[] = {
        {0.4933f, 1.0f / 0.4933f}, // 20 t, 100 deg/s
        {0.5f, 2.0f},
        {0.1f, 3.0f},              // a gain above the bound
        {2.0f, 0.5f},              // below it
        {0.0f, 3.0f},              // an infinite gain
        {-0.0155f, 0.5f},          // 30 t, 40 deg/s: heavy builds steer gently
        {-0.19f, 0.5f},
        {std::nanf(""), 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TankComputerSteerGain(c.coefficient), c.gain) << "coefficient " << c.coefficient;
}

TEST(TankControlRules, AHeavyComputerTankDrivesWhileItTurns)
{
    // A goal one radian to the left, 100 m away: the heavy build (negative coefficient) steers fully and keeps
    // three quarters of its throttle (1 - (0.5 x 1)^2); a light build with a small positive coefficient, gain 3,
    // turns on the spot first.
    TankAIDrive heavy = TankComputerDrive(1.0f, 100.0f, 1e30f, 0.0f, -0.12f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(heavy.steer, -1.0f);
    EXPECT_FLOAT_EQ(heavy.throttle, 0.75f);
    TankAIDrive light = TankComputerDrive(1.0f, 100.0f, 1e30f, 0.0f, 0.02f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(light.steer, -1.0f);
    EXPECT_EQ(light.throttle, 0.0f);
    // Small errors are steered at the top gain too: 0.1 rad gives 0.3, and the throttle hardly drops.
    heavy = TankComputerDrive(0.1f, 100.0f, 1e30f, 0.0f, -0.12f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(heavy.steer, -0.3f);
    EXPECT_FLOAT_EQ(heavy.throttle, 1.0f - 0.05f * 0.05f);
    // Towards a steering point nearer than 60 m it turns first, to get there facing it.
    heavy = TankComputerDrive(1.0f, 40.0f, 1e30f, 0.0f, -0.12f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(heavy.steer, -1.0f);
    EXPECT_EQ(heavy.throttle, 0.0f);
    // With the goal behind, the heavy build too turns before it drives.
    heavy = TankComputerDrive(2.5f, 100.0f, 1e30f, 0.0f, -0.12f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(heavy.steer, -1.0f);
    EXPECT_EQ(heavy.throttle, 0.0f);
}

TEST(TankControlRules, AIAimShapeTriplesSmallAndNegativeCommands)
{
    EXPECT_FLOAT_EQ(TankShapeAIAim(-0.5f), -1.5f);
    EXPECT_FLOAT_EQ(TankShapeAIAim(0.1f), 0.3f);
    EXPECT_FLOAT_EQ(TankShapeAIAim(0.0625f * 16.0f), 1.0f);
    EXPECT_FLOAT_EQ(TankShapeAIAim(0.4096f), 0.8f);
}

TEST(TankControlRules, TurretTurnsAtItsOwnSpeed)
{
    const float l = TankTurretStep(24.0f);
    EXPECT_FLOAT_EQ(l, MathPi / 180.0f);
    EXPECT_FLOAT_EQ(TankTurretYawInput(0.5f * l, l, false, false, 0.0f), 0.375f);
    EXPECT_FLOAT_EQ(TankTurretYawInput(0.5f * l, l, true, false, 1.0f), 0.28125f);
    EXPECT_FLOAT_EQ(TankTurretYawInput(0.5f * l, l, true, true, 1.0f), 0.375f);
    // Stabilised, countering a hull turn near the aim: eased.
    EXPECT_FLOAT_EQ(TankTurretYawInput(-0.5f * l, l, true, true, 1.0f), -0.375f * 0.6f);
    EXPECT_EQ(TankTurretYawInput(-2.0f * l, l, false, false, 0.0f), -1.0f);
    EXPECT_EQ(TankTurretYawInput(0.0f, l, false, false, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(TankTurretPitchInput(l, l), 0.75f);
    EXPECT_EQ(TankTurretPitchInput(1.5f * l, l), 1.0f);
    // A step that is not positive turns nothing; so does a broken error.
    for (float bad : {0.0f, -1.0f})
    {
        EXPECT_EQ(TankTurretStep(bad), 0.0f);
        EXPECT_EQ(TankTurretYawInput(0.3f, bad, false, false, 0.0f), 0.0f);
        EXPECT_EQ(TankTurretPitchInput(0.3f, bad), 0.0f);
    }
    EXPECT_EQ(TankTurretStep(std::nanf("")), 0.0f);
    EXPECT_EQ(TankTurretYawInput(std::nanf(""), l, false, false, 0.0f), 0.0f);
    EXPECT_EQ(TankTurretPitchInput(std::numeric_limits<float>::infinity(), l), 0.0f);
}

TEST(TankControlRules, AnOutsideDriverCentresTheTurretOverTheHull)
{
    const Vector3 ahead(0.0f, 0.0f, -1.0f);
    const auto flat = [](float heading) { return Vector3(-std::sin(heading), 0.0f, -std::cos(heading)); };
    struct Case
    {
        Vector3 hull, gun;
        float pitch, yaw;
    } cases[] = {
        {ahead, ahead, 0.0f, 0.0f},
        {ahead, flat(0.05f), 0.0f, -0.5f},                 // ten times the small heading error
        {flat(0.05f), ahead, 0.0f, 0.5f},
        {ahead, flat(1.0f), 0.0f, -1.0f},                  // clamped
        {flat(3.0f), flat(-3.0f), 0.0f, -1.0f},            // across the back: the short way round
        {ahead, Vector3(0.0f, std::sin(0.02f), -std::cos(0.02f)), -0.2f, 0.0f},
        {Vector3(0.0f, 0.0f, -2.0f), ahead, 0.0f, 0.0f},    // a longer forward axis is the same axis
        {Vector3(), ahead, 0.0f, 0.0f},                    // no direction: nothing to follow
        {ahead, Vector3(std::nanf(""), 0.0f, -1.0f), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Vector2 input = TankTurretCentring(c.hull, c.gun);
        EXPECT_NEAR(input.x, c.pitch, 1e-4f) << c.hull.x << " " << c.gun.x << " " << c.gun.y;
        EXPECT_NEAR(input.y, c.yaw, 1e-4f) << c.hull.x << " " << c.gun.x;
    }
}

TEST(TankControlRules, TurretYawWrapTakesTheShortWay)
{
    struct Case
    {
        float previous, current, outPrevious, outCurrent;
    };
    const float full = 2.0f * MathPi;
    const Case cases[] = {
        {3.0f, -3.0f, 3.0f, -3.0f + full},
        {-3.0f, 3.0f, -3.0f + full, 3.0f},
        {0.5f, -0.5f, 0.5f, -0.5f}, // close: untouched
        {7.0f, -3.0f, 7.0f - full, -3.0f + full},
    };
    for (const Case& c : cases)
    {
        float previous = c.previous, current = c.current;
        TankWrapTurretYaw(previous, current);
        EXPECT_NEAR(previous, c.outPrevious, 1e-5f) << c.previous << "," << c.current;
        EXPECT_NEAR(current, c.outCurrent, 1e-5f) << c.previous << "," << c.current;
        EXPECT_LE(std::fabs(previous - current), MathPi + 1e-5f);
    }
}
