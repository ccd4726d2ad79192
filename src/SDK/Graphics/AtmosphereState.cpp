#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <iterator>

AtmosphereState* AtmosphereState::s_current = nullptr;

namespace
{
constexpr float kEnvDefaults[ENV_SETTING_COUNT] = {
    0.65f, 0.57f, 0.475f, // wavelengths of the third term
    0.65f, 0.57f, 0.475f, // of the sun vector
    0.65f, 0.57f, 0.475f, // of the sun colour
    300.0f, 150.0f, 10.0f, 1.25f, // fog density x 100000, height scale, height offset; sun scale
    16.0f, 16.0f,          // strengths
    0.05f, 0.05f, 0.1f,    // sun vector floor
    0.2f, 0.2f, 0.4f,      // sun colour floor
    0.5f, 1.0f, 0.625f, 1.0f, 0.75f, 1.0f, // sky gradient pairs
    0.04f,                 // sky offset
    0.0f, 500.0f, 0.8f, 0.5f, // fog range and two further values
    0.0f, 0.0f, 0.0f, 0.0f,   // ambient
    0.5f, 1.15f, 1.25f,       // sun elevation, exposure pair
    1.0f, 0.4f, 0.1f, 0.1f,   // lighting values; unused pair
    250.0f, 1000.0f, 0.6f,    // depth of field
};

// The blended groups of Lerp as {first index, count}; everything else is an always-interpolated scalar.
constexpr int kEnvGroups[][2] = {{0, 3},  {3, 3},  {6, 3},  {9, 4},  {15, 3}, {18, 3}, {21, 2},
                                 {23, 2}, {25, 2}, {28, 4}, {32, 4}, {39, 2}, {41, 2}, {43, 3}};
constexpr int kEnvScalars[] = {13, 14, 27, 36, 37, 38};

// 1 / wavelength^4 per channel. A zero wavelength has no finite scattering: reported, and that channel
// scatters nothing.
Vector3 AtmosInverseFourth(const Vector3& wavelength)
{
    auto one = [](float l) {
        KV_ASSERT_MSG(l != 0.0f, "Expression: wavelength != 0.f");
        if (l == 0.0f)
            return 0.0f;
        const float l2 = l * l;
        return 1.0f / (l2 * l2);
    };
    return {one(wavelength.x), one(wavelength.y), one(wavelength.z)};
}

Vector3 AtmosExp2(const Vector3& v) { return {std::exp2(v.x), std::exp2(v.y), std::exp2(v.z)}; }

Vector3 AtmosMax(const Vector3& a, const Vector3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

uint8_t AtmosByte(float v)
{
    const float s = v * 255.0f;
    return static_cast<uint8_t>(s > 0.0f ? (s < 255.0f ? s : 255.0f) : 0.0f);
}

Color AtmosBytes(const Vector3& c) { return Color(AtmosByte(c.x), AtmosByte(c.y), AtmosByte(c.z), 255); }
}

EnvSettings::EnvSettings()
{
    std::copy(std::begin(kEnvDefaults), std::end(kEnvDefaults), values);
}

void EnvSettings::Lerp(EnvSettings& out, const EnvSettings& a, const EnvSettings& b, float t)
{
    for (const auto& group : kEnvGroups)
        for (int i = group[0]; i < group[0] + group[1]; ++i)
        {
            if (t <= 0.0f)
                out.values[i] = a.values[i];
            else if (t >= 1.0f)
                out.values[i] = b.values[i];
            else
                out.values[i] = a.values[i] + (b.values[i] - a.values[i]) * t;
        }
    for (int i : kEnvScalars)
        out.values[i] = a.values[i] + (b.values[i] - a.values[i]) * t;
}

AtmosphereState::AtmosphereState()
{
    base = current;
    sunLight = 1;
    deferred = 1;
    sunShadows = 0;
    blend = 0.0f;
    lightingConstant = 1.0f;
    s_current = this;
    ComputeColors(1.0f);
}

AtmosphereState::~AtmosphereState()
{
    if (s_current == this)
        s_current = nullptr;
}

float AtmosphereState::OpticalDepthScale(float v)
{
    const float x = 1.0f - v;
    return std::exp2(-0.00287f + x * (0.459f + x * (3.83f + x * (-6.80f + x * 5.25f))));
}

void AtmosphereState::ComputeColors(float v)
{
    const EnvSettings& s = current;
    const float d = std::max(0.001f, s[ENV_EXPOSURE_A] * s[ENV_EXPOSURE_B]);
    const float e = deferred ? 1.0f / d : d;
    const float t = -0.25f * OpticalDepthScale(v);

    const Vector3 invColor = AtmosInverseFourth(s.Vec3(ENV_WAVELENGTH_COLOR));
    sunColor = AtmosExp2((invColor * AtmosphereKr4Pi + AtmosphereKm4Pi) * t);

    scratchScalar = s[ENV_VECTOR_STRENGTH] * 0.0015f * -4.0f;
    const Vector3 invVector = AtmosInverseFourth(s.Vec3(ENV_WAVELENGTH_VECTOR));
    const Vector3 c2 = invVector * AtmosphereKr4Pi + AtmosphereKm4Pi;
    float u = s[ENV_VECTOR_STRENGTH] * 0.0025f * -4.0f;
    if (!deferred)
        u *= d;
    const Vector3 tc2 = AtmosExp2(c2 * t);
    sunVector = Vector3::One - AtmosExp2(tc2 * (invVector * u + scratchScalar));

    const Vector3 invThird = AtmosInverseFourth(s.Vec3(ENV_WAVELENGTH_THIRD));
    scratchScalar = s[ENV_THIRD_STRENGTH] * 0.0015f * -4.0f * e;
    scratchB = invThird * (s[ENV_THIRD_STRENGTH] * 0.0025f * -4.0f * e);
    scratchA = invThird * AtmosphereKr4Pi + AtmosphereKm4Pi;

    sunColor = AtmosMax(sunColor, s.Vec3(ENV_COLOR_FLOOR));
    sunVector = AtmosMax(sunVector, s.Vec3(ENV_VECTOR_FLOOR));

    sunShadows = v > -0.05f ? 1 : 0;
    blend = std::clamp((v + 0.05f) / 0.05f, 0.0f, 1.0f);

    // A black sun (floors of 0 with the sun far below) has no finite constant: reported, and the last
    // constant is kept.
    const float largest = std::max(sunColor.x, std::max(sunColor.y, sunColor.z));
    KV_ASSERT_MSG(largest > 0.0f, "Expression: largest sun channel > 0.f");
    if (largest > 0.0f)
        lightingConstant = 4.0f / largest;

    sunLuminance = 0.299f * sunColor.x + 0.587f * sunColor.y + 0.114f * sunColor.z;
    sunColorBytes = AtmosBytes(sunColor);
    sunVectorBytes = AtmosBytes(sunVector);
}

AtmosphereState& EnsureAtmosphereState()
{
    static AtmosphereState state;
    state.MakeCurrent();
    return state;
}
