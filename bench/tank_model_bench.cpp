// The assembled tank model of the build that uses every part kind ("sample_all_parts"): whole models built per
// second (the part tree from the record, its models found in the cache after the first build), and the step
// of 16 such tanks (events, turret aim, track scroll and the tree update), as a match runs it every frame.
// Reads the generated data under KORVANE_BUILD_DIR (default: the current folder).
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool TankModelBenchData(TankAsmConfig& record)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    const std::string root = std::string(build ? build : ".") + "/";
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    return TankAsmModel::LoadBuildRecord("sample_all_parts", record);
}

void BM_TankModelBuild(benchmark::State& state)
{
    TankAsmConfig record;
    if (!TankModelBenchData(record))
    {
        state.SkipWithError("sample data missing: run from the build folder or set KORVANE_BUILD_DIR");
        return;
    }
    TankAsmModel keeper; // holds the models in the cache between the timed builds
    keeper.Build(&record, 0);
    for (auto _ : state)
    {
        TankAsmModel model;
        benchmark::DoNotOptimize(model.Build(&record, 0));
    }
    state.counters["builds_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TankModelStep(benchmark::State& state)
{
    TankAsmConfig record;
    if (!TankModelBenchData(record))
    {
        state.SkipWithError("sample data missing: run from the build folder or set KORVANE_BUILD_DIR");
        return;
    }
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<TankAsmModel>> tanks;
    for (int i = 0; i < count; ++i)
    {
        tanks.push_back(std::make_unique<TankAsmModel>());
        tanks.back()->Build(&record, 0);
    }
    FrameTime = 1.0f / 30.0f;
    float t = 0.0f;
    for (auto _ : state)
    {
        t += FrameTime;
        for (auto& tank : tanks)
        {
            Matrix world = Matrix::MakeRotationY(t);
            tank->GetRoot()->SetMatrix(1, world);
            tank->GetRoot()->SendEvent(9, 8.0f);
            tank->ApplyTurretRotation(0.1f, t);
            tank->ScrollTracks(Vector2(0.3f, 0.2f));
            tank->Update();
        }
    }
    state.counters["tank_steps_per_s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_TankModelBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TankModelStep)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
