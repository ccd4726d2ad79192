// The match's weapon pass with 200 machine guns firing: each gun (3 s bullets, a round every 0.5 s, a 5 s
// budget refilled between bursts) steps its own pool, reports hits on a field of 64 boxes and hands its
// flying bullets to the bullets batch. Reports bullet steps per second.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Times the weapon update for a ring of machine guns firing inward over a grid of boxes. The scene
// is built once, before the timing loop, and its constructor installs the game mode that the
// boxes, owners and guns are then added to. Each timed step pulls the triggers that are ready,
// counts the bullets in flight and runs the mode's weapon pass. The summed counts become the items
// processed.
constexpr int kMgBenchGuns = 200;

struct MachinegunBenchScene
{
    MachinegunBenchScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreatePhysicsWorld(nullptr);
        FrameTime = 1.0f / 24.0f;
        cfg.weaponHash = FindWeaponClassCode("Machinegun");
        cfg.damage_hp = 20.0f;
        box.reset(PhysicsShape::CreateBox(2.0f, 2.0f, 2.0f));
        for (int i = 0; i < 64; ++i)
        {
            Matrix at;
            // The 8 by 8 grid is centred on the origin with 60 units between neighbours: i = 0
            // gives x = z = -210, i = 63 gives x = z = 210.
            at.SetTranslation(Vector3(float(i % 8) * 60.0f - 210.0f, 2.0f, float(i / 8) * 60.0f - 210.0f));
            bodies.push_back(std::make_unique<PhysicsBody>(0.0f, at, box.get(), 0x0200, 0x7FFF, false));
            mode->GetPhysicsWorld()->AddBody(bodies.back().get());
        }
        for (int g = 0; g < kMgBenchGuns; ++g)
        {
            const float a = float(g) * 6.2831853f / kMgBenchGuns;
            auto* owner = new GameObject();
            // Gun 50 has a = pi / 2, so it stands at about (0, 1.5, 320) and points along (0, 0,
            // -1), towards the middle of the grid.
            Matrix at = MakeWeaponFrame(Vector3(-std::cos(a), 0.0f, -std::sin(a)),
                                        Vector3(std::cos(a) * 320.0f, 1.5f, std::sin(a) * 320.0f));
            owner->SetTransform(at);
            mode->AddObject(owner);
            auto* gun = new Machinegun(&cfg);
            gun->SetOwner(owner);
            owner->AddWeaponEntry(gun);
            mode->AddWeapon(gun);
            guns.push_back(gun);
        }
    }
    ~MachinegunBenchScene()
    {
        // The bodies leave the physics world while the mode still exists; the members that own
        // them are freed after this destructor's body.
        for (auto& b : bodies)
            mode->GetPhysicsWorld()->RemoveBody(b.get());
        SetCurrentGameMode(nullptr);
    }
    int Step()
    {
        int live = 0;
        for (Machinegun* gun : guns)
        {
            if (!gun->IsFiring() && gun->GetBudget() >= 5.0f)
                gun->SetTrigger(true);
            // Counted before the update, so bullets fired during this step enter the total from
            // the next step on.
            live += gun->GetLiveShotCount();
        }
        BulletsDrawer::Instance().BeginFrame();
        mode->UpdateWeapons();
        BulletsDrawer::Instance().EndFrame();
        return live;
    }

    GameMode* mode;
    WeaponCfg cfg;
    std::unique_ptr<PhysicsShape> box;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<Machinegun*> guns; // owned by their owners
};

void BM_MachinegunPassOf200Guns(benchmark::State& state)
{
    MachinegunBenchScene scene;
    int64_t steps = 0;
    for (auto _ : state)
        steps += scene.Step();
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_MachinegunPassOf200Guns)->Unit(benchmark::kMillisecond);
} // namespace
