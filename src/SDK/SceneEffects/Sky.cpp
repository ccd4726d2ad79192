#include "SDK/SceneEffects/Sky.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/RenderBuffer.h"

#include <cmath>

Sky* Sky::s_current = nullptr;

// Cloud scroll speed in phase units per second.
constexpr float kSkyCloudSpeed = 0.0016f;

Sky::Sky() { s_current = this; }

Sky::~Sky()
{
    delete preRenderTarget;
    if (s_current == this)
        s_current = nullptr;
}

void Sky::AdvanceTime(float stepSeconds)
{
    cloudPhase += kSkyCloudSpeed * stepSeconds;
    cloudPhase -= std::floor(cloudPhase);
}

const SkyParams SkyStartupParams = {{8.0f, 4.0f, 1.0f, 0.5f, 0.006f, 0.003f, 0.005f, 0.004f, 0.125f, 0.125f, 0.25f,
                                     0.5f, 2.0f, -0.5f, 0.63f, 0.62f, 0.65f, 1.0f, 0.98f, 0.9f, 1.0f, 1.0f}};
const SkyParams SkyMapParams = {{8.0f, 4.0f, 2.0f, 1.0f, 0.006f, 0.003f, 0.005f, 0.004f, 0.125f, 0.125f, 0.25f,
                                 0.5f, 4.0f, -3.0f, 0.63f, 0.62f, 0.65f, 1.0f, 0.98f, 0.9f, 1.0f, 1.0f}};

SkyState& GetSkyState()
{
    static SkyState state;
    return state;
}

void SetSkyParams(const SkyParams& params) { GetSkyState().params = params; }

void SetSkyCloudScrollSpeed(float phasePerSecond)
{
    GetSkyState().cloudScrollSpeed = std::isfinite(phasePerSecond) ? phasePerSecond : 0.0f;
}

void UpdateSky(float dt)
{
    SkyState& state = GetSkyState();
    if (!std::isfinite(dt))
        dt = 0.0f;
    float phase = std::fmod(state.cloudScroll + state.cloudScrollSpeed * dt, 1.0f);
    // fmod keeps the sign; a negative speed still leaves the phase in [0, 1).
    if (phase < 0.0f)
        phase += 1.0f;
    if (!(phase < 1.0f))
        phase = 0.0f;
    state.cloudScroll = phase;
}

Color GetFogColorBytes(const EnvSettings& env, Color& out)
{
    auto byte = [](float unit) {
        const float x = unit * 255.0f;
        return static_cast<uint8_t>(x > 0.0f ? (x < 255.0f ? x : 255.0f) : 0.0f);
    };
    out = Color(byte(env[ENV_AMBIENT]), byte(env[ENV_AMBIENT + 1]), byte(env[ENV_AMBIENT + 2]), 0);
    return out;
}

bool SkyPanoramaClears(const EnvSettings& env) { return env[ENV_AMBIENT + 3] >= 0.99f; }

SkyPanoramaSize GetSkyPanoramaSize(int detailLevel)
{
    const int base = detailLevel <= -2 ? 512 : 256;
    return {2 * base, base / 2};
}

void MirrorSkyMatrix(float m[16])
{
    for (int i = 4; i < 8; ++i)
        m[i] = -m[i];
}

bool SkyLoadsIblTexture(int gpuTier, int detailLevel) { return gpuTier != 1 && detailLevel <= -1; }
