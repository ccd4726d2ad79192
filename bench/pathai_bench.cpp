// The path brains alone: 64 computer airplanes (the sample trainer, each on a looped path of its own over the
// hills) and 64 computer boats (each on a looped path of its own on the water), 24 steps a second. One
// iteration is one match step; only the 128 path-brain updates of the step are timed (the vehicles and the
// physics step untimed between them, so that the brains see moving vehicles). Reports the time of the 128
// updates per step ("us_per_step", goal: under 1,000), path-brain updates per second ("updates_per_s") and the
// airplanes' and the boats' shares ("airplane_us", "boat_us"). Reads the generated data under
// KORVANE_BUILD_DIR (default: the current folder).
#include "BenchWorld.h"
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kPathAIBenchStep = 1.0f / 24.0f;
constexpr int kPerKind = 64;

struct PathAIBenchMatch
{
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<ObjectDef>> defs;
    // The vehicles' actors are the bench's, not the mode's: the mode's step moves the vehicles but leaves their
    // brains to the timed loop.
    std::vector<std::unique_ptr<GameActor>> actors;
    std::vector<GameAI*> airplanes, boats;
    bool ok = false;

    // A looped path of four points round `centre` at radius r.
    MapPathDef* Loop(const Vector3& centre, float r)
    {
        auto* path = new MapPathDef();
        defs.emplace_back(path);
        path->loop = true;
        path->GetSpline().SetFlag(true);
        for (int k = 0; k < 4; ++k)
        {
            const float a = float(k) * 1.5707963f;
            path->GetSpline().AddPoint(centre + Vector3(r * std::cos(a), 0.0f, r * std::sin(a)), false);
        }
        return path->RebuildFromSpline() ? path : nullptr;
    }

    // Spawns the definition's object into the mode with an actor of the bench's; its path brain, or null.
    GameAI* Spawn(ObjectDef* def, int team)
    {
        GameObject* object = def->SpawnObject();
        if (!object)
            return nullptr;
        mode->AddObject(object);
        object->AddToPhysicsWorld(nullptr);
        mode->GetTeamList()->SetObjectTeam(object, team);
        mode->EnableObject(object);
        auto* actor = new GameActor();
        actors.emplace_back(actor);
        actor->SetObject(object);
        object->SetActor(actor);
        object->SetupAI();
        return actor->GetAI();
    }

    PathAIBenchMatch()
    {
        BenchUseDataRoot();
        mode = BenchOpenMatch(108, [this] { return (terrain.reset(BenchBuildHills()), terrain.get()); },
                              kPathAIBenchStep);
        if (!mode)
            return;
        PlanesMgr::GetInstance().LoadAll();
        BoatMgr::GetInstance().LoadAll();
        if (!GetScene())
            scene = std::make_unique<Scene>();
        GetScene()->world.terrain = terrain.get();
        for (int i = 0; i < kPerKind; ++i)
        {
            // Airplanes: loops of 60 to 150 round, 8 by 8 over the map, 60 to 116 up.
            MapPathDef* sky = Loop(Vector3(-350.0f + 100.0f * float(i % 8), 60.0f + 8.0f * float(i % 8),
                                           -350.0f + 100.0f * float(i / 8)),
                                   60.0f + 90.0f * float((i * 7) % 10) / 9.0f);
            // Boats: loops of 40 to 90 round on the water, 8 by 8 beside the airplanes' square.
            MapPathDef* water = Loop(Vector3(600.0f + 200.0f * float(i % 8), 0.0f, -700.0f + 200.0f * float(i / 8)),
                                     40.0f + 50.0f * float((i * 3) % 10) / 9.0f);
            if (!sky || !water)
                return;
            auto* plane = new AirplaneDef();
            defs.emplace_back(plane);
            plane->Clear();
            plane->path = sky;
            plane->SetPosition(sky->GetPointAtDistance(0.0f));
            GameAI* planeAI = Spawn(plane, i % 2);
            if (!planeAI || !planeAI->AsAirplaneAI())
                return;
            airplanes.push_back(planeAI);

            auto* boat = new BoatDef();
            defs.emplace_back(boat);
            boat->Clear();
            boat->path = water;
            boat->SetPosition(water->GetPointAtDistance(0.0f));
            GameAI* boatAI = Spawn(boat, i % 2);
            if (!boatAI || !dynamic_cast<BoatAI*>(boatAI))
                return;
            boats.push_back(boatAI);
        }
        ok = true;
    }
    ~PathAIBenchMatch()
    {
        if (GetScene())
            GetScene()->world.terrain = nullptr;
        // The actors go first, while their objects are there to let go of them.
        for (auto& actor : actors)
            actor->SetObject(nullptr);
        actors.clear();
        SetCurrentGameMode(nullptr);
        defs.clear();
        PlanesMgr::GetInstance().Clear();
        BoatMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    // The timed part: every path brain once; seconds spent on the airplanes' and on the boats'.
    void UpdateBrains(double& airplaneSeconds, double& boatSeconds)
    {
        FrameTime = kPathAIBenchStep;
        const auto t0 = std::chrono::steady_clock::now();
        for (GameAI* ai : airplanes)
            ai->Update();
        const auto t1 = std::chrono::steady_clock::now();
        for (GameAI* ai : boats)
            ai->Update();
        const auto t2 = std::chrono::steady_clock::now();
        airplaneSeconds = std::chrono::duration<double>(t1 - t0).count();
        boatSeconds = std::chrono::duration<double>(t2 - t1).count();
    }
    // The untimed part: the vehicles move by what their brains set.
    void StepWorld()
    {
        FrameTime = kPathAIBenchStep;
        mode->Update();
        mode->StepPhysics(0);
    }
};

void BM_PathAI(benchmark::State& state)
{
    PathAIBenchMatch match;
    if (!match.ok)
    {
        state.SkipWithError("no generated data (set KORVANE_BUILD_DIR)");
        return;
    }
    double airplaneTotal = 0.0, boatTotal = 0.0;
    long steps = 0;
    for (auto _ : state)
    {
        double airplaneSeconds = 0.0, boatSeconds = 0.0;
        match.UpdateBrains(airplaneSeconds, boatSeconds);
        state.SetIterationTime(airplaneSeconds + boatSeconds);
        airplaneTotal += airplaneSeconds;
        boatTotal += boatSeconds;
        ++steps;
        match.StepWorld();
    }
    const double perStep = (airplaneTotal + boatTotal) / double(std::max(steps, 1L));
    state.counters["us_per_step"] = perStep * 1e6;
    state.counters["airplane_us"] = airplaneTotal / double(std::max(steps, 1L)) * 1e6;
    state.counters["boat_us"] = boatTotal / double(std::max(steps, 1L)) * 1e6;
    state.counters["updates_per_s"] = perStep > 0.0 ? double(2 * kPerKind) / perStep : 0.0;
    // How far the brains' vehicles are from their target points at the end (some 100 when they chase them).
    double planeTarget = 0.0, boatTarget = 0.0;
    for (GameAI* ai : match.airplanes)
        planeTarget += static_cast<PathFollowerAI*>(ai->AsAirplaneAI())->GetTargetDistance();
    for (GameAI* ai : match.boats)
        boatTarget += static_cast<BoatAI*>(ai)->GetTargetDistance();
    state.counters["airplane_target_m"] = planeTarget / double(kPerKind);
    state.counters["boat_target_m"] = boatTarget / double(kPerKind);
    BenchPrintStateDigest(*match.mode, "pathai");
}
} // namespace

BENCHMARK(BM_PathAI)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(24 * 60);
