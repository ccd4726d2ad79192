#pragma once
// The current weather as the renderer reads it: its kind, its density (0..1) and the rain's ripple
// texture. The weather effect itself (drops, blending of the environment settings) grows here.
#include <cstdint>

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
    WeatherEffect();
    ~WeatherEffect();
    WeatherEffect(const WeatherEffect&) = delete;
    WeatherEffect& operator=(const WeatherEffect&) = delete;

    // The weather of the running map, or null.
    static WeatherEffect* GetCurrent() { return s_current; }

    // Rain counts from a density above 0.001.
    bool IsRaining() const { return kind == WEATHER_RAIN && density > 0.001f; }

    int32_t kind = WEATHER_CLEAR;
    float density = 0.0f;
    Texture2D* rippleTexture = nullptr; // not owned; null when not loaded

private:
    static WeatherEffect* s_current;
};
