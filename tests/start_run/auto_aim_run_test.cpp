// The auto-aim in the running game under Xvfb: the sample skirmish (last man standing) started straight from
// the command line with "auto_aim_enabled" set in the user folder's settings file and the sample cannon build.
// The computer tanks' AI is switched off; one of them is put 25 degrees beside the view, 40 m out. The real
// pointer (xdotool) turns the view onto it: the auto-aimer locks it, and for 3 s, while it drives off and the
// pointer keeps the view on it, the lock holds and the turret's yaw follows it. Then the fire key sends
// shells until one hits it (its life drops). Frames before and after the lock are saved as
// build/test_screens/auto_aim_run_before.png and auto_aim_run_locked.png.
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* kAimRunUser = "424294094";
constexpr int kAimRunWidth = 640;
constexpr int kAimRunHeight = 360;
constexpr int kAimRunStartPasses = 600;   // the map and ten builds loaded
constexpr int kAimRunSettleFrames = 30;   // the tanks land before one is moved
constexpr int kAimRunLandFrames = 30;     // the moved tank lands
constexpr int kAimRunCalibrateFrames = 20;
constexpr int kAimRunCalibrateX = 60;      // pixels of the pointer's test move
constexpr int kAimRunCalibrateY = 30;
constexpr int kAimRunAimEvery = 3;         // frames between two pointer moves
constexpr int kAimRunMaxStep = 120;        // pixels in one pointer move
constexpr float kAimRunPlaceAngle = 0.436332f; // 25 degrees
constexpr float kAimRunPlaceDistance = 40.0f;  // metres
constexpr double kAimRunTurnSeconds = 12.0;    // the longest the pointer may take to bring a lock
constexpr double kAimRunFollowSeconds = 3.0;
constexpr double kAimRunFireSeconds = 20.0;
constexpr int kAimRunMaxTaps = 8;
constexpr double kAimRunWallSeconds = 120.0;

// A normal run goes through the stages in this order, one at a time. AimRunStop jumps from any of
// them straight to AIMRUN_DONE.
enum AimRunStage
{
    AIMRUN_WAIT,
    AIMRUN_SETTLE,
    AIMRUN_LAND,
    AIMRUN_CALIBRATE,
    AIMRUN_TURN,
    AIMRUN_FOLLOW,
    AIMRUN_FIRE,
    AIMRUN_DONE,
};

struct AimRun
{
    GameRunSampleBuild build;
    AimRunStage stage = AIMRUN_WAIT;
    std::string stopped; // why the run stopped early
    // Counts probe passes from the first one that finds a window, so it also runs while the game
    // loads. framesInMatch advances only on passes with a ready game screen and a player tank.
    int passes = 0;
    int framesInMatch = 0;
    int stageFrame = 0;
    double stageStart = 0.0;
    double startClock = 0.0;
    TankObject* enemy = nullptr;
    float viewYawBefore = 0.0f, viewPitchBefore = 0.0f;
    float pixelsPerYaw = 0.0f, pixelsPerPitch = 0.0f;
    // Far enough below zero that the first pointer move is not held back by the spacing of
    // kAimRunAimEvery frames.
    int lastAim = -100;
    bool lockSeen = false;
    bool optionRead = false;
    float lockGunOff = 0.0f; // radians between the gun and the view at the lock
    int followFrames = 0;
    int followLocked = 0;
    float worstTurretLate = 0.0f; // radians, the last second of the follow
    float enemyDriven = 0.0f;
    Vector3 followStart;
    float lifeBefore = 0.0f;
    float lifeAfter = 0.0f;
    GameRunFireTap fire;
    // Requests from the probe to the capture callback, which clears them once the frame is read.
    // The run does not quit while one is pending.
    bool wantBefore = false, wantLocked = false;
    std::vector<uint8_t> before, locked;
};
// The probe and the capture are handed over as plain functions without a context argument, so they
// share their state here.
AimRun g_aim;

// Yaw is 0 along -Z and grows to the left: (0, 0, -1) gives 0 and (-1, 0, 0) gives +90 degrees.
// The result lies within half a turn either way, so differences must go through WrapAngle.
float RunYaw(const Vector3& d) { return std::atan2(-d.x, -d.z); }
// Positive means upwards. A zero vector gives 0 instead of a division by zero, and the clamp keeps
// a ratio rounded slightly past 1 from turning asin into NaN.
float RunPitch(const Vector3& d)
{
    const float l = d.Length();
    return l > 0.0f ? std::asin(std::clamp(d.y / l, -1.0f, 1.0f)) : 0.0f;
}

