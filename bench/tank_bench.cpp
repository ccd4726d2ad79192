// Computer tanks of the medium sample build on the hills plateau (k = 8), two teams facing each other, every
// tank told to free kill: they sight, drive, aim and fire while the mode steps them at 24 steps a second (the
// aim queue, the mode's step, the physics step). 16 and 64 tanks. Reports match steps per wall second and
// simulated seconds per wall second ("sim_per_wall"), with the shells fired. Reads the generated data under
// KORVANE_BUILD_DIR (default: the current folder).
#include "BenchWorld.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/RequestQueue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kTankBenchStep = 1.0f / 24.0f;
constexpr float kTankBenchPlateau = 20.0f;  // metres: the hills map's plateau height
constexpr float kTankBenchSpacing = 14.0f;  // metres between tanks in a team's line
constexpr float kTankBenchTeamGap = 160.0f; // metres between the two teams' lines

struct TankBenchMatch
{
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::vector<std::unique_ptr<TankDef>> builds;
    std::vector<TankObject*> tanks;
    bool ok = false;

    explicit TankBenchMatch(int count)
    {
        const std::string root = BenchUseDataRoot();
        mode = new GameMode();
        SetCurrentGameMode(mode);
        terrain.reset(BenchBuildHills());
        std::ifstream file(root + "data/configs/samples/sample_medium.stack");
        std::string text;
        if (!terrain || !std::getline(file, text))
            return;
        BenchLoadParts(true);
        BenchStartMatchWorld(*mode, terrain.get(), kTankBenchStep);
        const int perTeam = count / 2;
        for (int i = 0; i < count; ++i)
        {
            const int team = i % 2;
            const int rank = i / 2;
            const float x = (team == 0 ? -0.5f : 0.5f) * kTankBenchTeamGap;
            const float z = (float(rank) - 0.5f * float(perTeam - 1)) * kTankBenchSpacing;
            builds.push_back(std::make_unique<TankDef>());
            TankDef* def = builds.back().get();
            def->GetStack()->FromText(text.c_str());
            def->SetPosition(Vector3(x, kTankBenchPlateau, z));
            def->actorId = -1;
            def->team = static_cast<int8_t>(team);
            def->aiDifficulty = 1.0f;
            auto* tank = new TankObject(def);
            tank->Create();
            mode->AddObject(tank);
            tank->AddToPhysicsWorld(nullptr);
            mode->GetTeamList()->SetObjectTeam(tank, team);
            mode->EnableObject(tank);
            auto* actor = new GameActor();
            actor->SetObject(tank);
            tank->SetActor(actor);
            tank->SetupAI();
            mode->AddActor(actor);
            if (auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController()))
                controller->FreeKill(-1.0f);
            tanks.push_back(tank);
        }
        ok = true;
    }
    ~TankBenchMatch()
    {
        DeleteAllProjectiles();
        SetCurrentGameMode(nullptr); // the tanks go before their definitions
        builds.clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        FileSystem::Reset();
    }
    void Step()
    {
        FrameTime = kTankBenchStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }
    int ShellsLeftInClips() const
    {
        int n = 0;
        for (TankObject* tank : tanks)
            if (ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr)
                n += gun->shotsInClip;
        return n;
    }
};

void BM_ComputerTanksDriveAndFire(benchmark::State& state)
{
    const int count = int(state.range(0));
    TankBenchMatch match(count);
    if (!match.ok)
    {
        state.SkipWithError("the hills map or the sample build is missing (set KORVANE_BUILD_DIR)");
        return;
    }
    // The first two seconds: the tanks settle on their tracks and pick their enemies.
    for (int i = 0; i < 48; ++i)
        match.Step();
    int64_t steps = 0;
    int64_t fired = 0;
    for (auto _ : state)
    {
        const int before = match.ShellsLeftInClips();
        match.Step();
        const int after = match.ShellsLeftInClips();
        fired += after < before ? before - after : 0;
        ++steps;
    }
    state.counters["steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["sim_per_wall"] = benchmark::Counter(double(steps) * kTankBenchStep, benchmark::Counter::kIsRate);
    state.counters["shells"] = double(fired);
}
BENCHMARK(BM_ComputerTanksDriveAndFire)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
} // namespace
