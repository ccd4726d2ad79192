// Wheeled ground vehicles, ground cannons and artillery: the rule tables (angle wrapping, the aiming share,
// the barrel limit from its name, the artillery's ranges, the engine pitch bands, the computer driver), then
// the sample car and truck on the hills map as a match steps them: a released kinematic truck rolls to a stop,
// a computer-driven physics car reaches a point 150 m off, a car at life 0 throws its parts and sinks; a
// cannon's muzzle follows its angles and it leaves one wreck; a computer's cannon closes its share of the
// correction a step, and a unit's AI takes the skill its map text writes. The mended edges (no direction to
// turn to, a gun without its clip or weapon, a tank wreck without its build) are one table. The map factory's
// two edge cases close the file.
#include "TankFixture.h"

#include "Game/Configs/CarCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/WeaponParams.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/GroundCanonModel.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/GameObjects/GroundVehicleModel.h"
#include "Game/GameObjects/GroundVehicleObject.h"
#include "Game/GameObjects/PhysicsCar.h"
#include "SampleVehicleModels.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameObjects/WreckObject.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/PhysicsBody.h"
#include "support/Pi.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kCannonModel = "data/models/vehicles/sample_cannon.POD";
constexpr const char* kArtilleryModel = "data/models/vehicles/artilery1.POD";

// A gun's aiming AI that asks for the corrections the test sets.
class AskedCorrectionAI : public ProjectileWeaponAI
{
public:
    void Ask(float yaw, float pitch)
    {
        m_outputYaw = yaw;
        m_outputPitch = pitch;
    }
};

bool Finite(const Matrix& m)
{
    for (float v : m.m)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool Finite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The largest difference of the rotation rows of two transforms.
float RotationDifference(const Matrix& a, const Matrix& b)
{
    float most = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::fabs(a.m[r * 4 + c] - b.m[r * 4 + c]));
    return most;
}

int g_groundUnitReports = 0;
std::string g_groundUnitReportText;
int CountGroundUnitReport(const char* text, const char*)
{
    ++g_groundUnitReports;
    g_groundUnitReportText = text ? text : "";
    return ASSERT_ANSWER_CONTINUE;
}
} // namespace

TEST(GroundUnitRules, AnglesWrapIntoTheHalfOpenTurn)
{
    const struct
    {
        float in, out;
    } rows[] = {{1.5f * kPi, -0.5f * kPi}, {-kPi, kPi}, {kPi, kPi}, {0.25f, 0.25f},
                {-2.5f * kPi, -0.5f * kPi}, {4.5f * kPi, 0.5f * kPi}, {NAN, 0.0f}, {INFINITY, 0.0f}};
    for (const auto& r : rows)
    {
        EXPECT_NEAR(WrapCanonAngle(r.in), r.out, 1e-5f) << r.in;
        EXPECT_NEAR(WrapAnglePi(r.in), r.out, 1e-5f) << r.in;
    }
}

// The vehicle model keeps its wheels in the part list it deletes as ModelPart pointers (the sanitizer build
// reported a type mismatch there at every vehicle's end).
TEST(GroundUnitRules, AWheelIsDeletedWholeThroughItsPartPointer)
{
    EXPECT_TRUE(std::has_virtual_destructor_v<ModelPart>);
    std::unique_ptr<ModelPart> part(new WheelPart(nullptr));
    part.reset();
}

