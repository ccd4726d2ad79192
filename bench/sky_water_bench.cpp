// Cost of the sky, water and sun-shadow work per frame. The cascade fits: both slices fitted from a moving
// camera, as the shadow pass does on a far-cascade frame. The frames: the generated frame scene at the
// deferred tier (640 x 360) plain, with the sun's shadow maps, and with the shadow maps and the sea's
// reflection pass, in milliseconds per frame. Run: build with -DKORVANE_BENCH=ON, then from the build folder
// bin/sky_water_bench (Xvfb with llvmpipe will do).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "BenchGpuRun.h"
#include "support/FrameScene.h"

#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/WaterTechniques.h"

#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

namespace
{
void BM_CascadeFitBoth(benchmark::State& state)
{
    const Vector3 light = ShadowCascades::RemapLightDirection(Vector3{0.3f, 0.8f, 0.2f}.Normalized());
    const Matrix view = ShadowCascades::MakeLightView(light);
    ShadowCascade cascades[2];
    const float fars[2] = {ShadowCascades::kNearCascadeFar, ShadowCascades::kFarCascadeFar};
    for (int i = 0; i < 2; ++i)
    {
        cascades[i].nearZ = ShadowCascades::kCascadeNear;
        cascades[i].farZ = fars[i];
        cascades[i].fov = 1.0f + ShadowCascades::kFovMargin;
        cascades[i].aspect = 16.0f / 9.0f;
    }
    Matrix projections[2];
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.01f;
        const Vector3 forward = Vector3{std::sin(t), -0.2f, std::cos(t)}.Normalized();
        const Vector3 right = Vector3::Cross(forward, {0.0f, 1.0f, 0.0f}).Normalized();
        const Vector3 up = Vector3::Cross(right, forward);
        const Vector3 position{t * 3.0f, 12.0f, -t};
        for (int i = 0; i < 2; ++i)
        {
            ComputeCascadeCorners(cascades[i], position, forward, up, right);
            FitCascadeProjection(view, cascades[i], ShadowCascades::kExtrusion, projections[i]);
        }
        benchmark::DoNotOptimize(projections);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CascadeFitBoth);

// 0: the frame alone; 1: with the shadow maps; 2: with the shadow maps and the sea's reflection pass.
void BM_FrameWithShadowsAndWater(benchmark::State& state)
{
    constexpr int kWidth = 640, kHeight = 360;
    const int64_t extras = state.range(0);
    double ms = 0.0;
    {
        BenchGpuRun run(kWidth, kHeight, -2);
        if (!run.Valid())
        {
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
        FrameScene frame(run.device.get(), kWidth, kHeight);
        frame.atmosphere.sunShadows = 1;
        Scene scene;
        Camera camera;
        camera.position = frame.eye;
        camera.forward = (-frame.eye).Normalized();
        camera.right = Vector3::Cross(camera.forward, Vector3::Up).Normalized();
        camera.up = Vector3::Cross(camera.right, camera.forward);
        camera.view = frame.view;
        scene.camera = &camera;
        InitSky();
        if (extras >= 1)
            CreateShadowMaps();
        std::unique_ptr<Water> water(extras >= 2 ? CreateWaterTechnique(-2) : nullptr);
        auto one = [&] {
            frame.Update();
            run.device->SetViewMatrix(frame.view);
            run.device->SetProjectionMatrix(frame.projection);
            if (extras >= 1)
                RenderShadowMaps();
            if (water)
            {
                water->Update(camera.position, 1.0f / 60.0f);
                water->RenderReflection();
            }
            frame.Render(); // ends with the device's Finish: the GPU's work is counted
        };
        one();
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            one();
            ++frames;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        ms = frames ? spent.count() / double(frames) : 0.0;
        water.reset();
        ReleaseShadowMaps();
        ReleaseSky();
    }
    state.counters["ms_per_frame"] = ms;
}
BENCHMARK(BM_FrameWithShadowsAndWater)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
