// Milliseconds per frame of the generated frame scene (floor, boxes, spheres, four point lights) drawn
// forward (tier 1) and deferred (tier -2) at 640 x 360, and the deferred frame's cost as a ratio of the
// forward one. Runs from the build folder (shader caches and sample data under data/) on any GL 3.3
// display, Xvfb with llvmpipe included. BM_FrameStages splits each tier's frame into its stages.
#include "BenchGpuRun.h"
#include "SDK/Graphics/Scene.h"
#include "support/FrameScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr int kBenchWidth = 640;
constexpr int kBenchHeight = 360;
double g_forwardMs = 0.0;

void BM_FrameScene(benchmark::State& state)
{
    const int tier = static_cast<int>(state.range(0));
    double ms = 0.0;
    {
        BenchGpuRun run(kBenchWidth, kBenchHeight, tier);
        if (!run.Valid())
        {
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
        FrameScene scene(run.device.get(), kBenchWidth, kBenchHeight);
        scene.Update();
        scene.Render(); // the first frame builds the light buffer and the overlay targets
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            scene.Update();
            scene.Render(); // ends with the device's Finish: the GPU's work is counted
            ++frames;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        ms = frames ? spent.count() / double(frames) : 0.0;
    }
    state.counters["ms_per_frame"] = ms;
    if (tier >= 0)
        g_forwardMs = ms;
    else if (g_forwardMs > 0.0)
        state.counters["ratio_to_forward"] = ms / g_forwardMs;
}
}

// Each stage's share of a frame: the device finishes its work at every stage boundary (FrameScene's stages
// and the scene's own lighting steps), so the stages do not overlap; the sum is slower than a free-running
// frame. Counters are milliseconds per frame by stage.
struct StageClock
{
    Graphics* device = nullptr;
    const char* current = nullptr;
    std::chrono::steady_clock::time_point since;
    std::map<std::string, double> ms;
};
StageClock g_stages;

void MarkStage(const char* stage)
{
    StageClock& c = g_stages;
    c.device->Finish();
    const auto now = std::chrono::steady_clock::now();
    if (c.current)
        c.ms[c.current] += std::chrono::duration<double, std::milli>(now - c.since).count();
    c.current = stage;
    c.since = now;
}

void BM_FrameStages(benchmark::State& state)
{
    const int tier = static_cast<int>(state.range(0));
    BenchGpuRun run(kBenchWidth, kBenchHeight, tier);
    if (!run.Valid())
    {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    FrameScene scene(run.device.get(), kBenchWidth, kBenchHeight);
    scene.Update();
    scene.Render();
    g_stages = StageClock{};
    g_stages.device = run.device.get();
    scene.stageMark = &MarkStage;
    Scene::s_stepHook = &MarkStage;
    int64_t frames = 0;
    for (auto _ : state)
    {
        scene.Update();
        scene.Render();
        ++frames;
    }
    Scene::s_stepHook = nullptr;
    scene.stageMark = nullptr;
    for (const auto& [stage, total] : g_stages.ms)
        state.counters[stage] = frames ? total / double(frames) : 0.0;
}

// Forward first, so the deferred run can report its ratio.
BENCHMARK(BM_FrameScene)->Arg(1)->Arg(-2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameStages)->Arg(1)->Arg(-2)->Unit(benchmark::kMillisecond)->UseRealTime();
