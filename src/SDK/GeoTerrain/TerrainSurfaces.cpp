/*
 * Holds the writable surface table and the constant rows it is filled from; until the fill
 * function runs, the table is all zeros.
 */
#include "SDK/GeoTerrain/TerrainSurfaces.h"

TerrainSurfaceInfo TerrainSurfaces[kTerrainSurfaceCount];

namespace
{
// A row's position is its surface kind, so the order must follow TerrainSurfaceKind: MUD is the
// sixth row because SURFACE_MUD is 5.
const TerrainSurfaceInfo kStartupSurfaces[] = {
    {1.0f, 1.0f, 0, "TAR", "", {0, 0, 0, 255}},
    {1.0f, 1.0f, 2, "PATH", "track_dust.psc", {153, 153, 0, 255}},
    {1.0f, 1.0f, 2, "ASPHALT", "track_asphalt.psc", {153, 153, 153, 255}},
    {1.0f, 1.0f, 0, "SNOW", "track_snow.psc", {255, 255, 255, 255}},
    {1.0f, 1.0f, 1, "DIRT", "track_dirt.psc", {204, 102, 51, 255}},
    {1.0f, 0.7f, 0, "MUD", "track_mud.psc", {102, 51, 0, 255}},
    {1.0f, 0.8f, 1, "GRASS", "track_grass.psc", {51, 153, 0, 255}},
    {1.0f, 1.0f, 1, "GRAVEL", "track_pebble.psc", {102, 102, 102, 255}},
    {1.0f, 1.0f, 0, "SAND", "track_sand.psc", {255, 255, 102, 255}},
    {1.0f, 0.15f, 2, "ICE", "", {102, 255, 255, 255}},
    {1.0f, 1.0f, 1, "ROCK", "track_pebble.psc", {0, 51, 102, 255}},
    {1.0f, 0.5f, 0, "UWATER", "", {0, 0, 153, 255}},
};
// Catches a missing or extra row, but not two rows that have changed places.
static_assert(sizeof(kStartupSurfaces) / sizeof(kStartupSurfaces[0]) == kTerrainSurfaceCount);
}

void FillTerrainSurfaceTable()
{
    for (int i = 0; i < kTerrainSurfaceCount; ++i)
        TerrainSurfaces[i] = kStartupSurfaces[i];
}
