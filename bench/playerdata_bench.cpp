// Saving and loading the player's settings file (plain XML with the whole options record, and the
// enciphered form still read). Run: build with -DKORVANE_BENCH=ON, then build/bin/playerdata_bench.
#include <benchmark/benchmark.h>

#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/DiskFolders.h"

#include <cstdlib>
#include <string>

namespace
{
const std::string& PlayerDataBenchFolder()
{
    static std::string folder;
    if (folder.empty())
    {
        char pattern[] = "/tmp/korvane-playerdata-bench-XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        SetUserFolder(folder.c_str());
    }
    return folder;
}

void SaveSettings(benchmark::State& state)
{
    PlayerDataBenchFolder();
    Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.Save());
}
BENCHMARK(SaveSettings);

void LoadPlainSettings(benchmark::State& state)
{
    PlayerDataBenchFolder();
    Settings saved;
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
    PlayerDataBenchFolder();
    Settings saved;
    saved.SaveEnciphered(SettingsFileName);
    Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.LoadEnciphered(SettingsFileName));
}
BENCHMARK(LoadEncipheredSettings);
}
