#pragma once
// The scene's one weather: rain or snow as instanced quads in a small box that travels with the camera,
// the environment darkened and recoloured while it rains, sky flashes and distant lightning bolts in
// heavy rain, the rain loop and thunder, drops on the lens, and a rainbow for a while after rain.
// Owners write `kind` and `density` directly (match set-up, game mode, the host's weather message, the
// console's "weather" command); Update clamps the density. The renderer reads the current instance for
// the rain's ripple texture. Main thread only.
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class BufferObject;
class Texture2D;

enum WeatherKind : int32_t
{
    WEATHER_CLEAR = 0,
    WEATHER_RAIN = 1,
    WEATHER_SNOW = 2,
};

class WeatherEffect
{
public:
    struct Bolt
    {
        Matrix transform;      // rotation, scale and position of the bolt quad
        int32_t textureHalf = 0; // 0 left, 1 right half of the lightning texture
        float lifetime = 0.0f;   // seconds
        float remaining = -1.0f; // seconds; negative: the slot is free
        float flashCount = 1.0f; // 1, 2 or 3
    };

    static constexpr int kBolts = 4;
    static constexpr float kBoxHalfSize = 3.0f;     // world units around the camera
    static constexpr int kQuadBytes = 64;           // each corner quad: four (x, y, u, v)
    static constexpr int kInstanceOffset = 128;     // bytes; one Vector4 per instance from here
    static constexpr int kLightningQuadBytes = 80;  // four VertexPosTex
    static constexpr int kRainbowVertices = 128;
    static constexpr float kSkyDistance = 4500.0f;  // world units: where bolts and the rainbow stand

    // Builds the buffer (one write mapping), loads the textures, then Reset. Publishes itself as the
    // current weather. Without a graphics device nothing is built and the weather draws nothing.
    WeatherEffect();
    ~WeatherEffect();
    WeatherEffect(const WeatherEffect&) = delete;
    WeatherEffect& operator=(const WeatherEffect&) = delete;

    // The weather of the running scene, or null.
    static WeatherEffect* GetCurrent() { return s_current; }

    // Clear, density 0, no bolts, rainbow off, wind still.
    void Reset();
    // Rain counts from a density above 0.001.
    bool IsRaining() const { return kind == WEATHER_RAIN && density > 0.001f; }
    // One scene update (FrameTime seconds).
    void Update();
    // Up to four bolts in the free slots, somewhere around the camera on the horizon.
    void SpawnLightning();
    // The transparent part of the frame: particles, bolts, rainbow.
    void Render();
    // The instanced draw of `instances` particles with the current states and buffer; the field travels by
    // `fieldOffset` when given (the sea's bubbles drift on their own), else by the weather's offset.
    void DrawParticles(int instances, int quadOffset, float shape, const Matrix& billboard,
                       const Vector3* fieldOffset = nullptr);

    // How many particles Render draws now: trunc(particle count x density) within [0, particle count].
    int VisibleParticleCount() const;
    // The rainbow's strength for a light direction (0 when it does not show).
    float RainbowAlpha(const Vector3& lightDirection) const;

    int32_t lightningOffset = 0; // bytes into the buffer
    int32_t rainbowOffset = 0;   // bytes into the buffer
    Bolt bolts[kBolts];
    int32_t particleCount = 1024;
    float boxHalfSize = kBoxHalfSize;
    BufferObject* buffer = nullptr; // owned
    Texture2D* dropTexture = nullptr;
    Texture2D* flakeTexture = nullptr;
    Texture2D* lightningTexture = nullptr;
    Texture2D* rainbowTexture = nullptr;
    Vector3 offset;                     // travel of the particle field, each component in (-6, 6)
    Vector3 fallDirection{0.0f, -1.0f, 0.0f};
    Quaternion wind;
    float thunderTimer = 0.0f;  // seconds until the next thunder
    float flashTimer = 0.0f;    // seconds left of the current flash
    bool flashLit = false;
    float rainbowTimer = -1.0f; // -1 .. 60
    Texture2D* rippleTexture = nullptr; // high detail only
    float density = 0.0f;
    int32_t kind = WEATHER_CLEAR;
    // The map's environment without weather; the game mode copies it in when it applies the map.
    EnvSettings baseEnvironment;

private:
    void BuildBuffer();
    void RenderBolts(const Matrix& cameraProjection);
    void RenderRainbow();

    static WeatherEffect* s_current;
};

// Console "weather clear|rain|snow #": sets the current weather's kind and density (0..1). Returns false
// (and changes nothing) for an unknown kind, a density that is not a number, or no weather.
bool RunWeatherCommand(const char* kindName, const char* densityText);
