// The 2D batch against drawing every quad as a run of its own: 4,000 textured quads a frame into a
// 256 x 256 window under Xvfb (Mesa llvmpipe). The ratio counter is one-draw-per-quad time over batched time.
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
constexpr int kBenchQuads = 4000;

struct BenchDevice
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    RenderBuffer* main = nullptr;
    GraphicsOGL* device = nullptr;
    CLib2D* lib = nullptr;
    std::string root;

    bool Start()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("bench", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context)
            return false;
        glewExperimental = GL_TRUE;
        glewInit();
        glGetError();
        if (!LoadGLFunctions())
            return false;
        const char* build = getenv("KORVANE_BUILD_DIR");
        root = build ? std::string(build) + "/" : std::string("../");
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        main = new RenderBuffer(256, 256, RENDER_MASK_COLOR | RENDER_MASK_DEPTH, 0);
        SetMainRenderBuffer(main);
        device = new GraphicsOGL();
        device->Init();
        device->BeginRenderPass(main);
        lib = new CLib2D();
        return true;
    }
    ~BenchDevice()
    {
        delete lib;
        delete device;
        SetMainRenderBuffer(nullptr);
        delete main;
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }
};

BenchDevice& Bench()
{
    static BenchDevice bench;
    static bool started = bench.Start();
    (void)started;
    return bench;
}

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
