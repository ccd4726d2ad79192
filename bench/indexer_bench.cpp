// The build indexer over the generated sample cards: combinations walked and evaluated per second (each
// builds a stack at level 1, quality 4, completes it and scores it for every record), and the walk alone.
// Run: build with -DKORVANE_BENCH=ON, then build/bin/indexer_bench from build/bin (or with KORVANE_BUILD_DIR
// naming the build folder), after the build has generated its data.
#include <benchmark/benchmark.h>

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackIndexer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace indexer_bench
{
bool LoadSampleCards()
{
    static bool loaded = false;
    if (loaded)
        return true;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    const std::string root = build ? std::string(build) + "/" : std::string("../");
    SetDataRoot(root.c_str());
    // The search's log goes to a folder of its own.
    static const std::string user = (std::filesystem::temp_directory_path() / "korvane_indexer_bench/").string();
    std::filesystem::create_directories(user);
    SetUserFolder(user.c_str());
    FileSystem::Reset();
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    CardSetMgr::LoadAll();
    loaded = CardDataMgr::GetInstance().GetCount() > 0;
    return loaded;
}

void CountOnly(CardDataCfg**, int, void*) {}
} // namespace indexer_bench

// One whole search per iteration; items are the combinations evaluated.
void BM_IndexBestStacks(benchmark::State& state)
{
    if (!indexer_bench::LoadSampleCards())
    {
        state.SkipWithError("no generated cards");
        return;
    }
    int64_t combinations = 0;
    for (auto _ : state)
        combinations += IndexBestStacks("indexer_bench");
    state.SetItemsProcessed(combinations);
}
BENCHMARK(BM_IndexBestStacks)->Unit(benchmark::kMillisecond);

// The walk over the slots without building stacks.
void BM_IndexWalk(benchmark::State& state)
{
    if (!indexer_bench::LoadSampleCards())
    {
        state.SkipWithError("no generated cards");
        return;
    }
    int64_t combinations = 0;
    StackIndexer indexer;
    for (auto _ : state)
        combinations += indexer.Run(&indexer_bench::CountOnly, nullptr);
    state.SetItemsProcessed(combinations);
}
BENCHMARK(BM_IndexWalk);

BENCHMARK_MAIN();
