// Team matches of 14 tanks, seven a side, on the hills plateau (k = 8): team deathmatch, king of the hill,
// capture the base, capture the flag and team last man standing, each set up as offline with its own team
// AIs. The layout stands in for the sample skirmish's: the start areas 300 m apart, the flag bases behind
// them, three bases paying 1 a second and the hill at the centre. The mode runs its whole step (clock, rules,
// objects) and the physics at 24 steps a second, seeded. Reports simulated seconds per wall second
// ("sim_per_wall"), whether the match has ended ("over") and the teams' kills and resources; each mode's
// final line is appended to team_modes_scores.csv under KORVANE_BUILD_DIR (default: the current folder).
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameModes/GameModeTDM.h"
#include "Game/GameModes/GameModeTeamLMS.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/RequestQueue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr float kTeamBenchStep = 1.0f / 24.0f;
constexpr float kTeamBenchGround = -100.0f;

void TeamBenchSpawn(MapEditor& registry, int team, int type, float x, float z, float radius)
{
    auto* spawn = new SpawnPointDef();
    spawn->team = int8_t(team);
    spawn->spawnType = type;
    spawn->spawnMask = 0xFFu;
    spawn->SetScaleVector(Vector3(radius, radius, radius));
    spawn->SetPosition(Vector3(x, kTeamBenchGround, z));
    registry.AddDef(spawn);
}

MapEditor* TeamBenchLayout()
{
    auto* registry = new MapEditor();
    TeamBenchSpawn(*registry, 0, SpawnPointDef::SPAWN_BASE, -150.0f, 0.0f, 40.0f);
    TeamBenchSpawn(*registry, 1, SpawnPointDef::SPAWN_BASE, 150.0f, 0.0f, 40.0f);
    TeamBenchSpawn(*registry, 0, SpawnPointDef::SPAWN_FLAG, -180.0f, 60.0f, 12.0f);
    TeamBenchSpawn(*registry, 1, SpawnPointDef::SPAWN_FLAG, 180.0f, 60.0f, 12.0f);
    const struct
    {
        float x, z;
        uint32_t mask;
    } bases[] = {{-110.0f, -70.0f, 64}, {0.0f, 110.0f, 64}, {110.0f, -70.0f, 64}, {0.0f, -10.0f, 32}};
    for (const auto& b : bases)
    {
        auto* base = new GameBaseDef();
        base->team = 126;
        base->spawnMask = b.mask;
        base->resourcesGain = 1.0f;
        base->radius = 25.0f;
        base->maxInfluence = 15.0f;
        base->SetPosition(Vector3(b.x, kTeamBenchGround, b.z));
        registry->AddDef(base);
    }
    return registry;
}

template <typename Mode> struct TeamBenchMatch
{
    Mode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<MapEditor> layout;
    std::string root;
    bool ok = false;

    TeamBenchMatch()
    {
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        root = std::string(build ? build : ".") + "/";
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        SeedGlobalRandom(61);
        mode = new Mode();
        SetCurrentGameMode(mode);
        TerrainBuildParams tp;
        tp.heightMapFile = "data/maps/heightmaps/hills_k8.raw";
        tp.terrainSize = 1024.0f;
        tp.position = Vector3(0.0f, kTeamBenchGround, 0.0f);
        tp.centred = true;
        tp.withoutGraphics = true;
        terrain.reset(BuildTerrainFromHeightMap(tp));
        if (!terrain)
            return;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        InstallLiveProjectileHooks();
        mode->CreatePhysicsWorld(terrain.get());
        mode->CreateTeams();
        mode->SetSighting(new GameObjectSighting());
        FrameTime = kTeamBenchStep;
        layout.reset(TeamBenchLayout());
        mode->SetMapEditor(layout.get());
        mode->GetSetupSettings().timeLimit = 300;
        mode->SetupMatch();
        mode->SetMatchState(MATCH_STATE_RUNNING);
        ok = Tanks() == 14;
    }
    ~TeamBenchMatch()
    {
        DeleteAllProjectiles();
        SetCurrentGameMode(nullptr);
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        FileSystem::Reset();
    }
    int Tanks() const
    {
        int n = 0;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank())
                ++n;
        return n;
    }
    float TeamValue(int team, int event, bool count) const
    {
        GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(team) : nullptr;
        GameTeamScore* score = record ? record->GetScore() : nullptr;
        return !score ? 0.0f : count ? float(score->GetCountFor(event)) : score->GetValue(event);
    }
    int Winner() const
    {
        auto* scoring = dynamic_cast<KelvoCustomScoringManager*>(mode->GetScoringManager());
        return scoring ? scoring->GetWinningTeam() : -1;
    }
    void Step()
    {
        FrameTime = kTeamBenchStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }
};

template <typename Mode> void RunTeamBench(benchmark::State& state, const char* name)
{
    TeamBenchMatch<Mode> match;
    if (!match.ok)
    {
        state.SkipWithError("the hills map or the parts and cards are missing (set KORVANE_BUILD_DIR)");
        return;
    }
    int64_t steps = 0;
    for (auto _ : state)
    {
        if (match.mode->GetMatchState() != MATCH_STATE_OVER)
            match.Step();
        ++steps;
    }
    const bool over = match.mode->GetMatchState() == MATCH_STATE_OVER;
    state.counters["sim_per_wall"] = benchmark::Counter(double(steps) * kTeamBenchStep, benchmark::Counter::kIsRate);
    state.counters["over"] = over ? 1.0 : 0.0;
    state.counters["kills0"] = match.TeamValue(0, 0, true);
    state.counters["kills1"] = match.TeamValue(1, 0, true);
    state.counters["resources0"] = match.TeamValue(0, GameModeCTB::kResourceEvent, false);
    state.counters["resources1"] = match.TeamValue(1, GameModeCTB::kResourceEvent, false);
    std::ofstream csv(match.root + "team_modes_scores.csv", std::ios::app);
    csv << name << "," << match.mode->GetMatchKind() << "," << steps << "," << (over ? 1 : 0) << ","
        << match.mode->GetSetupSettings().currentTime << "," << match.TeamValue(0, 0, true) << ","
        << match.TeamValue(1, 0, true) << "," << match.TeamValue(0, 3, false) << "," << match.TeamValue(1, 3, false)
        << "," << match.TeamValue(0, 5, false) << "," << match.TeamValue(1, 5, false) << "," << match.Winner() << "\n";
}

void BM_TeamDeathmatch14(benchmark::State& s) { RunTeamBench<GameModeTDM>(s, "tdm"); }
void BM_KingOfTheHill14(benchmark::State& s) { RunTeamBench<GameModeKOH>(s, "koh"); }
void BM_CaptureTheBase14(benchmark::State& s) { RunTeamBench<GameModeCTB>(s, "ctb"); }
void BM_CaptureTheFlag14(benchmark::State& s) { RunTeamBench<GameModeCTF>(s, "ctf"); }
void BM_TeamLastManStanding14(benchmark::State& s) { RunTeamBench<GameModeTeamLMS>(s, "team_lms"); }
BENCHMARK(BM_TeamDeathmatch14)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
BENCHMARK(BM_KingOfTheHill14)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
BENCHMARK(BM_CaptureTheBase14)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
BENCHMARK(BM_CaptureTheFlag14)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
BENCHMARK(BM_TeamLastManStanding14)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
} // namespace