TEST(GroundUnitRules, AimingShareGrowsWithSkillAndBarrelLimitComesFromTheName)
{
    EXPECT_NEAR(CanonAimShare(kPi / 2.0f, 1.0f / 24.0f, 0.0f), kPi / 96.0f, 1e-6f);
    EXPECT_NEAR(CanonAimShare(kPi / 2.0f, 1.0f / 24.0f, 1.0f), kPi / 48.0f, 1e-6f);
    EXPECT_FLOAT_EQ(CanonAimShare(kPi / 2.0f, 10.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CanonAimShare(kPi / 2.0f, NAN, 1.0f), 0.0f);
    const struct
    {
        const char* name;
        float limit;
    } names[] = {{"oh_pitch_barrel_30", 0.5236f}, {"oh_pitch_5", 5.0f * 0.017453292f}, {"oh_pitch", 2.0f * kPi},
                 {"oh_pitch_barrel", 2.0f * kPi}, {"oh_pitch_", 2.0f * kPi}, {nullptr, 2.0f * kPi}};
    for (const auto& n : names)
        EXPECT_NEAR(CanonPitchLimitFromName(n.name), n.limit, 1e-4f) << (n.name ? n.name : "(none)");
}

TEST(GroundUnitRules, ArtilleryRangesStartWhereTheLastOneLeftOff)
{
    const struct
    {
        float frame;
        bool raising;
        float start;
    } rows[] = {
        {50.0f, true, 28.0f},  {44.0f, true, 34.0f},  {54.0f, true, 24.0f}, {30.0f, true, 30.0f},
        {0.0f, true, 24.0f},   {40.0f, true, 24.0f},  {28.0f, false, 50.0f}, {24.0f, false, 54.0f},
        {48.0f, false, 48.0f}, {60.0f, false, 54.0f}, {0.0f, false, 54.0f},  {40.0f, false, 54.0f},
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(ArtileryStartFrame(r.frame, r.raising), r.start) << r.frame << " " << r.raising;
}

TEST(GroundUnitRules, EnginePitchChangesGearAtSixTenAndFifteen)
{
    const struct
    {
        float speed, pitch;
    } rows[] = {{0.0f, 0.0017f}, {5.99f, 0.998f}, {6.0f, 0.5f}, {8.0f, 0.75f}, {9.99f, 0.999f}, {10.0f, 0.5f},
                {15.0f, 0.5f},   {22.5f, 0.75f},  {30.0f, 1.0f}, {80.0f, 1.0f},  {-6.0f, 1.0f},  {-2.5f, 0.5f}};
    for (const auto& r : rows)
        EXPECT_NEAR(GroundVehicleEnginePitch(r.speed), r.pitch, 2e-3f) << r.speed;
}

TEST(GroundUnitRules, ComputerDriverNeverDividesByNothing)
{
    CarCfg empty;
    empty.mass = empty.maxMovePower = empty.maxFwdSpeed = empty.minBkwdSpeed = 0.0f;
    CarCfg car;
    car.SetDefaults();
    car.physicsType = 1;
    const struct
    {
        const CarCfg* config;
        float a, d, w, speed, dirY, dt;
    } rows[] = {
        {&empty, 0.3f, 50.0f, 1e30f, 0.0f, 0.0f, 1.0f / 24.0f}, {&empty, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {&car, 0.0f, 0.0f, 1e30f, 0.0f, 0.0f, 0.0f},            {&car, NAN, INFINITY, NAN, 3.0f, 0.0f, 1.0f / 24.0f},
        {&car, -0.5f, -20.0f, 1e30f, -2.0f, 1.0f, 1.0f / 24.0f},
    };
    for (const auto& r : rows)
    {
        const GroundVehicleDrive drive = GroundVehicleComputerDrive(r.a, r.d, r.w, *r.config, r.speed, r.dirY, 0.5f, r.dt);
        EXPECT_TRUE(std::isfinite(drive.steer) && std::isfinite(drive.throttle)) << r.a << " " << r.d;
        EXPECT_LE(std::fabs(drive.steer), 1.0f);
        EXPECT_LE(std::fabs(drive.throttle), 1.0f);
    }
    // Far off and straight ahead a standing car asks for throttle; a point behind asks to reverse.
    EXPECT_GT(GroundVehicleComputerDrive(0.0f, 100.0f, 1e30f, car, 0.0f, 0.0f, 1.0f, 1.0f / 24.0f).throttle, 0.0f);
    CarCfg tracks = car;
    tracks.physicsType = 0;
    EXPECT_LT(GroundVehicleComputerDrive(0.0f, -100.0f, 1e30f, tracks, 0.0f, 0.0f, 1.0f, 1.0f / 24.0f).throttle, 0.0f);
}

class GroundUnitsTest : public HillsFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CarMgr::GetInstance().LoadAll();
        BuildDefinitionPrototypes();
    }
    void TearDown() override
    {
        actors.clear();
        CarMgr::GetInstance().Clear();
        HillsFixture::TearDown();
    }
    // A vehicle of the model placed on the ground at (x, z), heading -Z.
    GroundVehicleObject* MakeVehicle(const char* modelFile, bool noPhysics, int carId, float x, float z)
    {
        auto def = std::make_unique<GroundVehicleDef>();
        def->SetName("car");
        def->team = 1;
        def->carId = carId;
        def->noPhysics = noPhysics;
        def->aiDifficulty = 1.0f;
        def->SetModel(LoadModel(modelFile));
        def->SetPosition(Vector3(x, terrain->GetHeight(x, z) + (noPhysics ? 0.0f : 0.6f), z));
        auto* vehicle = dynamic_cast<GroundVehicleObject*>(mode->CreateObject(def.get(), nullptr));
        defs.push_back(std::move(def));
        if (vehicle)
            vehicle->SetEnabled(true);
        return vehicle;
    }
    // A computer actor for the object, with its own AI installed.
    GameActor* Drive(GameObject* object)
    {
        auto actor = std::make_unique<GameActor>();
        actor->SetObject(object);
        object->SetActor(actor.get());
        object->SetupAI();
        actors.push_back(std::move(actor));
        return actors.back().get();
    }
    void MatchStep()
    {
        FrameTime = kTankStep;
        for (auto& actor : actors)
            actor->Update();
        RequestQueue::UpdateAll();
        mode->UpdateObjects();
        World()->Step(false);
    }

    // An unarmed field gun of team 1 on the hills, from the generated model; none when the model is missing.
    ArtileryObject* MakeArtillery()
    {
        auto def = std::make_unique<ArtileryDef>();
        def->SetName("artillery");
        def->team = 1;
        def->weaponId = 0;
        def->model = LoadModel("data/models/vehicles/artilery1.POD");
        if (!def->model)
            return nullptr;
        def->SetPosition(Vector3(-5.0f, terrain->GetHeight(-5.0f, 5.0f), 5.0f));
        auto* gun = dynamic_cast<ArtileryObject*>(mode->CreateObject(def.get(), nullptr));
        canonDefs.push_back(std::move(def));
        return gun;
    }

    std::vector<std::unique_ptr<GroundVehicleDef>> defs;
    std::vector<std::unique_ptr<GroundCanonDef>> canonDefs;
    std::vector<std::unique_ptr<GameActor>> actors;
};

TEST_F(GroundUnitsTest, ReleasedKinematicTruckRollsToAStopInFourSeconds)
{
    GroundVehicleObject* truck = MakeVehicle(kTruckModel, true, 2, 0.0f, 0.0f);
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(truck->IsNoPhysics());
    EXPECT_EQ(truck->GetPhysicsCar(), nullptr);
    ASSERT_NE(truck->GetPhysicsBody(), nullptr);
    EXPECT_TRUE(truck->GetPhysicsBody()->IsKinematic());
    truck->SetMaxSpeed(30.0f);
    truck->SetSpeed(20.0f);
    truck->SetDriveInput(0.0f, 0.0f);
    const Vector3 start = truck->GetPosition();
    int steps = 0;
    while (truck->GetSpeed() > 0.0f && steps < 24 * 10)
    {
        MatchStep();
        ++steps;
    }
    EXPECT_NEAR(steps * kTankStep, 4.0f, kTankStep + 1e-4f);
    EXPECT_EQ(truck->GetSpeed(), 0.0f);
    // 20 m/s braking at 5 m/s^2 covers 40 m, along the ground.
    const Vector3 end = truck->GetPosition();
    EXPECT_NEAR(std::hypot(end.x - start.x, end.z - start.z), 40.0f, 1.5f);
    EXPECT_NEAR(end.y, terrain->GetHeight(end.x, end.z), 0.05f);
    // Reversing neither goes faster than 5 nor slows by itself.
    truck->SetDriveInput(0.0f, -1.0f);
    for (int i = 0; i < 24 * 5; ++i)
        MatchStep();
    EXPECT_FLOAT_EQ(truck->GetSpeed(), -5.0f);
    truck->SetDriveInput(0.0f, 0.0f);
    MatchStep();
    EXPECT_FLOAT_EQ(truck->GetSpeed(), -5.0f);
}

TEST_F(GroundUnitsTest, PhysicsVehicleWithoutItsCarRecordRunsWithoutPhysics)
{
    GroundVehicleObject* car = MakeVehicle(kCarModel, false, 77, 10.0f, 10.0f);
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->IsNoPhysics());
    EXPECT_EQ(car->GetPhysicsCar(), nullptr);
    GroundVehicleObject* physical = MakeVehicle(kCarModel, false, 1, -10.0f, 10.0f);
    ASSERT_NE(physical, nullptr);
    EXPECT_FALSE(physical->IsNoPhysics());
    ASSERT_NE(physical->GetPhysicsCar(), nullptr);
    EXPECT_EQ(physical->GetPhysicsBody(), physical->GetPhysicsCar()->GetChassis());
}

