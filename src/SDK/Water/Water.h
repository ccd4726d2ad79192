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

    // Surface height at (x, z): amplitude * |2 frac((x + z) * 0.01 + time * 0.25) - 1| (world units).
    float GetHeight(float x, float z) const;

    float scaleValue = 0.0f;
    float waveAmplitude = 0.0f; // world units
    float waveTime = 0.0f;      // seconds
    OcclusionQuery* occlusionQuery = nullptr; // not owned

private:
    static Water* s_current;
};
