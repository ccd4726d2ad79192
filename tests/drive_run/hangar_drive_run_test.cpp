// The running game under Xvfb with KORVANE_TEST_DRIVE=1: once the menus are up the hangar's test drive starts
// with the selected build; the X server's keyboard (xdotool) drives it forward (W), steers it (A, D) onto a
// target's line of fire and fires (Space), damaging the target, and Escape ends the drive, bringing back the shown tank
// and the menus. The driving and the ended drive are saved under build/test_screens. Runs alone on the display: it
// drives the real keyboard.
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "SDK/GameGeneric/Game.h"
#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kDriveWidth = 1280;
constexpr int kDriveHeight = 720;
constexpr int kDriveMaxPasses = 4000;

enum DriveStep
{
    DRIVE_WAIT,
    DRIVE_FORWARD,
    DRIVE_FIRE,
    DRIVE_END,
    DRIVE_BACK_AT_MENU,
    DRIVE_DONE,
};

struct DriveRun
{
    int passes = 0;
    int step = DRIVE_WAIT;
    int stepPasses = 0;
    bool driveStarted = false;
    Vector3 start;
    float travelled = 0.0f;
    int clipBefore = -1;
    int clipAfter = -1;
    float targetsLifeBefore = 0.0f;
    float targetsLifeAfter = 0.0f;
    int targetCount = 0;
    int tier = 0;
    bool endedToShownTank = false;
    const char* steering = ""; // the steering key held down, if any
    bool settling = false;     // stopped near the target's line of fire
    int onLine = 0;            // passes in a row with the target on the gun's line
    // What the drive saw, reported when the tank did not go far: how long W was held, in passes and in the
    // game's simulated time, the tank's throttle meanwhile and where the target stood off the gun's line.
    int wPasses = 0;
    float wSimSeconds = 0.0f;
    int throttledPasses = 0;
    float offLineAtRelease = -1.0f;
    float travelledAtRelease = 0.0f;
    bool captureDrive = false, driveCaptured = false;
    bool captureEnd = false, endCaptured = false;
    std::vector<uint8_t> driveRgba, endRgba;
    // Where the shells went: their nearest approach to the aimed target's turret and their height there
    // against the turret centre's, and the muzzle's height and pitch when Space went down.
    float nearestShell = 1e9f;
    float shellHeightAtNearest = 0.0f;
    float turretCentreHeight = 0.0f;
    float muzzleHeight = 0.0f;
    float muzzlePitch = 0.0f;
    float offLineAtFire = -1.0f;
    float spreadAtFire = -1.0f;
    int passesToFire = 0;
    // Bringing the line back after the tank coasted past it: the key of the tap under way, how long it is held, the
    // taps so far, and where the tank stood some passes ago (to see it has stopped).
    const char* nudge = "";
    float nudgeHeld = 0.0f; // seconds of frame time: a count of passes would measure the machine
    float nudgeLength = 0.0f;
    int nudges = 0;
    Vector3 lastPosition;
    int stillPasses = 0;
};
DriveRun g_drive;

void DriveXdo(const std::string& args)
{
    GameRunXdo(args, true);
}

float TargetsLife(GameModeMenu* hangar)
{
    float life = 0.0f;
    for (TankObject* target : hangar->GetTargetTanks())
        life += target->GetLife();
    return life;
}

int ClipRounds(TankObject* tank)
{
    Weapon* gun = tank ? tank->FindWeaponInSlot(0) : nullptr;
    return gun ? gun->GetClipRounds() : -1;
}

// The target the drive aims at: the second, a sample test build whose turret stands as high as the driven
// tank's gun (the generated builds' turrets sit below its level line of fire).
TankObject* DriveAimTarget(GameModeMenu* hangar)
{
    const Array<TankObject*>& targets = hangar->GetTargetTanks();
    return targets.Length() > 1 ? targets[1] : nullptr;
}