TEST_F(GroundUnitsTest, ModelPartsComeFromTheMeshNames)
{
    GroundVehicleObject* car = MakeVehicle(kCarModel, true, 1, 0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    GroundVehicleModel* model = car->GetVehicleModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetBodyPart(), nullptr);
    ASSERT_EQ(model->GetWheels().Length(), 4);
    // Front wheels (at -Z) steer, the right ones sit at +X.
    int steered = 0, right = 0;
    for (WheelPart* wheel : model->GetWheels())
    {
        steered += wheel->steered;
        right += wheel->rightSide;
    }
    EXPECT_EQ(steered, 2);
    EXPECT_EQ(right, 2);
    EXPECT_NE(model->GetWeaponPart(), nullptr);
    ASSERT_NE(model->GetMuzzlePart(), nullptr);
    EXPECT_FALSE(model->GetMuzzlePart()->visible);

    GroundVehicleObject* truck = MakeVehicle(kTruckModel, true, 2, 20.0f, 0.0f);
    ASSERT_NE(truck, nullptr);
    GroundVehicleModel* truckModel = truck->GetVehicleModel();
    ASSERT_NE(truckModel, nullptr);
    EXPECT_EQ(truckModel->GetWheels().Length(), 6);
    ASSERT_EQ(truckModel->GetCanvasParts().Length(), 3);
    // Driving: the canvas frames cycle above 3 m/s, one shown at a time, and the spin stays within a turn.
    truck->SetMaxSpeed(12.0f);
    truck->SetDriveInput(0.5f, 1.0f);
    int frameChanges = 0, lastShown = -1;
    for (int i = 0; i < 24 * 8; ++i)
    {
        MatchStep();
        int shown = -1, count = 0;
        for (int k = 0; k < 3; ++k)
            if (truckModel->GetCanvasParts()[k]->visible)
                shown = k, ++count;
        ASSERT_EQ(count, 1);
        frameChanges += shown != lastShown && lastShown >= 0;
        lastShown = shown;
        for (WheelPart* wheel : truckModel->GetWheels())
            ASSERT_TRUE(wheel->spin > -kPi - 1e-5f && wheel->spin <= kPi + 1e-5f);
    }
    EXPECT_GT(frameChanges, 10);
    // Steering right turns the front wheels' parts about the up axis; the rear ones stay straight.
    for (WheelPart* wheel : truckModel->GetWheels())
    {
        const Vector3 axle = wheel->world.GetColumn3(0);
        if (wheel->steered)
        {
            EXPECT_GT(std::fabs(axle.z), 0.05f);
        }
        else
        {
            EXPECT_LT(std::fabs(axle.z), 1e-3f);
        }
    }
}

TEST_F(GroundUnitsTest, ComputerCarReachesAPointFarOff)
{
    UseHillsNavigation();
    GroundVehicleObject* car = MakeVehicle(kCarModel, false, 0, -60.0f, -40.0f);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetPhysicsCar(), nullptr);
    GameActor* actor = Drive(car);
    auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController());
    ASSERT_NE(controller, nullptr);
    const Vector3 goal(80.0f, terrain->GetHeight(80.0f, 20.0f), 20.0f);
    const Vector3 start = car->GetPosition();
    ASSERT_GT(std::hypot(goal.x - start.x, goal.z - start.z), 150.0f);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    controller->MoveTo(goal, -1.0f);
    std::FILE* csv = OpenDriveTrace(root, "ground_car_drive.csv", "step,x,z,steer,throttle,speed,distance");
    float closest = 1e30f;
    for (int i = 0; i < 24 * 90 && closest > AI_MOVE_ARRIVAL_RADIUS + 5.0f; ++i)
    {
        MatchStep();
        const Vector3 p = car->GetPosition();
        const float distance = std::hypot(goal.x - p.x, goal.z - p.z);
        closest = std::min(closest, distance);
        if (csv)
            std::fprintf(csv, "%d,%.2f,%.2f,%.3f,%.3f,%.2f,%.2f\n", i, p.x, p.z, car->GetSteerInput(),
                         car->GetThrottleInput(), car->GetSpeed(), distance);
    }
    if (csv)
        std::fclose(csv);
    EXPECT_LT(closest, AI_MOVE_ARRIVAL_RADIUS + 5.0f);
}

