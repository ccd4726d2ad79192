#pragma once
// The hills map of the generated data (plateau at height 20 around the centre) in a game mode's physics
// world, stepped at 24 steps a second as a match steps it; the sample tank (the build that uses every part
// kind) on it; a CSV trace writer for the drive scenes.
#include "support/GeneratedMaps.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/RequestQueue.h"

#include <gtest/gtest.h>
#include "support/ScopedDataFolders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

constexpr float kTankStep = 1.0f / 24.0f;
constexpr float kPlateauHeight = 20.0f;

// Opens build/test-output/<name> with the header line; null when the file cannot be made.
inline std::FILE* OpenDriveTrace(const std::string& buildRoot, const char* name, const char* header)
{
    const std::string folder = buildRoot + "test-output/";
    std::filesystem::create_directories(folder);
    std::FILE* csv = std::fopen((folder + name).c_str(), "w");
    if (csv)
        std::fprintf(csv, "%s\n", header);
    return csv;
}

// The scene shows the given ground while it lives, as a loaded match's does (a scene is made when there is
// none): objects that read the scene's terrain see it.
struct ShownGround
{
    explicit ShownGround(GeoTerrain* ground)
    {
        if (!GetScene())
            scene = std::make_unique<Scene>();
        GetScene()->world.terrain = ground;
    }
    ~ShownGround() { GetScene()->world.terrain = nullptr; }
    std::unique_ptr<Scene> scene;
};

class HillsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        mode = MakeMode();
        SetCurrentGameMode(mode);
        terrain.reset(MakeTerrain());
        ASSERT_NE(terrain, nullptr);
        mode->CreatePhysicsWorld(terrain.get());
        FrameTime = kTankStep;
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr); // deletes the mode and its world
        terrain.reset();
        ResetPhysicsPartHooks();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    // The ground of the match; the hills unless a test asks for another.
    virtual GeoTerrain* MakeTerrain() { return BuildHillsTerrain(); }
    // The match the fixture runs in; a test of the game's own match rules asks for the game's mode.
    virtual GameMode* MakeMode() { return new GameMode(); }
    // Gives the mode a navigation mesh over the middle of the hills, [-128, 128] in x and z, as computer units
    // need one to plan their paths (Recast runs once per test binary; each test loads its own copy).
    void UseHillsNavigation()
    {
        static Array<uint8_t> file;
        if (file.IsEmpty())
        {
            NavGeometrySoup soup;
            soup.AddTerrain(*terrain, -128.0f, -128.0f, 128.0f, 128.0f, 2.0f);
            NavBuildSettings settings;
            settings.tileSize = 64.0f;
            ASSERT_TRUE(BuildNavigationFile(soup, settings, file));
        }
        auto* navigation = new GameNavigation();
        ASSERT_TRUE(navigation->Load(file.Length(), &file[0]));
        mode->SetNavigation(navigation); // owned by the mode
    }
    PhysicsWorld* World() const { return mode->GetPhysicsWorld(); }
    // A model transform at (x, z) on the ground, facing the heading (0 faces -Z, positive turns left).
    static Matrix At(float x, float y, float z, float heading)
    {
        Matrix m = Matrix::MakeRotationY(heading);
        m.m[12] = x;
        m.m[13] = y;
        m.m[14] = z;
        return m;
    }

    std::string root;
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
};

class TankFixture : public HillsFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The build that uses every part kind: its tracks give the wheels by their logic wheels.
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        ASSERT_TRUE(TankAsmModel::LoadBuildRecord("sample_all_parts", record));
        ASSERT_TRUE(model.Build(&record, 0));
        ASSERT_TRUE(params.LoadFromFile("data/configs/samples/tank_sample.cfg"));
        tank = NewTank();
    }
    void TearDown() override
    {
        delete tank;
        tank = nullptr;
        ComponentMgr::GetInstance().Clear();
        HillsFixture::TearDown();
    }
    PhysicsTank* NewTank()
    {
        PhysicsTank* t = new PhysicsTank(mode->GetPhysicsWorld(), &model, &params, true);
        mode->GetPhysicsWorld()->AddBody(t->GetChassis());
        mode->GetPhysicsWorld()->AddVehicle(t);
        return t;
    }
    void Place(float x, float z, float heading)
    {
        tank->SetTransform(At(x, terrain->GetHeight(x, z) + 0.5f, z, heading));
    }
    void Step(Vector2 drive = {}, Vector2 aim = {})
    {
        FrameTime = kTankStep;
        tank->Step(drive, aim);
        mode->GetPhysicsWorld()->Step(false);
    }
    void Steps(int n, Vector2 drive = {}, Vector2 aim = {})
    {
        for (int i = 0; i < n; ++i)
            Step(drive, aim);
    }
    Vector3 Position() const { return tank->GetChassis()->GetPhysicsUtils().GetPosition(); }
    float Heading() const
    {
        Matrix m;
        return TankHeadingOf(tank->GetBodyTransform(m));
    }
    int WheelsTouching() const
    {
        int n = 0;
        for (int i = 0; i < tank->GetWheelCount(); ++i)
            n += tank->GetWheelGroundObject(i) != nullptr;
        return n;
    }

    TankAsmConfig record;
    TankAsmModel model;
    VehicleParams params;
    PhysicsTank* tank = nullptr;
};

// The sample tank's body and model driven by a TankObject with a computer actor (a navigator and its
// controller, full skill), stepped as a match steps it.
class TankObjectFixture : public TankFixture
{
protected:
    void SetUp() override
    {
        TankFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        object = new TankObject();
        object->Init();
        object->physicsTank = tank;
        object->params = &params;
        object->model = &model;
        object->SetEnabled(true);
        actor = new GameActor();
        actor->SetObject(object);
        object->SetActor(actor);
        navigator = new NavigatorAI(2);
        controller = new NavigatorAIController();
        actor->SetAIAndController(navigator, controller);
        navigator->SetDifficulty(1.0f);
        UseHillsNavigation();
    }
    void TearDown() override
    {
        if (mode)
            mode->SetPlayerActor(nullptr);
        delete actor;
        if (object)
        {
            // The fixture owns the body and the model.
            object->physicsTank = nullptr;
            object->model = nullptr;
            object->params = nullptr;
            delete object;
        }
        TankFixture::TearDown();
    }
    // One match step: the actor, the drive request, the physics world, the state taken back.
    void MatchStep()
    {
        FrameTime = kTankStep;
        actor->Update();
        RequestQueue::UpdateAll(); // the planning turns, after the actors as a match does it
        object->UpdateLate(false);
        World()->Step(false);
        object->UpdateMovement(false);
    }
    float DistanceTo(const Vector3& goal) const
    {
        const Vector3 p = object->GetPosition();
        return std::hypot(goal.x - p.x, goal.z - p.z);
    }
    void PlaceObject(float x, float z, float heading)
    {
        object->SetTransform(At(x, kPlateauHeight + 1.0f, z, heading));
    }

    TankObject* object = nullptr;
    GameActor* actor = nullptr;
    NavigatorAI* navigator = nullptr;
    NavigatorAIController* controller = nullptr;
};
