// The convoy attack, the base defence, the base destruction, the escort, the resource gathering (on the drill
// ground) and the team fight (on the drill's map), headless, at 24 steps a second: the routes', sites' and
// layouts' generation from a seed (goal: at most 100 ms each), and 120 simulated seconds of each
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
#include "Game/Missions/GMS_Escort.h"
#include "Game/Missions/GMS_Race.h"
#include "Game/Missions/GMS_GatherResources.h"
#include "Game/Missions/GMS_TeamFight.h"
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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Measures the missions in two ways, both on a drill loaded headless through MissionBenchWorld.
// The generation benchmarks load one world before the loop, then make a fresh mission object per
// iteration and time only its set-up from a changing seed. The play benchmarks go through
// PlayBenchMission, which loads a new world per iteration, steps it at a fixed rate until the time
// limit or the end of the match, and lets a small callback copy the mission's figures into the
// counters. A drill that does not load ends its benchmark with an error instead of a figure.
constexpr float kMissionBenchStep = 1.0f / 24.0f;
constexpr int kMissionBenchSeconds = 120;

// Answers an assert report with "continue", so an unattended run goes on without waiting for a
// choice.
int MissionBenchIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Holds what one loaded drill needs. The layer and the scene are members and the mode is torn down
// in the destructor's body, so both outlive it. The mode is a raw pointer because the current-mode
// slot deletes it.
struct MissionBenchWorld
{
    MissionListLayer layer;
    std::unique_ptr<Scene> scene;
    GameModeScripted* mode = nullptr;

    // Returns true only when the drill is fully loaded and its mission is of the requested kind.
    // After false the object can still be destroyed normally, whether or not a mode was made.
    bool Load(const char* missionName = "sample_drill_convoy", int kind = MISSION_KIND_ATTACK_CONVOY)
    {
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        // The slash is added here, so KORVANE_BUILD_DIR is given without one; when it is unset the
        // root becomes "./".
        const std::string root = std::string(build ? build : ".") + "/";
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        SetAssertAnswerOverride(&MissionBenchIgnoreReport);
        FrameTime = kMissionBenchStep;
        RegisterGamePrototypes();
        ScriptAction::ResetPrototypes();
        RegisterGameScriptActions();
        // Weapons and the mission list are cleared and read again for each world, while components
        // and cards are read only when their managers are empty. A second world in the same
        // process therefore reuses the cards of the first.
        WeaponMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().LoadAll();
        if (ComponentMgr::GetInstance().GetCount() == 0)
            ComponentMgr::GetInstance().LoadAll();
        if (CardDataMgr::GetInstance().GetCount() == 0)
            CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        // An unknown drill name stops here, before a mode exists, so mode stays null and the
        // destructor skips the unload.
        const int slot = MissionList::GetInstance().FindIndex(missionName);
        if (slot < 0)
            return false;
        // A scene that already exists is used as it is and is not owned by this world; only one
        // made here goes away with it.
        if (!GetScene())
            scene = std::make_unique<Scene>();
        // The global layer now points at a member of this object, which is why the destructor has
        // to clear it.
        SetGameLayer(&layer);
        mode = new GameModeScripted();
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        layer.GetMapEntry(slot, entry);
        // The map entry, mission kind, difficulty and drill key are all set before Reset and the
        // first LoadStep, so that the load runs with them in place.
        mode->SetMapConfig(entry);
        mode->SetMissionType(kind);
        mode->SetDifficulty(1.0f);
        mode->SetDrillKey(1, 4);
        mode->Reset();
        float progress = 0.0f;
        // The load advances in steps and reports its progress, with 1 as complete. The limit of 12
        // calls turns a load that stalls into a failure instead of an endless loop.
        for (int i = 0; i < 12 && progress < 1.0f; ++i)
            progress = mode->LoadStep();
        // The comparison of kinds also protects PlayBenchMission, which casts the mission to its
        // concrete class without a check of its own.
        return progress >= 1.0f && mode->GetMission() && mode->GetMission()->GetMissionKind() == kind;
    }
    // One frame in a fixed order: the mode first, then the camera's matrices, the HUD and the
    // physics. The camera may be null. The frame's length comes from FrameTime, which Load sets to
    // 1/24 s.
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
        // Unload needs a live mode, so it comes before the slot is emptied. The layer is cleared
        // last, while the member it points at still exists.
        if (mode)
            mode->Unload();
        SetCurrentGameMode(nullptr); // deletes the mode
        SetGameLayer(nullptr);
    }
};

