// Cost of writing and reading a map's definitions section of 2,000 object and actor definitions, the size
// of a large map. Run: build with -DKORVANE_BENCH=ON, then build/bin/definitions_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/utils/DataBuffer.h"

namespace
{
constexpr int kDefinitions = 2000;

// Every tenth definition is an ActorDef, giving 200 actors and 1,800 plain objects. Each is
// allocated here, passed to AddDef and not deleted by this function.
void Fill(MapEditor& registry)
{
    for (int i = 0; i < kDefinitions; ++i)
    {
        ObjectDef* def = i % 10 == 0 ? new ActorDef() : new ObjectDef();
        char name[32];
        snprintf(name, sizeof(name), "box_%04d", i);
        def->SetName(name);
        def->SetPosition(Vector3(float(i), 0.0f, float(-i)));
        // Teams alternate 0 and 1 by index; actors sit at multiples of ten, so they all get team
        // 0.
        def->team = static_cast<int8_t>(i % 2);
        registry.AddDef(def);
    }
}

void BM_SaveDefinitions(benchmark::State& state)
{
    MapEditor registry;
    Fill(registry);
    std::vector<uint8_t> bytes(8 << 20);
    for (auto _ : state)
    {
        // A new DataBuffer over the same memory each pass keeps the 8 MiB allocation out of the
        // timed loop.
        DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(registry.Save(out));
    }
}
BENCHMARK(BM_SaveDefinitions)->Unit(benchmark::kMillisecond);

void BM_LoadDefinitions(benchmark::State& state)
{
    MapEditor registry;
    Fill(registry);
    std::vector<uint8_t> bytes(8 << 20);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    registry.Save(out);
    // The position after saving is the section's length, so the reader is given only the written
    // bytes, not all 8 MiB.
    const int size = out.GetPos();
    for (auto _ : state)
    {
        // A fresh registry keeps definitions from piling up across passes; its construction and
        // destruction are timed too.
        MapEditor loaded;
        DataBuffer in(bytes.data(), size);
        benchmark::DoNotOptimize(loaded.Load(in));
    }
}
BENCHMARK(BM_LoadDefinitions)->Unit(benchmark::kMillisecond);
} // namespace
