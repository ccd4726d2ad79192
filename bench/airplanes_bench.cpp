// 64 computer-driven airplanes (the sample trainer, each on a looped path of its own over the hills, with
// its path brain and controller) and both air-strike groups kept flying, 24 steps a second. One iteration is
// one match step. Reports µs per step (the time) and simulated seconds per wall second ("sim_per_wall",
// goal: 20 or more on one core). Reads the generated data under KORVANE_BUILD_DIR (default: the current
// folder).
#include "BenchWorld.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kAirplanesBenchStep = 1.0f / 24.0f;

struct AirplanesBenchMatch
{
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<ObjectDef>> defs;
    std::unique_ptr<AirStrikeGroups> strikes;
    Vector3 anchor;
    // Set as the constructor's last act, so any early return leaves it false; the run is then
    // skipped and no digest is printed.
    bool ok = false;

    AirplanesBenchMatch()
    {
        BenchUseDataRoot();
        // The terrain is made inside the callback, once the mode is current, but this struct keeps
        // ownership. A missing height map gives null here and so a null mode.
        mode = BenchOpenMatch(106, [this] { return (terrain.reset(BenchBuildHills()), terrain.get()); },
                              kAirplanesBenchStep);
        if (!mode)
            return;
        PlanesMgr::GetInstance().LoadAll();
        // A scene is made only when none exists, so the destructor must unhook the terrain from
        // one that may outlive this match.
        if (!GetScene())
            scene = std::make_unique<Scene>();
        GetScene()->world.terrain = terrain.get();
        for (int i = 0; i < 64; ++i)
        {
            // Loops of 120 to 300 across, 8 by 8 over the map, 60 to 120 up.
            auto* path = new MapPathDef();
            defs.emplace_back(path);
            path->loop = true;
            path->GetSpline().SetFlag(true);
            const Vector3 centre(-350.0f + 100.0f * float(i % 8), 60.0f + 8.0f * float(i % 8),
                                 -350.0f + 100.0f * float(i / 8));
            // Stepping by 7 modulo 10 gives neighbouring planes different radii, from 60 to 150.
            // For i = 9 the remainder is 3, so r = 90 around the centre (-250, 68, -250).
            const float r = 60.0f + 90.0f * float((i * 7) % 10) / 9.0f;
            for (int k = 0; k < 4; ++k)
            {
                // Quarter turns in radians: the four points lie at +X, +Z, -X and -Z of the
                // centre.
                const float a = float(k) * 1.5707963f;
                path->GetSpline().AddPoint(centre + Vector3(r * std::cos(a), 0.0f, r * std::sin(a)), false);
            }
            if (!path->RebuildFromSpline())
                return;
            auto* def = new AirplaneDef();
            defs.emplace_back(def);
            def->Clear();
            def->path = path;
            // Teams alternate by column, 32 planes each; the same i % 2 goes to the team list
            // below and the two must agree.
            def->team = static_cast<int8_t>(i % 2);
            def->SetPosition(path->GetPointAtDistance(0.0f));
            GameObject* object = def->SpawnObject();
            if (!object || !object->AsAirplane())
                return;
            mode->AddObject(object);
            object->AddToPhysicsWorld(nullptr);
            mode->GetTeamList()->SetObjectTeam(object, i % 2);
            mode->EnableObject(object);
            auto* actor = new GameActor();
            actor->SetObject(object);
            object->SetActor(actor);
            object->SetupAI();
            mode->AddActor(actor);
        }
        strikes = std::make_unique<AirStrikeGroups>(mode);
        strikes->AddGroup("das", "das_D", Vector3(30.0f, 0.0f, 30.0f), nullptr, false, true, 1);
        strikes->AddGroup("helycopter_chinook_active", "helycopter_chinook", Vector3(30.0f, 0.0f, 30.0f), nullptr,
                          false, false, 0);
        ok = true;
    }
    ~AirplanesBenchMatch()
    {
        // The groups were built on the mode, so they go before it is cleared. The definitions
        // follow the mode, and the plane and part configs come last.
        strikes.reset();
        if (GetScene())
            GetScene()->world.terrain = nullptr;
        SetCurrentGameMode(nullptr);
        defs.clear();
        PlanesMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    void Step()
    {
        FrameTime = kAirplanesBenchStep;
        mode->Update();
        // Relaunches a group as soon as it is inactive, the first step included, so both stay in
        // the air for the whole run. The anchor is a member so that its address stays valid
        // between steps.
        for (int g = 0; g < strikes->Length(); ++g)
            if (!(*strikes)[g]->IsActive())
                strikes->Launch(1000.0f, (*strikes)[g], 3, g == 0 ? 2.0f : 1.0f, g == 0 ? 350.0f : 80.0f, 175.0f,
                                &anchor);
        strikes->Update();
        mode->StepPhysics(0);
    }
};

void BM_Airplanes(benchmark::State& state)
{
    // Loading and spawning happen here, outside the timed loop.
    AirplanesBenchMatch match;
    BenchRunMatchSteps(state, match, kAirplanesBenchStep);
    if (match.ok)
        BenchPrintStateDigest(*match.mode, "airplanes");
}
} // namespace

// 24 * 60 = 1,440 steps, one simulated minute. The fixed count makes every run play the same
// length of match, without which the state digests could not be compared.
BENCHMARK(BM_Airplanes)->Unit(benchmark::kMicrosecond)->Iterations(24 * 60);