TEST_F(GroundUnitsTest, CarAtLifeZeroThrowsItsPartsSinksAndBecomesAWreck)
{
    GroundVehicleObject* car = MakeVehicle(kCarModel, false, 1, 0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    GroundVehicleModel* model = car->GetVehicleModel();
    ASSERT_NE(model, nullptr);
    const int breaking = model->GetBreakingParts().Length();
    ASSERT_GT(breaking, 4);
    car->SetLife(0.0f);
    MatchStep();
    ASSERT_EQ(car->GetState(), GAMEOBJECT_DESTROYED);
    int bodies = 0;
    for (ModelPart* part : model->parts)
        bodies += part->body != nullptr;
    // One body per breaking part that has a mesh.
    EXPECT_EQ(bodies, breaking);
    EXPECT_TRUE(model->IsExploded());
    const float y0 = car->GetTransform().m[13];
    int steps = 1;
    while (car->GetState() == GAMEOBJECT_DESTROYED && steps < 24 * 12)
    {
        MatchStep();
        ++steps;
    }
    EXPECT_EQ(car->GetState(), GAMEOBJECT_WRECK);
    EXPECT_NEAR(steps * kTankStep, 10.0f, 2.0f * kTankStep);
    EXPECT_NEAR(y0 - car->GetTransform().m[13], 4.0f, 2.0f * kTankStep);
    // Respawning takes the bodies away; the wheels turn again as it drives.
    car->Respawn();
    for (ModelPart* part : model->parts)
        EXPECT_EQ(part->body, nullptr);
    EXPECT_FALSE(model->IsExploded());
    ASSERT_FALSE(model->GetWheels().IsEmpty());
    WheelPart* wheel = model->GetWheels()[0];
    const Matrix before = wheel->world;
    car->SetDriveInput(0.0f, 1.0f);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    EXPECT_NE(wheel->world, before);
}

// The match ends while the thrown parts still fly: the parts' bodies leave the world before it goes.
TEST_F(GroundUnitsTest, MatchEndsWhileThePartsFly)
{
    GroundVehicleObject* car = MakeVehicle(kCarModel, false, 1, 0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    MatchStep();
    car->SetLife(0.0f);
    MatchStep();
    ASSERT_EQ(car->GetState(), GAMEOBJECT_DESTROYED);
    ASSERT_NE(car->GetVehicleModel()->GetBodyPart()->body, nullptr);
    SetCurrentGameMode(nullptr);
    mode = nullptr;
}

TEST_F(GroundUnitsTest, CannonMuzzleFollowsItsAnglesAndItLeavesOneWreck)
{
    GroundCanonDef def;
    def.SetName("gun");
    def.team = 1;
    def.weaponId = 0;
    def.model = LoadModel(kCannonModel);
    ASSERT_NE(def.model, nullptr);
    def.SetPosition(Vector3(5.0f, terrain->GetHeight(5.0f, 5.0f), 5.0f));
    auto* cannon = dynamic_cast<GroundCanonObject*>(mode->CreateObject(&def, nullptr));
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->GetWeapon(), nullptr); // weapon id 0 arms nothing
    GroundCanonModel* model = cannon->GetCanonModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->yawPart, nullptr);
    ASSERT_NE(model->pitchPart, nullptr);
    ASSERT_NE(model->muzzlePart, nullptr);
    EXPECT_NEAR(model->pitchLimit, 0.5236f, 1e-4f);
    EXPECT_NEAR(model->yawLimit, 2.0f * kPi, 1e-5f);

    cannon->SetYaw(1.5f * kPi);
    EXPECT_NEAR(cannon->GetYaw(), -0.5f * kPi, 1e-5f);
    cannon->SetYaw(-kPi);
    EXPECT_NEAR(cannon->GetYaw(), kPi, 1e-5f);
    // Turned a quarter to the left and raised: the muzzle points along -X and up, and stands off to the left.
    cannon->SetYaw(0.5f * kPi);
    cannon->SetPitch(0.3f);
    MatchStep();
    const Vector3 d = cannon->GetWeaponMountDirection(nullptr);
    EXPECT_NEAR(d.x, -std::cos(0.3f), 0.02f);
    EXPECT_NEAR(d.y, std::sin(0.3f), 0.02f);
    EXPECT_NEAR(d.z, 0.0f, 0.02f);
    EXPECT_LT(cannon->GetMuzzleOffset().x, -0.5f);

    cannon->SetState(GAMEOBJECT_WRECK);
    GameObject* wreck = cannon->GetWreck();
    ASSERT_NE(wreck, nullptr);
    cannon->SetState(GAMEOBJECT_DESTROYED);
    cannon->SetState(GAMEOBJECT_WRECK);
    EXPECT_EQ(cannon->GetWreck(), wreck);
    int wrecks = 0;
    for (GameObject* o : mode->GetObjects())
        wrecks += dynamic_cast<WreckObject*>(o) != nullptr;
    EXPECT_EQ(wrecks, 1);
    // The wreck shows the base and the turret only.
    GameObjectModel* look = wreck->GetObjectModel();
    ASSERT_NE(look, nullptr);
    for (ModelPart* part : look->parts)
    {
        if (part->name && std::strncmp(part->name, "oh_pitch", 8) == 0)
        {
            EXPECT_FALSE(part->visible);
        }
    }
}

TEST_F(GroundUnitsTest, ArtilleryRaisesByItsFramesAndHoldsThere)
{
    ArtileryObject* gun = MakeArtillery();
    ASSERT_NE(gun, nullptr);
    ArtileryModel* model = gun->GetArtileryModel();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->HasClip());
    ASSERT_NE(model->muzzlePart, nullptr);
    ASSERT_NE(model->yawPart, nullptr);
    // The far twin is hidden at detail 0.
    for (ModelPart* part : model->parts)
    {
        if (part->name && std::strstr(part->name, "LOD"))
        {
            EXPECT_FALSE(part->visible);
        }
    }
    MatchStep();
    EXPECT_NEAR(gun->GetPitch(), 0.0f, 0.01f);
    gun->SetPitch(0.3f);
    MatchStep();
    ASSERT_TRUE(model->playing);
    EXPECT_EQ(model->mode, ARTILERY_RAISING);
    // Speed 1: the clip time advances by dt^2 = 1/576 a step.
    const float t0 = model->time;
    MatchStep();
    EXPECT_NEAR(model->time - t0, 1.0f / 576.0f, 1e-6f);
    for (int i = 0; i < 24 * 40 && model->playing; ++i)
        MatchStep();
    EXPECT_FALSE(model->playing);
    EXPECT_NEAR(gun->GetPitch(), 0.3f, 0.07f);
    EXPECT_GT(gun->GetWeaponMountDirection(nullptr).y, 0.2f);
    // Told lower, it plays the lowering range from the mirrored frame.
    const float frame = model->lastFrame;
    gun->SetPitch(0.0f);
    MatchStep();
    EXPECT_EQ(model->mode, ARTILERY_LOWERING);
    EXPECT_NEAR(model->time * 24.0f, 78.0f - frame, 0.2f);
    // Firing plays the fire range at 1 / step: 1/24 of clip time a step, and no new range starts meanwhile.
    model->PlayFireAnimation(24.0f);
    const float f0 = model->time;
    MatchStep();
    EXPECT_NEAR(model->time - f0, 1.0f / 24.0f, 1e-5f);
    EXPECT_EQ(model->mode, ARTILERY_FIRING);
}