// The gun's spread now, and whether it has narrowed to its least: the spread widens with the tank's motion
// and takes the gun's aiming time to close again once the tank stands, so a shot taken sooner is scattered.
bool GunSettled(TankObject* tank, float* spread)
{
    Weapon* gun = tank ? tank->FindWeaponInSlot(0) : nullptr;
    if (!gun || !gun->GetConfig())
        return false;
    *spread = gun->GetDispersion();
    return *spread <= gun->GetConfig()->accuracyMax_mperm + 1e-6f;
}

// The gun's muzzle and its bearing on the ground.
bool DriveMuzzle(TankObject* tank, Vector3* at, Vector3* forward)
{
    Weapon* gun = tank ? tank->FindWeaponInSlot(0) : nullptr;
    if (!gun)
        return false;
    Vector3 f;
    tank->GetWeaponMuzzle(gun, *at, f, 0);
    f.y = 0.0f;
    if (f.Length() < 1e-3f)
        return false;
    f.Normalize();
    *forward = f;
    return true;
}

void DriveNext()
{
    ++g_drive.step;
    g_drive.stepPasses = 0;
}

void DriveProbe()
{
    DriveRun& s = g_drive;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    const bool atMenus = GetCurrentScreen() == MenuScreen::GetInstance() && hangar;
    switch (s.step)
    {
    case DRIVE_WAIT:
        if (atMenus && hangar->IsTestDriveOn() && hangar->GetTestTank() && s.stepPasses > 40)
        {
            s.driveStarted = true;
            s.start = hangar->GetTestTank()->GetPosition();
            s.targetCount = hangar->GetTargetTanks().Length();
            s.tier = g_GraphicsInfo.qualityTier;
            s.targetsLifeBefore = TargetsLife(hangar);
            DriveXdo("keydown w");
            DriveNext();
        }
        break;
    case DRIVE_FORWARD:
    {
        // W drives towards the aimed target's line of fire (the gun keeps its own bearing while the hull
        // turns); A and D steer the hull, since the tracks pull aside. Space fires once the target stands on
        // the gun's line, or after a while at the latest.
        TankObject* tank = hangar ? hangar->GetTestTank() : nullptr;
        TankObject* aim = tank ? DriveAimTarget(hangar) : nullptr;
        Vector3 muzzle, gun;
        const bool gunKnown = aim && DriveMuzzle(tank, &muzzle, &gun);
        float side = 0.0f, offLine = 1e9f;
        bool nudgeForward = true;
        if (gunKnown)
        {
            // A point on the target's line of fire short of it: the hull heads there.
            Vector3 to = aim->GetPosition() - gun * 12.0f - tank->GetPosition();
            to.y = 0.0f;
            if (to.Length() > 3.0f)
            {
                to.Normalize();
                side = Vector3::Dot(tank->GetTransform().GetColumn3(0).Normalized(), to);
            }
            Vector3 toTarget = aim->GetPosition() - muzzle;
            toTarget.y = 0.0f;
            const float along = Vector3::Dot(toTarget, gun);
            offLine = along > 0.0f ? (toTarget - gun * along).Length() : 1e9f;
            // Which way along the hull brings the line onto the target: driving forward moves the muzzle by
            // the hull's forward axis, so the target's offset across the line shrinks when that axis leans
            // the same way across the line as the target does.
            const Vector3 across(gun.z, 0.0f, -gun.x);
            Vector3 hullForward = tank->GetTransform().GetColumn3(2) * -1.0f;
            hullForward.y = 0.0f;
            nudgeForward = Vector3::Dot(toTarget, across) * Vector3::Dot(hullForward, across) > 0.0f;
        }
        if (!s.settling)
        {
            ++s.wPasses;
            s.wSimSeconds += FrameTime;
            if (tank && tank->throttleInput > 0.0f)
                ++s.throttledPasses;
        }
        const char* steer = s.settling ? "" : side > 0.05f ? "d" : side < -0.05f ? "a" : "";
        if (s.steering != steer)
        {
            if (*s.steering)
                DriveXdo(std::string("keyup ") + s.steering);
            if (*steer)
                DriveXdo(std::string("keydown ") + steer);
            s.steering = steer;
        }
        // Near the line the tank stops and the turret settles before the shot.
        if (!s.settling && s.stepPasses > 30 && (offLine < 1.0f || s.stepPasses == 240))
        {
            DriveXdo("keyup w");
            s.settling = true;
            s.offLineAtRelease = offLine;
            if (tank)
                s.travelledAtRelease = (tank->GetPosition() - s.start).Length();
        }
        // A tank from full speed coasts some metres on, past the line or short of it: once it stands, taps
        // of W or S (whichever way along the hull closes the gap, longer the wider it is: the hull often
        // crosses the line at a shallow angle) bring the line back onto the target.
        if (tank && s.settling)
        {
            s.stillPasses = (tank->GetPosition() - s.lastPosition).Length() < 0.01f ? s.stillPasses + 1 : 0;
            s.lastPosition = tank->GetPosition();
            if (*s.nudge && ((s.nudgeHeld += FrameTime) >= s.nudgeLength || offLine < 0.2f))
            {
                DriveXdo(std::string("keyup ") + s.nudge);
                s.nudge = "";
            }
            else if (!*s.nudge && s.stillPasses >= 10 && offLine >= 0.4f && s.nudges < 24)
            {
                s.nudgeLength = std::clamp(offLine * 0.16f, 0.07f, 0.5f);
                s.nudge = nudgeForward ? "w" : "s";
                s.nudgeHeld = 0.0f;
                ++s.nudges;
                DriveXdo(std::string("keydown ") + s.nudge);
            }
        }
        // The shot waits for the tank to stand and the spread to close, as a player's aimed shot does.
        float spread = -1.0f;
        const bool settled = GunSettled(tank, &spread) && s.stillPasses >= 10;
        s.onLine = s.settling && !*s.nudge && offLine < 0.4f && settled ? s.onLine + 1 : 0;
        if (s.onLine >= 6 || s.stepPasses == 900)
        {
            s.offLineAtFire = offLine;
            s.spreadAtFire = spread;
            s.passesToFire = s.stepPasses;
            if (tank)
            {
                s.travelled = (tank->GetPosition() - s.start).Length();
                s.clipBefore = ClipRounds(tank);
                if (Weapon* gunWeapon = tank->FindWeaponInSlot(0))
                {
                    Vector3 at, dir;
                    tank->GetWeaponMuzzle(gunWeapon, at, dir, 0);
                    s.muzzleHeight = at.y;
                    s.muzzlePitch = std::asin(std::clamp(dir.Normalized().y, -1.0f, 1.0f));
                }
            }
            DriveXdo("keydown space");
            DriveNext();
        }
        break;
    }
    case DRIVE_FIRE:
        if (TankObject* aim = hangar && hangar->GetTestTank() ? DriveAimTarget(hangar) : nullptr)
            if (aim->model && aim->model->GetTurret())
            {
                TankAsmPart* turret = aim->model->GetTurret();
                const Vector3 centre = Matrix::Multiply(aim->GetTransform(), *turret->GetSecondMatrix())
                                           .TransformPoint(turret->GetLocalBounds().centre);
                s.turretCentreHeight = centre.y;
                for (Projectile* shell : GetLiveProjectiles())
                    if ((shell->position - centre).Length() < s.nearestShell)
                    {
                        s.nearestShell = (shell->position - centre).Length();
                        s.shellHeightAtNearest = shell->position.y;
                    }
            }
        if (s.stepPasses == 6)
            DriveXdo("keyup space");
        if (s.stepPasses == 60)
        {
            if (hangar && hangar->GetTestTank())
                s.clipAfter = ClipRounds(hangar->GetTestTank());
            s.captureDrive = true;
        }
        if (s.driveCaptured && s.stepPasses > 70)
        {
            s.targetsLifeAfter = hangar ? TargetsLife(hangar) : 0.0f;
            DriveXdo("key Escape");
            DriveNext();
        }
        break;
    case DRIVE_END:
        if (hangar && !hangar->IsTestDriveOn() && s.stepPasses > 30)
        {
            s.endedToShownTank = hangar->GetShownTank() != nullptr && hangar->GetTestTank() == nullptr;
            s.captureEnd = true;
            DriveNext();
        }
        break;
    case DRIVE_BACK_AT_MENU:
        if (s.endCaptured)
            DriveNext();
        break;
    default:
        break;
    }
    if (s.step == DRIVE_DONE || s.passes >= kDriveMaxPasses)
        RequestQuit(params);
}

