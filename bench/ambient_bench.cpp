// The ambient effects' per-frame costs: 512 track trails of 32 points updated and written into the shared
// buffer each update, and the weather's frame (update and one instanced draw of 4,096 rain particles) in
// milliseconds on the GPU.
#include "BenchDevice.h"

#include "SDK/GFX/TrackTrail.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
// Stands in for a vehicle: it reports contact for whichever track is asked about, and MoveTo()
// places it with a plain translation, so no terrain or physics is needed.
class BenchTrailOwner : public GameObject
{
public:
    BenchTrailOwner() { SetEnabled(true); }
    int GetTrackContact(int) override { return 1; }
    void MoveTo(const Vector3& p)
    {
        Matrix m;
        m.SetTranslation(p);
        SetTransform(m);
    }
};

void BM_TrackTrailsUpdateAndWrite(benchmark::State& state)
{
    Bench();
    FrameTime = 1.0f / 60.0f;
    Scene scene;
    Camera camera;
    scene.camera = &camera;
    camera.position = Vector3(0, 50, 0);
    camera.view = Matrix::MakeLookAt(camera.position, Vector3(0, 0, -100), Vector3::Up);
    scene.frustum.Update(scene.projection, camera.view);
    // Each trail holds a raw pointer to its owner. Declared second, the trails are destroyed
    // first, and the owners sit behind unique_ptr so that they stay put while the vector grows.
    std::vector<std::unique_ptr<BenchTrailOwner>> owners;
    std::vector<std::unique_ptr<TrackTrail>> trails;
    for (int i = 0; i < 512; ++i)
    {
        owners.push_back(std::make_unique<BenchTrailOwner>());
        trails.push_back(std::make_unique<TrackTrail>(owners.back().get(), Vector3::Zero, 0));
    }
    float t = 0.0f;
    // Full rings first, so every update writes 512 x 32 points.
    for (int step = 0; step < 40; ++step)
    {
        t += 1.3f;
        // Owners stand in 16 rows of 32, 3 apart in X and 1 in Z, and all move down -Z with t.
        // Owner 33 at t = 1.3 is at x = -45, z = -42.3.
        for (int i = 0; i < 512; ++i)
            owners[size_t(i)]->MoveTo(Vector3(float(i % 32) * 3.0f - 48.0f, 0.0f, -40.0f - t - float(i / 32)));
        UpdateTrackTrails();
    }
    for (auto _ : state)
    {
        // The owners must keep moving inside the timed loop too, or the trails would have no new
        // ground to record.
        t += 1.3f;
        for (int i = 0; i < 512; ++i)
            owners[size_t(i)]->MoveTo(Vector3(float(i % 32) * 3.0f - 48.0f, 0.0f, -40.0f - t - float(i / 32)));
        UpdateTrackTrails();
        benchmark::DoNotOptimize(TrackTrail::s_cursor);
    }
    state.counters["trails"] = 512;
}
BENCHMARK(BM_TrackTrailsUpdateAndWrite)->Unit(benchmark::kMicrosecond);

void BM_WeatherFrame4096(benchmark::State& state)
{
    BenchDevice& b = Bench();
    if (!b.device)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    g_GraphicsInfo.qualityTier = -1; // high detail: 4,096 particles
    FrameTime = 1.0f / 60.0f;
    Scene scene;
    Camera camera;
    scene.camera = &camera;
    camera.UpdateMatrices();
    // Replaces the view after UpdateMatrices(), built from the camera's own position and axes.
    camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, camera.up);
    WeatherEffect weather;
    weather.kind = WEATHER_RAIN;
    weather.density = 1.0f;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        b.device->BeginRenderPass(b.main);
        weather.Update();
        weather.Render();
        // Finish() comes before the second clock reading so that the time covers the GPU's work
        // and not just handing it over.
        b.device->Finish();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // UseManualTime() below makes the benchmark report this value instead of its own clock.
        state.SetIterationTime(took.count());
    }
    state.counters["particles"] = weather.particleCount;
    // The tier is a global shared with the other benchmarks in the binary, so it is set to 0 again
    // on leaving.
    g_GraphicsInfo.qualityTier = 0;
}
BENCHMARK(BM_WeatherFrame4096)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
