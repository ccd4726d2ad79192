#include "SDK/SceneEffects/WeatherEffect.h"

WeatherEffect* WeatherEffect::s_current = nullptr;

WeatherEffect::WeatherEffect() { s_current = this; }

WeatherEffect::~WeatherEffect()
{
    if (s_current == this)
        s_current = nullptr;
}
