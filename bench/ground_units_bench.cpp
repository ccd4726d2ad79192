// 32 computer-driven physics cars (sample_car, wandering by their navigators), 16 ground cannons and 8
// artillery pieces aiming at them, on the sample skirmish's ground with its navigation, 24 steps a second.
// One iteration is one match step. Reports µs per step (the time) and simulated seconds per wall second
// ("sim_per_wall", goal: 20 or more on one core). Reads the generated data under KORVANE_BUILD_DIR (default:
// the current folder).
#include "BenchWorld.h"
#include "Game/Configs/CarCfg.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/GameObjects/GroundVehicleObject.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/Random.h"
#include "SDK/utils/RequestQueue.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The mode's opening, FrameTime and the stepping call all use this one value, so they agree. A
// step is about 41,667 µs of match time, so 20 simulated seconds per wall second leaves about
// 2,083 µs a step.
constexpr float kGroundBenchStep = 1.0f / 24.0f;

// The constructor goes from the ground up: mode and terrain, navigation, models, then the units
// placed through the navigation. A failure returns early with ok still false, and the destructor
// then runs all the same, even with a null mode.
struct GroundUnitsBenchMatch
{
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::vector<std::unique_ptr<ObjectDef>> defs;
    bool ok = false;

    GroundUnitsBenchMatch()
    {
        const std::string root = BenchUseDataRoot();
        // The comma expression keeps the terrain in the member and passes on the raw pointer.
        // Members are destroyed after the destructor's body, so the terrain is still there when
        // the mode is dropped.
        mode = BenchOpenMatch(105, [this] { return (terrain.reset(BuildSampleMatchTerrain()), terrain.get()); },
                              kGroundBenchStep);
        if (!mode)
            return;
        CarMgr::GetInstance().LoadAll();
        std::ifstream nav(root + "data/maps/edt/sample_skirmish.nav", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(nav)), std::istreambuf_iterator<char>());
        auto* navigation = new GameNavigation();
        // A file that did not open gives no bytes and stops before Load. The mode does not have
        // the navigation yet, so it is deleted here.
        if (bytes.empty() || !navigation->Load(static_cast<int>(bytes.size()), bytes.data()))
        {
            delete navigation;
            return;
        }
        mode->SetNavigation(navigation);
        Model* car = LoadModel("data/models/vehicles/sample_car.POD");
        Model* cannon = LoadModel("data/models/vehicles/sample_cannon.POD");
        Model* artillery = LoadModel("data/models/vehicles/artilery1.POD");
        if (!car || !cannon || !artillery)
            return;
        const float half = SampleMatch::kNavHalfExtent * 0.7f;
        // Spreads unit i over a grid from -half to half, then moves it to the nearest navigation
        // point. With perRow 8 and rows 4, i = 10 is column 2, row 1: x is -3/7 of half, z is -1/3
        // of half. Both counts must be above 1, or the division is by zero.
        auto place = [&](int i, int perRow, int rows) {
            Vector3 at(-half + 2.0f * half * float(i % perRow) / float(perRow - 1), 0.0f,
                       -half + 2.0f * half * float(i / perRow) / float(rows - 1));
            navigation->FindNearestPoint(at, &at, nullptr, 100000.0f);
            return at;
        };
        // Object and actor are linked both ways before SetupAI runs; the actor joins the mode
        // last.
        auto drive = [&](GameObject* object, int team) {
            mode->AddObject(object);
            object->AddToPhysicsWorld(nullptr);
            mode->GetTeamList()->SetObjectTeam(object, team);
            mode->EnableObject(object);
            auto* actor = new GameActor();
            actor->SetObject(object);
            object->SetActor(actor);
            object->SetupAI();
            mode->AddActor(actor);
        };
        for (int i = 0; i < 32; ++i)
        {
            auto* def = new GroundVehicleDef();
            // Stored before the spawn, so an early return still frees it.
            defs.emplace_back(def);
            def->SetModel(car);
            def->carId = 1;
            def->noPhysics = false;
            def->weapon = 0;
            def->defaultAiAction = 2; // wander
            def->team = 0;
            def->SetPosition(place(i, 8, 4) + Vector3(0.0f, 0.8f, 0.0f));
            GameObject* object = def->SpawnObject();
            if (!object)
                return;
            drive(object, 0);
        }
        for (int i = 0; i < 24; ++i)
        {
            GroundCanonDef* def = i < 16 ? new GroundCanonDef() : new ArtileryDef();
            defs.emplace_back(def);
            def->model = i < 16 ? cannon : artillery;
            def->team = 1;
            // This 6 by 4 grid has the same corners as the cars' 8 by 4 grid; the shift of 3 units
            // on x and z keeps a corner gun off a corner car.
            def->SetPosition(place(i, 6, 4) + Vector3(3.0f, 0.0f, 3.0f));
            GameObject* object = def->SpawnObject();
            if (!object)
                return;
            drive(object, 1);
        }
        ok = true;
    }
    ~GroundUnitsBenchMatch()
    {
        // The mode goes first, while the definitions its units were spawned from still exist.
        SetCurrentGameMode(nullptr);
        defs.clear();
        CarMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    void Step()
    {
        FrameTime = kGroundBenchStep;
        mode->Update();
        RequestQueue::UpdateAll();
        mode->StepPhysics(0);
    }
};

void BM_GroundUnits(benchmark::State& state)
{
    GroundUnitsBenchMatch match;
    BenchRunMatchSteps(state, match, kGroundBenchStep);
}
} // namespace

// 1,440 steps are 60 simulated seconds; the fixed count makes each run cover the same length of
// match.
BENCHMARK(BM_GroundUnits)->Unit(benchmark::kMicrosecond)->Iterations(24 * 60);
