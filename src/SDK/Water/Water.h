#pragma once
// The scene's water as the renderer reads it: its scale value (which the depth-derived pass turns into
// a distance scale) and its occlusion query. The techniques, reflection targets and wave heights grow
// here.
class OcclusionQuery;

class Water
{
public:
    Water();
    ~Water();
    Water(const Water&) = delete;
    Water& operator=(const Water&) = delete;

    // The map's water, or null.
    static Water* GetCurrent() { return s_current; }

    // True when a query exists and reported no visible samples.
    bool IsOccluded() const;

    // Surface height at (x, z): the water's own wave function when it has one, else GetWaveHeight's.
    float GetHeight(float x, float z) const;

    float scaleValue = 0.0f;
    float waveAmplitude = 0.0f; // world units
    float waveTime = 0.0f;      // seconds
    float (*waveFunction)(float x, float z) = nullptr;
    OcclusionQuery* occlusionQuery = nullptr; // not owned

private:
    static Water* s_current;
};

// The default wave: amplitude * |2 frac((x + z) * 0.01 + time * 0.25) - 1| of the current water (world
// units); 0 without water.
float GetWaveHeight(float x, float z);

#include <cstdint>
#include <vector>

// The map's water parameters, read by the water programs (word 9 is the animation rate, frames per
// second of the animated sequence).
struct WaterSettings
{
    float words[12] = {0.005f, 1.0f, 32.0f, 0.5f, 0.5f, 2.0f, -1.75f, 1.0f, 10.0f, 16.0f, 0.05f, 0.025f};
};
static_assert(sizeof(WaterSettings) == 12 * 4);

// The reflection target for a render target of w x h: both halved, then halved again while either is
// 1024 or more; never below 1 x 1 so a tiny or empty target still gets a valid buffer.
struct WaterTargetSize
{
    int width;
    int height;
};
WaterTargetSize GetReflectionTargetSize(int width, int height);

// Wave amplitude from the camera's travel over one step: full up to 50 units per second, 0.001 from 100
// on. A zero step with no travel counts as standing still; with travel, as infinitely fast.
float WaterAmplitudeForTravel(float distance, float dt);

// The disc mesh for a terrain of the given full width (twice its bounding box maximum x; 10000 without a
// terrain): 1 up to 4000, else 2.
int WaterDiscMeshForTerrainWidth(float fullWidth);

// The animated sequence: phase += rate * dt; on reaching 1 the frame advances by one (modulo 60) and the
// phase keeps its fractional part. Non-finite gains are ignored.
void StepWaterAnimation(float& phase, int& frame, float rate, float dt);

// Side of the square water grid for a target vertex count: min(floor(sqrt(a)), 180), made odd.
int WaterGridSide(int targetCount);

// A surface mesh as the techniques build it: positions (three floats per vertex for the disc, two for the
// grid) and 16-bit strip indices.
struct WaterMeshData
{
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    float boundingRadius = 0.0f;
};

// Radial disc: centre vertex, then `rings` rings per segment crowding toward the centre; index count
// (2N - 2)(S + 2) + 2S + 2.
WaterMeshData BuildWaterDiscMesh(int segments, int rings, float radius);

// Spacing rules of the grid: c(i, half) for i = 1 .. half.
enum class WaterGridSpacing
{
    Coarse, // even steps of 4500 / half
    Fine,   // 2 units out to 160, then the outer ten lines in steps of 450 to 4500
};
float WaterGridCoordinate(WaterGridSpacing rule, int i, int half);

// Square grid of n x n vertices (n = WaterGridSide(targetCount)) with 2n^2 - 2 strip indices.
WaterMeshData BuildWaterGridMesh(int targetCount, WaterGridSpacing rule);

// The technique the scene set-up creates: 2 (animated grid) below detail level 0, else 1 (static disc).
int ChooseWaterTechnique(int detailLevel);
