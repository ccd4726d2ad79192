// The weather plan of a custom match: drawn at set-up (clear, from the start, or a shower that begins some
// minutes in and, in one case, stops), run against the match clock by the host or the offline game and
// told to the guests; and the sky value blend over the match time (off in every custom mode).
#include "Game/GameModes/GameModeCustom.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kRainFadeIn = 10.0f;  // seconds
constexpr float kRainFadeOut = 15.0f; // seconds
constexpr float kRainIntensity = 0.5f;

// (high 32 bits >> 9) / (2^23 - 1): 0 to 1.
float CustomWeatherUnit()
{
    return float(uint32_t(GlobalRandom().NextU64() >> 32) >> 9) / 8388607.0f;
}

float CustomWeatherDensity() { return std::clamp(CustomWeatherUnit() * 0.75f + 0.5f, 0.0f, 1.0f); }
} // namespace

void GameModeCustom::InitMapWeather()
{
    m_weatherStartTime = CUSTOM_WEATHER_NEVER;
    m_weatherEndTime = CUSTOM_WEATHER_NEVER;
    m_weatherThird = 0.0f;
    if (IsNetworkClient())
        return; // the host's messages drive a guest's weather
    float draw = CustomWeatherUnit() * 100.0f;
    if (m_weatherDrawOverride >= 0.0f)
        draw = m_weatherDrawOverride;
    // Desert maps stay dry.
    if (std::strstr(m_mapConfig.fileName, "Somalia"))
        draw = 0.0f;
    if (draw < 70.0f)
    {
        m_setupSettings.weather = 0;
        return;
    }
    if (draw < 80.0f)
    {
        m_weatherStartTime = 0.1f;
        m_setupSettings.weather = 1;
        m_setupSettings.weatherDensity = CustomWeatherDensity();
        return;
    }
    m_setupSettings.weather = 0;
    if (draw < 90.0f)
        m_weatherStartTime = 3.0f * 60.0f;
    else
    {
        m_weatherStartTime = 2.0f * 60.0f;
        m_weatherEndTime = 5.0f * 60.0f;
    }
    m_setupSettings.weatherDensity = CustomWeatherDensity();
}

void GameModeCustom::UpdateTimedWeather()
{
    if (IsNetworkClient())
        return;
    const float t = m_setupSettings.currentTime;
    Scene* scene = GetScene();
    WeatherEffect* effect = scene ? scene->world.weather : nullptr;
    if (t > m_weatherStartTime && m_weatherEndTime > t && m_weatherStartTime > 0.0f && m_weatherKind == 0)
    {
        m_weatherKind = 1;
        m_weatherElapsed = 0.0f;
        m_weatherTarget = kRainIntensity;
        m_weatherStart = effect ? effect->density : kRainIntensity;
        m_weatherDuration = kRainFadeIn;
        if (m_gameListener)
            m_gameListener->OnWeatherChanged(true, kRainFadeIn, m_setupSettings.weatherDensity);
    }
    if (t > m_weatherEndTime && m_weatherKind != 0)
    {
        m_weatherKind = 0;
        m_weatherElapsed = 0.0f;
        m_weatherTarget = 0.0f;
        m_weatherStart = effect ? effect->density : 0.0f;
        m_weatherDuration = kRainFadeOut;
        if (m_gameListener)
            m_gameListener->OnWeatherChanged(false, kRainFadeOut, 1.0f);
    }
}

void GameModeCustom::BlendTimedEnvValue()
{
    const int limit = m_setupSettings.timeLimit;
    if (m_timedEnvStart <= -1.0f || limit <= 0)
        return;
    // A limit of 60 s or less leaves no span to blend over: the end value holds.
    const float span = float(limit) - 60.0f;
    const float f = span > 0.0f ? std::clamp((m_setupSettings.currentTime - 60.0f) / span, 0.0f, 1.0f) : 1.0f;
    m_skyValue = m_timedEnvStart + (m_timedEnvEnd - m_timedEnvStart) * f;
}

void GameModeCustom::ResetTimedEnvValue()
{
    m_timedEnvStart = -1.0f;
    m_timedEnvEnd = -1.0f;
}
