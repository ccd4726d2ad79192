#pragma once
// The sample forest's numbers: its grid over the 2 km hills ground (256 x 256 cells, so every terrain patch
// holds whole cells), its seed, its tree kinds and which cells hold a tree of which group. The generator writes
// the map and the group mask from them; the forest tests check the loaded forest against the same rule.
#include <cstdint>

constexpr int kForestSampleCells = 256;
constexpr float kForestSampleTerrainSize = 2000.0f; // world units, centred on the origin
constexpr float kForestSampleCellSize = kForestSampleTerrainSize / float(kForestSampleCells);
constexpr uint32_t kForestSampleSeedLow = 20261216u;
constexpr uint32_t kForestSampleSeedHigh = 7u;
// The wood: world x from -200 to 200, z from 100 to 300 (north of the free-for-all spawn area).
constexpr float kForestSampleMinX = -200.0f, kForestSampleMaxX = 200.0f;
constexpr float kForestSampleMinZ = 100.0f, kForestSampleMaxZ = 300.0f;

struct ForestSampleKind
{
    float height;      // world units, ground to crown top
    float trunkRadius; // world units
    float crownWidth;  // world units
    int weight;
    uint32_t groups; // bits 0..2: the groups the kind grows in
    uint8_t leaf[3];
};

inline const ForestSampleKind* ForestSampleKinds()
{
    static const ForestSampleKind kinds[8] = {
        {12.0f, 0.35f, 5.0f, 3, 1, {40, 150, 50}},  {14.0f, 0.4f, 5.5f, 2, 1, {30, 120, 40}},
        {10.0f, 0.3f, 4.5f, 2, 3, {70, 160, 60}},   {16.0f, 0.45f, 6.0f, 1, 2, {20, 100, 45}},
        {9.0f, 0.3f, 4.0f, 2, 2, {90, 170, 50}},    {13.0f, 0.4f, 5.0f, 1, 6, {50, 130, 70}},
        {11.0f, 0.35f, 4.5f, 2, 4, {60, 140, 30}},  {15.0f, 0.45f, 6.5f, 1, 4, {35, 110, 35}}};
    return kinds;
}

// The group of a cell (row along z, column along x, both from the terrain's corner at -1000): 0 outside the
// wood and in its clearings, else 1..3.
inline int ForestSampleGroup(int row, int column)
{
    const float x = -0.5f * kForestSampleTerrainSize + (float(column) + 0.5f) * kForestSampleCellSize;
    const float z = -0.5f * kForestSampleTerrainSize + (float(row) + 0.5f) * kForestSampleCellSize;
    if (x < kForestSampleMinX || x > kForestSampleMaxX || z < kForestSampleMinZ || z > kForestSampleMaxZ)
        return 0;
    if ((row * 5 + column * 3) % 7 == 0)
        return 0;
    return 1 + (row + 2 * column) % 3;
}
