#pragma once
// Color: four unsigned bytes r, g, b, a in that order, copied by value.
#include <cstdint>

#include "SDK/math/Vector3.h"

// The float nearest 1/255, used by every byte-to-unit conversion.
constexpr float ColorByteToUnit = 0.003921569f;

struct Color
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color() = default;
    constexpr Color(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    // (r, g, b) each times 1/255.
    static constexpr Vector3 ToVector3(const Color& c)
    {
        return {c.r * ColorByteToUnit, c.g * ColorByteToUnit, c.b * ColorByteToUnit};
    }

    // Each component times 255, clamped to [0, 255] and truncated; alpha 255 (NaN gives 0).
    static constexpr Color FromVector3(const Vector3& v)
    {
        auto byte = [](float unit) {
            const float x = unit * 255.0f;
            return static_cast<uint8_t>(x > 0.0f ? (x < 255.0f ? x : 255.0f) : 0.0f);
        };
        return Color(byte(v.x), byte(v.y), byte(v.z), 255);
    }

    // Each of r, g, b <- int(clamp(channel * factor, 0, 255)); alpha kept (NaN gives 0). The water tints
    // its colours with it.
    static constexpr Color ScaleClamped(const Color& c, const Vector3& f)
    {
        auto scale = [](uint8_t channel, float factor) {
            const float v = channel * factor;
            return static_cast<uint8_t>(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f);
        };
        return Color(scale(c.r, f.x), scale(c.g, f.y), scale(c.b, f.z), c.a);
    }
};

// (0, 0, 0, 0): adds nothing under additive blending; also a clear colour.
inline constexpr Color kTransparentBlack{0, 0, 0, 0};


static_assert(sizeof(Color) == 4);
