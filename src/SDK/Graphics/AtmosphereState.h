#pragma once
// The atmosphere: the map's 46 environment settings and the sun values derived from them for the
// current sun height (its colour after the atmosphere, the light scattered toward the viewer, flags and
// constants every lighting pass reads). One global record, made by the game's rendering start-up and kept
// for the whole run; the renderer recomputes the colours whenever the sun moves.
//
// The colours follow the wavelength-dependent single-scattering model (Rayleigh term proportional to
// 1/wavelength^4, a constant Mie term and the optical-depth scale polynomial), with powers of two in place
// of natural exponentials.
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

// Named indices of EnvSettings::values (groups of the settings record).
enum EnvSettingIndex : int32_t
{
    ENV_WAVELENGTH_THIRD = 0,   // 0..2, micrometres
    ENV_WAVELENGTH_VECTOR = 3,  // 3..5
    ENV_WAVELENGTH_COLOR = 6,   // 6..8 (0..8: the renderer's nine scattering values)
    ENV_FOG_DENSITY = 9,        // stored x 100000
    ENV_FOG_HEIGHT_SCALE = 10,  // world units
    ENV_FOG_HEIGHT_OFFSET = 11, // world units
    ENV_SUN_SCALE = 12,
    ENV_THIRD_STRENGTH = 13,
    ENV_VECTOR_STRENGTH = 14,
    ENV_VECTOR_FLOOR = 15,      // 15..17
    ENV_COLOR_FLOOR = 18,       // 18..20 (15..20: the renderer's six sky values)
    ENV_SKY_GRADIENT = 21,      // three pairs 21/22, 23/24, 25/26
    ENV_SKY_OFFSET = 27,
    ENV_FOG_RANGE = 28,         // start, end (world units), two further fog values
    ENV_AMBIENT = 32,           // r, g, b, intensity
    ENV_SUN_ELEVATION = 36,     // 0.5 = zenith; the angle is value * pi - pi/2
    ENV_EXPOSURE_A = 37,
    ENV_EXPOSURE_B = 38,
    ENV_LIGHTING_OPAQUE = 39,
    ENV_LIGHTING_VEGETATION = 40,
    ENV_UNUSED_PAIR = 41,
    ENV_DOF = 43,               // near, far (world units), strength
    ENV_SETTING_COUNT = 46,
};

struct EnvSettings
{
    // The defaults of a fresh map.
    EnvSettings();

    float values[ENV_SETTING_COUNT];

    float& operator[](int i) { return values[i]; }
    float operator[](int i) const { return values[i]; }
    Vector3 Vec3(int first) const { return {values[first], values[first + 1], values[first + 2]}; }

    // Groups (vectors and pairs) are taken from a at t <= 0, from b at t >= 1 and interpolated between;
    // the scalars 13, 14, 27 and 36..38 are always a + (b - a) t, so t outside [0, 1] extrapolates them.
    static void Lerp(EnvSettings& out, const EnvSettings& a, const EnvSettings& b, float t);
};
static_assert(sizeof(EnvSettings) == 46 * 4);

// Kr * 4 pi (Kr = 0.0025) and Km * 4 pi (Km = 0.0015).
constexpr float AtmosphereKr4Pi = 0.031415928f;
constexpr float AtmosphereKm4Pi = 0.018849557f;

class AtmosphereState
{
public:
    // Defaults into the current settings and a copy into the base settings; flags set; colours for a sun
    // at the zenith. Publishes itself as the global record.
    AtmosphereState();
    // Clears the global pointer when it points here.
    ~AtmosphereState();
    AtmosphereState(const AtmosphereState&) = delete;
    AtmosphereState& operator=(const AtmosphereState&) = delete;

    static AtmosphereState* Get() { return s_current; }
    // Publishes this record as the global one.
    void MakeCurrent() { s_current = this; }

    // v: the vertical component of the unit sun direction (-1 below, 1 at the zenith).
    void ComputeColors(float v);

    // 2^(-0.00287 + x (0.459 + x (3.83 + x (-6.80 + x 5.25)))) with x = 1 - v.
    static float OpticalDepthScale(float v);

    Vector3 scratchA;
    Vector3 scratchB;
    float scratchScalar = 0.0f;
    Vector3 sunColor;       // 0..1 per channel
    float sunLuminance = 0.0f;
    Color sunColorBytes;
    Vector3 sunVector;      // light scattered toward the viewer, 0..1 per channel
    Color sunVectorBytes;
    uint8_t sunShadows = 0; // the sun is above -0.05: it casts shadows and god rays
    float blend = 0.0f;     // t: clamp((v + 0.05) / 0.05, 0, 1)
    float lightingConstant = 1.0f; // 4 / the largest sun colour channel
    uint8_t sunLight = 1;   // menus clear it; the renderer reads it
    uint8_t deferred = 1;   // written by the renderer every frame
    EnvSettings base;
    EnvSettings current;

private:
    static AtmosphereState* s_current;
};

// The program's atmosphere record, made on the first call (the game's rendering start-up) and kept for
// the whole run; later calls (a restart pass) return the same record.
AtmosphereState& EnsureAtmosphereState();
