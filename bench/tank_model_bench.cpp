// The assembled tank model of the build that uses every part kind ("sample_all_parts"): whole models built per
// second (the part tree from the record, its models found in the cache after the first build), and the step
// of 16 such tanks (events, turret aim, track scroll and the tree update), as a match runs it every frame, and
// the colour draw of 16 tanks batched (one sequence per pass each) against the same tanks drawn part by part,
// with the ratio of the two. Reads the generated data under KORVANE_BUILD_DIR (default: the current folder);
// the draws need a GL 3.3 display (Xvfb with llvmpipe will do).
#include "BenchWorld.h"
#include "BenchGpuRun.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool TankModelBenchData(TankAsmConfig& record)
{
    BenchUseDataRoot();
    BenchLoadParts(false);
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
double g_perPartMs = 0.0;

void BM_TankModelDraw16(benchmark::State& state)
{
    const bool batched = state.range(0) != 0;
    double ms = 0.0;
    {
        BenchGpuRun run(128, 128, 1);
        if (!run.Valid())
        {
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
        TankAsmConfig record;
        if (!TankModelBenchData(record))
        {
            state.SkipWithError("sample data missing: run from the build folder or set KORVANE_BUILD_DIR");
            return;
        }
        GraphicsOGL* device = run.device.get();
        device->renderer->currentSet = &device->renderer->forwardSet;
        device->BeginRenderPass(run.Main());
        std::vector<std::unique_ptr<TankAsmModel>> tanks;
        for (int i = 0; i < 16; ++i)
        {
            tanks.push_back(std::make_unique<TankAsmModel>());
            tanks.back()->Build(&record, 0, batched);
            // A 4 x 4 grid of small tanks filling the view.
            Matrix world = Matrix::MakeUniformScale(0.08f);
            world.SetTranslation(Vector3(-0.75f + 0.5f * (i % 4), -0.75f + 0.5f * (i / 4), 0.0f));
            tanks.back()->GetRoot()->SetMatrix(1, world);
            tanks.back()->Update();
        }
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (auto& tank : tanks)
            {
                tank->Render(1);
                tank->Render(2);
            }
            device->Finish();
            ++frames;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        ms = frames ? spent.count() / double(frames) : 0.0;
        tanks.clear();
        ComponentMgr::GetInstance().Clear();
    }
    state.counters["ms_per_frame"] = ms;
    if (!batched)
        g_perPartMs = ms;
    else if (g_perPartMs > 0.0)
        state.counters["ratio_to_per_part"] = ms / g_perPartMs;
}
} // namespace

// Part by part first, so the batched run can report its ratio.
BENCHMARK(BM_TankModelDraw16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TankModelBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TankModelStep)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
