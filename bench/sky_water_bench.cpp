// Cost of the sky, water and sun-shadow work per frame. The cascade fits: both slices fitted from a moving
// camera, as the shadow pass does on a far-cascade frame. Run: build with -DKORVANE_BENCH=ON, then
// build/bin/sky_water_bench.
#include <benchmark/benchmark.h>

#include <cmath>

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
} // namespace