void DriveCapture()
{
    DriveRun& s = g_drive;
    std::vector<uint8_t>* target = nullptr;
    if (s.captureDrive && !s.driveCaptured)
    {
        s.driveCaptured = true;
        target = &s.driveRgba;
    }
    else if (s.captureEnd && !s.endCaptured)
    {
        s.endCaptured = true;
        target = &s.endRgba;
    }
    if (!target)
        return;
    target->resize(size_t(kDriveWidth) * kDriveHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kDriveWidth, kDriveHeight, GL_RGBA, GL_UNSIGNED_BYTE, target->data());
}

void SaveDriveShot(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kDriveWidth, kDriveHeight, 4, rgba.data(), kDriveWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(HangarDriveRun, TheTestDriveDrivesFiresAndEndsBackAtTheMenus)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_TEST_DRIVE", "1", 1);
    const GameRunResult run = RunGameForTest("424245", kDriveWidth, kDriveHeight, &DriveProbe, &DriveCapture);
    unsetenv("KORVANE_TEST_DRIVE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(g_drive.driveStarted) << "the drive did not start after " << g_drive.passes << " passes";
    // Five target spots; a device of tier 1 or more stands three targets there.
    EXPECT_EQ(g_drive.targetCount, g_drive.tier >= 1 ? 3 : 5);
    EXPECT_GT(g_drive.travelled, 1.0f) << "W drives the test tank; W was held " << g_drive.wPasses << " passes ("
                                       << g_drive.wSimSeconds << " s of frame time), the throttle was on in "
                                       << g_drive.throttledPasses << " of them; at W's release the tank had gone "
                                       << g_drive.travelledAtRelease << " m and the target stood "
                                       << g_drive.offLineAtRelease << " m off the gun's line";
    EXPECT_GE(g_drive.clipBefore, 1);
    EXPECT_LT(g_drive.clipAfter, g_drive.clipBefore) << "Space fires the gun";
    // Any loss of life from the shot counts: a shell that does not pierce may still hurt by what it starts.
    EXPECT_LT(g_drive.targetsLifeAfter, g_drive.targetsLifeBefore)
        << "the shells damage the target ahead; the nearest shell passed " << g_drive.nearestShell
        << " m from the aimed turret's centre at height " << g_drive.shellHeightAtNearest << " (the centre's "
        << g_drive.turretCentreHeight << "); the muzzle stood at height " << g_drive.muzzleHeight << ", pitch "
        << g_drive.muzzlePitch << " rad; Space went down after " << g_drive.passesToFire << " passes with the target "
        << g_drive.offLineAtFire << " m off the gun's line and a spread of " << g_drive.spreadAtFire
        << " m per m, after " << g_drive.nudges << " taps to bring it back";
    EXPECT_TRUE(g_drive.endedToShownTank) << "Escape ends the drive and the shown tank is back";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    if (g_drive.driveCaptured)
        SaveDriveShot(run.buildDir / "test_screens" / "hangar_drive.png", g_drive.driveRgba);
    if (g_drive.endCaptured)
        SaveDriveShot(run.buildDir / "test_screens" / "hangar_drive_ended.png", g_drive.endRgba);
    RecordProperty("targets_life",
                   std::to_string(g_drive.targetsLifeBefore) + " -> " + std::to_string(g_drive.targetsLifeAfter));
}
