// The 2D effects' per-frame costs: measuring text with a FreeType font whose glyphs already exist (one
// map lookup a character), building a screenful of smooth-line shapes, and updating 1,000 keyframed
// sprite particles.
#include "BenchDevice.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/sprite/FTFont.h"
#include "SDK/sprite/SmoothLine.h"
#include "SDK/sprite/SpriteFXPSystem.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_FTFontMeasurePreparedText(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    CFTFont font;
    if (!font.AddFace("data/fonts/DejaVuSans.ttf", 16))
        return state.SkipWithError("no generated font (build the gamedata target)");
    char16_t text[201];
    // Every third character comes from the 32 code points starting at 0x0410, the rest from a to
    // z: i = 3 gives 0x0413, i = 4 gives 'e'. The 200 characters therefore repeat at most 58
    // distinct glyphs.
    for (int i = 0; i < 200; ++i)
        text[i] = char16_t(i % 3 == 0 ? 0x0410 + i % 32 : u'a' + i % 26);
    text[200] = 0;
    int w = 0, h = 0;
    font.MeasureString(text, &w, &h, true); // renders every glyph once
    for (auto _ : state)
    {
        font.MeasureString(text, &w, &h, true);
        benchmark::DoNotOptimize(w);
    }
    // Counts characters, so the reported rate is characters measured per second.
    state.SetItemsProcessed(state.iterations() * 200);
    ReleaseOldAtlasTargets();
}
BENCHMARK(BM_FTFontMeasurePreparedText);

void BM_SmoothLineBuildShapes(benchmark::State& state)
{
    SmoothLineMesh mesh;
    const uint8_t white[4] = {255, 255, 255, 255};
    for (auto _ : state)
    {
        // Emptied on each pass, so every iteration builds the same 60 shapes into a mesh that
        // starts with no geometry from the pass before.
        mesh.Clear();
        SmoothLine2D::Begin();
        SmoothLine2D::SetColor(white);
        SmoothLine2D::SetShadow(true, 0.4f);
        SmoothLine2D::BeginCapture(&mesh);
        for (int i = 0; i < 20; ++i)
        {
            SmoothLine2D::Circle(50.0f + i * 20, 100, 40, 0, 0);
            SmoothLine2D::RoundRect(10.0f + i * 30, 200, 100, 50, -1);
            SmoothLine2D::DashedLine(0, 300.0f + i, 600, 300.0f + i, 12, 0.4f);
        }
        SmoothLine2D::EndCapture();
        benchmark::DoNotOptimize(mesh.vertices.Length());
    }
    SmoothLine2D::Shutdown();
}
BENCHMARK(BM_SmoothLineBuildShapes)->Unit(benchmark::kMicrosecond);

// Keeps the population fixed: the rate is zero and emitting does nothing, so the particles are
// just those the benchmark adds by hand.
class BenchSystem : public SpriteFXPSystem
{
public:
    BenchSystem() : SpriteFXPSystem(nullptr) { rate = 0; }
    void EmitParticle() override {}
};

void BM_SpriteParticlesUpdate(benchmark::State& state)
{
    BenchSystem system;
    const uint8_t a[4] = {255, 0, 0, 255}, b[4] = {0, 0, 255, 0};
    for (int i = 0; i < 1000; ++i)
    {
        auto* p = new SpriteSystemParticle();
        // Long enough that no particle should expire during the run: at 1/60 a step, a million
        // updates add up to only about 16,667, far short even of the middle keyframe at 5e8.
        p->lifetime = 1e9f;
        p->velocity = Vector2{float(i % 7), 1};
        p->AddKeyframe(a, 1, 1, 0.5f, 1, 0, 1);
        p->AddKeyframe(b, 2, 2, 0.0f, 0, 5e8f, 1);
        p->AddKeyframe(b, 2, 2, 0.0f, 0, 1e9f, 1);
        system.particles.Add(p);
    }
    // Set once before the timed loop, so each update works with the same step.
    FrameTime = 1.0f / 60.0f;
    for (auto _ : state)
        system.Update();
    // Counts particles, 1000 for each update, so the rate is particle updates per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpriteParticlesUpdate)->Unit(benchmark::kMicrosecond);
} // namespace
