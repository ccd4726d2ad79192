#pragma once
// The small hills the drawing tests stand their scenes on.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"

#include <algorithm>
#include <memory>

// hills_k8's heights over 256 units, flattened to a fifth, as a drawable terrain of the LOD mode asked for (its
// buffers made): its grid at `origin` (the map's own when null) and, with `lowestAt`, every height moved so that
// the lowest stands there. Null when the height map cannot be read from the data root.
inline std::unique_ptr<GeoTerrain> MakeSmallHillsTerrain(int lodMode = 0, const Vector3* origin = nullptr,
                                                         const float* lowestAt = nullptr)
{
    TerrainBuildParams params;
    params.heightMapFile = "data/maps/heightmaps/hills_k8.raw";
    params.terrainSize = 256.0f;
    params.heightScale = 0.2f;
    params.withoutGraphics = true;
    std::unique_ptr<GeoTerrain> read(BuildTerrainFromHeightMap(params));
    if (!read)
        return nullptr;
    const int side = read->GetSamplesPerSide();
    float shift = 0.0f;
    if (lowestAt)
    {
        float lowest = read->GetGridHeight(0, 0);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                lowest = std::min(lowest, read->GetGridHeight(x, z));
        shift = *lowestAt - lowest;
    }
    auto terrain = std::make_unique<GeoTerrain>(read->GetK(), read->GetCellSize(), read->GetHeightScale(),
                                                origin ? *origin : read->GetOrigin(), nullptr, lodMode);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            terrain->SetGridHeight(x, z, read->GetGridHeight(x, z) + shift);
    terrain->ComputePatchBounds();
    terrain->CreateBuffers();
    return terrain;
}
