// A 40-part model drawn through the mesh indexer (one palette set, one batch) against its parts drawn one by
// one with the textured program, per frame of 64 x 64 pixels at tier 1, and the indexer's cost as a ratio
// of the per-mesh draws. Runs from the build folder (shader caches under data/) on any GL 3.3 display, Xvfb
// with llvmpipe included.
#include "BenchGpuRun.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Model.h"
#include "support/PartModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr int kBenchSize = 64;
constexpr int kParts = 40;
double g_perMeshMs = 0.0;

void BM_PartModel(benchmark::State& state)
{
    const bool indexed = state.range(0) != 0;
    double ms = 0.0;
    {
        BenchGpuRun run(kBenchSize, kBenchSize, 1);
        if (!run.Valid())
        {
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
        GraphicsOGL* device = run.device.get();
        device->renderer->currentSet = &device->renderer->forwardSet;
        device->BeginRenderPass(run.Main());
        Model* model = CreatePartModel(kParts);
        const Matrix world = Matrix::MakeUniformScale(0.18f);
        std::unique_ptr<MeshIndexer> indexer = CreatePartIndexer(*model, world);
        Matrix parts[kParts];
        for (int i = 0; i < kParts; ++i)
            parts[i] = Matrix::Multiply(world, model->meshes[i].transform);
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            if (indexed)
                indexer->Render(1, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            else
                for (int i = 0; i < kParts; ++i)
                    model->meshes[i].DrawWithProgram(parts[i]);
            device->Finish();
            ++frames;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        ms = frames ? spent.count() / double(frames) : 0.0;
        indexer.reset();
        delete model;
    }
    state.counters["ms_per_frame"] = ms;
    if (!indexed)
        g_perMeshMs = ms;
    else if (g_perMeshMs > 0.0)
        state.counters["ratio_to_per_mesh"] = ms / g_perMeshMs;
}
}

// Per-mesh first, so the indexer's run can report its ratio.
BENCHMARK(BM_PartModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
