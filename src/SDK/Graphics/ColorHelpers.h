#pragma once
// Colour conversions and blends for effects, debug drawing and menus. Hue units differ per function,
// as their names say: HsvToRgb takes degrees, HueToColor radians, RgbToHsv and HsvTurnsToColor turns (0..1).
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class Random;

// Each channel a + (b - a) * t in float, truncated toward zero.
Color LerpColorBytes(const Color& a, float t, const Color& b);
void LerpColorBytesInto(const Color& a, const Color& b, float t, Color& out);
// hsv = (hue in degrees, saturation, value); out = RGB in 0..1.
void HsvToRgb(const Vector3& hsv, Vector3& out);
Vector3 HsvToRgbVector(const Vector3& hsv);
// HsvToRgb scaled to bytes (clamped), alpha 255.
Color HsvToColor(const Vector3& hsv);
// (hue in turns, saturation, value).
Vector3 RgbToHsv(const Color& color);
void HsvTurnsToColor(float hue, float saturation, float value, Color& out);
// A fully saturated colour of the hue wheel at that angle (radians); alpha 255.
void HueToColor(float angle, Color& out);
void RandomHueColor(Color& out);
void RandomHueColor(Color& out, Random& generator);
uint32_t RandomLow32(Random& generator);
// box = (max x, y, z, min x, y, z) grown to hold the point.
void ExtendMaxMinBox(float box[6], const Vector3& point);
