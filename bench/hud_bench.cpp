// The match HUD's per-frame costs: 200 on-screen markers updated (projection, edge arrows, colour, fade) and
// sorted farthest first; and the tank crosshair's line search (five rays of 300 m through an empty physics
// world, the longest search) per second. Goals: markers under 0.5 ms a frame, a search under 0.1 ms.
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/Scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class BenchObject : public GameObject
{
public:
    BenchObject(uint8_t team, const Vector3& at)
    {
        m_showOnHud = 1;
        m_enabled = 1;
        m_markerFlag = 1;
        StoreTeamId(team);
        SetPosition(at);
    }
};

struct HudWorld
{
    HudWorld()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->CreatePhysicsWorld(nullptr);
        scene = std::make_unique<Scene>();
        scene->frustum.Update(Matrix::MakePerspective(0.785f, 1.6f, 1.0f, 2000.0f), Matrix());
        hud = std::make_unique<TankHUD>();
        owner = std::make_unique<BenchObject>(0, Vector3());
        hud->SetOwner(owner.get());
        viewer = std::make_unique<HEScreen>(nullptr, nullptr);
        viewer->SetOwningHud(hud.get());
        viewer->Show();
        // 200 objects around the camera, a quarter of them behind it (edge arrows).
        for (int i = 0; i < 200; ++i)
        {
            const float a = float(i) * 0.7f, r = 20.0f + float(i % 37) * 9.0f;
            objects.push_back(std::make_unique<BenchObject>(uint8_t(1 + i % 2), Vector3(std::cos(a) * r, 2.0f, std::sin(a) * r)));
            viewer->AddEntity(objects.back().get());
        }
    }
    ~HudWorld()
    {
        viewer.reset();
        hud->SetOwner(nullptr);
        hud.reset();
        SetCurrentGameMode(nullptr);
    }
    GameMode* mode = nullptr;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TankHUD> hud;
    std::unique_ptr<BenchObject> owner;
    std::unique_ptr<HEScreen> viewer;
    std::vector<std::unique_ptr<BenchObject>> objects;
};

void BM_MarkersUpdateAndSort(benchmark::State& state)
{
    FrameTime = 1.0f / 30.0f;
    HudWorld world;
    for (auto _ : state)
    {
        world.viewer->Update();
        benchmark::DoNotOptimize(world.viewer->GetEntity(0));
    }
    state.counters["markers"] = double(world.viewer->GetEntityCount());
}
BENCHMARK(BM_MarkersUpdateAndSort)->Unit(benchmark::kMicrosecond);

void BM_CrosshairSearch1500(benchmark::State& state)
{
    HudWorld world;
    Weapon gun;
    gun.SetOwner(world.owner.get());
    HudCrosshairTank cross(nullptr, nullptr);
    cross.SetWeapon(&gun);
    int rays = 0;
    for (auto _ : state)
    {
        const HudCrosshairTank::LineSearch found = cross.SearchLine(Vector3(0, 2, 0), Vector3(0, 0, -1), 1500.0f);
        rays += found.rays;
        benchmark::DoNotOptimize(found.end);
    }
    gun.SetOwner(nullptr);
    state.SetItemsProcessed(state.iterations());
    state.counters["rays"] = benchmark::Counter(double(rays), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrosshairSearch1500)->Unit(benchmark::kMicrosecond);
} // namespace