// Fired part-way up its raise, the field gun's barrel recoils along the elevation it has and comes back to it:
// the fire range (authored at the top of the raise) neither throws it up for the shot nor leaves it there.
TEST_F(GroundUnitsTest, ArtilleryFiresAtTheElevationItHas)
{
    ArtileryObject* gun = MakeArtillery();
    ASSERT_NE(gun, nullptr);
    ArtileryModel* model = gun->GetArtileryModel();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->HasClip());
    MatchStep();
    gun->SetPitch(0.3f);
    for (int i = 0; i < 24 * 40 && (i < 2 || model->playing); ++i)
        MatchStep();
    ASSERT_FALSE(model->playing);
    const float raised = gun->GetPitch();
    ASSERT_NEAR(raised, 0.3f, 0.07f);
    ASSERT_LT(raised, 0.5f) << "part-way up: the top of the raise is 0.6";
    const Vector3 muzzle = model->muzzlePosition;
    model->PlayFireAnimation(24.0f);
    float recoil = 0.0f;
    // The fire range is 10 frames at a frame a step (its end reached in the 10th or, by float sums, the 11th).
    int steps = 0;
    for (; steps < 12 && model->mode == ARTILERY_FIRING; ++steps)
    {
        MatchStep();
        SCOPED_TRACE(steps);
        EXPECT_NEAR(gun->GetPitch(), raised, 0.01f) << "the barrel keeps its elevation while it fires";
        recoil = std::max(recoil, (model->muzzlePosition - muzzle).Length());
    }
    EXPECT_GT(recoil, 0.2f) << "it recoils";
    EXPECT_LE(steps, 11);
    EXPECT_EQ(model->mode, ARTILERY_IDLE) << "the range is over";
    EXPECT_LT((model->muzzlePosition - muzzle).Length(), 0.01f) << "and it runs out again";
    // No lowering from the top of the raise follows the shot.
    for (int i = 0; i < 4; ++i)
    {
        MatchStep();
        EXPECT_NEAR(gun->GetPitch(), raised, 0.01f);
    }
}

// The game's own mode makes the weapons of the weapon list.
class GroundUnitsKelvoTest : public GroundUnitsTest
{
protected:
    GameMode* MakeMode() override { return new GameModeKelvo(); }
    void SetUp() override
    {
        GroundUnitsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WeaponMgr::GetInstance().LoadAll();
    }
    void TearDown() override
    {
        GroundUnitsTest::TearDown();
        // After the objects: their weapons read the weapon records as they go, and a field gun's stack names
        // the card definitions.
        WeaponMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
};

// A weapon key the list does not hold arms nothing (the mode would make its default gun of it); a listed one
// arms the gun and the armed car, whose muzzle turns with the turret.
TEST_F(GroundUnitsKelvoTest, UnknownWeaponKeyArmsNothing)
{
    ASSERT_NE(WeaponMgr::GetInstance().FindWeapon(1), nullptr);
    ASSERT_EQ(WeaponMgr::GetInstance().FindWeapon(99), nullptr);
    for (int id : {99, 1})
    {
        GroundCanonDef def;
        def.SetName("gun");
        def.weaponId = id;
        def.model = LoadModel(kCannonModel);
        def.SetPosition(Vector3(5.0f, terrain->GetHeight(5.0f, 5.0f), 5.0f));
        auto* cannon = dynamic_cast<GroundCanonObject*>(mode->CreateObject(&def, nullptr));
        ASSERT_NE(cannon, nullptr);
        EXPECT_EQ(cannon->GetWeapon() != nullptr, id == 1) << id;
    }
    defs.push_back(std::make_unique<GroundVehicleDef>());
    GroundVehicleDef* carDef = defs.back().get();
    carDef->SetName("armed car");
    carDef->weapon = 99;
    carDef->SetModel(LoadModel(kCarModel));
    carDef->SetPosition(Vector3(0.0f, terrain->GetHeight(0.0f, 0.0f), 0.0f));
    auto* unarmed = dynamic_cast<GroundVehicleObject*>(mode->CreateObject(carDef, nullptr));
    ASSERT_NE(unarmed, nullptr);
    EXPECT_EQ(unarmed->GetWeapon(), nullptr);
    carDef->weapon = 1;
    auto* armed = dynamic_cast<GroundVehicleObject*>(mode->CreateObject(carDef, nullptr));
    ASSERT_NE(armed, nullptr);
    ASSERT_NE(armed->GetWeapon(), nullptr);
    // Turned to a target on the left, the gun's muzzle points left.
    armed->SetAutoAim(true);
    GroundVehicleObject* mark = MakeVehicle(kTruckModel, true, 2, -40.0f, 0.0f);
    ASSERT_NE(mark, nullptr);
    armed->SetTarget(mark);
    for (int i = 0; i < 48; ++i)
        MatchStep();
    Vector3 at, along;
    armed->GetWeaponMuzzle(armed->GetWeapon(), at, along, 0);
    EXPECT_LT(along.x, -0.9f);
    EXPECT_LT(at.x, armed->GetPosition().x);
}

// Each step a computer's cannon turns by its share of the correction its weapon AI asks for: pi/96 of it at
// skill 0 (turn rate pi/2, 1/24 s steps), twice that at skill 1.
TEST_F(GroundUnitsKelvoTest, SteppingCannonClosesItsShareOfTheCorrectionEachStep)
{
    const struct
    {
        float skill, share;
    } rows[] = {{0.0f, kPi / 96.0f}, {1.0f, kPi / 48.0f}};
    float x = -20.0f;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.skill);
        canonDefs.push_back(std::make_unique<GroundCanonDef>());
        GroundCanonDef& def = *canonDefs.back();
        def.SetName("gun");
        def.weaponId = 1;
        def.aiDifficulty = r.skill;
        def.model = LoadModel(kCannonModel);
        def.SetPosition(Vector3(x, terrain->GetHeight(x, 20.0f), 20.0f));
        x += 40.0f;
        auto* cannon = dynamic_cast<GroundCanonObject*>(mode->CreateObject(&def, nullptr));
        ASSERT_NE(cannon, nullptr);
        ASSERT_NE(cannon->GetWeapon(), nullptr);
        cannon->SetEnabled(true);
        Drive(cannon);
        auto* ai = new AskedCorrectionAI();
        cannon->GetWeapon()->SetWeaponAI(ai);
        // Turning to yaw 1 and pitch 0.3 (within the barrel's 30 degrees) from rest.
        const float goalYaw = 1.0f, goalPitch = 0.3f;
        float yawLeft = goalYaw - cannon->GetYaw(), pitchLeft = goalPitch - cannon->GetPitch();
        ASSERT_NEAR(yawLeft, 1.0f, 1e-6f);
        const int steps = 24;
        for (int i = 0; i < steps; ++i)
        {
            ai->Ask(yawLeft, pitchLeft);
            MatchStep();
            const float yawNow = goalYaw - cannon->GetYaw(), pitchNow = goalPitch - cannon->GetPitch();
            ASSERT_NEAR(yawNow, yawLeft * (1.0f - r.share), 1e-5f) << "step " << i;
            ASSERT_NEAR(pitchNow, pitchLeft * (1.0f - r.share), 1e-5f) << "step " << i;
            yawLeft = yawNow;
            pitchLeft = pitchNow;
        }
        EXPECT_NEAR(yawLeft, std::pow(1.0f - r.share, float(steps)), 1e-4f);
        // The muzzle the weapon fires from turned with the angles.
        const Vector3 d = cannon->GetWeaponMountDirection(nullptr);
        EXPECT_NEAR(std::atan2(-d.x, -d.z), cannon->GetYaw(), 0.02f);
    }
}

