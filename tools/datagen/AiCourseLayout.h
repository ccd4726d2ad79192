#pragma once
// The AI course "sample_ai_course": a flat ground (height map flat_k7, 512 m, centred) with a 14 m corridor
// between two wall boxes, a gate east of it whose opening a block splits into two ways round, and a pond
// whose navigation polygons carry only the water flag 0x0080. The generator builds the map and its
// navigation ("maps/edt/sample_ai_course.nav") from these numbers; the course tests build the same scene.
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"

namespace AiCourse
{
constexpr float kTerrainSize = 512.0f;   // metres
constexpr float kNavHalfExtent = 160.0f; // metres: the mesh covers [-160, 160] in x and z
// flat_k7's samples (64) stand about 250 m above the terrain's base: the base is put so that the ground lies
// near height 0, as on the other maps.
constexpr float kTerrainBase = -250.0f;
constexpr float kNavSampleStep = 4.0f;   // metres between terrain samples
constexpr float kTileSize = 64.0f;       // metres
constexpr float kCorridorHalfWidth = 7.0f;
constexpr float kWallHeight = 4.0f;
constexpr unsigned short kPondFlags = 0x0080;

struct Box
{
    float x0, z0, x1, z1; // metres
    const char* model;    // the wall model of its size, under data/models/ground/
};
// The corridor's two walls, the gate's two wall pieces and the block in the gate.
constexpr Box kWalls[] = {
    {-60.0f, 7.0f, 60.0f, 9.0f, "course_wall_long.POD"},
    {-60.0f, -9.0f, 60.0f, -7.0f, "course_wall_long.POD"},
    {110.0f, -60.0f, 112.0f, -12.0f, "course_wall_gate.POD"},
    {110.0f, 12.0f, 112.0f, 60.0f, "course_wall_gate.POD"},
    {106.0f, -4.0f, 116.0f, 4.0f, "course_block.POD"},
};
constexpr int kWallCount = sizeof(kWalls) / sizeof(kWalls[0]);
constexpr const char* kHeightMap = "data/maps/heightmaps/flat_k7.raw";

// The terrain as the map's record makes the game build it (one tile, centred on the origin, the record's
// default roughness), without graphics.
inline TerrainBuildParams TerrainParams()
{
    TerrainBuildParams params;
    params.heightMapFile = kHeightMap;
    params.terrainSize = kTerrainSize;
    params.position = Vector3(-kTerrainSize * 0.5f, kTerrainBase, -kTerrainSize * 0.5f);
    params.roughness = 0.075f;
    params.withoutGraphics = true;
    return params;
}

struct Area
{
    float x0, z0, x1, z1;
};
constexpr Area kPond = {-100.0f, 25.0f, -75.0f, 50.0f};

// Where the map's computer tanks and spawn areas stand (x, z).
struct Spot
{
    float x, z;
    int team;
};
constexpr Spot kTanks[] = {
    {-120.0f, -15.0f, 0}, {-120.0f, 15.0f, 0}, {140.0f, -20.0f, 1}, {140.0f, 20.0f, 1}};
// The default action ("DefaulAIAction") of each of kTanks: 0 guard, 2 wander, 3 free kill. Each team has a
// hunter, so the two teams meet and fire at each other; the others wander or hold their ground.
constexpr int kTankActions[] = {2, 3, 0, 3};
static_assert(sizeof(kTankActions) / sizeof(kTankActions[0]) == sizeof(kTanks) / sizeof(kTanks[0]));
constexpr Spot kTeamSpawns[] = {{-120.0f, 0.0f, 0}, {140.0f, 0.0f, 1}};

// What Recast builds the course's navigation from: the ground over the mesh window, the wall boxes standing on
// it (ground is the terrain's height there) and the pond's area marked with the water flag.
inline void AddNavigationGeometry(const GeoTerrain& terrain, float ground, NavGeometrySoup& soup,
                                  NavBuildSettings& settings)
{
    soup.AddTerrain(terrain, -kNavHalfExtent, -kNavHalfExtent, kNavHalfExtent, kNavHalfExtent, kNavSampleStep);
    for (const Box& b : kWalls)
        soup.AddBox(Vector3(b.x0, ground - 3.0f, b.z0), Vector3(b.x1, ground + kWallHeight, b.z1));
    settings.tileSize = kTileSize;
    // Tanks are about 3.5 m wide: their centres keep 2 m off the walls.
    settings.agentRadius = 2.0f;
    NavMarkedArea pond;
    pond.min = Vector3(kPond.x0, ground - 5.0f, kPond.z0);
    pond.max = Vector3(kPond.x1, ground + 5.0f, kPond.z1);
    pond.flags = kPondFlags;
    settings.markedAreas.Add(pond);
}
} // namespace AiCourse
