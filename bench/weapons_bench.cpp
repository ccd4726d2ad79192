// Bullet steps of 200 machine guns in a match's physics world: every gun keeps its pool of 7 bullets in the
// air (a free bullet is fired again at once from the gun's muzzle), each step casts one ray per bullet over a
// field of 64 boxes and the ground plane, and the bullets batch takes each bullet's trail and glow.
// Reports bullet steps per second.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/Bullet.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Matrix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kGuns = 200;
constexpr int kPool = 7;            // 3 s of flight at 0.5 s a round
constexpr float kTtl = 3.0f;        // seconds
constexpr float kBulletSpeed = 600; // metres per second

struct WeaponsBenchScene
{
    WeaponsBenchScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreatePhysicsWorld(nullptr);
        FrameTime = 1.0f / 24.0f;
        box.reset(PhysicsShape::CreateBox(2.0f, 2.0f, 2.0f));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> spread(-300.0f, 300.0f);
        for (int i = 0; i < 64; ++i)
        {
            Matrix at;
            at.SetTranslation(Vector3(spread(rng), 2.0f, spread(rng)));
            bodies.push_back(std::make_unique<PhysicsBody>(0.0f, at, box.get(), 0x0200, 0x7FFF, false));
            mode->GetPhysicsWorld()->AddBody(bodies.back().get());
        }
        for (int g = 0; g < kGuns; ++g)
        {
            const float a = float(g) * 6.2831853f / kGuns;
            muzzles.push_back(Vector3(std::cos(a) * 320.0f, 1.5f, std::sin(a) * 320.0f));
            directions.push_back(Vector3(-std::cos(a), 0.02f, -std::sin(a)).Normalized());
        }
        bullets.resize(size_t(kGuns) * kPool);
    }
    ~WeaponsBenchScene()
    {
        for (auto& b : bodies)
            mode->GetPhysicsWorld()->RemoveBody(b.get());
        SetCurrentGameMode(nullptr);
    }
    void Fire(Bullet& b, int gun)
    {
        b.position = b.launchPosition = muzzles[size_t(gun)];
        b.direction = directions[size_t(gun)];
        b.velocity = b.direction * kBulletSpeed;
        ComputeTrailCorners(b.position, b.direction, 0.15f, 0.15f, b.trailCorners);
        b.timeToLive = kTtl;
        b.tracer = true;
    }
    // One fixed step of every gun; returns the bullets stepped.
    int Step()
    {
        BulletsDrawer& drawer = BulletsDrawer::Instance();
        drawer.BeginFrame();
        int stepped = 0;
        for (int g = 0; g < kGuns; ++g)
            for (int k = 0; k < kPool; ++k)
            {
                Bullet& b = bullets[size_t(g) * kPool + k];
                if (b.IsFree())
                    Fire(b, g);
                if (b.Step() || b.timeToLive < 0.0f)
                    b.timeToLive = -1.0f;
                drawer.AddBullet(kTtl, b, Color(255, 165, 0, 255));
                ++stepped;
            }
        drawer.EndFrame();
        return stepped;
    }

    GameMode* mode;
    std::unique_ptr<PhysicsShape> box;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<Vector3> muzzles;
    std::vector<Vector3> directions;
    std::vector<Bullet> bullets;
};

void BM_BulletStepsOf200Guns(benchmark::State& state)
{
    WeaponsBenchScene scene;
    int64_t steps = 0;
    for (auto _ : state)
        steps += scene.Step();
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_BulletStepsOf200Guns)->Unit(benchmark::kMillisecond);
} // namespace
