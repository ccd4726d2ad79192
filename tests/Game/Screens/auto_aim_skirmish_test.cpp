// The auto-aim in a real last-man-standing match on the sample skirmish, headless and seeded, with the option
// on and the computer tanks' own AI off. One computer tank is put 25 degrees beside the player's view; the
// match camera is turned onto it the way the pointer turns it (its target yaw and pitch). The lock must come
// in the first update in which the enemy sits inside the acquire window with the gun within 10 degrees of the
// view, and not before; then the enemy drives off along a straight line while the camera keeps on it, and
// after 2 s the player's gun stays within 2 degrees of the aim direction. The trace goes to
// build/test-output/auto_aim_skirmish.csv.
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
constexpr float kAimDeg = 3.14159265f / 180.0f;
constexpr float kAimPlaceAngle = 25.0f * kAimDeg; // beside the view, outside the 10-degree search half cone
constexpr float kAimPlaceDistance = 45.0f;         // metres from the player's tank
constexpr int kAimTurnSteps = 24 * 6;              // the longest the turn may take to lock
constexpr int kAimDriveSteps = 24 * 3;
constexpr int kAimSettledAfter = 24 * 2; // steps of driving after which the gun must stay on the aim

float AimYaw(const Vector3& d) { return std::atan2(-d.x, -d.z); }
float AimPitch(const Vector3& d)
{
    const float length = d.Length();
    return length > 0.0f ? std::asin(std::clamp(d.y / length, -1.0f, 1.0f)) : 0.0f;
}
float AngleBetween(const Vector3& a, const Vector3& b)
{
    const float la = a.Length(), lb = b.Length();
    if (!(la > 0.0f) || !(lb > 0.0f))
        return MathPi;
    return std::acos(std::clamp(Vector3::Dot(a, b) / (la * lb), -1.0f, 1.0f));
}

class AutoAimSkirmish : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(9494u, 94);
        if (IsSkipped())
            return;
        savedOption = GetSettings().options.autoAimEnabled;
        GetSettings().options.autoAimEnabled = true;
        StartSkirmish(CUSTOM_KIND_LMS, true);
        mode = GetCurrentGameMode();
        ASSERT_NE(mode, nullptr);
    }
    void TearDown() override
    {
        GetSettings().options.autoAimEnabled = savedOption;
        SkirmishMatchFixture<>::TearDown();
    }
    // Where the view looks, seen from the camera, against where the enemy is.
    float ViewYawTo(const Vector3& point) const
    {
        return WrapAngle(AimYaw(point - mode->GetCamera()->position) - AimYaw(mode->GetCamera()->forward));
    }
    float ViewPitchTo(const Vector3& point) const
    {
        return WrapAngle(AimPitch(point - mode->GetCamera()->position) - AimPitch(mode->GetCamera()->forward));
    }
    // One step with the camera's target angles moved a part of the way onto the point, as the pointer moves
    // them (signs found by the calibration).
    void StepTurningOnto(const Vector3& point)
    {
        GameCamera* camera = mode->GetCamera();
        const float maxTurn = 1.2f * kAimDeg;
        camera->yawTarget += yawSign * std::clamp(0.35f * ViewYawTo(point), -maxTurn, maxTurn);
        camera->pitchTarget += pitchSign * std::clamp(0.35f * ViewPitchTo(point), -maxTurn, maxTurn);
        Step();
    }

    GameMode* mode = nullptr;
    bool savedOption = false;
    float yawSign = 1.0f;
    float pitchSign = 1.0f;
};
} // namespace

