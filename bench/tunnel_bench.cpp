// Builds per second of the generated tunnel: the rounded cross-section swept into 512 sections (a straight
// spline of 13,000 units at a section length of 25, capped at 512).
#include "SDK/GameMap/Script/defs/TunnelMesh.h"
#include "SDK/math/NCSpline3.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_TunnelSweep512Sections(benchmark::State& state)
{
    NCSpline3 spline;
    spline.AddPoint(Vector3(0.0f, 0.0f, 0.0f), false);
    spline.AddPoint(Vector3(0.0f, 0.0f, -6500.0f), false);
    spline.AddPoint(Vector3(0.0f, 0.0f, -13000.0f), false);
    spline.Rebuild();
    TunnelMesh mesh;
    const TunnelProfileSettings settings; // every side rounded: 25 profile points
    for (auto _ : state)
    {
        mesh.BuildProfile(settings);
        benchmark::DoNotOptimize(mesh.Sweep(25.0f, spline, 1, true));
        if (mesh.GetSectionCount() != TunnelMesh::kMaxSections)
            return state.SkipWithError("the tunnel did not build 512 sections");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TunnelSweep512Sections);
} // namespace
