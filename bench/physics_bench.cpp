// Sample tanks (the build that uses every part kind) driving on the hills map (k = 8, 257 x 257 samples over
// 1024 world units): 1, 8, 32 and 64 tanks on a grid over the plateau, each with its own steady curve at full
// throttle, stepped at 24 steps a second as a match steps them (tank drive step, then one world step). Reports
// physics steps per second and the ratio to real time (steps per second / 24). Reads the generated data under
// KORVANE_BUILD_DIR (default: the current folder).
#include "BenchWorld.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kStepsPerSecond = 24.0f;
constexpr float kSpacing = 12.0f; // world units between tanks on the grid

struct TankScene
{
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    TankAsmConfig record;
    TankAsmModel model;
    VehicleParams params;
    std::vector<std::unique_ptr<PhysicsTank>> tanks;
    std::vector<float> steer;
    bool ok = false;

    explicit TankScene(int count)
    {
        BenchUseDataRoot();
        mode = new GameMode();
        SetCurrentGameMode(mode);
        terrain.reset(BenchBuildHills());
        BenchLoadParts(false);
        if (!terrain || !TankAsmModel::LoadBuildRecord("sample_all_parts", record) || !model.Build(&record, 0) ||
            !params.LoadFromFile("data/configs/samples/tank_sample.cfg"))
            return;
        mode->CreatePhysicsWorld(terrain.get());
        PhysicsWorld* world = mode->GetPhysicsWorld();
        const int side = int(std::ceil(std::sqrt(float(count))));
        for (int i = 0; i < count; ++i)
        {
            const float x = (float(i % side) - 0.5f * float(side - 1)) * kSpacing;
            const float z = (float(i / side) - 0.5f * float(side - 1)) * kSpacing;
            auto tank = std::make_unique<PhysicsTank>(world, &model, &params, true);
            world->AddBody(tank->GetChassis());
            world->AddVehicle(tank.get());
            Matrix at = Matrix::MakeRotationY(0.7f * float(i));
            at.m[12] = x;
            at.m[13] = terrain->GetHeight(x, z) + 0.5f;
            at.m[14] = z;
            tank->SetTransform(at);
            tanks.push_back(std::move(tank));
            steer.push_back(0.2f + 0.05f * float(i % 5));
        }
        ok = true;
    }
    ~TankScene()
    {
        tanks.clear();
        SetCurrentGameMode(nullptr);
        terrain.reset();
        FileSystem::Reset();
    }
    void Step()
    {
        FrameTime = 1.0f / kStepsPerSecond;
        for (size_t i = 0; i < tanks.size(); ++i)
            tanks[i]->Step(Vector2(steer[i], 1.0f), Vector2(0.0f, 0.3f));
        mode->GetPhysicsWorld()->Step(false);
    }
};

void BM_TanksDriving(benchmark::State& state)
{
    TankScene scene(int(state.range(0)));
    if (!scene.ok)
    {
        state.SkipWithError("sample data missing: run from the build folder or set KORVANE_BUILD_DIR");
        return;
    }
    // Settle on the springs and get moving before timing.
    for (int i = 0; i < 48; ++i)
        scene.Step();
    for (auto _ : state)
        scene.Step();
    state.counters["steps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(double(state.iterations()) / kStepsPerSecond, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_TanksDriving)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