// 120 simulated seconds (or to the match's end) of the named drill from its set-up, timed; `report` reads the
// mission's own figures into the counters after each run.
template <class Mission>
void PlayBenchMission(benchmark::State& state, const char* name, int kind,
                      void (*report)(Mission& mission, benchmark::State& state))
{
    // Both sums run over all iterations, whereas report writes its counters anew after each run,
    // so those show the last run alone.
    double simulated = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        // Loading and tearing down the world are kept out of the benchmark's own time. The
        // separate wall clock below covers just the stepping loop, so sim_per_wall leaves them out
        // as well.
        state.PauseTiming();
        auto world = std::make_unique<MissionBenchWorld>();
        if (!world->Load(name, kind))
        {
            state.SkipWithError("the drill did not load (build data?)");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int steps = 0;
        // The limit is 120 * 24 = 2880 steps; a match that is over sooner ends the loop early.
        for (; steps < kMissionBenchSeconds * 24 && world->mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
            world->Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Uses the steps really taken: a match over after 1200 steps adds 50 simulated seconds,
        // and if they took 2 s of wall time the ratio is 25.
        simulated += steps * double(kMissionBenchStep);
        // The cast is valid only if the template argument matches the kind passed to Load. The
        // report has to run before world.reset(), since the mission is reached through the mode
        // that the reset deletes.
        report(*static_cast<Mission*>(world->mode->GetMission()), state);
        // Paused for the teardown and resumed after it, because the timer has to be running when
        // the loop comes round again.
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["simulated_s"] = simulated;
}

void BM_ConvoyRouteGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load())
    {
        state.SkipWithError("the convoy drill did not load (build data?)");
        return;
    }
    // The seeds count up from 1 on each call of this function, so runs with the same number of
    // iterations generate the same series of routes.
    uint32_t seed = 1;
    for (auto _ : state)
    {
        // A separate mission object, not the one the loaded mode holds, so no route is left over
        // from the previous iteration. The loaded world only provides the surroundings.
        GMS_AttackConvoy mission;
        SeedGlobalRandom(seed++);
        mission.GenerateRoute();
        benchmark::DoNotOptimize(mission.routeSpheres.Length());
    }
}
BENCHMARK(BM_ConvoyRouteGeneration)->Unit(benchmark::kMillisecond);

void BM_ConvoyMissionPlay(benchmark::State& state)
{
    // The mission class is named explicitly because it cannot be deduced from a lambda. The lambda
    // captures nothing, which lets it convert to the plain function pointer that report is.
    PlayBenchMission<GMS_AttackConvoy>(state, "sample_drill_convoy", MISSION_KIND_ATTACK_CONVOY,
                                       [](GMS_AttackConvoy& mission, benchmark::State& s) {
                                           s.counters["last_phase"] = mission.phase;
                                       });
}
// A single iteration already means a full load and up to 2880 steps, so the count is fixed at one
// and the counters describe exactly that run.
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
        // The site is chosen first and the strip is computed afterwards on the same mission
        // object; both are part of the measured time.
        mission.ChooseBaseSite();
        mission.ComputeStrip();
        // A negative siteCandidate counts as no site found. With 9 hits in 10 runs site_found is
        // 0.9; the cast to double below keeps the division from truncating to 0.
        found += mission.siteCandidate >= 0 ? 1 : 0;
        ++runs;
        benchmark::DoNotOptimize(mission.baseCentre.x);
    }
    state.counters["site_found"] = runs > 0 ? double(found) / runs : 0.0;
}
BENCHMARK(BM_DefenceSiteGeneration)->Unit(benchmark::kMillisecond);

void BM_DefenceMissionPlay(benchmark::State& state)
{
    PlayBenchMission<GMS_DefendTheBase>(state, "sample_drill_defend", MISSION_KIND_DEFEND_THE_BASE,
                                        [](GMS_DefendTheBase& mission, benchmark::State& s) {
                                            s.counters["last_phase"] = mission.phase;
                                            s.counters["waves"] = mission.wavesSpawned;
                                            s.counters["raids"] = mission.raidsSpawned;
                                        });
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
        // The generator is seeded just before the layout, so the result depends on this
        // iteration's seed and not on the numbers drawn by earlier ones.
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
    PlayBenchMission<GMS_DestroyTheBase>(state, "sample_drill_destroy", MISSION_KIND_DESTROY_THE_BASE,
                                         [](GMS_DestroyTheBase& mission, benchmark::State& s) {
                                             s.counters["last_phase"] = mission.phase;
                                             s.counters["waves"] = mission.wavesSent;
                                             s.counters["reinforcements"] = mission.reinforcementsSent;
                                         });
}
BENCHMARK(BM_DestroyMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

namespace
{
void BM_EscortRouteGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load("sample_drill_escort", MISSION_KIND_ESCORT))
    {
        state.SkipWithError("the escort drill did not load (build data?)");
        return;
    }
    // This route takes its seed as an argument, so the global generator is not seeded here.
    int routeSeed = 2;
    for (auto _ : state)
    {
        GMS_Escort mission;
        mission.GenerateRoute(routeSeed);
        // Steps through the even seeds and wraps: 2, 4, 6 up to 98, 100, then 100 % 100 + 2 = 2
        // again. After 50 iterations the same routes come round.
        routeSeed = routeSeed % 100 + 2;
        benchmark::DoNotOptimize(mission.routePoints.Length());
    }
}
BENCHMARK(BM_EscortRouteGeneration)->Unit(benchmark::kMillisecond);

