// The convoy attack, the base defence and the base destruction on the drill ground, headless, at 24 steps a
// second: the route's and the base sites' generation from a seed (goal: at most 100 ms each), and 120 simulated seconds of each
// mission from its set-up (goal: at least 20 simulated seconds per wall second, reported as "sim_per_wall").
// Needs the build folder's data (KORVANE_BUILD_DIR, default the current folder).
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMS_AttackConvoy.h"
#include "Game/Missions/GMS_DefendTheBase.h"
#include "Game/Missions/GMS_DestroyTheBase.h"
#include "SDK/GameObjects/GameObject.h"
#include "Game/GameModes/MissionRunFixture.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr float kMissionBenchStep = 1.0f / 24.0f;
constexpr int kMissionBenchSeconds = 120;

int MissionBenchIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

struct MissionBenchWorld
{
    MissionListLayer layer;
    std::unique_ptr<Scene> scene;
    GameModeScripted* mode = nullptr;

    bool Load(const char* missionName = "sample_drill_convoy", int kind = MISSION_KIND_ATTACK_CONVOY)
    {
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        const std::string root = std::string(build ? build : ".") + "/";
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        SetAssertAnswerOverride(&MissionBenchIgnoreReport);
        FrameTime = kMissionBenchStep;
        RegisterGamePrototypes();
        ScriptAction::ResetPrototypes();
        RegisterGameScriptActions();
        WeaponMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().LoadAll();
        if (ComponentMgr::GetInstance().GetCount() == 0)
            ComponentMgr::GetInstance().LoadAll();
        if (CardDataMgr::GetInstance().GetCount() == 0)
            CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        const int slot = MissionList::GetInstance().FindIndex(missionName);
        if (slot < 0)
            return false;
        if (!GetScene())
            scene = std::make_unique<Scene>();
        SetGameLayer(&layer);
        mode = new GameModeScripted();
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        layer.GetMapEntry(slot, entry);
        mode->SetMapConfig(entry);
        mode->SetMissionType(kind);
        mode->SetDifficulty(1.0f);
        mode->SetDrillKey(1, 4);
        mode->Reset();
        float progress = 0.0f;
        for (int i = 0; i < 12 && progress < 1.0f; ++i)
            progress = mode->LoadStep();
        return progress >= 1.0f && mode->GetMission() && mode->GetMission()->GetMissionKind() == kind;
    }
    void Step()
    {
        mode->Update();
        if (GameCamera* camera = mode->GetCamera())
            camera->UpdateMatrices();
        mode->UpdateHud();
        mode->StepPhysics(0);
    }
    ~MissionBenchWorld()
    {
        if (mode)
            mode->Unload();
        SetCurrentGameMode(nullptr); // deletes the mode
        SetGameLayer(nullptr);
    }
};

void BM_ConvoyRouteGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load())
    {
        state.SkipWithError("the convoy drill did not load (build data?)");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state)
    {
        GMS_AttackConvoy mission;
        SeedGlobalRandom(seed++);
        mission.GenerateRoute();
        benchmark::DoNotOptimize(mission.routeSpheres.Length());
    }
}
BENCHMARK(BM_ConvoyRouteGeneration)->Unit(benchmark::kMillisecond);

void BM_ConvoyMissionPlay(benchmark::State& state)
{
    double simulated = 0.0, wall = 0.0;
    int phase = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<MissionBenchWorld>();
        if (!world->Load())
        {
            state.SkipWithError("the convoy drill did not load (build data?)");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int steps = 0;
        for (; steps < kMissionBenchSeconds * 24 && world->mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
            world->Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += steps * double(kMissionBenchStep);
        phase = static_cast<GMS_AttackConvoy*>(world->mode->GetMission())->phase;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["simulated_s"] = simulated;
    state.counters["last_phase"] = phase;
}
BENCHMARK(BM_ConvoyMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DefenceSiteGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load("sample_drill_defend", MISSION_KIND_DEFEND_THE_BASE))
    {
        state.SkipWithError("the defence drill did not load (build data?)");
        return;
    }
    uint32_t seed = 1;
    int found = 0, runs = 0;
    for (auto _ : state)
    {
        GMS_DefendTheBase mission;
        SeedGlobalRandom(seed++);
        mission.ChooseBaseSite();
        mission.ComputeStrip();
        found += mission.siteCandidate >= 0 ? 1 : 0;
        ++runs;
        benchmark::DoNotOptimize(mission.baseCentre.x);
    }
    state.counters["site_found"] = runs > 0 ? double(found) / runs : 0.0;
}
BENCHMARK(BM_DefenceSiteGeneration)->Unit(benchmark::kMillisecond);

void BM_DefenceMissionPlay(benchmark::State& state)
{
    double simulated = 0.0, wall = 0.0;
    int phase = 0, waves = 0, raids = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<MissionBenchWorld>();
        if (!world->Load("sample_drill_defend", MISSION_KIND_DEFEND_THE_BASE))
        {
            state.SkipWithError("the defence drill did not load (build data?)");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int steps = 0;
        for (; steps < kMissionBenchSeconds * 24 && world->mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
            world->Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += steps * double(kMissionBenchStep);
        auto* mission = static_cast<GMS_DefendTheBase*>(world->mode->GetMission());
        phase = mission->phase;
        waves = mission->wavesSpawned;
        raids = mission->raidsSpawned;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["simulated_s"] = simulated;
    state.counters["last_phase"] = phase;
    state.counters["waves"] = waves;
    state.counters["raids"] = raids;
}
BENCHMARK(BM_DefenceMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

namespace
{
void BM_DestroySiteGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load("sample_drill_destroy", MISSION_KIND_DESTROY_THE_BASE))
    {
        state.SkipWithError("the destruction drill did not load (build data?)");
        return;
    }
    uint32_t seed = 1;
    int found = 0, runs = 0;
    for (auto _ : state)
    {
        GMS_DestroyTheBase mission;
        SeedGlobalRandom(seed++);
        mission.GenerateLayout();
        mission.ComputeRunway();
        found += mission.siteCandidate >= 0 ? 1 : 0;
        ++runs;
        benchmark::DoNotOptimize(mission.baseCentre.x);
    }
    state.counters["site_found"] = runs > 0 ? double(found) / runs : 0.0;
}
BENCHMARK(BM_DestroySiteGeneration)->Unit(benchmark::kMillisecond);

void BM_DestroyMissionPlay(benchmark::State& state)
{
    double simulated = 0.0, wall = 0.0;
    int phase = 0, waves = 0, reinforcements = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<MissionBenchWorld>();
        if (!world->Load("sample_drill_destroy", MISSION_KIND_DESTROY_THE_BASE))
        {
            state.SkipWithError("the destruction drill did not load (build data?)");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int steps = 0;
        for (; steps < kMissionBenchSeconds * 24 && world->mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
            world->Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += steps * double(kMissionBenchStep);
        auto* mission = static_cast<GMS_DestroyTheBase*>(world->mode->GetMission());
        phase = mission->phase;
        waves = mission->wavesSent;
        reinforcements = mission->reinforcementsSent;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["simulated_s"] = simulated;
    state.counters["last_phase"] = phase;
    state.counters["waves"] = waves;
    state.counters["reinforcements"] = reinforcements;
}
BENCHMARK(BM_DestroyMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
