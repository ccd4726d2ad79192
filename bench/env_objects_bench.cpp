// The environment views' CPU cost: 10,000 props of 16 models on a 2 km square, culled and written for the
// five views of a frame (the main view, two shadow cascades, the sea's two views), first rebuilt every frame
// (the camera moved), then kept (the camera stood still). Records go to the views' own memory; nothing is
// drawn, so this runs without a display. Goals: the five views written in under 2 ms per frame, the kept
// frame at least twice as fast.
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kProps = 10000;
constexpr int kModels = 16;

EnvModelGeneric* BoxModel(float half)
{
    auto* model = new EnvModelGeneric();
    auto* part = new EnvModelPart();
    auto* vertices = new VertexPosNormalTexPacked[8];
    for (int i = 0; i < 8; ++i)
    {
        vertices[i].x = i & 1 ? half : -half;
        vertices[i].y = i & 2 ? 2.0f * half : 0.0f;
        vertices[i].z = i & 4 ? half : -half;
    }
    static const uint16_t kFaces[6] = {0, 1, 2, 1, 3, 2};
    auto* indices = static_cast<uint16_t*>(std::malloc(sizeof(kFaces)));
    for (int i = 0; i < 6; ++i)
        indices[i] = kFaces[i];
    part->subMeshes.packed[0].Adopt(vertices, 8, indices, 6);
    model->AddPart(part);
    model->radius = half;
    model->boundsCentre = Vector3(0, half, 0);
    model->boundsHalf = Vector3(half, half, half);
    model->farLodDistance = 2000.0f;
    model->middleLodDistance = 200.0f;
    model->totalArea = half * half;
    return model;
}

struct World
{
    std::unique_ptr<EnvObjects> env = std::make_unique<EnvObjects>();
    std::unique_ptr<EnvInstanceRenderer> views[4];
    Vector3 eye{0.0f, 8.0f, 0.0f};

    World()
    {
        for (int m = 0; m < kModels; ++m)
            env->models.Add(BoxModel(0.5f + 0.25f * float(m)));
        Random random(12345u);
        for (int i = 0; i < kProps; ++i)
        {
            auto* object = new EnvObject();
            object->SetModel(env->models[i % kModels]);
            Matrix placement = Matrix::MakeRotationY(float(random.NextU32() % 628) * 0.01f);
            placement.SetTranslation(Vector3(float(random.NextU32() % 2000) - 1000.0f, 0.0f,
                                             float(random.NextU32() % 2000) - 1000.0f));
            object->SetPlacement(placement);
            env->AddObject(object);
        }
        // 32 x 32 patches of 62.5 units, as a 2 km terrain.
        env->SetGrid(-1000.0f, -1000.0f, 62.5f, 32);
        env->Build();
        env->Update(0.016f, 0.0f, eye);
        for (auto& view : views)
            view = std::make_unique<EnvInstanceRenderer>(env.get());
    }

    // The frame's five views for a camera looking along `yaw`: the main view and the sea's two from the eye,
    // two shadow cascades from above.
    int Frame(float yaw)
    {
        const Vector3 ahead(std::sin(yaw), -0.05f, -std::cos(yaw));
        Frustum main, nearCascade, farCascade;
        main.Update(Matrix::MakePerspective(0.9f, 16.0f / 9.0f, 1.0f, 2000.0f),
                    Matrix::MakeLookAt(eye, eye + ahead, Vector3(0, 1, 0)));
        const Vector3 sun(0.3f, 1.0f, 0.2f);
        nearCascade.Update(Matrix::MakeOrtho(-60.0f, 60.0f, -60.0f, 60.0f, 1.0f, 2000.0f),
                           Matrix::MakeLookAt(eye + ahead * 50.0f + sun * 500.0f, eye + ahead * 50.0f, Vector3(0, 0, 1)));
        farCascade.Update(Matrix::MakeOrtho(-300.0f, 300.0f, -300.0f, 300.0f, 1.0f, 2000.0f),
                          Matrix::MakeLookAt(eye + ahead * 300.0f + sun * 800.0f, eye + ahead * 300.0f, Vector3(0, 0, 1)));
        int written = 0;
        env->UpdateView(main);
        written += env->instanceRenderer->GetWrittenCount();
        views[0]->Update(nearCascade, EnvFilterShadow);
        views[1]->Update(farCascade, EnvFilterShadow);
        views[2]->Update(main, EnvFilterWaterA);
        views[3]->Update(main, EnvFilterWaterB);
        for (auto& view : views)
            written += view->GetWrittenCount();
        return written;
    }
};

void BM_FiveViewsRebuilt(benchmark::State& state)
{
    World world;
    float yaw = 0.0f;
    int written = 0;
    for (auto _ : state)
    {
        // A turn of a tenth of a radian a frame: every view writes again.
        yaw += 0.1f;
        written = world.Frame(yaw);
        benchmark::DoNotOptimize(written);
    }
    state.counters["records_per_frame"] = float(written);
    state.counters["props"] = float(kProps);
    state.counters["cells"] = float(world.env->cells.Length());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FiveViewsRebuilt)->Unit(benchmark::kMicrosecond);

void BM_FiveViewsKept(benchmark::State& state)
{
    World world;
    int written = world.Frame(0.5f);
    const int rebuilds = world.env->instanceRenderer->GetRebuildCount();
    for (auto _ : state)
    {
        written = world.Frame(0.5f);
        benchmark::DoNotOptimize(written);
    }
    state.counters["records_per_frame"] = float(written);
    state.counters["main_rebuilds"] = float(world.env->instanceRenderer->GetRebuildCount() - rebuilds);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FiveViewsKept)->Unit(benchmark::kMicrosecond);
} // namespace
