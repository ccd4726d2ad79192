// The 2D batch against drawing every quad as a run of its own: 4,000 textured quads a frame into a
// 256 x 256 window under Xvfb (Mesa llvmpipe). The ratio counter is one-draw-per-quad time over batched time.
#include "BenchDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr int kBenchQuads = 4000;

void DrawFrameOfQuads(CLib2D* lib, bool oneRunPerQuad)
{
    lib->Begin2D();
    lib->SetTexture(Graphics::NullTexture());
    for (int i = 0; i < kBenchQuads; ++i)
    {
        const CLib2D::TQuad q = {float(i % 240), float((i / 240) * 12 % 240), 16, 16, 0, 0, 1, 1,
                                 {uint8_t(i), 128, 200, 255}};
        lib->DrawQuad(0, 0, q, 0, nullptr);
        if (oneRunPerQuad)
            lib->Flush(CLib2D::DRAW_COLOR);
    }
    lib->Flush(CLib2D::DRAW_COLOR);
    lib->End2D();
    glFinish();
}

void BM_Lib2DBatched(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    for (auto _ : state)
        DrawFrameOfQuads(Bench().lib, false);
    state.SetItemsProcessed(state.iterations() * kBenchQuads);
}
BENCHMARK(BM_Lib2DBatched)->Unit(benchmark::kMillisecond);

void BM_Lib2DOneDrawPerQuad(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    for (auto _ : state)
        DrawFrameOfQuads(Bench().lib, true);
    state.SetItemsProcessed(state.iterations() * kBenchQuads);
}
BENCHMARK(BM_Lib2DOneDrawPerQuad)->Unit(benchmark::kMillisecond);

// Both ways in each iteration; "ratio" = per-quad time / batched time.
void BM_Lib2DBatchRatio(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    double batched = 0.0, perQuad = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        DrawFrameOfQuads(Bench().lib, false);
        const auto t1 = std::chrono::steady_clock::now();
        DrawFrameOfQuads(Bench().lib, true);
        const auto t2 = std::chrono::steady_clock::now();
        batched += std::chrono::duration<double>(t1 - t0).count();
        perQuad += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = batched > 0.0 ? perQuad / batched : 0.0;
}
BENCHMARK(BM_Lib2DBatchRatio)->Unit(benchmark::kMillisecond);
} // namespace
