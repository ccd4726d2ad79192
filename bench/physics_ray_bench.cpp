// Long rays over a terrain of 1,024 x 1,024 cells (k = 10): the height field's cell walk against the box query
// that a concave shape would otherwise run over the ray's whole bounding box. 10,000 rays, each spanning 64 to
// 160 quads along both axes, from above the hills to below them. Reports rays per second of each and their ratio.
#include "SDK/Physics/HeightfieldTerrainShape.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kSamples = 1025;
constexpr float kCell = 2.0f; // world units per quad
constexpr int kRays = 10000;

struct ClosestTriangleRay : public btTriangleRaycastCallback
{
    ClosestTriangleRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override { return fraction; }
};

struct Scene
{
    std::vector<float> heights;
    std::unique_ptr<HeightfieldTerrainShape> shape;
    std::vector<std::pair<btVector3, btVector3>> rays;

    Scene() : heights(size_t(kSamples) * kSamples)
    {
        for (int x = 0; x < kSamples; ++x)
            for (int z = 0; z < kSamples; ++z)
                heights[size_t(x) * kSamples + z] = 20.0f * std::sin(x * 0.02f) * std::cos(z * 0.017f) + 5.0f * std::sin(z * 0.11f);
        shape.reset(HeightfieldTerrainShape::Create(kSamples, kSamples, heights.data(), 1.0f, -25.0f, 25.0f));
        shape->setLocalScaling(btVector3(kCell, 1, kCell));

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-800.0f, 800.0f), span(64.0f * kCell, 160.0f * kCell);
        std::bernoulli_distribution sign;
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from(pos(rng), 30.0f, pos(rng));
            const btVector3 to(from.x() + (sign(rng) ? 1 : -1) * span(rng), -30.0f,
                               from.z() + (sign(rng) ? 1 : -1) * span(rng));
            rays.push_back({from, to});
        }
    }

    // The nearest hit fraction of every ray (1 when it misses).
    template <bool Walk>
    std::vector<float> Run() const
    {
        std::vector<float> fractions;
        fractions.reserve(rays.size());
        for (const auto& [from, to] : rays)
        {
            ClosestTriangleRay ray(from, to);
            btVector3 lo = from, hi = from;
            lo.setMin(to);
            hi.setMax(to);
            if (Walk)
                shape->ProcessRaycast(&ray, from, to, lo, hi);
            else
                shape->processAllTriangles(&ray, lo, hi);
            fractions.push_back(ray.m_hitFraction);
        }
        return fractions;
    }
};

const Scene& GetScene()
{
    static Scene scene;
    return scene;
}

template <bool Walk>
void BM_LongRays(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Run<Walk>());
    state.counters["rays_per_s"] = benchmark::Counter(double(kRays) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LongRays<true>)->Name("LongRays/CellWalk")->Unit(benchmark::kMillisecond);

// Both on the same rays in one run; the ratio is box-query time over cell-walk time. differing_hits counts rays
// whose nearest hits disagree: anything but 0 means the walk skips quads that the ray meets.
void BM_LongRaysRatio(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<float> walk = scene.Run<true>();
        const auto t1 = std::chrono::steady_clock::now();
        const std::vector<float> box = scene.Run<false>();
        const auto t2 = std::chrono::steady_clock::now();
        const double walkSeconds = std::chrono::duration<double>(t1 - t0).count();
        const double boxSeconds = std::chrono::duration<double>(t2 - t1).count();
        state.counters["walk_rays_per_s"] = kRays / walkSeconds;
        state.counters["box_rays_per_s"] = kRays / boxSeconds;
        state.counters["ratio"] = boxSeconds / walkSeconds;
        int differing = 0;
        for (size_t i = 0; i < walk.size(); ++i)
            differing += std::fabs(walk[i] - box[i]) > 1e-5f;
        state.counters["differing_hits"] = differing;
    }
}
BENCHMARK(BM_LongRaysRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