// The skill a map writes for a unit ("aiDifficulty" of its definition, read from the map's text) is the skill
// its computer driver's AI takes, clamped to 0..1: the game factory's actor with the unit's own AI, the AI
// installed again and a later re-attachment all take it. A definition that leaves the key out asks for the top skill (its default
// is 100); a computer slot written -1 drives nothing.
TEST_F(GroundUnitsKelvoTest, TheSkillWrittenForAUnitIsTheSkillItsAITakes)
{
    const struct
    {
        const char* text;
        bool driven;
        float skill;
    } rows[] = {{"aiDifficulty = 0.25;", true, 0.25f}, {"aiDifficulty = 0;", true, 0.0f},
                {"aiDifficulty = 1.5;", true, 1.0f},   {"", true, 1.0f},
                {"aiDifficulty = -1;", false, 0.0f}};
    KelvoMapFactory factory;
    float x = -40.0f;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.text);
        defs.push_back(std::make_unique<GroundVehicleDef>());
        GroundVehicleDef& carDef = *defs.back();
        canonDefs.push_back(std::make_unique<GroundCanonDef>());
        GroundCanonDef& gunDef = *canonDefs.back();
        for (ActorDef* def : {static_cast<ActorDef*>(&carDef), static_cast<ActorDef*>(&gunDef)})
        {
            ScriptReader reader;
            reader.SetText("def", r.text);
            ASSERT_TRUE(def->ParseProperties(reader));
            ASSERT_EQ(def->actorId, -1);
        }
        carDef.SetName("car");
        carDef.noPhysics = true;
        carDef.SetModel(LoadModel(kCarModel));
        carDef.SetPosition(Vector3(x, terrain->GetHeight(x, -20.0f), -20.0f));
        gunDef.SetName("gun");
        gunDef.weaponId = 1;
        gunDef.model = LoadModel(kCannonModel);
        gunDef.SetPosition(Vector3(x, terrain->GetHeight(x, 20.0f), 20.0f));
        x += 20.0f;
        for (ObjectDef* def : {static_cast<ObjectDef*>(&carDef), static_cast<ObjectDef*>(&gunDef)})
        {
            // The mode here has no map: its units come without actors, which the game's factory then makes
            // as a mode with a map does (the actor, its object, then the object's own AI).
            GameObject* unit = mode->CreateObject(def, nullptr);
            ASSERT_NE(unit, nullptr);
            ASSERT_EQ(unit->GetActor(), nullptr);
            GameActor* actor = factory.CreateActor(*def);
            ASSERT_EQ(actor != nullptr, r.driven);
            if (!actor)
                continue;
            actor->SetObject(unit);
            factory.SetupActor(actor, 0.4f);
            mode->AddActor(actor);
            ASSERT_NE(actor->GetAI(), nullptr);
            EXPECT_FLOAT_EQ(actor->GetAI()->GetDifficulty(), r.skill);
            // The AI installed again, and the actor taken off and given back, keep the written skill.
            actor->GetAI()->SetDifficulty(0.5f);
            unit->SetupAI();
            EXPECT_FLOAT_EQ(unit->GetActor()->GetAI()->GetDifficulty(), r.skill);
            unit->GetActor()->GetAI()->SetDifficulty(0.5f);
            GameActor* driver = unit->GetActor();
            driver->SetObject(nullptr);
            driver->SetObject(unit);
            EXPECT_FLOAT_EQ(driver->GetAI()->GetDifficulty(), r.skill);
        }
    }
}

