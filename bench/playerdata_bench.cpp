// Player data: saving and loading the settings file (plain XML, and the enciphered form still read),
// writing and reading "stats.bin" for 40 builds, and formatting and reading the stat texts the game server
// exchanges; saving and loading the inventory's disk cache with 500 cards and 40 builds (the card data of
// the generated pak in the build folder). Run: build with -DKORVANE_BENCH=ON, then build/bin/playerdata_bench.
#include <benchmark/benchmark.h>

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackGen.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Makes the scratch folder on the first call and returns the same one afterwards. The prototypes
// are registered in that same branch, so this happens once per process, and a benchmark that needs
// them has to come through here first.
const std::string& PlayerDataScratch()
{
    static std::string folder;
    if (folder.empty())
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array. It
        // returns null on failure, and the plain temporary folder is used then.
        char pattern[] = "/tmp/korvane-playerdata-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = std::string(made ? made : "/tmp") + "/";
        RegisterGamePrototypes();
    }
    return folder;
}

// Feeds made-up stat texts through the real parser, one for each id from 1 to builds. For id 3 the
// text begins "3 21 2 3 4 5 6 39.5".
void FillStats(Statistics& stats, int builds)
{
    char text[WEAPON_STATS_TEXT_MAX];
    for (int id = 1; id <= builds; ++id)
    {
        snprintf(text, sizeof(text), "%d %d 2 3 4 5 6 %d.5 0.0 1 1 30 0 100 0 50 0 61.0 2 9", id, id * 7, id * 13);
        stats.ParseWeaponStats(text, static_cast<int>(strlen(text)), id);
    }
}

// Times one save and one load together; the load reads the file that the same iteration has just
// written.
void BM_StatsFileSaveLoad(benchmark::State& state)
{
    SetUserFolder(PlayerDataScratch().c_str());
    Statistics stats;
    FillStats(stats, 40);
    for (auto _ : state)
    {
        stats.SaveStatsFile();
        // A new object each time, so that the load starts without earlier stats.
        Statistics back;
        benchmark::DoNotOptimize(back.LoadStatsFile());
    }
}
BENCHMARK(BM_StatsFileSaveLoad);

// The same round trip as the stats file but in memory, one text per build.
void BM_StatTextsFormatAndParse(benchmark::State& state)
{
    Statistics stats;
    FillStats(stats, 40);
    char text[WEAPON_STATS_TEXT_MAX];
    for (auto _ : state)
    {
        Statistics back;
        for (int id = 1; id <= 40; ++id)
        {
            stats.FormatWeaponStats(text, sizeof(text), id);
            back.ParseWeaponStats(text, static_cast<int>(strlen(text)), id);
        }
        benchmark::DoNotOptimize(back.GetWeaponStatsCount());
    }
}
BENCHMARK(BM_StatTextsFormatAndParse);

void SaveSettings(benchmark::State& state)
{
    SetUserFolder(PlayerDataScratch().c_str());
    Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.Save());
}
BENCHMARK(SaveSettings);

void LoadPlainSettings(benchmark::State& state)
{
    SetUserFolder(PlayerDataScratch().c_str());
    Settings saved;
    // Written once before timing, so the benchmark has its file whichever benchmarks ran before
    // it.
    saved.Save();
    Settings settings;
    for (auto _ : state)
    {
        settings.Load();
        benchmark::DoNotOptimize(settings.options.langIdx);
    }
}
BENCHMARK(LoadPlainSettings);

void LoadEncipheredSettings(benchmark::State& state)
{
    SetUserFolder(PlayerDataScratch().c_str());
    Settings saved;
    // Replaces whatever a previous benchmark left under this name with the enciphered form, which
    // the loop then reads directly through LoadEnciphered.
    saved.SaveEnciphered(SettingsFileName);
    Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.LoadEnciphered(SettingsFileName));
}
BENCHMARK(LoadEncipheredSettings);
// 500 cards and 40 builds drawn from the generated card data; false without a generated pak.
bool FillInventory()
{
    // Set only after a complete fill. A failed call is tried again by the next benchmark, and the
    // loops below count what is already there, so they top up rather than start over.
    static bool ready = false;
    if (ready)
        return true;
    // readlink writes no terminating zero; the cleared buffer and the one byte held back supply
    // it.
    char exe[512] = {};
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0)
        return false;
    // Two levels up from the program: build/bin/playerdata_bench gives build/, whatever the
    // current folder is.
    const std::string root = std::filesystem::path(exe).parent_path().parent_path().string() + "/";
    SetDataRoot(root.c_str());
    SetUserFolder(PlayerDataScratch().c_str());
    // The paks are scanned only after the data root is set, and the managers load after the scan.
    FileSystem::Reset();
    FileSystem::ScanPaks();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    if (CardDataMgr::GetInstance().GetCount() == 0)
        return false;
    KelvoInventory& inv = KelvoInventory::Get();
    // Runs until 40 builds are held, not for 40 rounds, with a new seed for each.
    for (uint32_t seed = 1; inv.GetStackCount() < 40; ++seed)
        inv.AddStack(CreateGeneratedStack(seed, 1, 50, 0, 4, 0));
    while (inv.GetCardCount() < 500)
    {
        const CardDataCfg* data = PickRandomCardData(-1);
        // Without this exit the loop would never reach 500 cards.
        if (!data)
            return false;
        // The values vary with the count: with 250 cards held, they are 53 and 0.
        inv.AddCard(NewCardCfg(data->id, 1 + inv.GetCardCount() % 99, inv.GetCardCount() % 5));
    }
    ready = true;
    return true;
}

void SaveInventoryCache(benchmark::State& state)
{
    if (!FillInventory())
    {
        state.SkipWithError("no generated pak beside the bench");
        return;
    }
    KelvoInventory& inv = KelvoInventory::Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(inv.SaveToDisk());
}
BENCHMARK(SaveInventoryCache);

void LoadInventoryCache(benchmark::State& state)
{
    if (!FillInventory())
    {
        state.SkipWithError("no generated pak beside the bench");
        return;
    }
    KelvoInventory& inv = KelvoInventory::Get();
    // Saved here so that this benchmark also works when it is run alone.
    inv.SaveToDisk();
    for (auto _ : state)
    {
        // Emptying is part of the measured time; it makes each load rebuild the whole inventory.
        inv.DeleteAllCards();
        inv.DeleteStacks();
        benchmark::DoNotOptimize(inv.LoadFromDisk());
    }
    // Read after the last load, so the counters show what came back from disk.
    state.counters["cards"] = inv.GetCardCount();
    state.counters["builds"] = inv.GetStackCount();
}
BENCHMARK(LoadInventoryCache);
} // namespace

BENCHMARK_MAIN();
