#include "SDK/GroundAssets/TerrainBuilder.h"

#include <cmath>
#include <cstdio>

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainHeightMap.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"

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
    // A map's ground drops the detail that would draw sub-pixel triangles: a software rasterizer pays for
    // every triangle set up and every pixel block it touches, however small the triangle.
    terrain->SetLevelErrorLimit(kTerrainLevelErrorPixels);
    terrain->LoadHeights(map);
    terrain->Roughen(params.roughness);
    terrain->ComputePatchBounds();
    // GPU buffers are the renderer's part of the load; withoutGraphics keeps a server or test build from
    // asking for them.
    if (!params.withoutGraphics)
        terrain->CreateBuffers();
    map.Free();
    return terrain;
}

bool LoadTerrainTextures(GeoTerrain* terrain, const char* name)
{
    if (!terrain || !name || !IsSafeRelativeName(name))
        return false;
    static const char* const kSuffixes[7] = {"_color", "_light", "_detail0", "_detail1", "_detail2", "_detail3",
                                             "_detail4"};
    bool all = true;
    for (int32_t slot = 0; slot < 7; ++slot)
    {
        char path[256];
        const int n = std::snprintf(path, sizeof(path), "data/textures/terrain/%s%s", name, kSuffixes[slot]);
        // The colour and light maps cover the grid once; detail textures repeat.
        Texture2D* texture = n > 0 && n < int(sizeof(path))
                                 ? LoadTexture(path, FilterTrilinear, slot < 2 ? WrapClamp : WrapRepeat, false)
                                 : nullptr;
        all = all && texture != nullptr;
        terrain->SetTextureSlot(slot, texture);
    }
    return all;
}
