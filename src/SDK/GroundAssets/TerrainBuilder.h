#pragma once
// The terrain step of a map load: the map's height-map file becomes a GeoTerrain with its heights,
// roughening and bounds. The map factory passes what the map definition says.
#include <cstdint>

#include "SDK/math/Vector3.h"

class GeoTerrain;

struct TerrainBuildParams
{
    const char* heightMapFile = nullptr; // through FileSystem::Open
    float terrainSize = 0.0f;            // world units along one side
    float heightScale = 1.0f;
    Vector3 position;                    // grid corner, or the grid's centre when centred
    bool centred = false;
    float roughness = 0.0f;              // world units; 0 keeps the heights as read
    float detailScales[8] = {};
    bool withoutGraphics = false;        // a server or test build: no GPU buffers
    int32_t qualityTier = 0;             // the renderer's tier, lower is better
};

// LOD mode for the renderer's quality tier: 3 for tier 0 or better, 2 for tier 1, 1 for tier 2 or worse.
int32_t TerrainLodModeForTier(int32_t qualityTier);

// The projected height error (pixels of the view's height) up to which a built terrain coarsens a patch
// beyond its LOD table's level (GeoTerrain::SetLevelErrorLimit).
constexpr float kTerrainLevelErrorPixels = 1.0f;

// Builds the terrain, or returns null after logging "\nCannot Find HeightMap Texture %s" (no such file,
// or not a height-map size) or "\nCannot detect heightmap parameters %s". The caller owns the result.
GeoTerrain* BuildTerrainFromHeightMap(const TerrainBuildParams& params);

// The terrain's textures from data/textures/terrain/: "<name>_color" (slot 0), "<name>_light" (slot 1) and
// "<name>_detail0" .. "<name>_detail4" (slots 2..6). A missing file leaves its slot empty (the renderer's
// default texture stands in); false when any was missing or the name leaves the folder. The terrain owns
// what it gets.
bool LoadTerrainTextures(GeoTerrain* terrain, const char* name);