TEST_F(AutoAimSkirmish, TheViewTurnedOntoAnEnemyLocksAtOnceAndTheGunFollowsItsDrive)
{
    auto* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    ASSERT_NE(player, nullptr);
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->target, player);
    for (int i = 0; i < 48; ++i)
        Step();
    TankObject* enemy = nullptr;
    for (GameObject* object : mode->GetObjects())
    {
        TankObject* tank = object ? object->AsTank() : nullptr;
        if (!tank || tank == player || !tank->IsEnabledAndAlive())
            continue;
        if (GameAI* ai = tank->GetActor() ? tank->GetActor()->GetAI() : nullptr)
            ai->SetEnabled(false);
        tank->throttleInput = tank->steerInput = 0.0f;
        if (!enemy && player->IsEnemy(tank))
            enemy = tank;
    }
    ASSERT_NE(enemy, nullptr);

    // Which way the camera's target angles turn the view.
    const Vector3 before = camera->forward;
    camera->yawTarget += 0.1f;
    camera->pitchTarget += 0.05f;
    for (int i = 0; i < 24; ++i)
        Step();
    yawSign = WrapAngle(AimYaw(camera->forward) - AimYaw(before)) > 0.0f ? 1.0f : -1.0f;
    pitchSign = AimPitch(camera->forward) > AimPitch(before) ? 1.0f : -1.0f;
    camera->yawTarget -= 0.1f;
    camera->pitchTarget -= 0.05f;
    for (int i = 0; i < 24; ++i)
        Step();
    ASSERT_EQ(AutoAimer::GetInstance()->target, nullptr) << "nothing in the view yet";

    // The enemy 25 degrees to the left of the view, level with the player, heading away from it at 40
    // degrees to the line between them; it lands and stands.
    const Vector3 at = player->GetPosition();
    const float bearing = AimYaw(camera->forward) + kAimPlaceAngle;
    const Vector3 out(-std::sin(bearing), 0.0f, -std::cos(bearing));
    const float heading = bearing - 40.0f * kAimDeg;
    const Vector3 drive(-std::sin(heading), 0.0f, -std::cos(heading));
    {
        const Vector3 z = drive * -1.0f; // the tank's +Z; it drives along -Z
        Matrix m;
        m.m[0] = z.z, m.m[1] = 0.0f, m.m[2] = -z.x;
        m.m[4] = 0.0f, m.m[5] = 1.0f, m.m[6] = 0.0f;
        m.m[8] = z.x, m.m[9] = 0.0f, m.m[10] = z.z;
        m.m[12] = at.x + out.x * kAimPlaceDistance;
        m.m[13] = at.y + 1.0f;
        m.m[14] = at.z + out.z * kAimPlaceDistance;
        enemy->SetTransform(m);
        enemy->SetPosition(Vector3(m.m[12], m.m[13], m.m[14]));
    }
    for (int i = 0; i < 36; ++i)
        Step();
    AutoAimer* aimer = AutoAimer::GetInstance();
    ASSERT_EQ(aimer->target, nullptr) << "25 degrees off the view is outside the search";

    std::FILE* csv = nullptr;
    {
        const std::string folder = root + "test-output/";
        std::filesystem::create_directories(folder);
        csv = std::fopen((folder + "auto_aim_skirmish.csv").c_str(), "w");
        if (csv)
            std::fprintf(csv, "phase,step,locked,target_yaw_deg,target_pitch_deg,gun_view_deg,aim_error_deg,enemy_speed\n");
    }
    auto trace = [&](const char* phase, int step) {
        if (!csv)
            return;
        const Vector3 aim = aimer->GetAimDirection();
        std::fprintf(csv, "%s,%d,%d,%.3f,%.3f,%.3f,%.3f,%.2f\n", phase, step, aimer->target == enemy ? 1 : 0,
                     ViewYawTo(enemy->GetPosition()) / kAimDeg, ViewPitchTo(enemy->GetPosition()) / kAimDeg,
                     WrapAngle(AimYaw(player->gunDirection) - AimYaw(camera->forward)) / kAimDeg,
                     AngleBetween(player->gunDirection, aim) / kAimDeg, enemy->GetSpeed());
    };

    // Turning onto it: each update either has no lock and could not have one, or locks.
    const Vector3 half = (enemy->GetLocalBounds().GetMax() - enemy->GetLocalBounds().GetMin()) * 0.5f;
    int lockStep = -1;
    float gunAtLock = 0.0f;
    int couldHaveLocked = -1;
    for (int step = 0; step < kAimTurnSteps && lockStep < 0; ++step)
    {
        // What the search will see in this update's view (the camera moves before the aimer).
        StepTurningOnto(enemy->GetPosition());
        trace("turn", step);
        if (aimer->target == enemy)
        {
            lockStep = step;
            gunAtLock = std::fabs(WrapAngle(AimYaw(player->gunDirection) - AimYaw(camera->forward)));
            break;
        }
        ASSERT_EQ(aimer->target, nullptr) << "no other lock on the way, step " << step;
        // Clearly inside every window with the gun aligned (by a margin), yet not locked: a missed lock.
        const Vector3 delta = enemy->GetPosition() - camera->position;
        const float dist = delta.Length();
        const float lateral = std::fabs(std::tan(ViewYawTo(enemy->GetPosition()))) * dist;
        const float vertical = std::fabs(std::tan(ViewPitchTo(enemy->GetPosition()))) * dist;
        const float gun = std::fabs(WrapAngle(AimYaw(player->gunDirection) - AimYaw(camera->forward)));
        if (couldHaveLocked < 0 && lateral < 0.9f * 1.2f * half.z && vertical < 0.9f * 1.2f * half.y &&
            gun < 9.0f * kAimDeg)
            couldHaveLocked = step;
    }
    ASSERT_GE(lockStep, 0) << "no lock while turning onto the enemy";
    EXPECT_LT(gunAtLock, 10.0f * kAimDeg) << "the gun points within 10 degrees of the view at the lock";
    EXPECT_EQ(couldHaveLocked, -1) << "the lock came only at step " << lockStep;
    RecordProperty("lock_step", std::to_string(lockStep));

    // It drives off along its line; the camera keeps on it; after 2 s the gun holds the aim.
    float worstAfterSettling = 0.0f;
    int lockedSteps = 0;
    for (int step = 0; step < kAimDriveSteps; ++step)
    {
        enemy->throttleInput = 1.0f;
        enemy->steerInput = 0.0f;
        StepTurningOnto(enemy->GetPosition());
        trace("drive", step);
        lockedSteps += aimer->target == enemy ? 1 : 0;
        if (step >= kAimSettledAfter)
            worstAfterSettling =
                std::max(worstAfterSettling, AngleBetween(player->gunDirection, aimer->GetAimDirection()));
    }
    if (csv)
        std::fclose(csv);
    EXPECT_EQ(lockedSteps, kAimDriveSteps) << "the lock holds while the camera keeps on the enemy";
    EXPECT_GT(std::fabs(enemy->GetSpeed()), 2.0f) << "the enemy drove (and is led)";
    EXPECT_LT(worstAfterSettling, 2.0f * kAimDeg) << "worst gun-to-aim angle after 2 s: "
                                                  << worstAfterSettling / kAimDeg << " degrees";
    RecordProperty("worst_aim_error_deg", std::to_string(worstAfterSettling / kAimDeg));
}
