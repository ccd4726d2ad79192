#pragma once
// Small reads the scene-owned effects share: the direction toward the main light, the sun's colour, a
// colour scaled by a strength, and the device colour set in one call.
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

class Graphics;

// Unit direction toward the main light (the renderer's environment record); (0, 1, 0) without a device.
Vector3 GetMainLightDirection();
// The atmosphere's sun colour with alpha `alpha`; white without an atmosphere.
Vector4 GetSunTint(float alpha);
// Each channel times s (clamped to [0, 255], truncated).
Color ScaleColor(const Color& c, float s);
void SetDeviceColor(Graphics* d, const Vector4& c);