// The mended edges, one row each: a turret told to aim at its own muzzle, a vehicle killed pointing along the
// ground's normal and a kinematic vehicle lying on its side (no direction to turn to) keep the orientation
// they had; an artillery piece without its animation clip, or with a clip of a single frame, holds its pose;
// one without a weapon stands unarmed and still poses; a tank wreck without an assembly record is reported
// and removed at once.
TEST_F(GroundUnitsKelvoTest, MendedEdgesKeepTheLastOrientationOrHoldStill)
{
    const float plateau = terrain->GetHeight(0.0f, 0.0f);
    DeathTankDef wreckDef;
    struct SingleFrame
    {
        ~SingleFrame()
        {
            if (model)
                model->podScene->numFrame = frames;
        }
        Model* model = nullptr;
        uint32_t frames = 0;
    } singleFrame;
    // The scene shows the hills while a row runs (ShownGround), as a loaded match's does: the kinematic
    // vehicles fit themselves to its ground and a dying vehicle reads its normal there.
    // A vehicle of the model on the plateau at (x, z), turned by the definition's Euler angles.
    auto vehicleAt = [&](const char* file, int weapon, float x, float z, const Vector3& rot) {
        defs.push_back(std::make_unique<GroundVehicleDef>());
        GroundVehicleDef* def = defs.back().get();
        def->SetName("mended");
        def->carId = 1;
        def->noPhysics = true;
        def->weapon = weapon;
        def->SetModel(LoadModel(file));
        def->SetPosition(Vector3(x, terrain->GetHeight(x, z), z));
        def->rot = rot;
        auto* vehicle = dynamic_cast<GroundVehicleObject*>(mode->CreateObject(def, nullptr));
        if (vehicle)
            vehicle->SetEnabled(true);
        return vehicle;
    };
    auto artilleryAt = [&](Model* model, int weapon, float x) {
        auto def = std::make_unique<ArtileryDef>();
        def->SetName("mended gun");
        def->weaponId = weapon;
        def->model = model;
        def->SetPosition(Vector3(x, terrain->GetHeight(x, -30.0f), -30.0f));
        auto* gun = dynamic_cast<ArtileryObject*>(mode->CreateObject(def.get(), nullptr));
        canonDefs.push_back(std::move(def));
        if (gun)
            gun->SetEnabled(true);
        return gun;
    };
    // Told to raise and turn, the piece either holds its barrel (no clip to play) or raises it.
    auto raiseAndTurn = [&](ArtileryObject* gun, bool poses, bool hasCarriage) {
        ArtileryModel* look = gun->GetArtileryModel();
        ASSERT_NE(look, nullptr);
        MatchStep();
        const float pitch0 = gun->GetPitch();
        const Vector3 d0 = gun->GetWeaponMountDirection(nullptr);
        gun->SetPitch(0.3f);
        gun->SetYaw(0.5f);
        for (int i = 0; i < 24 * 30; ++i)
            MatchStep();
        const Vector3 d = gun->GetWeaponMountDirection(nullptr);
        ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
        ASSERT_TRUE(std::isfinite(gun->GetPitch()));
        EXPECT_NEAR(d.Length(), 1.0f, 1e-3f);
        EXPECT_FALSE(look->playing);
        // The carriage turns by the wanted yaw whether or not the barrel has frames to play.
        const float turned = std::remainder(std::atan2(-d.x, -d.z) - std::atan2(-d0.x, -d0.z), 2.0f * kPi);
        EXPECT_NEAR(turned, hasCarriage ? 0.5f : 0.0f, 0.02f);
        if (poses)
        {
            EXPECT_NEAR(gun->GetPitch(), 0.3f, 0.07f) << "the barrel raised";
            return;
        }
        EXPECT_NEAR(gun->GetPitch(), pitch0, 1e-5f) << "no range played";
        EXPECT_EQ(look->mode, ARTILERY_IDLE);
    };

    const std::vector<std::pair<const char*, std::function<void()>>> rows = {
        {"a turret aimed at its own muzzle",
         [&] {
             GroundVehicleObject* car = vehicleAt(kCarModel, 1, 0.0f, 0.0f, Vector3());
             ASSERT_NE(car, nullptr);
             ASSERT_NE(car->GetWeapon(), nullptr);
             car->SetAutoAim(true);
             GroundVehicleObject* mark = vehicleAt(kTruckModel, 0, -40.0f, 0.0f, Vector3());
             ASSERT_NE(mark, nullptr);
             car->SetTarget(mark);
             for (int i = 0; i < 24 * 8; ++i)
                 MatchStep();
             const Quaternion turned = car->GetWeaponOrientation();
             ASSERT_GT(std::fabs(turned.y), 0.3f) << "turned towards the mark first";
             GameObject muzzlePoint(nullptr);
             muzzlePoint.SetPosition(car->GetTransform().TransformPoint(car->GetMuzzleOffset()));
             car->SetTarget(&muzzlePoint);
             for (int i = 0; i < 12; ++i)
                 MatchStep();
             const Quaternion kept = car->GetWeaponOrientation();
             car->SetTarget(nullptr);
             ASSERT_TRUE(Finite(kept));
             EXPECT_NEAR(std::fabs(Quaternion::Dot(kept, turned)), 1.0f, 1e-5f);
         }},
        {"a vehicle killed pointing along the ground's normal",
         [&] {
             ShownGround shown(terrain.get());
             // A place whose normal is straight up: flat ground, or ground at or below the water (0), where the
             // normal counts as straight up.
             float x = 1e30f, z = 0.0f;
             for (float zz = -480.0f; zz <= 480.0f && x > 1e29f; zz += 8.0f)
                 for (float xx = -480.0f; xx <= 480.0f; xx += 8.0f)
                 {
                     Vector3 n;
                     const float h = terrain->GetHeightAndNormal(xx, zz, &n);
                     if (!(h > 0.0f) || (n.x == 0.0f && n.z == 0.0f && n.y == 1.0f))
                     {
                         x = xx, z = zz;
                         break;
                     }
                 }
             ASSERT_LT(x, 1e29f) << "no place with an upright normal";
             GroundVehicleObject* car = vehicleAt(kCarModel, 0, x, z, Vector3(0.5f * kPi, 0.0f, 0.0f));
             ASSERT_NE(car, nullptr);
             ASSERT_NEAR(std::fabs(car->GetDirection().y), 1.0f, 1e-5f) << "nose up";
             const Matrix before = car->GetTransform();
             car->SetState(GAMEOBJECT_DESTROYED);
             ASSERT_EQ(car->GetState(), GAMEOBJECT_DESTROYED);
             EXPECT_TRUE(Finite(car->GetTransform()));
             EXPECT_LT(RotationDifference(car->GetTransform(), before), 1e-5f);
             int bodies = 0;
             for (ModelPart* part : car->GetVehicleModel()->parts)
                 if (part->body)
                 {
                     ++bodies;
                     EXPECT_TRUE(Finite(part->world));
                 }
             EXPECT_EQ(bodies, car->GetVehicleModel()->GetBreakingParts().Length());
             MatchStep();
             for (ModelPart* part : car->GetVehicleModel()->parts)
                 EXPECT_TRUE(Finite(part->world));
         }},
        {"a kinematic vehicle lying on its side",
         [&] {
             ShownGround shown(terrain.get());
             GroundVehicleObject* truck = vehicleAt(kTruckModel, 0, 24.0f, 0.0f, Vector3(0.0f, 0.0f, 0.5f * kPi));
             ASSERT_NE(truck, nullptr);
             ASSERT_NEAR(std::fabs(truck->GetTransform().GetColumn3(0).y), 1.0f, 1e-5f) << "its side axis upright";
             const Matrix before = truck->GetTransform();
             for (int i = 0; i < 24; ++i)
             {
                 MatchStep();
                 const Quaternion& q = truck->GetOrientation();
                 ASSERT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-4f) << "step " << i;
             }
             EXPECT_TRUE(Finite(truck->GetTransform()));
             EXPECT_LT(RotationDifference(truck->GetTransform(), before), 1e-5f);
             EXPECT_NEAR(truck->GetPosition().y, plateau, 1e-3f);
         }},
        {"an artillery piece without an animation clip",
         [&] {
             ArtileryObject* gun = artilleryAt(LoadModel(kCannonModel), 0, -30.0f);
             ASSERT_NE(gun, nullptr);
             ASSERT_FALSE(gun->GetArtileryModel()->HasClip());
             raiseAndTurn(gun, false, false);
         }},
        {"an artillery piece without a weapon",
         [&] {
             ArtileryObject* gun = artilleryAt(LoadModel(kArtilleryModel), 0, 0.0f);
             ASSERT_NE(gun, nullptr);
             EXPECT_EQ(gun->GetWeapon(), nullptr);
             EXPECT_TRUE(gun->GetWeapons().IsEmpty());
             raiseAndTurn(gun, true, true);
         }},
        {"an artillery piece whose clip is a single frame",
         [&] {
             Model* model = LoadModel(kArtilleryModel);
             ASSERT_NE(model, nullptr);
             ASSERT_NE(model->podScene, nullptr);
             // The shared model keeps one frame until the test ends (the piece is stepped to the end).
             singleFrame.model = model;
             singleFrame.frames = model->podScene->numFrame;
             model->podScene->numFrame = 1;
             ArtileryObject* gun = artilleryAt(model, 0, -15.0f);
             ASSERT_NE(gun, nullptr);
             EXPECT_FALSE(gun->GetArtileryModel()->HasClip());
             raiseAndTurn(gun, false, true);
         }},
        {"a tank wreck without an assembly record",
         [&] {
             g_groundUnitReports = 0;
             SetAssertAnswerOverride(&CountGroundUnitReport);
             wreckDef.SetName("buildless_death");
             wreckDef.SetPosition(Vector3(0.0f, plateau, 30.0f));
             auto* hull = dynamic_cast<DeathTankObject*>(mode->CreateObject(&wreckDef, nullptr));
             SetAssertAnswerOverride(nullptr);
             ASSERT_NE(hull, nullptr);
             EXPECT_EQ(g_groundUnitReports, 1);
             EXPECT_NE(g_groundUnitReportText.find("assemblyCfg"), std::string::npos) << g_groundUnitReportText;
             EXPECT_EQ(hull->GetState(), GAMEOBJECT_REMOVED);
             EXPECT_TRUE(hull->HasVanished());
             hull->SetDeathOwner(nullptr);
             EXPECT_FALSE(hull->BurstOnVanishing()) << "nothing to burst";
             // The match takes it out (and deletes it) at its next step.
             MatchStep();
             EXPECT_FALSE(mode->GetObjects().Contains(hull));
         }},
    };
    for (const auto& [row, run] : rows)
    {
        SCOPED_TRACE(row);
        run();
    }
}