// Restarts both the frame count and the clock of the stage, so the limits in AimRunPlay are
// measured from the moment a stage is entered.
void AimRunNext(AimRunStage stage)
{
    g_aim.stage = stage;
    g_aim.stageFrame = g_aim.framesInMatch;
    g_aim.stageStart = GetTimeSeconds();
}

// The first reason is kept. A later stop still ends the run but does not hide what went wrong
// first.
void AimRunStop(const std::string& why)
{
    if (g_aim.stopped.empty())
        g_aim.stopped = why;
    AimRunNext(AIMRUN_DONE);
}

// The pointer moves the view a part of the way onto the enemy, every few frames.
void AimRunTrack(GameMode* mode)
{
    GameCamera* camera = mode->GetCamera();
    if (!camera || !g_aim.enemy || g_aim.framesInMatch - g_aim.lastAim < kAimRunAimEvery)
        return;
    const Vector3 to = g_aim.enemy->GetPosition() - camera->position;
    const float yawError = WrapAngle(RunYaw(to) - RunYaw(camera->forward));
    // Pitch stays within 90 degrees either way, so this difference needs no wrapping.
    const float pitchError = RunPitch(to) - RunPitch(camera->forward);
    // Covers 60 percent of the remaining error per move, so the view closes in without
    // overshooting if it answers as it did in the calibration. With -400 pixels per radian, an
    // error of 0.436 radians gives 0.6 * 0.436 * -400, about -105 pixels, which is inside the 120
    // pixel limit.
    const int dx = std::clamp(int(std::lround(0.6f * yawError * g_aim.pixelsPerYaw)), -kAimRunMaxStep, kAimRunMaxStep);
    const int dy =
        std::clamp(int(std::lround(0.6f * pitchError * g_aim.pixelsPerPitch)), -kAimRunMaxStep, kAimRunMaxStep);
    // Once both parts round to zero nothing is sent and lastAim stays as it was, so the error is
    // looked at again on the next frame.
    if (dx == 0 && dy == 0)
        return;
    // The double dash ends xdotool's options, otherwise a negative offset would be read as one.
    GameRunXdo("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
    g_aim.lastAim = g_aim.framesInMatch;
}

void AimRunPlay(GameMode* mode, TankObject* player)
{
    AimRun& r = g_aim;
    GameCamera* camera = mode->GetCamera();
    AutoAimer* aimer = AutoAimer::GetInstance();
    const int frames = r.framesInMatch - r.stageFrame;
    const double seconds = GetTimeSeconds() - r.stageStart;
    // WAIT and SETTLE are left out because no enemy need be chosen yet, and FIRE because a
    // destroyed enemy counts there as a hit.
    if (r.stage != AIMRUN_WAIT && r.stage != AIMRUN_SETTLE && (!r.enemy || !r.enemy->IsEnabledAndAlive()) &&
        r.stage != AIMRUN_FIRE)
    {
        AimRunStop("the chosen computer tank is gone");
        return;
    }
    switch (r.stage)
    {
    case AIMRUN_WAIT:
        // The test put the running settings back to their defaults before the start, so a true
        // value here was loaded during the run.
        r.optionRead = GetSettings().options.autoAimEnabled;
        AimRunNext(AIMRUN_SETTLE);
        return;
    case AIMRUN_SETTLE:
    {
        // Every computer tank stands and holds its fire.
        for (GameObject* object : mode->GetObjects())
        {
            TankObject* tank = object ? object->AsTank() : nullptr;
            if (!tank || tank == player)
                continue;
            // A tank without an actor or an AI is passed over here, but its inputs are still
            // zeroed below. The loop repeats on each settle frame, so a tank that joins the list
            // late is stilled too.
            if (GameAI* ai = tank->GetActor() ? tank->GetActor()->GetAI() : nullptr)
                ai->SetEnabled(false);
            tank->throttleInput = tank->steerInput = 0.0f;
            // Takes the first living enemy in the object list and keeps it for the rest of the
            // run.
            if (!r.enemy && tank->IsEnabledAndAlive() && player->IsEnemy(tank))
                r.enemy = tank;
        }
        if (frames < kAimRunSettleFrames)
            return;
        if (!r.enemy)
        {
            AimRunStop("no computer tank to aim at");
            return;
        }
        // 25 degrees left of the view, heading away at 40 degrees to the line from the player.
        const Vector3 at = player->GetPosition();
        // Yaw grows to the left, so adding the angle puts the tank left of the view.
        const float bearing = RunYaw(camera->forward) + kAimRunPlaceAngle;
        const float heading = bearing - 0.698132f;
        // The tank's front is -Z, and RunYaw of -z gives back exactly this heading.
        const Vector3 z(std::sin(heading), 0.0f, std::cos(heading)); // the tank's +Z; it drives along -Z
        Matrix m;
        // The first three rows are the X, Y and Z axes. X is Y cross Z, which keeps the basis
        // right-handed and the tank upright; the position goes into elements 12 to 14.
        m.m[0] = z.z, m.m[1] = 0.0f, m.m[2] = -z.x;
        m.m[4] = 0.0f, m.m[5] = 1.0f, m.m[6] = 0.0f;
        m.m[8] = z.x, m.m[9] = 0.0f, m.m[10] = z.z;
        // The signs match RunYaw. With the player at x 100, z 200 and a view yaw of 0, the tank
        // lands at about x 83.1, z 163.7, which is 40 m away.
        m.m[12] = at.x - std::sin(bearing) * kAimRunPlaceDistance;
        // One metre above the player's own height; the LAND stage then gives the tank time to
        // drop.
        m.m[13] = at.y + 1.0f;
        m.m[14] = at.z - std::cos(bearing) * kAimRunPlaceDistance;
        r.enemy->SetTransform(m);
        r.enemy->SetPosition(Vector3(m.m[12], m.m[13], m.m[14]));
        AimRunNext(AIMRUN_LAND);
        return;
    }
    case AIMRUN_LAND:
        if (frames < kAimRunLandFrames)
            return;
        // A lock at this point could not be credited to the pointer, so the run would prove
        // nothing.
        if (aimer->target)
        {
            AimRunStop("a lock before the pointer moved");
            return;
        }
        // The middle of the 640 by 360 window, as a known starting point for the relative moves.
        GameRunXdo("mousemove --window %1 320 180", true);
        r.viewYawBefore = RunYaw(camera->forward);
        r.viewPitchBefore = RunPitch(camera->forward);
        GameRunXdo("mousemove_relative -- " + std::to_string(kAimRunCalibrateX) + " " +
                   std::to_string(kAimRunCalibrateY));
        AimRunNext(AIMRUN_CALIBRATE);
        return;
    case AIMRUN_CALIBRATE:
    {
        if (frames < kAimRunCalibrateFrames)
            return;
        const float yaw = WrapAngle(RunYaw(camera->forward) - r.viewYawBefore);
        const float pitch = RunPitch(camera->forward) - r.viewPitchBefore;
        // Under about 0.3 degrees the ratio below would be huge or infinite, and the tracking
        // moves useless.
        if (std::fabs(yaw) < 0.005f)
        {
            AimRunStop("the pointer did not turn the view");
            return;
        }
        // The ratio keeps its sign, so the tracking needs no knowledge of which way the pointer
        // turns the view. If 60 pixels turn the yaw by -0.15 radians, this is -400.
        r.pixelsPerYaw = float(kAimRunCalibrateX) / yaw;
        // A view that hardly tilted, for example one at its pitch limit, gives 0. AimRunTrack then
        // moves sideways only, and the run goes on.
        r.pixelsPerPitch = std::fabs(pitch) > 0.002f ? float(kAimRunCalibrateY) / pitch : 0.0f;
        r.wantBefore = true;
        AimRunNext(AIMRUN_TURN);
        return;
    }
    case AIMRUN_TURN:
        if (aimer->target == r.enemy)
        {
            r.lockSeen = true;
            Vector3 muzzle, gun;
            // Fills in the muzzle's position and the gun's direction for the weapon in slot 0.
            player->GetWeaponMuzzle(player->FindWeaponInSlot(0), muzzle, gun, 1);
            r.lockGunOff = std::fabs(WrapAngle(RunYaw(gun) - RunYaw(camera->forward)));
            r.followStart = r.enemy->GetPosition();
            AimRunNext(AIMRUN_FOLLOW);
            return;
        }
        if (aimer->target)
        {
            AimRunStop("another object was locked");
            return;
        }
        if (seconds > kAimRunTurnSeconds)
        {
            AimRunStop("no lock while the pointer turned the view onto the computer tank");
            return;
        }
        AimRunTrack(mode);
        return;
    case AIMRUN_FOLLOW:
    {
        // The AI is off, so the test drives the tank itself. It runs straight at 40 degrees to the
        // player's line: after 5 m it is about 3.2 m to the side, which shifts its bearing by some
        // 4 degrees for the turret to follow.
        r.enemy->throttleInput = 0.6f;
        r.enemy->steerInput = 0.0f;
        AimRunTrack(mode);
        ++r.followFrames;
        // The test wants this equal to followFrames, so losing the lock for a single frame fails
        // it.
        r.followLocked += aimer->target == r.enemy ? 1 : 0;
        // Asks for the picture once: after the capture r.locked is no longer empty.
        if (!r.wantLocked && r.locked.empty() && seconds > 0.5)
            r.wantLocked = true;
        // The first two seconds are left out, as the turret may still be swinging onto the target
        // then.
        if (seconds > kAimRunFollowSeconds - 1.0)
        {
            // The turret's yaw against the bearing of the aim point from the gun.
            Vector3 muzzle, gun;
            player->GetWeaponMuzzle(player->FindWeaponInSlot(0), muzzle, gun, 1);
            const float late = std::fabs(WrapAngle(RunYaw(gun) - RunYaw(aimer->GetAimPoint() - muzzle)));
            r.worstTurretLate = std::max(r.worstTurretLate, late);
        }
        if (seconds < kAimRunFollowSeconds)
            return;
        r.enemyDriven = (r.enemy->GetPosition() - r.followStart).Length();
        r.enemy->throttleInput = 0.0f;
        // Read after the follow, so that any damage before the firing is not taken for a hit.
        r.lifeBefore = r.enemy->GetLife();
        AimRunNext(AIMRUN_FIRE);
        return;
    }
    case AIMRUN_FIRE:
    {
        r.lifeAfter = r.enemy ? r.enemy->GetLife() : 0.0f;
        if (!r.enemy || !r.enemy->IsEnabledAndAlive() || r.lifeAfter < r.lifeBefore)
        {
            r.fire.Release();
            AimRunNext(AIMRUN_DONE);
            return;
        }
        // The view stays on the target between shots and while shells are in flight.
        AimRunTrack(mode);
        ProjectileGun* gun = player->mainGun ? player->mainGun->AsProjectileGun() : nullptr;
        const bool more = r.fire.Step(r.framesInMatch, gun && gun->IsReady() && gun->shotsInClip > 0, kAimRunMaxTaps, 2);
        // Running out of taps or time ends the stage without a stop reason. The comparison of the
        // two life values in the test then reports the miss.
        if ((!more && !r.fire.awaitingShot) || seconds > kAimRunFireSeconds)
        {
            r.fire.Release();
            AimRunNext(AIMRUN_DONE);
        }
        return;
    }
    default:
        return;
    }
}

void AimRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    AimRun& r = g_aim;
    if (r.passes++ == 0)
        r.startClock = GetTimeSeconds();
    r.build.SelectWhenCardsRead();
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    TankObject* player = mode && mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && player && r.stage != AIMRUN_DONE)
    {
        ++r.framesInMatch;
        if (!player->IsEnabledAndAlive())
            AimRunStop("the player's tank was destroyed");
        else
            AimRunPlay(mode, player);
    }
    // Applies only while no match frame has been seen; a match that has begun is bounded by the
    // wall clock limit below.
    if (r.framesInMatch == 0 && r.passes >= kAimRunStartPasses)
        AimRunStop("the match did not start");
    if (GetTimeSeconds() - r.startClock > kAimRunWallSeconds)
        AimRunStop("the run took too long");
    // Quitting while a frame is still requested would lose its picture, so the quit waits until
    // AimRunCapture has cleared both flags.
    if (r.stage == AIMRUN_DONE && !r.wantBefore && !r.wantLocked)
    {
        r.fire.Release();
        RequestQuit(params);
    }
}