void BM_EscortMissionPlay(benchmark::State& state)
{
    PlayBenchMission<GMS_Escort>(state, "sample_drill_escort", MISSION_KIND_ESCORT,
                                 [](GMS_Escort& mission, benchmark::State& s) {
                                     s.counters["last_phase"] = mission.phase;
                                     s.counters["waypoint"] = mission.waypointIndex;
                                     s.counters["waves"] = mission.wavesSent;
                                 });
}
BENCHMARK(BM_EscortMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GatherLayoutGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load("sample_drill_gather", MISSION_KIND_GATHER_RESOURCES))
    {
        state.SkipWithError("the gathering drill did not load (build data?)");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state)
    {
        GMS_GatherResources mission;
        // Seeding inside the loop gives each iteration a layout of its own, so the reported time
        // is an average over many layouts.
        SeedGlobalRandom(seed++);
        mission.GenerateLayout();
        benchmark::DoNotOptimize(mission.resourcePoints.Length());
    }
}
BENCHMARK(BM_GatherLayoutGeneration)->Unit(benchmark::kMillisecond);

void BM_GatherMissionPlay(benchmark::State& state)
{
    PlayBenchMission<GMS_GatherResources>(state, "sample_drill_gather", MISSION_KIND_GATHER_RESOURCES,
                                          [](GMS_GatherResources& mission, benchmark::State& s) {
                                              s.counters["last_phase"] = mission.phase;
                                              // The two entries of delivered are reported apart,
                                              // so a run in which just one of them grows can be
                                              // told from an even one.
                                              s.counters["delivered_0"] = mission.delivered[0];
                                              s.counters["delivered_1"] = mission.delivered[1];
                                          });
}
BENCHMARK(BM_GatherMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TeamFightLayoutGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load("sample_drill", MISSION_KIND_TEAM_FIGHT))
    {
        state.SkipWithError("the team fight drill did not load (build data?)");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state)
    {
        // Built anew per iteration, so the wave points counted below come from this layout alone.
        GMS_TeamFight mission;
        SeedGlobalRandom(seed++);
        mission.GenerateLayout();
        benchmark::DoNotOptimize(mission.m_wavePoints.Length());
    }
}
BENCHMARK(BM_TeamFightLayoutGeneration)->Unit(benchmark::kMillisecond);

void BM_TeamFightMissionPlay(benchmark::State& state)
{
    PlayBenchMission<GMS_TeamFight>(state, "sample_drill", MISSION_KIND_TEAM_FIGHT,
                                    [](GMS_TeamFight& mission, benchmark::State& s) {
                                        s.counters["last_state"] = mission.m_state;
                                        s.counters["waves"] = mission.m_wavesSpawned;
                                    });
}
BENCHMARK(BM_TeamFightMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);

// The race's course from a drawn seed: the walk of fifteen path searches, pruning, subdivision, checkpoints and
// the start grid (goal: at most 200 ms).
void BM_RaceCourseGeneration(benchmark::State& state)
{
    MissionBenchWorld world;
    if (!world.Load("sample_drill_race", MISSION_KIND_RACE))
    {
        state.SkipWithError("the race drill did not load (build data?)");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state)
    {
        GMS_Race mission;
        // Has to come before GenerateCourse, which then draws from a known state; the same seed is
        // meant to give the same course again.
        SeedGlobalRandom(seed++);
        mission.GenerateCourse();
        benchmark::DoNotOptimize(mission.m_path.Length());
    }
}
BENCHMARK(BM_RaceCourseGeneration)->Unit(benchmark::kMillisecond);

// 120 simulated seconds of the race from its set-up: the intro, preview and countdown, then seven computer racers
// on the course (goal: at least 20 times real time).
void BM_RaceMissionPlay(benchmark::State& state)
{
    PlayBenchMission<GMS_Race>(state, "sample_drill_race", MISSION_KIND_RACE, [](GMS_Race& mission, benchmark::State& s) {
        s.counters["last_phase"] = mission.m_phase;
        s.counters["points"] = mission.m_path.Length();
        s.counters["finishers"] = mission.m_finishers.Length();
        // Takes the highest gate index among the racers without relying on the order of the
        // standings: indices 3, 5 and 4 give 5. With no racers listed the counter stays 0.
        int best = 0;
        for (GMS_Race::TRacerUnitInfo* racer : mission.m_standings)
            best = std::max(best, racer->m_markings->GetGateIndex());
        s.counters["leader_gate"] = best;
    });
}
BENCHMARK(BM_RaceMissionPlay)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
