// The environment atlas packer: 2,000 rectangles of mixed sizes (16 to 512 texels a side, seeded) packed
// into 4,096 pages with the last page shrunk, as a database build packs its textures' used rectangles.
// Run: build with -DKORVANE_BENCH=ON, then build/bin/envatlas_bench.
#include <benchmark/benchmark.h>

#include "SDK/GroundAssets/EnvAtlas/AtlasPacker.h"
#include "SDK/math/Random.h"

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
} // namespace envatlas_bench

BENCHMARK_MAIN();
