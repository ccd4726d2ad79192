// Perception per game-mode step. Sight: 100 observers of one team each ask the sighting for what they see
// among 200 enemies (spheres of 150, cones of 400 along their guns, spread over 1,000 x 1,000 units).
// Stealth: the update of 64 tanks in two teams on a ground plane, each with a gun and a box body, one sweep
// turn a step (its gun rays through the physics world) and the sharing once a second. Reports ms per step.
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// One simulated step of 1/24 second, so 24 loop iterations stand for one second of game time.
constexpr float kStep = 1.0f / 24.0f;

// A match with teams and tanks that stand still. The definitions are destroyed as members after
// the destructor body has deleted the tanks, so no tank outlives the definition it was built from.
struct Scene
{
    GameMode* mode = nullptr;
    // Held by pointer because each tank keeps using its definition's address, which must not
    // change when the vector grows.
    std::vector<std::unique_ptr<TankDef>> defs;
    std::vector<TankObject*> tanks;

    explicit Scene(bool physics)
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        if (physics)
            mode->CreatePhysicsWorld(nullptr);
        FrameTime = kStep;
    }
    // The tanks are deleted first, while their game mode is still the current one.
    ~Scene()
    {
        for (TankObject* t : tanks)
            delete t;
        SetCurrentGameMode(nullptr);
        ClearObjectIds();
    }
    // Places a tank and enters it into the match. The transform, shape and body must be set before
    // AddToPhysicsWorld, and the team before EnableObject.
    TankObject* Add(int team, float x, float z, float heading, bool body)
    {
        defs.push_back(std::make_unique<TankDef>());
        defs.back()->sightingSphereRadius = 150.0f;
        defs.back()->sightingConeHeight = 400.0f;
        TankObject* tank = new TankObject(defs.back().get());
        tank->Create();
        Matrix at = Matrix::MakeRotationY(heading);
        // Elements 12 to 14 are the translation; writing them afterwards leaves the heading's
        // rotation intact.
        at.m[12] = x;
        at.m[13] = 1.2f;
        at.m[14] = z;
        tank->SetTransform(at);
        tank->AddWeaponEntry(new Weapon());
        if (body)
        {
            PhysicsShape* box = PhysicsShape::CreateBox(1.5f, 1.2f, 3.0f);
            // Built from the same matrix as the tank, so the body starts exactly where the tank
            // stands.
            PhysicsBody* b = new PhysicsBody(0.0f, at, box, 0x0200, 0x7EFF, true);
            b->SetCollisionObject(tank);
            tank->SetShape(box);
            tank->SetPhysicsBody(b);
        }
        mode->AddObject(tank);
        mode->GetTeamList()->SetObjectTeam(tank, team);
        tank->AddToPhysicsWorld(nullptr);
        mode->EnableObject(tank);
        tanks.push_back(tank);
        return tank;
    }
};

void BM_SightTests100x200(benchmark::State& state)
{
    Scene scene(false);
    scene.mode->SetSighting(new GameObjectSighting());
    // A fixed seed gives the same layout on each run, which keeps timings comparable.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-500.0f, 500.0f), heading(-3.14159f, 3.14159f);
    std::vector<TankObject*> observers;
    for (int i = 0; i < 100; ++i)
        observers.push_back(scene.Add(0, pos(rng), pos(rng), heading(rng), false));
    for (int i = 0; i < 200; ++i)
        scene.Add(1, pos(rng), pos(rng), heading(rng), false);
    GameObjectSighting* sighting = scene.mode->GetSighting();
    Array<GameObjectSighting::ResultInfo> results;
    int seen = 0;
    for (auto _ : state)
    {
        // Nothing moves between iterations, so distances kept from the previous step would still
        // fit and make later steps look cheaper than real ones.
        CameraDistanceCache::GetInstance()->Clear();
        for (TankObject* o : observers)
        {
            sighting->FindVisibleTargets(o, 100, results);
            seen += results.Length();
        }
    }
    benchmark::DoNotOptimize(seen);
    // The mean number of sightings per step, summed over the observers: an enemy seen by three of
    // them adds 3.
    state.counters["seen_per_step"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SightTests100x200)->Unit(benchmark::kMillisecond);

void BM_StealthUpdate64Tanks(benchmark::State& state)
{
    Scene scene(true);
    // The turn is shared static state, so it is reset to start each run from the same point.
    GameObjectStealth::ResetSweepTurn();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-150.0f, 150.0f), heading(-3.14159f, 3.14159f);
    for (int i = 0; i < 64; ++i)
        scene.Add(i % 2, pos(rng), pos(rng), heading(rng), true);
    for (auto _ : state)
    {
        for (TankObject* t : scene.tanks)
            t->Update();
        // Advanced once after all 64 updates, so every tank in a step works with the same turn.
        GameObjectStealth::AdvanceSweepTurn();
    }
}
BENCHMARK(BM_StealthUpdate64Tanks)->Unit(benchmark::kMillisecond);
} // namespace
