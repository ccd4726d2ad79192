#pragma once
// The terrain, forest and water sections of a map file. Each record starts with its defaults, reads the
// form of the file's version and always writes the newest. The readers refuse (return false) what the
// records cannot hold: a name of 512 bytes or more, a tile grid over 16 x 16, more than 16 detail layers.
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;

constexpr int MAP_NAME_CAPACITY = 512;      // bytes of a name field, terminator included
constexpr int MAP_TERRAIN_NAME_SLOTS = 256; // heightmap and terrain texture names
constexpr int MAP_TERRAIN_GRID_SIDE = 16;   // tiles per side of the two tile grids
constexpr int MAP_DETAIL_LAYERS = 16;
constexpr int MAP_TERRAIN_USED_DETAIL_LAYERS = 5;
constexpr int MAP_FOREST_TREE_KINDS = 8;
constexpr int MAP_FOREST_FILE_NAMES = 6;

struct MapTerrainRecord
{
    MapTerrainRecord();

    bool Read(DataBuffer& buffer, int version);
    bool Write(DataBuffer& buffer) const;

    uint8_t formatByte = 0;
    char heightmapNames[MAP_TERRAIN_NAME_SLOTS][MAP_NAME_CAPACITY] = {};
    char terrainTextureNames[MAP_TERRAIN_NAME_SLOTS][MAP_NAME_CAPACITY] = {};
    uint8_t terrainTextureCount = 0;
    uint8_t heightmapCount = 0;
    uint8_t gridRows = 0;
    uint8_t gridColumns = 0;
    uint8_t tileGridA[MAP_TERRAIN_GRID_SIDE][MAP_TERRAIN_GRID_SIDE];
    uint8_t tileGridB[MAP_TERRAIN_GRID_SIDE][MAP_TERRAIN_GRID_SIDE];
    Vector3 position;          // centre of the tile grid, world units
    float heightScale = 1.0f;
    float tileSize = 10000.0f; // world units per tile
    float roughness = 0.075f;  // world units; not in the file
    char detailTextureNames[MAP_DETAIL_LAYERS][MAP_NAME_CAPACITY] = {};
    float detailTilings[MAP_DETAIL_LAYERS][2];
    uint8_t detailFlags[MAP_DETAIL_LAYERS] = {};
    uint8_t lightingFlag = 1; // not in the file
    // [0] unused, [1] carried, [2] the effect-map file name.
    char furtherNames[3][MAP_NAME_CAPACITY] = {};
    uint8_t detailTextureCount = 0;
    float waterColor[3] = {3.0f, 38.0f, 44.0f}; // byte values 0..255
    bool heightmapLowByteFirst = false;
    uint8_t reservedByteCount = 0;
    char lightmapName[MAP_NAME_CAPACITY] = {};
    char grassMaskName[MAP_NAME_CAPACITY] = {};
    char grassTextureName[MAP_NAME_CAPACITY] = {};
    char lastName[MAP_NAME_CAPACITY] = {};
    char minimapName[MAP_NAME_CAPACITY] = {};

    const char* GetEffectMapName() const { return furtherNames[2]; }
};

struct ForestTreeKind
{
    char modelName[MAP_NAME_CAPACITY] = {};
    int32_t weight = 1;
    float maxTiltDegrees = 10.0f;
    uint32_t flags = 1; // bits 0..2: the kind's three group flags
};

struct ForestSettings
{
    ForestSettings();

    bool Read(DataBuffer& buffer, int version);
    bool Write(DataBuffer& buffer) const;
    // The map has a forest when its first file name is set.
    bool HasForest() const { return fileNames[0][0] != 0; }

    uint32_t seed[2] = {}; // low word first
    float cellSpacing = 10.0f; // world units
    ForestTreeKind treeKinds[MAP_FOREST_TREE_KINDS];
    char categoryNames[3][32] = {};
    // 1st: forest data; 2nd, 3rd: carried; 4th: billboard atlas; 5th: group mask; 6th: group mask image
    // (never in the file).
    char fileNames[MAP_FOREST_FILE_NAMES][MAP_NAME_CAPACITY] = {};
};

