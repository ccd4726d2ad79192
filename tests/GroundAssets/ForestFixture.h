#pragma once
// A flat 1,024-unit terrain of 4 x 4 patches and eight tree kinds of box-bounded models, for forest tests and
// the forest benchmark.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"

#include <memory>

namespace forest_fixture
{
// k = 7: 128 cells of 8 units, origin at (-512, 0, -512), 4 patches of 256 units per side.
inline std::unique_ptr<GeoTerrain> MakeTerrain(int k = 7, float cell = 8.0f)
{
    const float half = float(1 << k) * cell * 0.5f;
    auto terrain = std::make_unique<GeoTerrain>(k, cell, 1.0f, Vector3(-half, 0.0f, -half), nullptr, 0);
    terrain->ComputePatchBounds();
    return terrain;
}

// A model whose box is 4 wide and 10 high, standing on its origin.
inline EnvModelGeneric* MakeTreeModel(float height = 10.0f)
{
    auto* model = new EnvModelGeneric();
    model->boundsCentre = Vector3(0.0f, height * 0.5f, 0.0f);
    model->boundsHalf = Vector3(2.0f, height * 0.5f, 2.0f);
    return model;
}

struct KindSpec
{
    int weight;
    bool g1, g2, g3;
};

// Eight kinds: by default weight 1 and the map file's default flags 1, 1, 1, 2, 2, 2, 4, 4.
inline void AddKinds(ProceduralForest& forest, const KindSpec* specs = nullptr)
{
    static const KindSpec kDefault[8] = {{1, true, false, false},  {1, true, false, false},  {1, true, false, false},
                                         {1, false, true, false},  {1, false, true, false},  {1, false, true, false},
                                         {1, false, false, true},  {1, false, false, true}};
    const KindSpec* s = specs ? specs : kDefault;
    for (int i = 0; i < 8; ++i)
        forest.AddTreeKind(MakeTreeModel(8.0f + float(i)), s[i].weight, s[i].g1, s[i].g2, s[i].g3, 0.17453292f);
}
} // namespace forest_fixture
