// The player's auto-aim per game-mode update with 1,000 objects in the mode's list on the hills map: boxes of
// two teams spread over 1,000 x 1,000 units on the ground, the match camera behind the player's tank looking
// down the view. Searching: the option on and no enemy inside the search windows, so every update walks the
// whole list and casts the view rays. Locked: one enemy held in view, so every update keeps the lock. Reports
// updates per second and microseconds per update (goal while searching: under 0.4 ms, 1 % of a 1/24 s step).
#include "BenchWorld.h"

#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float kAimBenchStep = 1.0f / 24.0f;
constexpr int kAimBenchObjects = 1000;

// The followed tank: one weapon whose muzzle sits above its centre, pointing along the view.
class BenchShooter : public GameObject
{
public:
    BenchShooter() { weapon.slot = 0; }
    Weapon* FindWeaponInSlot(int slot) override { return slot == 0 ? &weapon : nullptr; }
    void GetWeaponMuzzle(Weapon*, Vector3& position, Vector3& direction, int) override
    {
        position = GetPosition() + Vector3(0.0f, 2.0f, 0.0f);
        direction = muzzleDirection;
    }
    Weapon weapon;
    Vector3 muzzleDirection{0.0f, 0.0f, -1.0f};
};

class BenchTarget : public GameObject
{
public:
    BenchTarget() : box(Vector3(-1.5f, -1.0f, -3.0f), Vector3(1.5f, 1.0f, 3.0f)) { m_hitDamage = 1; }
    const BoundingBox& GetLocalBounds() override { return box; }
    BoundingBox box;
};

struct AimScene
{
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<BenchShooter> shooter;
    std::vector<std::unique_ptr<BenchTarget>> targets;
    BenchTarget* inView = nullptr;
    bool ok = false;

    AimScene()
    {
        BenchUseDataRoot();
        terrain.reset(BenchBuildHills());
        if (!terrain)
            return;
        mode = new GameMode();
        SetCurrentGameMode(mode);
        BenchStartMatchWorld(*mode, terrain.get(), kAimBenchStep);
        shooter = std::make_unique<BenchShooter>();
        const float ground = terrain->GetHeight(0.0f, 0.0f);
        shooter->SetPosition(Vector3(0.0f, ground + 1.0f, 0.0f));
        mode->GetTeamList()->SetObjectTeam(shooter.get(), 0);
        auto* camera = new GameCamera();
        camera->position = Vector3(0.0f, ground + 5.0f, 9.0f);
        camera->forward = Vector3(0.0f, -0.08f, -1.0f).Normalized();
        camera->orientation.SetDirection(camera->forward);
        camera->mode = CAMERA_MODE_DRIVING;
        camera->target = shooter.get();
        mode->SetCamera(camera); // owned by the mode
        shooter->muzzleDirection = camera->forward;

        // Spread over the map, two teams; none inside 20 degrees of the view's heading (-Z), so the search
        // finds nothing but still weighs every object.
        std::mt19937 random(94);
        std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
        while (int(targets.size()) < kAimBenchObjects)
        {
            const float x = coordinate(random), z = coordinate(random);
            const float yaw = std::atan2(-x, -(z - camera->position.z));
            if (std::fabs(yaw) < 20.0f * MathPi / 180.0f)
                continue;
            Add(int(targets.size()) % 3 == 0 ? 0 : 1, x, z);
        }
        // One more enemy in line, 60 m out, enabled only by the locked case.
        inView = Add(1, 0.0f, -60.0f);
        inView->SetEnabled(false);
        ok = true;
    }
    BenchTarget* Add(int team, float x, float z)
    {
        targets.push_back(std::make_unique<BenchTarget>());
        BenchTarget* t = targets.back().get();
        t->SetPosition(Vector3(x, terrain->GetHeight(x, z) + 1.0f, z));
        mode->AddObject(t);
        mode->GetTeamList()->SetObjectTeam(t, team);
        mode->EnableObject(t);
        return t;
    }
    ~AimScene()
    {
        AutoAimer::GetInstance()->Reset();
        targets.clear(); // before the mode, which would delete what is still in its list
        shooter.reset();
        SetCurrentGameMode(nullptr);
        ClearObjectIds();
    }
};

void BM_AutoAimSearching(benchmark::State& state)
{
    AimScene scene;
    if (!scene.ok)
    {
        state.SkipWithError("no hills map in the build folder");
        return;
    }
    GetSettings().options.autoAimEnabled = true;
    AutoAimer* aimer = AutoAimer::GetInstance();
    aimer->Reset();
    for (auto _ : state)
    {
        aimer->Update();
        if (aimer->target)
        {
            state.SkipWithError("a lock was made: the scene is not a searching one");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = double(scene.mode->GetObjects().Length());
}
BENCHMARK(BM_AutoAimSearching)->Unit(benchmark::kMicrosecond);

void BM_AutoAimLocked(benchmark::State& state)
{
    AimScene scene;
    if (!scene.ok)
    {
        state.SkipWithError("no hills map in the build folder");
        return;
    }
    GetSettings().options.autoAimEnabled = true;
    scene.inView->SetEnabled(true);
    // The view straight at it.
    GameCamera* camera = scene.mode->GetCamera();
    camera->forward = (scene.inView->GetPosition() - camera->position).Normalized();
    camera->orientation.SetDirection(camera->forward);
    scene.shooter->muzzleDirection = camera->forward;
    AutoAimer* aimer = AutoAimer::GetInstance();
    aimer->Reset();
    aimer->Update();
    if (aimer->target != scene.inView)
    {
        state.SkipWithError("the enemy in view was not locked");
        return;
    }
    for (auto _ : state)
    {
        aimer->Update();
        if (aimer->target != scene.inView)
        {
            state.SkipWithError("the lock was lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutoAimLocked)->Unit(benchmark::kMicrosecond);
} // namespace
