/*
 * Reads the light direction and sun tint from the graphics state, with fallbacks where that state
 * is absent, and scales or sets colours for scene effects.
 */
#include "SDK/SceneEffects/AmbientHelpers.h"

#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <algorithm>
#include <cmath>

Vector3 GetMainLightDirection()
{
    Graphics* d = Graphics::GetInstance();
    const LightRecord* env = d ? d->GetEnvironment() : nullptr;
    if (!env)
        return Vector3::Up;
    const Vector3 l(env->vectors[0][0], env->vectors[0][1], env->vectors[0][2]);
    return l.LengthSquared() > 0.0f ? l.Normalized() : Vector3::Up;
}

Vector4 GetSunTint(float alpha)
{
    const AtmosphereState* a = AtmosphereState::Get();
    return a ? Vector4(a->sunColor, alpha) : Vector4(1.0f, 1.0f, 1.0f, alpha);
}

Color ScaleColor(const Color& c, float s)
{
    // The clamp comes before the narrowing cast, so 200 scaled by 1.5 gives 300 and ends as 255.
    // An infinite or NaN product becomes 0, not 255.
    auto scale = [s](uint8_t v) {
        const float f = float(v) * s;
        return uint8_t(std::isfinite(f) ? std::clamp(f, 0.0f, 255.0f) : 0.0f);
    };
    return Color(scale(c.r), scale(c.g), scale(c.b), scale(c.a));
}

void SetDeviceColor(Graphics* d, const Vector4& c)
{
    if (!d)
        return;
    d->color[0] = c.x, d->color[1] = c.y, d->color[2] = c.z, d->color[3] = c.w;
}
