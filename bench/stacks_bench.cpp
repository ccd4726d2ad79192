// Tank builds: generating whole builds from the generated sample cards (GenerateStack per second), and one
// build's derived objects and forms over a small scratch catalogue: RebuildAll (assembly record, vehicle and
// weapon parameter sets), the text and binary forms written and read, the hash id.
// Run: build with -DKORVANE_BENCH=ON, then build/bin/stacks_bench from build/bin (or with KORVANE_BUILD_DIR
// naming the build folder), after the build has generated its data.
#include "BenchWorld.h"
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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace stacks_bench
{
// Which catalogue the managers hold: the two groups of benchmarks load their own when they start.
enum class Catalogue
{
    None,
    Sample,
    Scratch,
};
Catalogue g_loaded = Catalogue::None;

// The generated components, cards and card sets.
bool LoadSampleCards()
{
    if (g_loaded == Catalogue::Sample)
        return true;
    BenchUseDataRoot("..");
    BenchLoadParts(true);
    CardSetMgr::LoadAll();
    g_loaded = CardDataMgr::GetInstance().GetCount() > 0 ? Catalogue::Sample : Catalogue::None;
    return g_loaded == Catalogue::Sample;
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

namespace
{
void WriteStackBenchFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct BenchCard
{
    const char* name;
    const char* type;
    const char* subtype;
    const char* component; // "" for none
    const char* componentType;
};

const BenchCard kStackBenchCards[] = {
    {"Class", "CLASS", "CLS_MEDIUM_T", "class", "SPECIAL_CLASS"},
    {"Hull", "BODY", "MAT_ARMOR", "hull", "BODY_TANK"},
    {"Turret", "TURRET", "MAT_ARMOR", "turret", "TURRET_SIMPLE"},
    {"Tracks", "TRACKS", "MAT_GEARS", "tracks", "TRACK_TRACKS"},
    {"Engine", "ENGINE", "MAT_GEARS", "", ""},
    {"Gun", "GUN", "WPN_PROJECTILE", "gun", "PRIWPN_SINGLE"},
    {"Radar", "ACC", "RADAR", "radar", "ACC_RADAR"},
    {"APCR", "PROJECTILE", "PROJ_PRIMARY", "", ""},
    {"AP", "PROJECTILE", "PROJ_PRIMARY", "", ""},
    {"HEAT", "PROJECTILE", "PROJ_PRIMARY", "", ""},
};

// Loads the scratch catalogue once and fills a build of every card at level 20.
void LoadStackBenchCatalogue()
{
    static std::string root;
    if (stacks_bench::g_loaded == stacks_bench::Catalogue::Scratch)
        return;
    stacks_bench::g_loaded = stacks_bench::Catalogue::Scratch;
    if (!root.empty())
    {
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        CardSetMgr::Clear();
        return;
    }
    char pattern[] = "/tmp/korvane-stacks-bench-XXXXXX";
    root = std::string(mkdtemp(pattern)) + "/";
    std::string components, cards;
    int id = 1;
    for (const BenchCard& card : kStackBenchCards)
    {
        std::string body = "CardDataCfg\n{\n\tname \"" + std::string(card.name) + "\"\n\tid " + std::to_string(id++) +
                           "\n\ttype " + card.type + "\n\tsubtype " + card.subtype +
                           "\n\tprob 1\n\tops \"mass_t=B, *=B1\"\n\tmass_t_1 2\n\tmass_t_100 9\n";
        if (card.component[0])
        {
            body += "\tcomponent \"" + std::string(card.component) + "\"\n";
            WriteStackBenchFile(root + "data/configs/components/" + card.component + ".cfg",
                                "ComponentCfg\n{\n\ttype " + std::string(card.componentType) + "\n}\n");
            components += std::string(card.component) + "\n";
        }
        WriteStackBenchFile(root + "data/configs/cards/" + card.name + ".cfg", body + "}\n");
        cards += std::string(card.name) + "\n";
    }
    WriteStackBenchFile(root + "data/configs/components/components.lst", components);
    WriteStackBenchFile(root + "data/configs/cards/cards.lst", cards);
    RegisterGamePrototypes();
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    CardSetMgr::Clear();
}

void FillStackBenchBuild(StackCfg& stack)
{
    LoadStackBenchCatalogue();
    for (const BenchCard& card : kStackBenchCards)
        stack.AddCardByName(card.name, 20, 1);
}

void BM_StackRebuildAll(benchmark::State& state)
{
    StackCfg stack;
    FillStackBenchBuild(stack);
    for (auto _ : state)
    {
        stack.RebuildAll();
        benchmark::DoNotOptimize(stack.m_vehicleParams);
    }
    state.SetItemsProcessed(state.iterations()); // rebuilds per second
}
BENCHMARK(BM_StackRebuildAll);

void BM_StackTextForm(benchmark::State& state)
{
    StackCfg stack, read;
    FillStackBenchBuild(stack);
    char text[STACK_TEXT_SIZE];
    for (auto _ : state)
    {
        stack.ToText(text, sizeof(text), state.range(0) != 0);
        read.FromText(text);
        benchmark::DoNotOptimize(read.GetCardCount());
    }
    state.SetItemsProcessed(state.iterations()); // round trips per second
}
BENCHMARK(BM_StackTextForm)->Arg(0)->Arg(1); // short (no rebuild on reading), full (rebuilds)

void BM_StackBinaryForm(benchmark::State& state)
{
    StackCfg stack, read;
    FillStackBenchBuild(stack);
    std::vector<uint8_t> bytes(STACK_ENVELOPE_SIZE);
    for (auto _ : state)
    {
        const int size = stack.ToBinary(bytes.data(), static_cast<int>(bytes.size()));
        read.FromBinary(bytes.data(), size);
        benchmark::DoNotOptimize(read.GetCardCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StackBinaryForm);

void BM_StackUniqueID(benchmark::State& state)
{
    StackCfg stack;
    FillStackBenchBuild(stack);
    for (auto _ : state)
    {
        stack.uniqueID = -1;
        benchmark::DoNotOptimize(stack.GetUniqueID());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StackUniqueID);
} // namespace


BENCHMARK_MAIN();
