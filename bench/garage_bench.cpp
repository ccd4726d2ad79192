// The garage's drawing at 1280 x 720 (Xvfb, Mesa llvmpipe): the garage with ten tank cards of the medium sample
// build (each with its live model) and the comparison with its list of builds open, against the main menu drawn
// the same way. Counters: "flushes_per_card", the 2D batch's submissions per tank card and frame beyond those of
// the frame without its strip (goal: one a card: each card ends the batch once for its model), and "vs_main_menu", the garage's frame time over the main
// menu's (goal: within twice). Needs the generated data (KORVANE_BUILD_DIR). Run as
//   xvfb-run -a build-bench/bin/garage_bench
#include "BenchGpuRun.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/File.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 1280, kHeight = 720, kCards = 10;

std::string ReadSampleBuild(const char* name)
{
    File* file = FileSystem::Open((std::string("data/configs/samples/") + name + ".stack").c_str());
    if (!file)
        return std::string();
    std::string text(size_t(file->GetSize() > 0 ? file->GetSize() : 0), '\0');
    const int read = text.empty() ? 0 : file->Read(text.data(), int(text.size()));
    file->Close();
    delete file;
    text.resize(size_t(read > 0 ? read : 0));
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

struct GarageWorld
{
    GarageWorld() : gpu(kWidth, kHeight, 0)
    {
        if (!gpu.Valid())
            return;
        SetScreenSize(kWidth, kHeight);
        UIScaleX = UIScaleY = 1.0f;
        SpriteScale = 1.0f;
        FrameTime = 1.0f / 30.0f;
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        CreateSpriteTables();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        CardSetMgr::LoadAll();
        GetSettings().SetDefaults();
        const std::string text = ReadSampleBuild("sample_medium");
        if (text.empty())
            return;
        for (int i = 0; i < kCards; ++i)
        {
            StackCfg* stack = new StackCfg();
            stack->FromText(text.c_str());
            stack->m_dbId = uint32_t(100 + i);
            stack->uniqueID = 5000 + i; // equal builds, told apart
            KelvoInventory::Get().AddStack(stack);
        }
        lib = std::make_unique<CLib2D>();
        BaseMenuFrame::RegisterFrameGetters();
        ready = true;
    }
    ~GarageWorld()
    {
        if (!gpu.Valid())
            return;
        DestroyAllMenuFrames();
        MenuManager::DestroyInstance();
        KelvoInventory::Get().DeleteStacks();
        ReleaseCardLightingTextures();
        lib.reset();
        DestroySpriteTables();
        CardSetMgr::Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    // One frame of the frame: cleared, drawn in 2D, finished.
    void DrawFrame(MenuFrame* frame)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        lib->Begin2D();
        frame->Draw();
        lib->End2D();
        glFinish();
    }
    // Seconds a frame of that frame takes, over n frames.
    double TimeFrames(MenuFrame* frame, int n)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            DrawFrame(frame);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    }
    MenuFrame* Show(MenuFrame* frame)
    {
        MenuManager::GetInstance()->ShowFrame(frame, false);
        for (int i = 0; i < 60; ++i)
            MenuManager::GetInstance()->Update();
        return frame;
    }

    BenchGpuRun gpu;
    std::unique_ptr<CLib2D> lib;
    bool ready = false;
};

void BM_GarageTenCards(benchmark::State& state)
{
    GarageWorld world;
    if (!world.ready)
        return state.SkipWithError("no OpenGL 3.3 context or no generated data (KORVANE_BUILD_DIR)");
    const double mainMenu = world.TimeFrames(world.Show(MainMenuFrame::GetInstance()), 20);
    GarageMenuFrame* garage = static_cast<GarageMenuFrame*>(world.Show(GarageMenuFrame::GetInstance()));
    // The rest of the frame's flushes, with the strip of cards hidden.
    garage->tankStrip->Hide();
    uint32_t mark = world.lib->GetSubmitCount();
    world.DrawFrame(garage);
    const double withoutCards = double(world.lib->GetSubmitCount() - mark);
    garage->tankStrip->Show();
    world.DrawFrame(garage);
    const uint32_t before = world.lib->GetSubmitCount();
    int64_t frames = 0;
    double garageSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.DrawFrame(garage);
        garageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double flushes = double(world.lib->GetSubmitCount() - before);
    state.counters["flushes_per_card"] =
        benchmark::Counter(frames > 0 ? (flushes / double(frames) - withoutCards) / kCards : 0.0);
    state.counters["vs_main_menu"] = benchmark::Counter(frames > 0 ? garageSeconds / double(frames) / mainMenu : 0.0);
    state.counters["main_menu_ms"] = benchmark::Counter(mainMenu * 1000.0);
    state.SetLabel("goals: 1 flush a card, within 2x the main menu");
}
BENCHMARK(BM_GarageTenCards)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComparisonWithTheListOpen(benchmark::State& state)
{
    GarageWorld world;
    if (!world.ready)
        return state.SkipWithError("no OpenGL 3.3 context or no generated data (KORVANE_BUILD_DIR)");
    TanksComparisonMenuFrame* frame = TanksComparisonMenuFrame::GetInstance();
    world.Show(frame);
    frame->OnColumnButton(frame->columns[1]);
    for (int i = 0; i < 60; ++i)
        MenuManager::GetInstance()->Update();
    // The first frame makes the listed cards' textures.
    world.DrawFrame(frame);
    const uint32_t before = world.lib->GetSubmitCount();
    int64_t frames = 0;
    for (auto _ : state)
    {
        world.DrawFrame(frame);
        ++frames;
    }
    state.counters["flushes"] = benchmark::Counter(double(world.lib->GetSubmitCount() - before) / double(frames));
}
BENCHMARK(BM_ComparisonWithTheListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
