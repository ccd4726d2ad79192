#pragma once
// The sky of the 3D scene: the map's sky and image-based-lighting textures, the small panorama target the
// sky programs paint the scattering into, the dome drawn around the camera (mirrored inside the water's
// reflection) and the cloud layer of the sky texture, scrolled by a phase kept here. Free functions over
// one process-wide state; the colours themselves come from the renderer's scene uniforms.
class RenderBuffer;
class Texture2D;

#include "SDK/math/Color.h"

#include <cstdint>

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

// The sky's process-wide state: textures, panorama, cloud scroll and its speed, the current record.
struct SkyState
{
    Texture2D* skyTexture = nullptr;     // holds one reference
    Texture2D* iblTexture = nullptr;     // holds one reference; only at the richer detail levels
    RenderBuffer* panorama = nullptr;    // owned
    float cloudScroll = 0.0f;            // phase in [0, 1)
    float cloudScrollSpeed = 0.0016f;    // phase units per second (SKY_DEFAULT_CLOUD_SPEED)
    SkyParams params = SkyStartupParams; // last record given to SetSkyParams
};
SkyState& GetSkyState();

// The cloud scroll speed before any map sets its own, in phase units per second.
constexpr float SKY_DEFAULT_CLOUD_SPEED = 0.0016f;
// The sky texture used when a map names none or its file is missing.
constexpr const char* SKY_DEFAULT_TEXTURE = "data/sky/skyclouds.tga";
// The image-based-lighting texture (a raw cube container) used when a map names none or it is missing.
constexpr const char* SKY_DEFAULT_IBL = "data/sky/IBL.raw";

// Scene set-up: the panorama target and the start-up record.
void InitSky();
// Drops the panorama and the sky's texture references (before the device goes).
void ReleaseSky();
// Map start: the map's sky texture (or the default), cloud scroll back to 0, and at the richer detail
// levels the map's IBL cube (or the default). A texture that stays the same is kept; one that is replaced
// loses the sky's reference and is deleted only when nothing else holds it.
void LoadMapSkyTextures(const char* skyName, const char* iblName);
// The match's end: the sky lets go of the map's textures (deleted when nothing else holds them).
void ReleaseMapSkyTextures();
// Copies the record into the current parameters and hands p0 and p2 to the renderer's sky-noise programs.
// Four draws of the global generator are consumed, as every record change does.
void SetSkyParams(const SkyParams& params);
// (Re)creates the panorama target when it is missing or its second colour target no longer matches the
// screen-space reflection switch; true when a new one was made.
bool CreateSkyPanoramaBuffer();
// Paints the panorama when the scene uniforms changed or the target is new.
void RenderSkyPanorama(bool uniformsChanged);
// Draws the sky for the current target and camera: the forward full-screen pass (panorama on unit 0, sky
// texture on unit 2) or, in deferred frames, the lighting composite (they sit on units 4 and 5 there, since
// 0 to 2 hold the geometry targets). Mirrored while the water's reflection target is current.
void DrawSkyDome();
// The rotation-only sky view of a camera view, mirrored about the horizontal plane for the reflection.
void MakeSkyView(const float cameraView[16], bool mirrored, float out[16]);
// Whether the scene has a sky object to rebuild per map: the volumetric cloud layer, only while the console
// switch "sky_clouds" has it on at a detail level where it runs.
bool SkyHasCloudLayer();
// A map start's rebuild of the sky object: the cloud layer (made when missing) builds its clouds from the
// seed around the base height (negative: from the terrain's top). Nothing without a sky object.
void SkyRebuild(uint32_t seed, float baseHeight);
// The sky's values derived from the environment settings (the sun's colours and light record, the panorama)
// are computed again on the next frame, even when the settings compare equal to those last seen: a map's
// settings may come with another detail level or lighting mode than the last frame's.
void SkyUpdate();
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
