// Navigation queries per second on the generated sample match (build/data/maps/edt/sample_match.nav and
// .rsm): paths between random mesh points, nearest points, and 300 m spawn searches around the centre.
// Runs from the build folder.
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Holds the mesh and the respawn map that the three benchmarks share. The map is built on the
// address of nav, so the destructor deletes it while nav, a member, is still alive.
struct SampleNavigation
{
    GameNavigation nav;
    RespawnMap* map = nullptr;
    bool ok = false;
    SampleNavigation()
    {
        SetDataRoot("./");
        FileSystem::Reset();
        std::ifstream in("data/maps/edt/sample_match.nav", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing file reads as zero bytes, and the short circuit then leaves Load uncalled and
        // ok false.
        ok = !bytes.empty() && nav.Load(static_cast<int>(bytes.size()), bytes.data());
        map = new RespawnMap(&nav);
        ok = ok && map->LoadFromFile("sample_match.map");
    }
    ~SampleNavigation() { delete map; }
};

SampleNavigation& Sample()
{
    // Built on the first call, before that benchmark's timed loop starts. A failed load is kept
    // too: ok stays false and each benchmark skips with an error.
    static SampleNavigation sample;
    return sample;
}

// The height is fixed at 20 and only x and z vary. C++ leaves the order of the two draws open, so
// one seed may give other points under another compiler.
Vector3 RandomGround() { return Vector3(RandomRange(-120, 120), 20.0f, RandomRange(-120, 120)); }

void BM_CreatePath(benchmark::State& state)
{
    SampleNavigation& s = Sample();
    if (!s.ok)
        return state.SkipWithError("no sample_match navigation in data/ (run from the build folder)");
    // The library may call this function several times with growing iteration counts; reseeding
    // makes each call start from the same points.
    GlobalRandom().Seed(1);
    for (auto _ : state)
    {
        NavPath* path = s.nav.CreatePath(RandomGround(), RandomGround());
        benchmark::DoNotOptimize(path->length);
        // The caller owns the path. Freeing it inside the loop keeps memory flat, and its cost
        // counts in the measured time.
        delete path;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreatePath);

void BM_FindNearestPoint(benchmark::State& state)
{
    SampleNavigation& s = Sample();
    if (!s.ok)
        return state.SkipWithError("no sample_match navigation in data/ (run from the build folder)");
    GlobalRandom().Seed(2);
    for (auto _ : state)
    {
        Vector3 out;
        benchmark::DoNotOptimize(s.nav.FindNearestPoint(RandomGround(), &out, nullptr, 64));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindNearestPoint);

void BM_FindSpawnPosition(benchmark::State& state)
{
    SampleNavigation& s = Sample();
    if (!s.ok)
        return state.SkipWithError("no sample_match navigation in data/ (run from the build folder)");
    GlobalRandom().Seed(3);
    for (auto _ : state)
    {
        Vector3 out;
        benchmark::DoNotOptimize(s.map->FindSpawnPosition(Vector3(), 300, &out, true));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindSpawnPosition);
} // namespace
