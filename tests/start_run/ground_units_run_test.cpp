// The running game under Xvfb started with KORVANE_START_MAP=sample_match in free roam (KORVANE_START_MODE=8),
// whose mask alone makes the team-1 ground units: within 30 s of match time the computer car, a physics car by
// its car record, sent off by its navigator, has moved 20 m and a shell of the team-1 cannon has landed near
// the player's tank (placed 35 m before the cannon at the start); a shell of the player's gun then takes the
// car, standing at its goal, to life 0 and it breaks up, one body per breaking part. The match camera chases the car: two frames a few steps apart show its wheels
// turned on and the dust behind it, a third the break-up. The frames go to build/test_screens/
// ground_units_run_*.png, the car's speed at every drawn frame to ground_units_run_drive.csv.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/GameObjects/GroundVehicleModel.h"
#include "Game/GameObjects/GroundVehicleObject.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 360;
constexpr int kMaxPasses = 6000;
constexpr float kWithin = 30.0f;     // match seconds for the drive and the first shell
constexpr float kCarMoves = 20.0f;   // metres
constexpr float kShellNear = 15.0f;  // metres from the player's tank
constexpr float kSecondShotAfter = 0.25f; // match seconds (6 steps) between the two driving shots

// The cannon's shells where they strike.
class CannonShells : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        auto* hit = static_cast<Message_WeaponHit*>(message);
        if (gun && hit->weapon == gun)
            points.push_back(hit->point);
    }
    Weapon* gun = nullptr;
    std::vector<Vector3> points;
};

struct GroundUnitsRun
{
    int passes = 0;
    int framesInMatch = 0;
    float matchStart = -1.0f;
    float matchSeconds = 0.0f;
    bool found = false;
    std::string missing;
    GroundVehicleObject* car = nullptr;
    bool carPhysics = false;
    GroundCanonObject* cannon = nullptr;
    Vector3 carStart;
    float carMoved = 0.0f;
    float carMovedAt = -1.0f;
    float shellNearAt = -1.0f;
    float nearestShell = 1e30f;
    int shells = 0;
    // The two driving shots: the car's speed, its first wheel's spin, the particle quads drawn.
    int drivingShots = 0;
    float drivingShotAt = 0.0f;
    float shotSpeed[2] = {0.0f, 0.0f};
    float shotSpin[2] = {0.0f, 0.0f};
    int shotParticles[2] = {0, 0};
    bool shotFired = false;
    float shotAt = -1.0f;
    bool brokeUp = false;
    int bodies = 0;
    int breaking = 0;
    int brokeAtFrame = 0;
    bool wreckShot = false;
    bool done = false;
    int carShots = 0;
    Vector3 playerAt;
    std::string shellLog;
    std::vector<uint8_t> rgba[3];
    // Each drawn frame: match seconds, the car's speed, steering, throttle and distance from its start.
    std::string trace;
};
GroundUnitsRun g_ground;
CannonShells g_shells;

void GroundUnitsFind(GameMode* mode)
{
    GroundUnitsRun& r = g_ground;
    r.found = true;
    r.car = dynamic_cast<GroundVehicleObject*>(mode->FindObjectByName("gndvehicle_team1_car"));
    r.cannon = dynamic_cast<GroundCanonObject*>(mode->FindObjectByName("gndgun_team1"));
    if (!r.car)
        r.missing += " car";
    if (!r.cannon)
        r.missing += " cannon";
    if (!r.car || !r.cannon)
        return;
    r.carStart = r.car->GetPosition();
    r.carPhysics = r.car->GetPhysicsCar() != nullptr;
    // Sent across the plateau, 100 m west of where it stands.
    GameActor* actor = r.car->GetActor();
    if (auto* driver = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr)
        driver->MoveTo(Vector3(r.carStart.x - 100.0f, r.carStart.y, r.carStart.z), -1.0f);
    else
        r.missing += " car driver";
    // The player's tank 35 m before the cannon, toward the map's middle, facing it: free roam's start is
    // drawn by chance, and a tank far off would leave the cannon shooting at nearer team-0 props.
    if (TankObject* tank = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr)
    {
        const Vector3 gun = r.cannon->GetPosition();
        Vector3 toward(-gun.x, 0.0f, -gun.z);
        toward = toward.Length() > 1e-3f ? toward.Normalized() : Vector3(1.0f, 0.0f, 0.0f);
        const Vector3 at = gun + toward * 35.0f;
        Matrix place = Matrix::MakeRotationY(std::atan2(toward.x, toward.z));
        place.SetTranslation(at);
        tank->SetTransform(place);
    }
    // The match camera chases the car instead of the player's tank.
    if (GameCamera* camera = mode->GetCamera())
        camera->SetTargetObject(r.car);
    g_shells.gun = r.cannon->GetWeapon();
    if (!g_shells.gun)
        r.missing += " cannon gun";
    mode->GetMessageSystem().AddListenerFor(&g_shells, MESSAGE_CATEGORY_GAMEMODE, 5);
}

void GroundUnitsProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    GroundUnitsRun& r = g_ground;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !r.done)
    {
        ++r.framesInMatch;
        const float clock = mode->GetSetupSettings().sessionTime;
        if (r.matchStart < 0.0f)
            r.matchStart = clock;
        r.matchSeconds = clock - r.matchStart;
        if (!r.found)
            GroundUnitsFind(mode);
        GameObject* player = mode->GetPlayerObject();
        if (!r.missing.empty() || !player)
        {
            r.done = true;
            RequestQuit(params);
            return;
        }
        r.playerAt = player->GetPosition();
        const Vector3 p = r.car->GetPosition();
        r.carMoved = std::max(r.carMoved, std::hypot(p.x - r.carStart.x, p.z - r.carStart.z));
        char row[160];
        std::snprintf(row, sizeof(row), "%d,%.3f,%.2f,%.3f,%.3f,%.1f,%d\n", r.framesInMatch, r.matchSeconds,
                      r.car->GetSpeed(), r.car->GetSteerInput(), r.car->GetThrottleInput(),
                      std::hypot(p.x - r.carStart.x, p.z - r.carStart.z), r.car->GetState());
        r.trace += row;
        if (r.carMoved >= kCarMoves && r.carMovedAt < 0.0f)
            r.carMovedAt = r.matchSeconds;
        for (size_t i = size_t(r.shells); i < g_shells.points.size(); ++i)
        {
            const Vector3& at = g_shells.points[i];
            const float d = std::hypot(at.x - player->GetPosition().x, at.z - player->GetPosition().z);
            r.nearestShell = std::min(r.nearestShell, d);
            char line[160];
            std::snprintf(line, sizeof(line), " (%.0f,%.0f,%.0f) at %.1f s;", at.x, at.y, at.z, r.matchSeconds);
            r.shellLog += line;
            if (d <= kShellNear && r.shellNearAt < 0.0f)
                r.shellNearAt = r.matchSeconds;
        }
        r.shells = int(g_shells.points.size());
        // The player's gun fires on the car once all three have happened and the car stands at its goal, or the
        // 30 s are out. (The player's first weapon is a rocket launcher: fired side-on from 15 m at the car
        // driving at 6 m/s, its rockets bend 3-4 m toward the player tank's own aim line and pass ahead of the
        // nose; standing, the car is hit.)
        const bool ready = (r.carMovedAt >= 0.0f && r.shellNearAt >= 0.0f && r.drivingShots == 2 &&
                            std::fabs(r.car->GetSpeed()) < 0.5f) ||
                           r.matchSeconds > kWithin + 5.0f;
        auto* tank = player->AsTank();
        ProjectileGun* gun = tank && tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
        // A shell a second until the car is down (one is enough for the sample gun).
        if (ready && gun && r.car->IsEnabledAndAlive() && r.carShots < 5 &&
            (!r.shotFired || r.matchSeconds - r.shotAt >= 1.0f))
        {
            GroundVehicleModel* model = r.car->GetVehicleModel();
            r.breaking = model ? model->GetBreakingParts().Length() : 0;
            const Vector3 centre = r.car->GetPosition() + Vector3(0.0f, 0.9f, 0.0f);
            const Vector3 from = centre + Vector3(0.0f, 0.0f, 15.0f);
            if (gun->FireAt(from, (centre - from) * (150.0f / 15.0f)))
            {
                r.shotFired = true;
                r.shotAt = r.matchSeconds;
                ++r.carShots;
            }
        }
        if (r.shotFired && !r.brokeUp && r.car->GetState() != 0)
        {
            r.brokeUp = true;
            r.brokeAtFrame = r.framesInMatch;
            if (GroundVehicleModel* model = r.car->GetVehicleModel())
                for (ModelPart* part : model->parts)
                    r.bodies += part->body != nullptr;
        }
        if (r.wreckShot || (r.shotFired && r.matchSeconds - r.shotAt > 10.0f) || r.matchSeconds > kWithin + 20.0f)
        {
            r.done = true;
            RequestQuit(params);
        }
    }
    if (r.passes >= kMaxPasses)
        RequestQuit(params);
}

