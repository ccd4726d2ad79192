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
