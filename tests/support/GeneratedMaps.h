#pragma once
// The generated maps as tests read them: a map's section file into a document, and the sample match's
// terrain without graphics (its size and base are the generator's own numbers).
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DataBuffer.h"
#include "support/GameScriptActionsOnce.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads "<buildDir>/data/maps/edt/<mapName>.edt" (the game's script actions registered first, as the map's
// triggers name them). False when the file is missing or the document refuses it.
inline bool ReadGeneratedMapDocument(std::string buildDir, const char* mapName, MapDocument& document)
{
    if (!buildDir.empty() && buildDir.back() != '/')
        buildDir += '/';
    std::ifstream file(buildDir + "data/maps/edt/" + mapName + ".edt", std::ios::binary);
    if (!file.good())
        return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    UseGameScriptActions();
    document.SetMapName(mapName);
    DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
    return document.Read(in) && document.definitions != nullptr;
}

// The sample match's terrain from the data root's height map; null when it cannot be read.
inline GeoTerrain* BuildSampleMatchTerrain()
{
    TerrainBuildParams params;
    params.heightMapFile = "data/terrain/sample/heightmap.raw";
    params.terrainSize = SampleMatch::kTerrainSize;
    params.position = Vector3(0.0f, SampleMatch::kTerrainBase, 0.0f);
    params.centred = true;
    params.withoutGraphics = true;
    return BuildTerrainFromHeightMap(params);
}

// The hills plateau (k = 8) the headless matches play on: 1 km across, centred on the origin, its base 100 m
// down, without graphics; null when the height map cannot be read from the data root.
inline GeoTerrain* BuildHillsTerrain()
{
    TerrainBuildParams params;
    params.heightMapFile = "data/maps/heightmaps/hills_k8.raw";
    params.terrainSize = 1024.0f;
    params.position = Vector3(0.0f, -100.0f, 0.0f);
    params.centred = true;
    params.withoutGraphics = true;
    return BuildTerrainFromHeightMap(params);
}
