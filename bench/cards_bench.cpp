// Loading 1,000 card files and 500 component files from a scratch data folder, and combining card attribute
// blocks by their ops texts. Run: build with -DKORVANE_BENCH=ON, then build/bin/cards_bench.
#include <benchmark/benchmark.h>

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Creates the parent folders first, because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch data root with 500 components and 1,000 cards standing for them.
const std::string& BenchDataRoot()
{
    // The tree is written on the first call only; later calls return the same string. Being
    // static, it also keeps the pointer given to SetDataRoot valid after the benchmark function
    // returns.
    static std::string root;
    if (!root.empty())
        return root;
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/korvane-cards-bench-XXXXXX";
    // The closing slash is needed because the paths below are appended directly to the root.
    root = std::string(mkdtemp(pattern)) + "/";
    std::string components, cards;
    for (int i = 0; i < 500; ++i)
    {
        std::string name = "part_" + std::to_string(i);
        WriteText(root + "data/configs/components/" + name + ".cfg",
                  "ComponentCfg\n{\n\ttype TURRET_SIMPLE\n\tslots\n\t{\n\t\tlength 1\n\t\tSlotCfg\n\t\t{\n"
                  "\t\t\tname \"slot_acc\"\n\t\t\tpos TOP\n\t\t\taccepts \"ACC_RADAR|DECO_LARGE\"\n\t\t}\n\t}\n}\n");
        components += name + "\n";
    }
    for (int i = 0; i < 1000; ++i)
    {
        std::string name = "card_" + std::to_string(i);
        // The modulo makes two cards share each component: card_3 and card_503 both name part_3.
        WriteText(root + "data/configs/cards/" + name + ".cfg",
                  "CardDataCfg\n{\n\tname \"" + name + "\"\n\tid " + std::to_string(i) +
                      "\n\ttype TURRET\n\tcomponent \"part_" + std::to_string(i % 500) +
                      "\"\n\tops \"mass_t=B2, *=M\"\n\tmass_t_1 5\n\tmass_t_100 10\n}\n");
        cards += name + "\n";
    }
    WriteText(root + "data/configs/components/components.lst", components);
    WriteText(root + "data/configs/cards/cards.lst", cards);
    return root;
}

void BM_LoadComponentsAndCards(benchmark::State& state)
{
    RegisterGamePrototypes();
    SetDataRoot(BenchDataRoot().c_str());
    FileSystem::Reset();
    for (auto _ : state)
    {
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().Reload();
        benchmark::DoNotOptimize(CardDataMgr::GetInstance().GetCount());
    }
    // One pass loads 500 components and 1,000 cards, hence 1,500 items; change this together with
    // the loop bounds in BenchDataRoot.
    state.SetItemsProcessed(state.iterations() * 1500);
}
BENCHMARK(BM_LoadComponentsAndCards)->Unit(benchmark::kMillisecond);

void BM_CombineCardParams(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Sized once up front, since growing the vector later would move the blocks and leave the
    // stored pointers dangling.
    std::vector<CardDataParams> blocks(static_cast<size_t>(count));
    std::vector<const CardDataParams*> pointers;
    std::vector<const char*> ops;
    const char* kOps[] = {"", "mass_t=M1", "*=M life_hp=B", "damage_hp=B2, penetration_mm=M2, *=B1"};
    for (int i = 0; i < count; ++i)
    {
        blocks[static_cast<size_t>(i)].Reset();
        pointers.push_back(&blocks[static_cast<size_t>(i)]);
        // The four texts repeat in order, so 12 blocks use each one three times and 128 use each
        // one 32 times.
        ops.push_back(kOps[i % 4]);
    }
    CardDataParams out;
    for (auto _ : state)
    {
        CombineCardParams(count, pointers.data(), ops.data(), out);
        benchmark::DoNotOptimize(out.values[0]);
    }
    // A whole combination counts as one item whatever the block count, so the rates for 12 and 128
    // are not per block.
    state.SetItemsProcessed(state.iterations()); // combinations per second
}
BENCHMARK(BM_CombineCardParams)->Arg(12)->Arg(128);
} // namespace

BENCHMARK_MAIN();
