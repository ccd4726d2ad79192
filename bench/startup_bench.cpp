// Start-up costs of loading many files: case-insensitive misses in big folders, pak member opens and
// config family loading, each at several sizes so that the growth shows (Complexity fits it); and the match
// load: a last-man-standing match on the sample skirmish from StartGame to ready, headless (goal: under 3 s),
// on the generated data under KORVANE_BUILD_DIR; and the menus' loading, headless, from the first step to the
// first frame (the first load of a run, with its one-time work: goal under 2 s) and a later one (after a
// match). Run as
//   build/bin/startup_bench --benchmark_filter=... [--benchmark_repetitions=N]
#include "BenchWorld.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "support/GameScriptActionsOnce.h"
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PakWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
// A fresh folder under the temp folder, removed at the end.
class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    std::string Folder() const { return m_path + "/"; }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path path = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

// A removal through the file calls: whatever a lookup kept of the folder is dropped, so every iteration
// pays for reading the folder once, as a first load does.
void MarkFolderChanged(const std::string& folder) { RemoveFile((folder + "/no-such-file").c_str()); }

// A texture search as the loader does it: .dds and .tga are missed before the .png on disk is found,
// all through lowered names, so every probe takes the case-insensitive path.
void BM_FolderLookups(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    BenchFolder dir;
    char name[64];
    for (int i = 0; i < files; ++i)
    {
        snprintf(name, sizeof(name), "Textures/Tex%05d.PNG", i);
        dir.Write(name, "x");
    }
    const std::string root = dir.Folder();
    int found = 0;
    for (auto _ : state)
    {
        MarkFolderChanged(root + "Textures");
        for (int i = 0; i < files; ++i)
        {
            char out[512];
            for (const char* ext : {"dds", "tga", "png"})
            {
                snprintf(name, sizeof(name), "textures/tex%05d.%s", i, ext);
                found += ResolvePathNoCase(root.c_str(), name, out, sizeof(out));
            }
        }
    }
    if (found != files * static_cast<int>(state.iterations()))
        state.SkipWithError("a texture was not found");
    state.SetComplexityN(files);
}
BENCHMARK(BM_FolderLookups)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

// Opening one member of a pak of a given number of 1 KB members.
void BM_PakMemberOpen(benchmark::State& state)
{
    const int members = static_cast<int>(state.range(0));
    BenchFolder dir;
    std::filesystem::create_directories(dir.Folder() + "paks");
    {
        PakWriter pak;
        pak.Open((dir.Folder() + "paks/base.pak").c_str());
        std::string bytes(1024, 'p');
        char name[64];
        for (int i = 0; i < members; ++i)
        {
            snprintf(name, sizeof(name), "data/m%05d.bin", i);
            bytes[0] = static_cast<char>(i);
            pak.AddMember(name, bytes.data(), static_cast<int>(bytes.size()));
        }
        pak.Close();
    }
    SetDataRoot(dir.Folder().c_str());
    FileSystem::Reset();
    FileSystem::ScanPaks();
    std::mt19937 rng(3);
    int read = 0;
    for (auto _ : state)
    {
        char name[64];
        snprintf(name, sizeof(name), "data/m%05d.bin", static_cast<int>(rng() % static_cast<unsigned>(members)));
        File* file = FileSystem::OpenFromPak(0, name);
        read += file ? file->GetSize() : 0;
        delete file;
    }
    if (read != 1024 * static_cast<int>(state.iterations()))
        state.SkipWithError("a member did not read");
    FileSystem::Reset();
    SetDataRoot("../");
}
BENCHMARK(BM_PakMemberOpen)->Arg(100)->Arg(4000)->Unit(benchmark::kMicrosecond);

// A config family of a given size loaded from its list, ids in shuffled order.
void BM_ConfigLoad(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    BenchFolder root;
    BenchFolder user;
    std::vector<int> ids(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i)
        ids[static_cast<size_t>(i)] = i + 1;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    std::string list;
    for (int i = 0; i < records; ++i)
    {
        std::string name = "unit" + std::to_string(i);
        root.Write("data/configs/units/" + name + ".cfg",
                   "BasicCfg\n{\nname \"" + name + "\" id " + std::to_string(ids[static_cast<size_t>(i)]) +
                       " tier " + std::to_string(i % 3) + "\n}\n");
        list += name + "\n";
    }
    root.Write("data/configs/units/units.lst", list);
    SetDataRoot(root.Folder().c_str());
    SetUserFolder(user.Folder().c_str());
    FileSystem::Reset();
    for (auto _ : state)
    {
        ConfigMgr family;
        family.LoadFromList("data/configs/units/units.lst", "data/configs/units/");
        if (family.GetCount() != records)
            state.SkipWithError("a config did not load");
    }
    state.SetComplexityN(records);
    FileSystem::Reset();
    SetDataRoot("../");
    SetUserFolder("");
}
BENCHMARK(BM_ConfigLoad)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();
}

namespace
{
// The match load as the loading screen steps it, one step a call, until the game screen is ready.
void BM_MatchLoad(benchmark::State& state)
{
    BenchUseDataRoot();
    BenchLoadParts(true);
    if (GetStateAnimationsMgr().GetCount() == 0)
        LoadStateAnimationConfigs();
    UseGameScriptActions();
    MissionList& missions = MissionList::GetInstance();
    missions.Clear();
    missions.LoadAll();
    MapInfoCfg* map = missions.FindByEdt("sample_skirmish");
    if (!map)
        map = missions.SetupStatic(CUSTOM_KIND_LMS, "sample_skirmish", -1);
    if (!map)
    {
        state.SkipWithError("the missions list is missing (set KORVANE_BUILD_DIR)");
        return;
    }
    GameScreen* screen = GameScreen::GetInstance();
    int steps = 0;
    for (auto _ : state)
    {
        screen->mapIndex = map->index;
        if (!screen->StartGame(CUSTOM_KIND_LMS, false, nullptr))
        {
            state.SkipWithError("the match did not start");
            break;
        }
        steps = 0;
        while (screen->LoadStep() < 1.0f && steps < 200)
            ++steps;
        state.PauseTiming();
        screen->EndMatch();
        state.ResumeTiming();
    }
    state.counters["load_steps"] = double(steps + 1);
    ResetScreenRegistry();
    missions.Clear();
    CardDataMgr::GetInstance().Clear();
    ComponentMgr::GetInstance().Clear();
    FileSystem::Reset();
}
BENCHMARK(BM_MatchLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The menu screen's loading steps until it reports 1: the first iteration is the run's first load (every
// one-time step), the later ones are the loads after a match. Offline, so the load ends on the main menu.
void BM_MenuLoad(benchmark::State& state)
{
    BenchUseDataRoot();
    BenchFolder user;
    SetUserFolder(user.Folder().c_str());
    GetServerCommand()->SetOffline(true);
    MenuScreen* menus = MenuScreen::GetInstance();
    int steps = 0;
    int iteration = 0;
    for (auto _ : state)
    {
        steps = 0;
        while (menus->LoadStep() < 1.0f && steps < 400)
            ++steps;
        state.PauseTiming();
        if (iteration++ == 0)
            state.counters["first_load_steps"] = double(steps + 1);
        MenuManager::GetInstance()->ClearStack(true);
        state.ResumeTiming();
    }
    state.counters["load_steps"] = double(steps + 1);
    DestroyAllMenuFrames();
    MenuManager::DestroyInstance();
    ResetScreenRegistry();
    GetServerCommand()->SetOffline(false);
    SetUserFolder("");
    FileSystem::Reset();
}
BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
