// The environment database. The packer: 2,000 rectangles of mixed sizes (16 to 512 texels a side, seeded)
// packed into 4,096 pages with the last page shrunk, as a database build packs its textures' used rectangles
// (goal: under 1 s). The load: the sample match's prop models made ready to draw as a map makes them, from
// their mesh files (each model read and assembled, its textures loaded, all packed into shared buffers) and
// from the generated database (read, every model marked, fresh DXT5 pages built, the models made and their
// geometry copied into the "EnvAtlas" buffers, then each handed out); the database's figure carries the
// ratio of the mesh files' time to its own (goal: at least 1).
// Run: build with -DKORVANE_BENCH=ON (and the tests, for the GL context), then, from the build folder,
// KORVANE_BUILD_DIR=$PWD bin/envatlas_bench on a GL 3.3 display (Xvfb with llvmpipe included).
#include <benchmark/benchmark.h>

#include "BenchGpuRun.h"
#include "tools/datagen/SampleMatchLayout.h"

#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvAtlas/AtlasPacker.h"
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <chrono>
#include <memory>
#include <vector>

namespace envatlas_bench
{
std::vector<AtlasItem> Rectangles(int count)
{
    Random random(2000);
    std::vector<AtlasItem> items;
    for (int i = 0; i < count; ++i)
    {
        const int32_t w = 16 + int32_t(random.NextU32() % 497u), h = 16 + int32_t(random.NextU32() % 497u);
        items.emplace_back(w, h, 0, 0, i);
    }
    return items;
}

void BM_PackAtlas(benchmark::State& state)
{
    std::vector<AtlasItem> items = Rectangles(int(state.range(0)));
    std::vector<AtlasItem*> pointers;
    for (AtlasItem& item : items)
        pointers.push_back(&item);
    size_t pages = 0;
    for (auto _ : state)
    {
        std::vector<AtlasPage> out;
        PackAtlas(pointers, 4096, out);
        pages = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_PackAtlas)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

double g_meshFilesMs = 0.0;

// One load from the mesh files; false when a model is missing or nothing could be packed.
bool LoadFromMeshFiles()
{
    EnvObjects objects;
    EnvPropsLayer layer;
    std::vector<EnvModelGeneric*> models;
    for (const char* file : SampleMatch::kPropModels)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = file;
        layer.kinds.Add(kind);
        if (EnvModelGeneric* model = objects.LoadLodModel(kind))
            models.push_back(model);
    }
    EnvTakeLoadedTextures(objects.textures);
    BufferObject* vb = nullptr;
    BufferObject* ib = nullptr;
    Array<EnvModelGeneric*> packed;
    const bool ok = models.size() == std::size(SampleMatch::kPropModels) &&
                    PackEnvSharedBuffers(models.data(), int(models.size()), "EnvBench", vb, ib, packed);
    delete vb;
    delete ib;
    return ok;
}

// One load from the database; false when it is missing or a model is not in it.
bool LoadFromDatabase()
{
    std::unique_ptr<EnvAtlas> atlas(EnvAtlas::Load(SampleMatch::kEnvDatabaseFolder));
    if (!atlas)
        return false;
    for (const char* file : SampleMatch::kPropModels)
        if (!atlas->MarkModel(file))
            return false;
    if (!atlas->BuildAtlas())
        return false;
    for (const char* file : SampleMatch::kPropModels)
        if (!atlas->GetModel(file))
            return false;
    return true;
}

int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Arg 0: from the mesh files; 1: from the database. Each load starts with empty model and texture caches.
void BM_SampleMatchPropsLoad(benchmark::State& state)
{
    const bool database = state.range(0) != 0;
    double ms = 0.0;
    {
        BenchGpuRun run(64, 64, 1);
        if (!run.Valid())
        {
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
        SetAssertAnswerOverride(&Quiet);
        int64_t loads = 0;
        bool ok = true;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            ok = (database ? LoadFromDatabase() : LoadFromMeshFiles()) && ok;
            ResetModels();
            AnimMaskTex::Clear();
            ++loads;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        SetAssertAnswerOverride(nullptr);
        if (!ok)
        {
            state.SkipWithError(database ? "the database did not load (does build/data hold it?)"
                                         : "a prop model did not load");
            return;
        }
        ms = loads ? spent.count() / double(loads) : 0.0;
    }
    state.counters["ms_per_load"] = ms;
    if (!database)
        g_meshFilesMs = ms;
    else if (g_meshFilesMs > 0.0 && ms > 0.0)
        state.counters["ratio_mesh_files_to_database"] = g_meshFilesMs / ms;
}
// The mesh files first, so the database's run can report the ratio.
BENCHMARK(BM_SampleMatchPropsLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace envatlas_bench

BENCHMARK_MAIN();
