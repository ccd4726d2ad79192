// Tank builds: generating whole builds from the generated sample cards (GenerateStack per second).
// Run: build with -DKORVANE_BENCH=ON, then build/bin/stacks_bench from build/bin (or with KORVANE_BUILD_DIR
// naming the build folder), after the build has generated its data.
#include <benchmark/benchmark.h>

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace stacks_bench
{
// The generated components, cards and card sets, loaded once.
bool LoadSampleCards()
{
    static bool loaded = false;
    if (loaded)
        return true;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    std::string root = build ? std::string(build) + "/" : std::string("../");
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    CardSetMgr::LoadAll();
    loaded = CardDataMgr::GetInstance().GetCount() > 0;
    return loaded;
}
} // namespace stacks_bench

// One whole build per iteration: pool, picks, completion and card sets (the diagnostic lines included).
void BM_GenerateStack(benchmark::State& state)
{
    if (!stacks_bench::LoadSampleCards())
    {
        state.SkipWithError("no generated cards");
        return;
    }
    const int tankClass = static_cast<int>(state.range(0));
    uint32_t seed = 1;
    for (auto _ : state)
    {
        StackCfg stack;
        GenerateStack(&stack, seed++, 1, 30, 0, 4, tankClass, nullptr);
        benchmark::DoNotOptimize(stack.GetCardCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateStack)->Arg(-1)->Arg(CLS_HEAVY_D);

BENCHMARK_MAIN();
