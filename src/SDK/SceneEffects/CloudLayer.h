#pragma once
// The volumetric cloud layer: 36 clouds of camera-facing puffs from a 4 x 4 sprite atlas, built around a
// base height, lit by the sun, carried by a slow wind and wrapped so every cloud stays within 2250 units of
// the camera. Off unless the console variable "sky_clouds" is 1; at a detail level above 0 every operation
// returns at once. Free functions over one process-wide state, like the sky (Sky.h). Main thread only.
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <vector>

class BufferObject;
class Frustum;
class RenderBuffer;
class Texture2D;

struct CloudPuff
{
    Vector3 offset;    // from the cloud's centre
    Vector3 position;  // generated position, relative to the cloud's centre
    Vector3 lightDir;  // normalised offset
    uint8_t baseColor[4] = {0, 0, 0, 0}; // grey, grey, grey, alpha
    uint8_t litColor[4] = {0, 0, 0, 0};
    float sortKey = 0.0f;
    int32_t cell = 0; // atlas cell 0..15
};

struct CloudRecord
{
    float sortKey = 0.0f;
    int32_t puffCount = 0;
    Vector3 centre;
    Vector3 half;
    Vector3 wrapped;
    float radiusSquared = 0.0f;
    std::vector<CloudPuff> puffs;
    std::vector<CloudPuff*> order; // the puffs in drawing order (farthest first)
    bool visible = false;
};

struct CloudLayerState
{
    static constexpr int kClouds = 36;
    static constexpr float kPuffSize = 45.0f;   // world units (half a quad's side)
    static constexpr float kWrapSize = 4500.0f; // world units
    static constexpr int kMaxBatches = 32;
    static constexpr int kBatchLimit = 16000; // puffs per batch

    int cloudCount = 0; // 0 until InitCloudLayer
    float baseHeight = 0.0f;
    Texture2D* atlas = nullptr;  // one reference held
    BufferObject* buffer = nullptr; // "clouds", owned
    RenderBuffer* target = nullptr; // CreateCloudTarget's, owned
    bool targetTall = false;
    CloudRecord records[kClouds];
    CloudRecord* sorted[kClouds] = {};
    int32_t batches[kMaxBatches + 1] = {}; // puff counts, ended by a 0
    int visiblePuffs = 0;
    bool generated = false; // GenerateClouds ran since the layer was made
};
CloudLayerState& GetCloudLayerState();

// The atlas: 1024 x 1024 one-byte pixels, no header.
constexpr const char* CLOUD_ATLAS_FILE = "data/sky/clouds.raw";
constexpr int kCloudAtlasSide = 1024;

// Whether the console variable "sky_clouds" (registered on first use, 0 by default) switches the layer on.
bool SkyCloudsEnabled();
// Whether the layer works at a detail level: 0 or richer.
bool CloudLayerRuns(int detailLevel);
// Whether a file of that many bytes is a cloud atlas; one of another size is refused.
bool CloudAtlasSizeMatches(long long bytes);

// Keeps the count, loads the atlas, makes the records without puffs and the "clouds" buffer (with a device).
void InitCloudLayer(int cloudCount);
// Drops the puffs, the atlas reference, the buffer and the target.
void ReleaseCloudLayer();
// The off-screen target: 1024 x 512, or 512 x 1024 for a screen taller than wide; re-made when the
// orientation changes.
void CreateCloudTarget(int screenWidth, int screenHeight);
// Builds the clouds from their own generator seeded with `seed` (the global one is left alone). A negative
// base height becomes 0.4 x the terrain's top (0 without terrain). Lights them with the main light.
void GenerateClouds(uint32_t seed, float baseHeight);
// Each puff's lit colour from its base colour, its lighting direction and the sun.
void LightClouds(const Vector3& sunDirection, const Vector3& sunColor);
// Wind, wrapping around the camera, visibility against the frustum, sorting and the vertex fill.
void UpdateClouds(const Vector3& camera, const Vector3& cameraRight, const Vector3& cameraUp, const Frustum& frustum,
                  float sceneTime);
// The scene's update with "sky_clouds" on: makes the layer and the map's clouds on first use (base height
// from the terrain), then UpdateClouds with the scene's camera, frustum and time.
void UpdateSceneClouds();
// The batches into the off-screen target (when there is one).
void RenderCloudsOffscreen();
// The batches over the scene (or the target's picture when there is one).
void CompositeClouds();

// remainder(value, wrap): the wrapped offset in [-wrap/2, wrap/2].
float CloudWrap(float value, float wrap);
// The lit channel and alpha of a puff: d = clamp(dir . sun, 0, 1),
// l = min(1, 1.4 min(1, 0.75 (d^2 + 1))) * 0.5 * alpha / 255; channel = min(255, grey l sun), alpha' = alpha
// / 255 * 128, truncated.
void CloudLitColor(const uint8_t base[4], float d, const Vector3& sun, uint8_t out[4]);