void GroundUnitsCapture()
{
    GroundUnitsRun& r = g_ground;
    if (!r.car || r.done)
        return;
    // Driving: two frames six steps or more apart once the car is up to speed (by match time: a loaded machine
    // draws a frame every two steps).
    const bool fast = std::fabs(r.car->GetSpeed()) >= 5.0f && r.car->IsEnabledAndAlive();
    GroundVehicleModel* model = r.car->GetVehicleModel();
    if (r.drivingShots < 2 && fast && model && !model->GetWheels().IsEmpty() &&
        (r.drivingShots == 0 || r.matchSeconds - r.drivingShotAt >= kSecondShotAfter - 1e-3f))
    {
        const int i = r.drivingShots++;
        r.drivingShotAt = r.matchSeconds;
        r.shotSpeed[i] = r.car->GetSpeed();
        r.shotSpin[i] = model->GetWheels()[0]->spin;
        r.shotParticles[i] = GameRunParticleQuads();
        GameRunReadFrame(r.rgba[i], kRunWidth, kRunHeight);
    }
    // The break-up a second on.
    if (r.brokeUp && !r.wreckShot && r.framesInMatch - r.brokeAtFrame >= 24)
    {
        r.wreckShot = true;
        GameRunReadFrame(r.rgba[2], kRunWidth, kRunHeight);
    }
}
} // namespace

TEST(GroundUnitsRun, TheTeamOneCarDrivesTheCannonShellsThePlayerAndTheShotCarBreaksUp)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_ground = GroundUnitsRun{};
    g_shells.points.clear();
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult run = RunGameForTest("424105", kRunWidth, kRunHeight, &GroundUnitsProbe, &GroundUnitsCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    const GroundUnitsRun& r = g_ground;
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "ground_units_run_drive_1.png", r.rgba[0]);
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "ground_units_run_drive_2.png", r.rgba[1]);
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "ground_units_run_breakup.png", r.rgba[2]);
    std::error_code made;
    std::filesystem::create_directories(run.buildDir / "test_screens", made);
    if (std::FILE* csv = std::fopen((run.buildDir / "test_screens" / "ground_units_run_drive.csv").c_str(), "w"))
    {
        std::fprintf(csv, "frame,match_s,speed,steer,throttle,moved,state\n%s", r.trace.c_str());
        std::fclose(csv);
    }
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(r.found) << "the match never ran (" << r.passes << " passes)";
    ASSERT_EQ(r.missing, "") << "free roam on the sample match lacks:" << r.missing;
    std::printf("ground units run: car moved %.1f m (20 m at %.1f s), %d cannon shells, nearest %.1f m (at %.1f s), "
                "shot at %.1f s, %d of %d parts thrown\n",
                r.carMoved, r.carMovedAt, r.shells, r.nearestShell, r.shellNearAt, r.shotAt, r.bodies, r.breaking);
    EXPECT_GE(r.carMovedAt, 0.0f) << "the car moved " << r.carMoved << " m";
    EXPECT_LE(r.carMovedAt, kWithin);
    EXPECT_GE(r.shellNearAt, 0.0f) << r.shells << " shells, the nearest " << r.nearestShell << " m off the tank at "
                                    << r.playerAt.x << "," << r.playerAt.y << "," << r.playerAt.z << ":" << r.shellLog;
    EXPECT_LE(r.shellNearAt, kWithin);
    ASSERT_TRUE(r.shotFired);
    ASSERT_TRUE(r.brokeUp) << "the player's shell took the car to life 0";
    EXPECT_GT(r.breaking, 4);
    EXPECT_EQ(r.bodies, r.breaking) << "one body per breaking part";
    EXPECT_TRUE(r.wreckShot);
    EXPECT_LE(r.carShots, 5);
    // The car drives by its car record, as it does after the menus loaded the records: a match started on its
    // own once ran it without, sliding kinematically at up to 20 m/s, and a car that drove by its record
    // (records left loaded by an earlier run in the process) stayed under dust speed.
    EXPECT_TRUE(r.carPhysics) << "the car drives as a physics car";
    ASSERT_EQ(r.drivingShots, 2) << "the car never drove at 5 m/s before the camera (see "
                                    "test_screens/ground_units_run_drive.csv)";
    EXPECT_NE(r.shotSpin[0], r.shotSpin[1]) << "the wheels turn";
    EXPECT_GT(r.shotParticles[0] + r.shotParticles[1], 0) << "dust (and exhaust) drawn behind the car";
}
