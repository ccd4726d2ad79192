// Milliseconds per frame of the generated frame scene (floor, boxes, spheres, four point lights) drawn
// forward (tier 1) and deferred (tier -2) at 640 x 360, and the deferred frame's cost as a ratio of the
// forward one. Runs from the build folder (shader caches and sample data under data/) on any GL 3.3
// display, Xvfb with llvmpipe included.
#include "BenchGpuRun.h"
#include "support/FrameScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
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

// Forward first, so the deferred run can report its ratio.
BENCHMARK(BM_FrameScene)->Arg(1)->Arg(-2)->Unit(benchmark::kMillisecond)->UseRealTime();
