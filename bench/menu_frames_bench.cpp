// The drills page's costs: building it (100 level pages, 600 drill buttons; goal: under 100 ms on the CI
// machine), entering it at the top player level, and paging through all 100 levels. Entering and paging must
// make no widget: the "items_made" counter reports the menu items made per iteration (goal 0). With
// KORVANE_BUILD_DIR set the generated sheets and texts are used, else the placeholder sizes. Run as
//   build/bin/menu_frames_bench [--benchmark_repetitions=N]
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/DrillsMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/DiskFolders.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace
{
struct MenuBenchWorld
{
    MenuBenchWorld()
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
        GetSettings().statistics.playerLevel = DRILL_LEVELS;
        // The sheets and fonts load once, outside the measured building.
        for (int sprite : {14, 16})
            GetSprite(sprite, false, false);
        for (int font : {0, 1})
            GetFont(font);
    }
    ~MenuBenchWorld()
    {
        DestroyAllMenuFrames();
        MenuManager::DestroyInstance();
        DestroySpriteTables();
    }
};

void BM_DrillsBuild(benchmark::State& state)
{
    MenuBenchWorld world;
    for (auto _ : state)
    {
        DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
        benchmark::DoNotOptimize(page);
        state.PauseTiming();
        page->ReleaseInstance();
        state.ResumeTiming();
    }
    state.SetLabel("goal: < 100 ms");
}
BENCHMARK(BM_DrillsBuild)->Unit(benchmark::kMillisecond);

void BM_DrillsEnter(benchmark::State& state)
{
    MenuBenchWorld world;
    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    const int64_t before = MenuItem::MadeCount();
    for (auto _ : state)
    {
        page->currentLevel = -1;
        page->selectedDrill = nullptr;
        page->OnEnter();
    }
    state.counters["items_made"] =
        benchmark::Counter(double(MenuItem::MadeCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrillsEnter)->Unit(benchmark::kMicrosecond);

void BM_DrillsPaging(benchmark::State& state)
{
    MenuBenchWorld world;
    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    page->OnEnter();
    const int64_t before = MenuItem::MadeCount();
    for (auto _ : state)
    {
        // Through every level and back to the first: the strip's settle calls SelectLevel each time.
        for (int i = 0; i < DRILL_LEVELS; ++i)
        {
            page->NextLevel();
            page->strip->Settle();
        }
    }
    state.counters["items_made"] =
        benchmark::Counter(double(MenuItem::MadeCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrillsPaging)->Unit(benchmark::kMicrosecond);
} // namespace
