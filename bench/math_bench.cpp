// Cost of the engine's fast inverse square root against std::sqrt for Vector3 lengths and normalisation,
// and of Matrix products. Run: build with -DKORVANE_BENCH=ON, then build/bin/math_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector3.h"

namespace
{
// Runs each maths routine in a tight loop over inputs made before the timing starts. The vector
// benchmarks share one recipe, 4,096 vectors drawn from a fixed seed, so the fast and the
// std::sqrt variants work on identical data and their items per second can be compared directly.
// The matrix benchmarks time a single product or inverse per iteration. Results are passed to
// DoNotOptimize so that the compiler has to keep the work.
std::vector<Vector3> BenchVectors()
{
    Random r(1234);
    std::vector<Vector3> v(4096);
    for (Vector3& x : v)
        x = Vector3(r.Symmetric(100.0f), r.Symmetric(100.0f), r.Symmetric(100.0f));
    return v;
}

void BM_Vector3LengthFast(benchmark::State& state)
{
    const std::vector<Vector3> v = BenchVectors();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector3& x : v)
            sum += x.Length();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_Vector3LengthFast);

void BM_Vector3LengthStdSqrt(benchmark::State& state)
{
    const std::vector<Vector3> v = BenchVectors();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector3& x : v)
            sum += std::sqrt(x.LengthSquared());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_Vector3LengthStdSqrt);

void BM_Vector3NormalizeFast(benchmark::State& state)
{
    std::vector<Vector3> v = BenchVectors();
    for (auto _ : state)
    {
        // The vectors are overwritten in place, so after the first pass they have length of about
        // 1. The factor 3 gives each later pass a vector of length 3 to shorten instead of one
        // that is already normalised.
        for (Vector3& x : v)
            x = (x * 3.0f).Normalized();
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_Vector3NormalizeFast);

void BM_Vector3NormalizeStdSqrt(benchmark::State& state)
{
    std::vector<Vector3> v = BenchVectors();
    for (auto _ : state)
    {
        for (Vector3& x : v)
        {
            // Scales by 3 as the fast variant does, so both loops carry the same extra
            // multiplication.
            const Vector3 y = x * 3.0f;
            x = y * (1.0f / std::sqrt(y.LengthSquared()));
        }
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_Vector3NormalizeStdSqrt);

void BM_MatrixMultiply(benchmark::State& state)
{
    Matrix a = Matrix::MakeEulerRotation(0.3f, 0.2f, 0.1f);
    a.SetTranslation({1, 2, 3});
    const Matrix b = Matrix::MakePerspective(1.0f, 1.5f, 0.5f, 500.0f);
    Matrix out;
    for (auto _ : state)
    {
        Matrix::Multiply(b, a, out);
        benchmark::DoNotOptimize(out);
        // Changes the input a little each time, so the product is not a constant that could be
        // computed once outside the loop.
        a.m[12] += 1e-6f;
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state)
{
    Matrix a = Matrix::MakeEulerRotation(0.3f, 0.2f, 0.1f);
    a.SetTranslation({1, 2, 3});
    Matrix out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Matrix::GetInverse(a, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixInverse);
} // namespace