// The field gun arms from its six cards at the definition's card level, not from its weapon key: the stack's
// gun with every shell loaded to capacity and the first selected. Without the card list it stands unarmed and
// still poses its barrel.
TEST_F(GroundUnitsKelvoTest, ArtilleryArmsFromItsCardStackNotItsWeaponKey)
{
    for (bool cards : {false, true})
    {
        SCOPED_TRACE(cards ? "cards listed" : "no card list");
        if (cards)
        {
            ComponentMgr::GetInstance().LoadAll();
            CardDataMgr::GetInstance().LoadAll();
        }
        ArtileryDef def;
        def.SetName("artillery");
        def.weaponId = 1; // a listed gun: not the one it fires
        def.weaponLevel = 3;
        def.model = LoadModel("data/models/vehicles/artilery1.POD");
        ASSERT_NE(def.model, nullptr);
        def.SetPosition(Vector3(-5.0f, terrain->GetHeight(-5.0f, 5.0f), 5.0f));
        auto* gun = dynamic_cast<ArtileryObject*>(mode->CreateObject(&def, nullptr));
        ASSERT_NE(gun, nullptr);
        ASSERT_NE(gun->GetStack(), nullptr);
        if (!cards)
        {
            EXPECT_EQ(gun->GetWeapon(), nullptr);
            EXPECT_TRUE(gun->GetWeapons().IsEmpty());
            gun->SetPitch(0.3f);
            for (int i = 0; i < 24 * 40; ++i)
                MatchStep();
            EXPECT_NEAR(gun->GetPitch(), 0.3f, 0.07f);
            continue;
        }
        StackCfg* stack = gun->GetStack();
        for (const char* name : ArtileryObject::kStackCards)
        {
            bool found = false;
            for (int i = 0; i < stack->GetCardCount(); ++i)
            {
                CardCfg* card = stack->GetCardAt(i);
                if (card->cardData && card->cardData->name && std::strcmp(card->cardData->name, name) == 0)
                {
                    found = true;
                    EXPECT_EQ(card->level, 3) << name;
                }
            }
            EXPECT_TRUE(found) << name;
        }
        for (int i = 0; i < stack->GetCardCount(); ++i)
            EXPECT_EQ(stack->GetCardAt(i)->level, 3);
        ASSERT_NE(gun->GetWeapon(), nullptr);
        ASSERT_EQ(gun->GetWeapons().Length(), 1);
        WeaponParams* params = stack->GetPrimaryWeaponParams();
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(gun->GetWeapon()->GetConfig(), &params->weaponCfg);
        ProjectileGun* shells = gun->GetWeapon()->AsProjectileGun();
        ASSERT_NE(shells, nullptr);
        ASSERT_FALSE(params->projectiles.IsEmpty());
        EXPECT_EQ(shells->GetSelectedAmmoIndex(), 0);
        EXPECT_EQ(shells->GetSelectedAmmo(), params->projectiles[0]);
        for (ProjectileParams* projectile : params->projectiles)
            EXPECT_EQ(projectile->count, static_cast<int32_t>(projectile->amount));
    }
}

TEST(KelvoMapFactoryEdges, NoActorOrNoObjectInstallsNothingAndNoDefinitionGetsNoActor)
{
    KelvoMapFactory factory;
    factory.SetupActor(nullptr, 0.4f);
    GameActor lone;
    factory.SetupActor(&lone, 0.4f);
    EXPECT_EQ(lone.GetAI(), nullptr);
    EXPECT_EQ(lone.GetController(), nullptr);
    GameObject bare;
    EXPECT_EQ(factory.CreateActorForObject(&bare), nullptr);
}
