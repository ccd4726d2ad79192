#include "SDK/GroundAssets/TerrainBuilder.h"

#include <cmath>

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainHeightMap.h"
#include "SDK/utils/Debug.h"

int32_t TerrainLodModeForTier(int32_t qualityTier)
{
    if (qualityTier <= 0)
        return 3;
    return qualityTier == 1 ? 2 : 1;
}

GeoTerrain* BuildTerrainFromHeightMap(const TerrainBuildParams& params)
{
    const char* name = params.heightMapFile ? params.heightMapFile : "";
    TerrainHeightMap map;
    if (!map.Load(name))
    {
        DebugLog("\nCannot Find HeightMap Texture %s", name);
        return nullptr;
    }
    if (!map.DetectFormat())
    {
        DebugLog("\nCannot detect heightmap parameters %s", name);
        return nullptr;
    }
    if (!(params.terrainSize > 0.0f) || !std::isfinite(params.terrainSize))
    {
        DebugLog("\nTerrain size %g of %s is not a positive size", params.terrainSize, name);
        return nullptr;
    }
    Vector3 origin = params.position;
    if (params.centred)
    {
        origin.x -= params.terrainSize * 0.5f;
        origin.z -= params.terrainSize * 0.5f;
    }
    GeoTerrain* terrain = new GeoTerrain(map.k, params.terrainSize / map.cellsPerSide, params.heightScale, origin,
                                         params.detailScales, TerrainLodModeForTier(params.qualityTier));
    terrain->LoadHeights(map);
    terrain->Roughen(params.roughness);
    terrain->ComputePatchBounds();
    // GPU buffers and the texture slots are the renderer's part of the load; withoutGraphics keeps a
    // server or test build from asking for them.
    map.Free();
    return terrain;
}
