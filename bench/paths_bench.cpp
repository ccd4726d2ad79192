// Path queries per second on a looped path of 512 samples (a circle of 33 points at 16 samples each,
// floating, so no terrain is needed): GetPointAtDistance and SamplePathPose at spread distances.
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct CirclePath
{
    std::vector<std::unique_ptr<MapPointDef>> points;
    MapPathDef path;
    CirclePath()
    {
        MapPathDef::s_segmentsPerPoint = 16;
        // (points - 1) x 16 = 512 samples.
        const int count = 33;
        path.loop = true;
        for (int i = 0; i < count; ++i)
        {
            const float a = 6.2831853f * float(i) / float(count);
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->pos = Vector3(500.0f * std::cos(a), 20.0f * std::sin(3.0f * a), 500.0f * std::sin(a));
            path.AddPoint(points.back().get());
        }
        path.BuildFromPoints();
    }
};

CirclePath& Circle()
{
    static CirclePath circle;
    return circle;
}

// Runs a path query at distances stepped by the golden ratio of the length, so successive calls land far
// apart along the 512 samples.
template <typename Query> void RunAlongCircle(benchmark::State& state, Query query)
{
    MapPathDef& path = Circle().path;
    if (path.GetSampleCount() != 512)
        return state.SkipWithError("the path did not build 512 samples");
    const float length = path.GetPathLength();
    const float step = length * 0.618034f;
    float d = 0.0f;
    for (auto _ : state)
    {
        query(path, d);
        d = std::fmod(d + step, length);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetPointAtDistance(benchmark::State& state)
{
    RunAlongCircle(state, [](MapPathDef& path, float d) { benchmark::DoNotOptimize(path.GetPointAtDistance(d)); });
}
BENCHMARK(BM_GetPointAtDistance);

void BM_SamplePathPose(benchmark::State& state)
{
    Vector3 position, angles;
    RunAlongCircle(state, [&](MapPathDef& path, float d) {
        benchmark::DoNotOptimize(SamplePathPose(&path, d, 6.0f, true, position, angles));
    });
}
BENCHMARK(BM_SamplePathPose);
} // namespace
