#pragma once
// The terrain-surface table: one entry per surface kind, filled at start-up and copied whole into every
// terrain effect map, which gives the two factors and the track class their meaning.
#include <cstdint>

constexpr int kTerrainSurfaceCount = 12;

enum TerrainSurfaceKind : int32_t
{
    SURFACE_TAR = 0, SURFACE_PATH, SURFACE_ASPHALT, SURFACE_SNOW, SURFACE_DIRT, SURFACE_MUD, SURFACE_GRASS,
    SURFACE_GRAVEL, SURFACE_SAND, SURFACE_ICE, SURFACE_ROCK, SURFACE_UWATER,
};

struct TerrainSurfaceInfo
{
    float factorA;
    float factorB;
    uint8_t trackClass;
    char name[32];
    char trackEffect[64]; // effect file of the tracks left on it; empty for none
    uint8_t debugColor[4]; // R, G, B, A drawn by the scene's debug view
};

extern TerrainSurfaceInfo TerrainSurfaces[kTerrainSurfaceCount];

// Writes the start-up values into the table (again).
void FillTerrainSurfaceTable();
