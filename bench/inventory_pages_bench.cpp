// The inventory's category page: 1,000 cards of one category sorted and laid out as tiles again, in each of
// the four sort orders (goal: under 10 ms a rebuild). With KORVANE_BUILD_DIR set the generated cards and the
// card sheet are used (the page grid of real tiles); without it the benchmark reports that it has no cards.
// Run as
//   build/bin/inventory_pages_bench [--benchmark_repetitions=N]
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CategoryCardPanel.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace
{
struct InventoryBenchWorld
{
    InventoryBenchWorld()
    {
        if (const char* build = std::getenv("KORVANE_BUILD_DIR"))
        {
            const std::string root = std::string(build) + "/";
            SetDataRoot(root.c_str());
            FileSystem::Reset();
        }
        SetScreenSize(1280, 720);
        UIScaleX = UIScaleY = 1.0f;
        SpriteScale = 1.0f;
        CreateSpriteTables();
        GetSettings().SetDefaults();
        GetSprite(13, false, false);
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory& inventory = KelvoInventory::Get();
        inventory.DeleteAllCards();
        CardDataMgr& mgr = CardDataMgr::GetInstance();
        for (int i = 0; i < mgr.GetCount() && !bodyId; ++i)
            if (mgr.At(i)->type == CARD_BODY)
                bodyId = mgr.At(i)->id;
        for (int i = 0; bodyId && i < 1000; ++i)
        {
            CardCfg* card = new CardCfg();
            card->SetCardId(bodyId);
            card->level = 1 + (i * 37) % 60;
            card->quality = (i * 7) % 5;
            card->seed = i;
            card->itemId = 1 + i;
            inventory.AddCard(card);
        }
    }
    ~InventoryBenchWorld()
    {
        KelvoInventory::Destroy();
        DestroyAllMenuFrames();
        MenuManager::DestroyInstance();
        DestroySpriteTables();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    int bodyId = 0;
};

InventoryBenchWorld& World()
{
    static InventoryBenchWorld world;
    return world;
}

void BM_CategoryRebuild1000(benchmark::State& state)
{
    if (!World().bodyId)
    {
        state.SkipWithError("no cards (set KORVANE_BUILD_DIR to the build folder)");
        return;
    }
    CategoryCardPanel panel(CARD_BODY);
    panel.sortMode = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        panel.Rebuild();
        benchmark::DoNotOptimize(panel.GetTileCount());
    }
    state.counters["tiles"] = panel.GetTileCount();
    state.counters["pages"] = panel.GetPageCount();
    state.SetLabel("sort mode " + std::to_string(state.range(0)));
}
BENCHMARK(BM_CategoryRebuild1000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
} // namespace