void AimRunCapture()
{
    AimRun& r = g_aim;
    // Reads one frame per call, the earlier picture first if both are wanted.
    if (r.wantBefore)
    {
        GameRunReadFrame(r.before, kAimRunWidth, kAimRunHeight);
        r.wantBefore = false;
    }
    else if (r.wantLocked)
    {
        GameRunReadFrame(r.locked, kAimRunWidth, kAimRunHeight);
        r.wantLocked = false;
    }
}

void AimRunSavePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    // A run that stopped early may have no frame. No file is written then, and the test's own
    // checks report the missing picture.
    if (rgba.empty())
        return;
    // For rows stored bottom first, as OpenGL reads them. The flag is global in stb_image_write,
    // so it is put back after the write.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kAimRunWidth, kAimRunHeight, 4, rgba.data(), kAimRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(AutoAimRun, ThePointerBringsAComputerTankIntoTheConeTheLockHoldsAndAShellHitsIt)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    char exe[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    // Two levels up from the program: build/tests/name gives build.
    const std::filesystem::path buildDir = std::filesystem::path(exe).parent_path().parent_path();
    const std::filesystem::path userFolder = buildDir / "save" / kAimRunUser;
    std::filesystem::remove_all(userFolder);
    std::filesystem::create_directories(userFolder);

    // The settings file of the user folder, written by the game's own writer, with the option on; the running
    // copy goes back to the defaults so that only the file can bring the option in.
    {
        const std::string oldUserFolder = GetUserFolder();
        SetUserFolder((userFolder.string() + "/").c_str());
        GetSettings().SetDefaults();
        GetSettings().options.autoAimEnabled = true;
        ASSERT_TRUE(GetSettings().Save());
        SetUserFolder(oldUserFolder.c_str());
        GetSettings().SetDefaults();
    }
    // A fresh state lets the test be repeated in one process. It must come before build.Read(),
    // whose result it would otherwise wipe.
    g_aim = AimRun{};
    ASSERT_TRUE(g_aim.build.Read()) << "no sample build";
    AutoAimer::GetInstance()->Reset();
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run = RunGameForTest(kAimRunUser, kAimRunWidth, kAimRunHeight, &AimRunProbe, &AimRunCapture, true);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    // The clean-up comes before the checks on the run, because a failing ASSERT leaves the test at
    // once and would skip it.
    g_aim.build.Unselect();
    AutoAimer::GetInstance()->Reset();
    GetSettings().SetDefaults();
    std::filesystem::remove_all(userFolder);
    RecordProperty("run_seconds", std::to_string(run.seconds));
    // Printed before the checks so that a failed run shows its measurements too. 57.29578 turns
    // radians into degrees.
    std::printf("auto-aim run: %.1f s; gun %.1f deg off the view at the lock; %d of %d follow frames locked; "
                "turret at most %.2f deg late in the last second; enemy drove %.1f m; life %.0f -> %.0f after %d taps\n",
                run.seconds, g_aim.lockGunOff * 57.29578f, g_aim.followLocked, g_aim.followFrames,
                g_aim.worstTurretLate * 57.29578f, g_aim.enemyDriven, g_aim.lifeBefore, g_aim.lifeAfter,
                g_aim.fire.taps);

    std::filesystem::create_directories(run.buildDir / "test_screens");
    AimRunSavePng(run.buildDir / "test_screens" / "auto_aim_run_before.png", g_aim.before);
    AimRunSavePng(run.buildDir / "test_screens" / "auto_aim_run_locked.png", g_aim.locked);
    EXPECT_EQ(run.exitCode, 0);
    // Comes before the checks on the measurements, which mean little after an early stop.
    ASSERT_EQ(g_aim.stopped, "") << "after " << g_aim.passes << " passes, " << g_aim.framesInMatch << " frames";
    EXPECT_TRUE(g_aim.optionRead) << "the option came from the settings file";
    ASSERT_TRUE(g_aim.lockSeen);
    EXPECT_LT(g_aim.lockGunOff, 10.0f / 57.29578f) << "the gun within 10 degrees of the view at the lock";
    // Without this, a follow of no frames would pass the next check as 0 of 0.
    EXPECT_GT(g_aim.followFrames, 0);
    EXPECT_EQ(g_aim.followLocked, g_aim.followFrames) << "the lock holds for the 3 s";
    EXPECT_GT(g_aim.enemyDriven, 2.0f) << "the locked tank drove";
    EXPECT_LT(g_aim.worstTurretLate, 3.0f / 57.29578f) << "the turret's yaw follows the locked tank";
    EXPECT_LT(g_aim.lifeAfter, g_aim.lifeBefore) << "a shell hit the locked tank";
    EXPECT_FALSE(g_aim.before.empty());
    EXPECT_FALSE(g_aim.locked.empty());
    EXPECT_NE(g_aim.before, g_aim.locked) << "the view turned between the two frames";
}
