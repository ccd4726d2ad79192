#pragma once
// The sky as the renderer reads it: the cloud phase that the sky passes scroll by, and the pre-render
// target the sky paints its scattering into (with a second colour texture when screen-space reflections
// are on). The sky's own drawing, textures and shadow cascades grow here.
class RenderBuffer;

class Sky
{
public:
    Sky();
    // Releases the pre-render target.
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    // The map's sky, or null.
    static Sky* GetCurrent() { return s_current; }

    // Advances the cloud phase by 0.0016 per second of step time, wrapped into [0, 1).
    void AdvanceTime(float stepSeconds);

    float cloudPhase = 0.0f;
    RenderBuffer* preRenderTarget = nullptr; // owned

private:
    static Sky* s_current;
};

#include "SDK/math/Color.h"

struct EnvSettings;

// The sky parameter record: five Vector4 followed by two floats. Only p0 (words 0-3) and p2 (words 8-11)
// reach the sky programs; the rest travels with the record.
struct SkyParams
{
    float words[22];
};
static_assert(sizeof(SkyParams) == 22 * 4);

// The record set by InitSky, before any map starts.
extern const SkyParams SkyStartupParams;
// The record every map start sets.
extern const SkyParams SkyMapParams;

// The sky's process-wide state besides the Sky object: cloud scroll and its speed, the current record.
struct SkyState
{
    float cloudScroll = 0.0f;            // phase in [0, 1)
    float cloudScrollSpeed = 0.0016f;    // phase units per second
    SkyParams params = SkyStartupParams; // last record given to SetSkyParams
};
SkyState& GetSkyState();

// Copies the record into the current parameters.
void SetSkyParams(const SkyParams& params);
// Sets the cloud scroll speed from a map; a non-finite speed reads 0 so the phase stays finite.
void SetSkyCloudScrollSpeed(float phasePerSecond);
// cloud scroll = fmod(cloud scroll + speed * dt, 1); dt is 0 while paused.
void UpdateSky(float dt);

// The fog colour (environment words 32-34) as bytes: each times 255, clamped to 0..255 and truncated;
// alpha 0. NaN channels give 0.
Color GetFogColorBytes(const EnvSettings& env, Color& out);

// Whether painting the panorama clears it first: only with a fog alpha (environment word 35) of 0.99 or
// more; below that the previous contents are kept and painted over.
bool SkyPanoramaClears(const EnvSettings& env);

// Panorama size: base 512 at detail -2 or lower, else 256; (2 base) x (base / 2).
struct SkyPanoramaSize
{
    int width;
    int height;
};
SkyPanoramaSize GetSkyPanoramaSize(int detailLevel);

// Mirrors a column-major sky matrix about the horizontal plane for the water reflection: elements 4 to 7
// (the ones applied to y) are negated.
void MirrorSkyMatrix(float m[16]);

// Whether the map start loads (or replaces) the image-based-lighting texture: only off GPU tier 1 and at
// detail level -1 or lower.
bool SkyLoadsIblTexture(int gpuTier, int detailLevel);
