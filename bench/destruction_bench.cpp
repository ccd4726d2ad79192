// Destruction costs: BooleanDamage::ApplyHit on a destroy model of about 10,000 triangles (a hit that
// misses every vertex, which walks all triangles, and a machine-gun hit that cuts and rebuilds the layer's
// collision shape), and the five-piece split of a mesh of about 5,000 triangles. Models are built in code;
// nothing is drawn.
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/EffectWorld.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Random.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr const char* kBenchWall = "data/models/bench/models/walls/bench_wall.POD";
constexpr const char* kBenchWallDestroy = "data/models/bench/models_destroy/walls/bench_wall_destroy.POD";

struct HoleScene
{
    HoleScene()
    {
        SetEffectPhysicsWorld(&world);
        if (!LoadCached())
        {
            Model* prop = CreateModelFromShapes({MakeBoxShape("bench_wall", 8, 4, 0.6f)});
            prop->SetFileName(kBenchWall);
            // 64 x 32 tiles on each large face and thin strips around: about 10,000 triangles.
            Model* destroy = CreateModelFromShapes({MakeTiledBoxShape("wall_dmg_soft", 8, 4, 0.6f, 0.125f)});
            destroy->SetFileName(kBenchWallDestroy);
        }
        model.fileName = kBenchWall;
        placement.InitTranslation(0, 2, 0);
        prop.SetPlacement(placement);
        prop.SetModel(&model);
        shape.reset(PhysicsShape::CreateBox(Vector3(4, 2, 0.3f)));
        body = std::make_unique<PhysicsBody>(0.0f, placement, shape.get(), 0x40, 0x7E1F, false);
        world.AddBody(body.get());
        prop.SetPhysicsBody(body.get());
    }
    ~HoleScene()
    {
        ClearBooleanDamages();
        body.reset();
        SetEffectPhysicsWorld(nullptr);
    }
    static bool LoadCached() { return FindModelByPath("bench_wall_destroy") != nullptr; }
    int Triangles(const BooleanDamage& d) const
    {
        int n = 0;
        for (const auto* layer : d.GetLayers())
            n += layer->indexCount / 3;
        return n;
    }

    PhysicsWorld world;
    EnvModelGeneric model;
    EnvObject prop;
    Matrix placement;
    std::unique_ptr<PhysicsShape> shape;
    std::unique_ptr<PhysicsBody> body;
};

void BM_ApplyHitMiss(benchmark::State& state)
{
    HoleScene scene;
    BooleanDamage damage(&scene.prop);
    damage.ApplyHit(0.01f, Vector3(100, 100, 100));
    state.counters["triangles"] = float(scene.Triangles(damage));
    for (auto _ : state)
        benchmark::DoNotOptimize(damage.ApplyHit(0.01f, Vector3(100, 100, 100)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyHitMiss);

void BM_ApplyHitCut(benchmark::State& state)
{
    HoleScene scene;
    SeedGlobalRandom(5);
    auto damage = std::make_unique<BooleanDamage>(&scene.prop);
    damage->ApplyHit(0.01f, Vector3(100, 100, 100));
    state.counters["triangles"] = float(scene.Triangles(*damage));
    int hits = 0;
    for (auto _ : state)
    {
        const Vector3 at(RandomRange(-3.5f, 3.5f), RandomRange(0.5f, 3.5f), 0.3f);
        benchmark::DoNotOptimize(damage->ApplyHit(3.0f, at));
        // A fresh wall now and then, so the hits keep cutting a model of about the same size.
        if (++hits % 20 == 0)
        {
            state.PauseTiming();
            damage->Update(0.0f, Vector3(), 1.0f, nullptr);
            damage = std::make_unique<BooleanDamage>(&scene.prop);
            damage->ApplyHit(0.01f, Vector3(100, 100, 100));
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyHitCut);

void BM_SplitMesh(benchmark::State& state)
{
    PhysicsWorld world;
    SetEffectPhysicsWorld(&world);
    SeedGlobalRandom(9);
    // 2 x 1 x 12 in tiles of at most 0.18: about 5,000 triangles, cut into slabs along z.
    std::unique_ptr<Model> model(CreateModelFromShapes({MakeTiledBoxShape("slab_oh", 2.0f, 1.0f, 12.0f, 0.18f)}));
    state.counters["triangles"] = float(model->meshes[0].indexCount / 3);
    for (auto _ : state)
    {
        auto* visual = new GameObjectDeathVisualBF(model->meshes[0]);
        benchmark::DoNotOptimize(visual->GetPart(4).indices.Length());
        delete visual;
    }
    state.SetItemsProcessed(state.iterations());
    SetEffectPhysicsWorld(nullptr);
}
BENCHMARK(BM_SplitMesh);
} // namespace
