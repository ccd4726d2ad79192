// Grass field costs at N 180 (32,400 tufts) over a flat 2,048-unit terrain whose mask has grass in three cells
// of four: BM_GrassBuild is one worker build that moves a whole slice (the camera steps 40 units a frame, so
// every refreshed tuft changes place) and rebuilds the instance list, culled from the disc; BM_GrassTuftsCulled
// reports tufts culled per second over those builds. Goal: a whole build under 8 ms on the worker.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// A raw mask of 512 x 512 bytes in a temp data root; grass where (column + row) mod 4 is not 0.
struct GrassBenchData
{
    GrassBenchData()
    {
        root = std::filesystem::temp_directory_path() / "korvane-grass-bench";
        std::filesystem::create_directories(root / "data");
        std::string raw(512 * 512, '\0');
        for (int i = 0; i < 512 * 512; ++i)
            raw[size_t(i)] = ((i % 512) + (i / 512)) % 4 ? char(200) : char(0);
        std::ofstream(root / "data/grass.raw", std::ios::binary).write(raw.data(), std::streamsize(raw.size()));
        SetDataRoot((root.string() + "/").c_str());
        FileSystem::Reset();
        terrain = std::make_unique<GeoTerrain>(9, 4.0f, 1.0f, Vector3(-1024.0f, 0.0f, -1024.0f), nullptr, 0);
        grass = std::make_unique<Grass>("data/grass.raw", nullptr, 1024.0f, 180);
    }
    std::filesystem::path root;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<Grass> grass;
};

void BM_GrassBuild(benchmark::State& state)
{
    SetAssertAnswerOverride(&Quiet);
    GrassBenchData data;
    float z = 0.0f;
    uint64_t culled = 0;
    for (auto _ : state)
    {
        z -= 40.0f;
        if (z < -800.0f)
            z = 800.0f;
        const Vector3 eye(0.0f, 2.0f, z), forward(0.0f, 0.0f, -1.0f);
        const Matrix view = Matrix::MakeLookAt(eye, eye + forward, Vector3(0, 1, 0));
        data.grass->BeginUpdate(eye, forward, view, 0.8f, 16.0f / 9.0f, data.terrain.get());
        data.grass->FinishUpdate();
        culled += data.grass->GetDiscOffsets().size() / 2;
    }
    state.counters["tufts_culled_per_s"] = benchmark::Counter(double(culled), benchmark::Counter::kIsRate);
    state.counters["instances"] = double(data.grass->GetInstanceCount());
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_GrassBuild)->Unit(benchmark::kMillisecond);
} // namespace
