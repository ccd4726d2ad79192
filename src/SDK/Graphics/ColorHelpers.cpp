/*
 * Converts between byte colours and hue, saturation and value, blends colours, picks random hues
 * and grows bounding boxes. Both HSV to RGB conversions split the hue into six sectors, work out
 * the three possible channel levels p, q and t, and let one shared switch hand them to red, green
 * and blue. The random hue functions draw from a generator and pass the angle on to the hue wheel
 * function. Nothing here keeps state apart from the generator being advanced.
 */
#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/math/Random.h"

#include <cmath>

namespace
{
constexpr float kColorPi = 3.14159265358979f;

// Going from 10 to 20 at t = 0.25 gives 12.5 and so 12. The cast passes through int because
// converting an out-of-range float straight to a byte is undefined; a t outside 0..1 is not
// clamped.
uint8_t ColorLerpByte(uint8_t a, uint8_t b, float t)
{
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<uint8_t>(static_cast<int>(v));
}

uint8_t ColorUnitToByte(float v)
{
    float scaled = v * 255.0f;
    // Written as a negated comparison so that NaN also becomes 0. An input of 0.5 scales to 127.5
    // and is cut to 127.
    if (!(scaled > 0.0f))
        scaled = 0.0f;
    if (scaled > 255.0f)
        scaled = 255.0f;
    return static_cast<uint8_t>(scaled);
}

// The six sectors shared by the two HSV conversions.
void ColorSector(int i, float v, float p, float q, float t, float& r, float& g, float& b)
{
    switch (i)
    {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}
}

Color LerpColorBytes(const Color& a, float t, const Color& b)
{
    return Color(ColorLerpByte(a.r, b.r, t), ColorLerpByte(a.g, b.g, t), ColorLerpByte(a.b, b.b, t),
                 ColorLerpByte(a.a, b.a, t));
}

void LerpColorBytesInto(const Color& a, const Color& b, float t, Color& out) { out = LerpColorBytes(a, t, b); }

void HsvToRgb(const Vector3& hsv, Vector3& out)
{
    const float s = hsv.y, v = hsv.z;
    // Nearly grey: the hue no longer matters, so all channels take the value.
    if (s < 0.001f)
    {
        out = Vector3{v, v, v};
        return;
    }
    // 360 degrees is the same hue as 0 and is folded back, which keeps the sector number within
    // 0..5 for hues from 0 to 360.
    const float hh = (hsv.x >= 360.0f ? 0.0f : hsv.x) / 60.0f;
    const int i = static_cast<int>(hh);
    const float f = hh - static_cast<float>(i);
    // For hue 90, saturation 1 and value 1, hh is 1.5, so the sector is 1, f is 0.5, p is 0 and q
    // is 0.5, giving RGB (0.5, 1, 0).
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    ColorSector(i, v, p, q, t, out.x, out.y, out.z);
}

Vector3 HsvToRgbVector(const Vector3& hsv)
{
    Vector3 out{};
    HsvToRgb(hsv, out);
    return out;
}

Color HsvToColor(const Vector3& hsv)
{
    const Vector3 rgb = HsvToRgbVector(hsv);
    return Color(ColorUnitToByte(rgb.x), ColorUnitToByte(rgb.y), ColorUnitToByte(rgb.z), 255);
}

Vector3 RgbToHsv(const Color& color)
{
    const float r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f;
    const float value = std::fmax(r, std::fmax(g, b));
    // Black has no saturation or hue, and returning here avoids dividing by a zero value.
    if (value == 0.0f)
        return Vector3{0.0f, 0.0f, 0.0f};
    const float delta = value - std::fmin(r, std::fmin(g, b));
    const float saturation = delta / value;
    // Grey: delta is 0 and would be the divisor of the hue below.
    if (saturation == 0.0f)
        return Vector3{0.0f, 0.0f, value};
    float h;
    // The largest channel picks the base of the hue, 0 for red, 2 for green and 4 for blue, and
    // the other two shift it by at most 1 either way. On a tie red wins over green and green over
    // blue.
    if (r == value)
        h = (g - b) / delta;
    else if (g == value)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    float hue = h / 6.0f;
    // Reds that lean towards blue come out negative: (255, 0, 128) gives about -0.084, which
    // becomes 0.916.
    if (hue < 0.0f)
        hue += 1.0f;
    return Vector3{hue, saturation, value};
}

// Hue is expected from 0 up to but not including 1, and saturation and value within 0..1, since
// the bytes are cast without clamping.
void HsvTurnsToColor(float hue, float saturation, float value, Color& out)
{
    out.a = 255;
    if (saturation == 0.0f)
    {
        out.r = out.g = out.b = static_cast<uint8_t>(value * 255.0f);
        return;
    }
    const float a = hue * 6.0f;
    const float fi = std::floor(a);
    const int i = static_cast<int>(fi);
    const float f = a - fi;
    const float p = value * (1.0f - saturation), q = value * (1.0f - saturation * f),
                t = value * (1.0f - saturation * (1.0f - f));
    float r, g, b;
    ColorSector(i, value, p, q, t, r, g, b);
    out.r = static_cast<uint8_t>(r * 255.0f);
    out.g = static_cast<uint8_t>(g * 255.0f);
    out.b = static_cast<uint8_t>(b * 255.0f);
}

void HueToColor(float angle, Color& out)
{
    // Folds any finite angle into (-pi, pi] and then into 0 to 2 pi, so that e below counts
    // sectors from 0 to 6.
    float h = std::fmod(angle, 2.0f * kColorPi);
    if (h > kColorPi)
        h -= 2.0f * kColorPi;
    else if (h <= -kColorPi)
        h += 2.0f * kColorPi;
    if (h < 0.0f)
        h += 2.0f * kColorPi;
    const float e = h * 180.0f / kColorPi / 60.0f;
    // x is a triangle wave, 0 at even e and 255 at odd e. An angle of pi/2 gives e = 1.5, l =
    // 127.5 and x = 128, so the colour is (128, 255, 0).
    const float l = std::fabs(std::fmod(e, 2.0f) - 1.0f) * 255.0f;
    const uint8_t x = static_cast<uint8_t>(255 - static_cast<int>(l));
    out.a = 255;
    // Neighbouring ranges share their end points, where both branches write the same colour: e = 1
    // gives (255, 255, 0) either way.
    if (e >= 0.0f && e <= 1.0f) { out.r = 255; out.g = x; out.b = 0; }
    if (e >= 1.0f && e <= 2.0f) { out.r = x; out.g = 255; out.b = 0; }
    if (e >= 2.0f && e <= 3.0f) { out.r = 0; out.g = 255; out.b = x; }
    if (e >= 3.0f && e <= 4.0f) { out.r = 0; out.g = x; out.b = 255; }
    if (e >= 4.0f && e <= 5.0f) { out.r = x; out.g = 0; out.b = 255; }
    if (e >= 5.0f && e <= 6.0f) { out.r = 255; out.g = 0; out.b = x; }
}

void RandomHueColor(Color& out, Random& generator)
{
    const uint32_t high = static_cast<uint32_t>(generator.NextU64() >> 32);
    // Only 24 bits are kept because a float holds them exactly. A high word of 0xC0000000 becomes
    // 12582912, then 1.5, then 0.5, which is the angle pi/2.
    const float unit = static_cast<float>(high >> 8) * (1.0f / 8388608.0f) - 1.0f; // [-1, 1)
    HueToColor(unit * kColorPi, out);
}

void RandomHueColor(Color& out) { RandomHueColor(out, GlobalRandom()); }

uint32_t RandomLow32(Random& generator) { return static_cast<uint32_t>(generator.NextU64()); }

// The box must start out valid, for example with both halves set to the first point. A NaN
// coordinate leaves its axis unchanged, as fmax and fmin return the other operand.
void ExtendMaxMinBox(float box[6], const Vector3& point)
{
    const float p[3] = {point.x, point.y, point.z};
    for (int i = 0; i < 3; ++i)
    {
        box[i] = std::fmax(box[i], p[i]);
        box[3 + i] = std::fmin(box[3 + i], p[i]);
    }
}
