/*
 * Moves the terrain and forest sections of a map between a byte buffer and fixed-size records. The
 * fields follow one another in a fixed order, so each Write must mirror its Read step by step.
 * Constructors set defaults first, because Read leaves alone what an older version or the file
 * format lacks. A refused Read does not roll back: the record then holds a mix of old and new
 * values.
 */
#include "SDK/GroundAssets/MapRecords.h"

#include "SDK/utils/DataBuffer.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
// One group bit per kind: the first three kinds take bit 0, the next three bit 1, the last two bit
// 2.
constexpr uint32_t kDefaultTreeKindFlags[MAP_FOREST_TREE_KINDS] = {1, 1, 1, 2, 2, 2, 4, 4};
}

MapTerrainRecord::MapTerrainRecord()
{
    std::memset(tileGridA, 255, sizeof(tileGridA));
    std::memset(tileGridB, 255, sizeof(tileGridB));
    // Read replaces only the first number of each pair; the second stays 16, as the file has no
    // field for it.
    for (auto& tiling : detailTilings)
        tiling[0] = tiling[1] = 16.0f;
    std::snprintf(grassMaskName, sizeof(grassMaskName), "%s", "/terrain/Island/grass_mask.raw");
    std::snprintf(grassTextureName, sizeof(grassTextureName), "%s", "/terrain/Island/grass_tex.tga");
}

// Counts are taken from the buffer before the arrays they size, so each must be within its array's
// bounds before its loop runs.
bool MapTerrainRecord::Read(DataBuffer& buffer, int version)
{
    bool fits = true;
    formatByte = buffer.ReadUInt8();
    buffer.ReadVector3(position);
    heightScale = buffer.ReadFloat();
    gridRows = buffer.ReadUInt8();
    gridColumns = buffer.ReadUInt8();
    tileSize = buffer.ReadFloat();
    fits = buffer.ReadFieldString(furtherNames[1], MAP_NAME_CAPACITY) && fits;
    // Sections before version 31 have no such field; reading one there would shift everything
    // after it.
    if (version >= 31)
        fits = buffer.ReadFieldString(furtherNames[2], MAP_NAME_CAPACITY) && fits;
    terrainTextureCount = buffer.ReadUInt8();
    heightmapLowByteFirst = buffer.ReadUInt8() != 0;
    // No range check is needed: a byte count reaches 255 at most and there are 256 slots. The loop
    // stops at the first name that does not fit.
    for (int i = 0; i < terrainTextureCount && fits; ++i)
        fits = buffer.ReadFieldString(terrainTextureNames[i], MAP_NAME_CAPACITY);
    heightmapCount = buffer.ReadUInt8();
    for (int i = 0; i < heightmapCount && fits; ++i)
        fits = buffer.ReadFieldString(heightmapNames[i], MAP_NAME_CAPACITY);
    detailTextureCount = buffer.ReadUInt8();
    // More layers or a larger grid than the record holds: the section is refused, nothing is written past.
    if (!fits || detailTextureCount > MAP_DETAIL_LAYERS || gridRows > MAP_TERRAIN_GRID_SIDE ||
        gridColumns > MAP_TERRAIN_GRID_SIDE)
        return false;
    for (int i = 0; i < detailTextureCount && fits; ++i)
    {
        fits = buffer.ReadFieldString(detailTextureNames[i], MAP_NAME_CAPACITY);
        detailTilings[i][0] = buffer.ReadFloat();
        detailFlags[i] = buffer.ReadUInt8();
    }
    // Rows are packed in the file but 16 bytes apart in memory: a 3 x 5 grid takes 15 bytes per
    // grid, and the cells beyond it keep their earlier value.
    for (auto* grid : {tileGridA, tileGridB})
        for (int r = 0; r < gridRows; ++r)
            buffer.ReadBytes(grid[r], gridColumns);
    reservedByteCount = buffer.ReadUInt8();
    buffer.Skip(reservedByteCount);
    // The read stands left of && so that it still runs after an earlier failure. This order is the
    // file's, not that of the members.
    for (char* name : {lightmapName, grassMaskName, grassTextureName, minimapName})
        fits = buffer.ReadFieldString(name, MAP_NAME_CAPACITY) && fits;
    for (float& c : waterColor)
        c = buffer.ReadFloat();
    fits = buffer.ReadFieldString(lastName, MAP_NAME_CAPACITY) && fits;
    return fits && !buffer.Failed();
}

