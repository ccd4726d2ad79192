// Procedural forest costs on an 8,192-unit map of 1,024 x 1,024 cells with a tree in about two cells of
// three: the whole Build (variants, patch instances and their shuffles) and one frame's near collection and
// billboard walk (BeginUpdate on the worker, FinishUpdate) with the camera moving a cell every frame.
// Goals: the build under 1 s (a map loads in under 3 s); FinishUpdate with its wait under 2 ms.
// BM_SampleForestLoad: the sample forest map's forest as the match load makes it (the map factory's
// CreateForest with its mask and eight tree models from the build folder's data, Build and CreatePhysics on
// the hills ground); its share of the 3 s map load. Needs the build folder's data (KORVANE_BUILD_DIR, default
// the current folder).
#include "tests/GroundAssets/ForestFixture.h"

#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

std::unique_ptr<ProceduralForest> MakeForest(GeoTerrain* terrain)
{
    auto forest = std::make_unique<ProceduralForest>(1.0f / 8.0f, terrain, 11, 22, 0);
    Random random(5);
    const int L = forest->GetCellsPerSide();
    for (int r = 0; r < L; ++r)
        for (int c = 0; c < L; ++c)
            forest->SetCellGroup(r, c, int(random.NextU32() % 4) > 0 ? 1 + int(random.NextU32() % 3) : 0);
    forest_fixture::AddKinds(*forest);
    return forest;
}

void BM_ForestBuild(benchmark::State& state)
{
    SetAssertAnswerOverride(&Quiet);
    auto terrain = forest_fixture::MakeTerrain(10, 8.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto forest = MakeForest(terrain.get());
        state.ResumeTiming();
        if (!forest->Build())
            state.SkipWithError("build refused");
        state.PauseTiming();
        forest.reset();
        state.ResumeTiming();
    }
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_ForestBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ForestFrame(benchmark::State& state)
{
    SetAssertAnswerOverride(&Quiet);
    auto terrain = forest_fixture::MakeTerrain(10, 8.0f);
    auto forest = MakeForest(terrain.get());
    forest->Build();
    const Matrix projection = Matrix::MakePerspective(1.0f, 16.0f / 9.0f, 1.0f, 3000.0f);
    float x = -2000.0f;
    for (auto _ : state)
    {
        // A cell a frame along x, looking along +x from 3 units up: the near lists are collected anew.
        x += 8.0f;
        if (x > 2000.0f)
            x = -2000.0f;
        Frustum view;
        view.Update(projection, Matrix::MakeLookAt(Vector3(x, 3, 100), Vector3(x + 100, 3, 100), Vector3(0, 1, 0)));
        forest->BeginUpdate(1.0f / 60.0f, view, Vector3(x, 3, 100));
        forest->FinishUpdate();
        benchmark::DoNotOptimize(forest->GetNearTotal());
    }
    state.counters["near"] = forest->GetNearTotal();
    state.counters["patches"] = forest->GetDrawList().Length();
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_ForestFrame)->Unit(benchmark::kMicrosecond);

void BM_SampleForestLoad(benchmark::State& state)
{
    SetAssertAnswerOverride(&Quiet);
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    const std::string root = std::string(build ? build : ".") + "/";
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    std::ifstream file(root + "data/maps/edt/sample_forest.edt", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MapDocument document;
    DataBuffer in(bytes.data(), int(bytes.size()));
    TerrainBuildParams params;
    params.heightMapFile = "data/terrain/sample/heightmap.raw";
    params.terrainSize = 2000.0f;
    params.position = Vector3(0.0f, -100.0f, 0.0f);
    params.centred = true;
    params.withoutGraphics = true;
    std::unique_ptr<GeoTerrain> terrain(BuildTerrainFromHeightMap(params));
    if (bytes.empty() || !document.Read(in) || !document.forest || !terrain)
    {
        state.SkipWithError("no sample forest map or terrain in the build folder");
        SetAssertAnswerOverride(nullptr);
        return;
    }
    MapFactory factory;
    int trees = 0;
    for (auto _ : state)
    {
        PhysicsWorld world;
        std::unique_ptr<ProceduralForest> forest(factory.CreateForest(document.forest, terrain.get(), false));
        if (!forest || !forest->Build() || !forest->CreatePhysics(&world))
            state.SkipWithError("the forest was not made");
        trees = forest ? int(forest->GroupMask.CountNonZero()) : 0;
        state.PauseTiming();
        forest.reset();
        ResetModels();
        state.ResumeTiming();
    }
    state.counters["trees"] = trees;
    FileSystem::Reset();
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_SampleForestLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
