// The particle path's per-frame costs at the pool's 8,192 limit: every particle updated and written into the
// batch (one system of 8,192; 64 systems of 128), sorting 2,000 live effects by distance, and a whole frame
// (update, batch, upload, one draw call) on the GPU in milliseconds.
#include "BenchDevice.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/math/Random.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Systems of `perSystem` long-lived particles, all emitted at once and spread over a box, then one frame.
void BenchFill(int systems, int perSystem)
{
    DeleteAllEffects();
    PCfgMgr::Reset();
    DestroyParticlePool();
    SeedGlobalRandom(3);
    PConfig* c = PCfgMgr::Register(("bench" + std::to_string(perSystem) + ".psc").c_str());
    PGroup* g = new PGroup();
    g->countMin = g->countMax = perSystem;
    g->spawnInterval = 1.0e-6f; // all of them in the first update
    g->lifeMin = g->lifeMax = 1.0e6f;
    g->posMin = Vector3{-20.0f, 0.0f, -20.0f};
    g->posMax = Vector3{20.0f, 10.0f, 20.0f};
    g->blend = PBLEND_ADDI;
    PAnimComponent* size = new PAnimComponent();
    size->type = TPK_SIZE;
    g->animComponents.PushItem(size);
    PAnimComponent* speed = new PAnimComponent();
    speed->type = TPK_SPEED;
    speed->defaultVals.floatValMin = speed->defaultVals.floatValMax = 0.5f;
    g->animComponents.PushItem(speed);
    c->groups.PushItem(g);
    c->FinishLoad();
    for (int i = 0; i < systems; ++i)
    {
        PSystem* s = new PSystem(c, Vector3{0.0f, 1.0f, 0.0f});
        s->SetPosition(float(i % 8) * 5.0f, 0.0f, float(i / 8) * 5.0f);
        s->alwaysVisible = true;
        AddEffect(s);
    }
    FlushEffectQueues();
}

void BenchFrame(ParticleRenderer* r)
{
    g_frameParticleCount = 0;
    UpdateEffects();
    r->BuildFrame();
    FlushEffectQueues();
}

void BM_ParticlesUpdatedAndWritten(benchmark::State& state)
{
    const int systems = int(state.range(0));
    BenchFill(systems, 8192 / systems);
    ParticleRenderer* r = ParticleRenderer::GetInstance();
    // No sprite tables here: every particle takes the whole texture (the frame lookup is a few divisions).
    r->sheet = nullptr;
    r->sheetLookedUp = true;
    FrameTime = 1.0f / 60.0f;
    BenchFrame(r);
    for (auto _ : state)
    {
        BenchFrame(r);
        benchmark::DoNotOptimize(r->quadCount);
    }
    state.counters["particles"] = double(r->quadCount);
    state.SetItemsProcessed(state.iterations() * int64_t(r->quadCount));
    DeleteAllEffects();
    ParticleRenderer::Destroy();
}
BENCHMARK(BM_ParticlesUpdatedAndWritten)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_EffectsSortedByDistance(benchmark::State& state)
{
    BenchFill(2000, 1);
    Random order(5);
    for (auto _ : state)
    {
        // New distances every round (what camera motion does), then the sort.
        for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
            e->distanceSq = order.Range(0.0f, 1.0e4f);
        SortEffectsByDistance();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    DeleteAllEffects();
}
BENCHMARK(BM_EffectsSortedByDistance)->Unit(benchmark::kMillisecond);

void BM_ParticleFrameOnTheGpu(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    BenchFill(64, 128);
    ParticleRenderer* r = ParticleRenderer::GetInstance();
    FrameTime = 1.0f / 60.0f;
    Graphics* d = Bench().device;
    d->SetViewMatrix(Matrix());
    d->SetProjectionMatrix(Matrix::MakeScale(0.02f, 0.02f, 0.001f));
    for (auto _ : state)
    {
        BenchFrame(r);
        r->Draw();
        d->Finish();
    }
    state.counters["particles"] = double(r->quadCount);
    DeleteAllEffects();
    ParticleRenderer::Destroy();
}
BENCHMARK(BM_ParticleFrameOnTheGpu)->Unit(benchmark::kMillisecond);
} // namespace