bool MapTerrainRecord::Write(DataBuffer& buffer) const
{
    buffer.WriteUInt8(formatByte);
    buffer.WriteVector3(position);
    buffer.WriteFloat(heightScale);
    buffer.WriteUInt8(gridRows);
    buffer.WriteUInt8(gridColumns);
    buffer.WriteFloat(tileSize);
    buffer.WriteString(furtherNames[1]);
    buffer.WriteString(furtherNames[2]);
    buffer.WriteUInt8(terrainTextureCount);
    buffer.WriteUInt8(heightmapLowByteFirst ? 1 : 0);
    for (int i = 0; i < terrainTextureCount; ++i)
        buffer.WriteString(terrainTextureNames[i]);
    buffer.WriteUInt8(heightmapCount);
    for (int i = 0; i < heightmapCount; ++i)
        buffer.WriteString(heightmapNames[i]);
    // The clamped count is written and also drives the loop, so the reader finds exactly as many
    // layers as announced.
    const int layers = detailTextureCount < MAP_DETAIL_LAYERS ? detailTextureCount : MAP_DETAIL_LAYERS;
    buffer.WriteUInt8(uint8_t(layers));
    for (int i = 0; i < layers; ++i)
    {
        buffer.WriteString(detailTextureNames[i]);
        buffer.WriteFloat(detailTilings[i][0]);
        buffer.WriteUInt8(detailFlags[i]);
    }
    const int rows = gridRows < MAP_TERRAIN_GRID_SIDE ? gridRows : MAP_TERRAIN_GRID_SIDE;
    const int columns = gridColumns < MAP_TERRAIN_GRID_SIDE ? gridColumns : MAP_TERRAIN_GRID_SIDE;
    for (auto* grid : {tileGridA, tileGridB})
        for (int r = 0; r < rows; ++r)
            buffer.WriteBytes(grid[r], columns);
    // Skipped bytes are not kept by Read, so a count of zero goes out whatever reservedByteCount
    // holds.
    buffer.WriteUInt8(0);
    for (const char* name : {lightmapName, grassMaskName, grassTextureName, minimapName})
        buffer.WriteString(name);
    for (float c : waterColor)
        buffer.WriteFloat(c);
    buffer.WriteString(lastName);
    return true;
}

ForestSettings::ForestSettings()
{
    for (int i = 0; i < MAP_FOREST_TREE_KINDS; ++i)
        treeKinds[i].flags = kDefaultTreeKindFlags[i];
    for (int i = 0; i < 3; ++i)
        std::snprintf(categoryNames[i], sizeof(categoryNames[i]), "Cat %d", i + 1);
}

bool ForestSettings::Read(DataBuffer& buffer, int version)
{
    bool fits = true;
    const uint64_t s = buffer.ReadUInt64();
    // A stored value of 0x0000000200000001 gives seed[0] = 1 and seed[1] = 2.
    seed[0] = uint32_t(s);
    seed[1] = uint32_t(s >> 32);
    cellSpacing = buffer.ReadFloat();
    for (ForestTreeKind& kind : treeKinds)
    {
        fits = buffer.ReadFieldString(kind.modelName, MAP_NAME_CAPACITY) && fits;
        kind.flags = buffer.ReadUInt32();
        kind.weight = buffer.ReadInt32();
        // Before version 33 the tilt keeps what the record had, 10 degrees in a fresh one.
        if (version >= 33)
            kind.maxTiltDegrees = buffer.ReadFloat();
    }
    // Stops one short: the sixth name is set outside the file, and Write leaves it out too.
    for (int i = 0; i < MAP_FOREST_FILE_NAMES - 1; ++i)
        fits = buffer.ReadFieldString(fileNames[i], MAP_NAME_CAPACITY) && fits;
    return fits && !buffer.Failed();
}

bool ForestSettings::Write(DataBuffer& buffer) const
{
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    buffer.WriteUInt64(uint64_t(seed[0]) | (uint64_t(seed[1]) << 32));
    buffer.WriteFloat(cellSpacing);
    for (const ForestTreeKind& kind : treeKinds)
    {
        buffer.WriteString(kind.modelName);
        buffer.WriteUInt32(kind.flags);
        buffer.WriteInt32(kind.weight);
        buffer.WriteFloat(kind.maxTiltDegrees);
    }
    for (int i = 0; i < MAP_FOREST_FILE_NAMES - 1; ++i)
        buffer.WriteString(fileNames[i]);
    return true;
}

