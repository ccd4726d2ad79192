// A 40-part model drawn through the mesh indexer (one palette set, one batch) against its parts drawn one by
// one with the textured program, per frame of 64 x 64 pixels at tier 1, and the indexer's cost as a ratio
// of the per-mesh draws. Runs from the build folder (shader caches under data/) on any GL 3.3 display, Xvfb
// with llvmpipe included.
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GLTestContext.h"
#include "support/PartModel.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int kBenchSize = 64;
constexpr int kParts = 40;
double g_perMeshMs = 0.0;

void BM_PartModel(benchmark::State& state)
{
    const bool indexed = state.range(0) != 0;
    GLTestContext context(kBenchSize, kBenchSize);
    if (!context.Valid())
    {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const char* build = getenv("KORVANE_BUILD_DIR");
    const std::string root = build ? std::string(build) + "/" : std::string("./");
    TempDir user;
    SetDataRoot(root.c_str());
    SetUserFolder(user.Folder().c_str());
    FileSystem::Reset();
    ResetGraphicsQuality();
    RenderBuffer* main = new RenderBuffer(kBenchSize, kBenchSize, RENDER_MASK_COLOR | RENDER_MASK_DEPTH, 0);
    SetMainRenderBuffer(main);
    double ms = 0.0;
    {
        auto device = std::make_unique<GraphicsOGL>();
        GetGraphicsQualityOptions().quality = 1;
        device->Init();
        device->renderer->currentSet = &device->renderer->forwardSet;
        device->BeginRenderPass(main);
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
        device.reset();
    }
    ShaderCache::Close();
    SetMainRenderBuffer(nullptr);
    delete main;
    ResetGraphicsQuality();
    state.counters["ms_per_frame"] = ms;
    if (!indexed)
        g_perMeshMs = ms;
    else if (g_perMeshMs > 0.0)
        state.counters["ratio_to_per_mesh"] = ms / g_perMeshMs;
}
}

// Per-mesh first, so the indexer's run can report its ratio.
BENCHMARK(BM_PartModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
