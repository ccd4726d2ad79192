// Builds per second of the generated track and tunnel: a rail of 512 sections (a straight floating path of
// 12,800 units at "seg_len" 25) rebuilt from its points, the rail object's body cut into 16 triangle meshes,
// the tunnel's rounded cross-section swept into 512 sections (a straight spline of 13,000 units at a
// section length of 25, capped at 512), and a whole generated tunnel definition of 512 sections that dips
// under the ground and back (profile, sweep and both mouths).
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/RailDef.h"
#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMap/Script/defs/TunnelMesh.h"
#include "SDK/GameObjects/RailObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/NCSpline3.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct BenchRail
{
    std::vector<std::unique_ptr<MapPointDef>> points;
    RailDef rail;
    BenchRail()
    {
        for (int i = 0; i < 2; ++i)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->floating = true;
            points.back()->pos = Vector3(0.0f, 0.0f, -12800.0f * float(i));
            rail.AddPoint(points.back().get());
        }
    }
};

void BM_RailBuild512Sections(benchmark::State& state)
{
    BenchRail bench;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.rail.BuildFromPoints());
        if (bench.rail.GetSectionCount() != RailDef::kMaxSections)
            return state.SkipWithError("the rail did not build 512 sections");
    }
}
BENCHMARK(BM_RailBuild512Sections);

void BM_RailBody512Sections(benchmark::State& state)
{
    BenchRail bench;
    bench.rail.BuildFromPoints();
    RailObject object(&bench.rail);
    for (auto _ : state)
    {
        object.CreatePhysics();
        benchmark::DoNotOptimize(object.GetPhysicsBody());
        // The object keeps the last body; the ones before it go here.
        delete object.GetPhysicsBody();
        delete object.GetShape();
        object.SetPhysicsBody(nullptr);
        object.SetShape(nullptr);
    }
}
BENCHMARK(BM_RailBody512Sections);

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

void BM_TunnelDefBuild512Sections(benchmark::State& state)
{
    // 20 above the ground (no terrain: the plane y = 0), 40 under it in the middle, 20 above again.
    std::vector<std::unique_ptr<MapPointDef>> points;
    TunnelDef tunnel;
    const Vector3 at[] = {Vector3(0, 20, 0), Vector3(0, 20, -4000), Vector3(0, -40, -6000), Vector3(0, -40, -7000),
                          Vector3(0, 20, -9000), Vector3(0, 20, -13000)};
    for (const Vector3& p : at)
    {
        points.push_back(std::make_unique<MapPointDef>());
        points.back()->pos = p;
        tunnel.AddPoint(points.back().get());
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tunnel.BuildFromPoints());
        if (tunnel.GetMesh().GetSectionCount() != TunnelMesh::kMaxSections || tunnel.GetCaps().colStart.empty())
            return state.SkipWithError("the tunnel did not build 512 sections and its mouths");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TunnelDefBuild512Sections);
} // namespace
