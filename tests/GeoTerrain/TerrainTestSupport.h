#pragma once
// Shared set-up of the terrain tests: terrains with hand-set heights, and a counter of reported assertions.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/utils/Debug.h"

#include <functional>
#include <memory>
#include <string>

inline int g_terrainAsserts = 0;
inline std::string g_terrainAssertText;

inline int CountTerrainAssert(const char* text, const char*)
{
    ++g_terrainAsserts;
    g_terrainAssertText = text ? text : "";
    return ASSERT_ANSWER_CONTINUE;
}

// Counts the assertions reported while it lives, answering Continue.
struct AssertCounter
{
    AssertCounter()
    {
        g_terrainAsserts = 0;
        g_terrainAssertText.clear();
        SetAssertAnswerOverride(CountTerrainAssert);
    }
    ~AssertCounter() { SetAssertAnswerOverride(nullptr); }
    int Count() const { return g_terrainAsserts; }
};

// A terrain whose grid height (x, z) is f(x, z).
inline std::unique_ptr<GeoTerrain> MakeTerrain(int k, float cell, const Vector3& origin,
                                               const std::function<float(int, int)>& f, float heightScale = 1.0f,
                                               int lodMode = 0)
{
    auto terrain = std::make_unique<GeoTerrain>(k, cell, heightScale, origin, nullptr, lodMode);
    const int n1 = terrain->GetSamplesPerSide();
    for (int x = 0; x < n1; ++x)
        for (int z = 0; z < n1; ++z)
            terrain->SetGridHeight(x, z, f(x, z));
    return terrain;
}
