// Speed of the geometry tools on sizes a game mode or a tool meets: grid searches on an open and a cluttered
// map, Voronoi diagrams of a few dozen sites, spline rebuilds.
#include "SDK/math/GridPathFind.h"
#include "SDK/math/NCSpline3.h"
#include "SDK/math/VoronoiDiagram.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> BenchGrid(int w, int h, double blocked)
{
    std::mt19937 rng(11);
    std::vector<uint8_t> grid(static_cast<size_t>(w) * h);
    for (auto& c : grid)
        c = (rng() % 1000) < blocked * 1000 ? 0 : 1;
    grid.front() = grid.back() = 1;
    return grid;
}

template <int* (*Search)(const uint8_t*, int*, int, int, int, int)>
void BM_GridSearch(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const double blocked = state.range(1) / 100.0;
    std::vector<uint8_t> grid = BenchGrid(size, size, blocked);
    for (auto _ : state)
    {
        int length = 0;
        int* path = Search(grid.data(), &length, size, size, 0, size * size - 1);
        benchmark::DoNotOptimize(path);
        free(path);
    }
}
// The spread between runs (--benchmark_repetitions=10, the _cv lines) shows whether a search's time
// depends on the allocator's state: the tables are kept between calls, so it should not.
BENCHMARK(BM_GridSearch<&GridPathFindJumpPoint>)->Args({256, 0})->Args({256, 20})->Args({1024, 0});
BENCHMARK(BM_GridSearch<&GridPathFindPlain>)->Args({256, 0})->Args({256, 20});

void BM_Voronoi(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(0.0f, 500.0f);
    Array<Vector2> sites;
    for (int i = 0; i < state.range(0); ++i)
        sites.Add(Vector2(coord(rng), coord(rng)));
    for (auto _ : state)
    {
        VoronoiDiagram v;
        v.Generate(1.0f, sites, Vector2(0, 0), Vector2(500, 500));
        benchmark::DoNotOptimize(v.vertices.count);
    }
}
BENCHMARK(BM_Voronoi)->Arg(16)->Arg(64)->Arg(1024);

void BM_SplineRebuild(benchmark::State& state)
{
    NCSpline3 spline;
    for (int i = 0; i < state.range(0); ++i)
        spline.AddPoint(Vector3(10.0f * i, static_cast<float>(i % 3), static_cast<float>(i * i % 7)), false);
    for (auto _ : state)
    {
        spline.Rebuild();
        benchmark::DoNotOptimize(spline.GetLength());
    }
}
BENCHMARK(BM_SplineRebuild)->Arg(8)->Arg(64);
}
