// The convoy drills' ground: the drill ground (the sample hills, 2000 units across) with navigation over the
// whole of it, "maps/edt/sample_convoy.nav" (Recast on a coarse grid, 256-unit tiles), and its spawn grid
// "sample_convoy.rsm" (every cell on dry ground free), on the map "sample_convoy" (the drill map naming them).
// Its missions: "sample_drill_convoy", a convoy attack whose route is generated from a seed, and
// "sample_drill_convoy_layout", the same on the stored layout "data/missions/sample_drill_convoy_layout.cfg".
// The stored layout is also written into every drill map's "2_attack" files, which then play on this ground.
#include "Datagen.h"
#include "ShapeSceneGen.h"
#include "SampleMatchLayout.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

bool DatagenWriteDrillMap(const DatagenContext& ctx, const std::string& path, const char* title,
                          const char* navigation); // CampaignMapGen.cpp

namespace convoy_drill_gen
{
constexpr float kHalfExtent = 960.0f;   // world units: the mesh covers [-960, 960] in x and z
constexpr float kSampleStep = 16.0f;    // world units between terrain samples
constexpr float kTileSize = 256.0f;     // world units
constexpr float kCellSize = 2.0f;       // world units
constexpr float kCellHeight = 0.5f;     // world units
constexpr float kDryGround = 1.0f;      // world units: spawn cells below it stay closed

// The stored route: a start, five leg ends, and the end, 1200 units across the ground from the south-west.
const Vector3 kRoute[] = {{-560, 0, -300}, {-330, 0, -190}, {-90, 0, -230}, {140, 0, -80},
                          {370, 0, -20},   {580, 0, 110}};

bool WriteNavigation(const DatagenContext& ctx, GeoTerrain& terrain)
{
    NavGeometrySoup soup;
    soup.AddTerrain(terrain, -kHalfExtent, -kHalfExtent, kHalfExtent, kHalfExtent, kSampleStep);
    NavBuildSettings settings;
    settings.tileSize = kTileSize;
    settings.cellSize = kCellSize;
    settings.cellHeight = kCellHeight;
    settings.agentClimb = 2.0f;
    settings.maxSlope = 50.0f;
    Array<uint8_t> file;
    if (!BuildNavigationFile(soup, settings, file))
    {
        std::fprintf(stderr, "convoy navigation: Recast found nothing walkable\n");
        return false;
    }
    const std::string folder = ctx.dataDir + "maps/edt/";
    if (!DatagenWriteFile(folder + "sample_convoy.nav", &file[0], file.Length()))
        return false;
    const int side = SampleMatch::kSpawnSide;
    const float cellsPerUnit = side / SampleMatch::kTerrainSize;
    std::vector<uint32_t> words(side * side / 32, 0xFFFFFFFFu);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            const float x = (column - side / 2) / cellsPerUnit, z = (row - side / 2) / cellsPerUnit;
            if (std::fabs(x) > kHalfExtent - 8.0f || std::fabs(z) > kHalfExtent - 8.0f ||
                terrain.GetHeight(x, z) < kDryGround)
                continue;
            const int n = column + row * side;
            words[n / 32] &= ~(1u << (n % 32));
        }
    std::vector<uint32_t> rsm;
    rsm.push_back(side * side);
    rsm.push_back(static_cast<uint32_t>(words.size()));
    rsm.insert(rsm.end(), words.begin(), words.end());
    return DatagenWriteFile(folder + "sample_convoy.rsm", rsm.data(), rsm.size() * 4);
}

// The layout as the convoy mission stores it: "vectors" the route's fine points ((x, z) in x and y),
// "vectors2" the start and the leg ends on the ground.
bool WriteLayout(GeoTerrain& terrain, int seed, const std::string& path)
{
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_ATTACK_CONV;
    const int count = int(sizeof(kRoute) / sizeof(kRoute[0]));
    auto ground = [&terrain](const Vector3& p) { return Vector3(p.x, terrain.GetHeight(p.x, p.z), p.z); };
    params.start = ground(kRoute[0]);
    params.end = ground(kRoute[count - 1]);
    params.randSeed = seed;
    params.aux = 0;
    for (int i = 0; i < count; ++i)
    {
        // Four fine points per leg.
        const Vector3 from = kRoute[i];
        const Vector3 to = kRoute[i + 1 < count ? i + 1 : i];
        const int steps = i + 1 < count ? 4 : 1;
        for (int k = 0; k < steps; ++k)
        {
            const float t = float(k) / float(steps);
            auto* fine = new SerializableVector3();
            fine->value = Vector3(from.x + (to.x - from.x) * t, from.z + (to.z - from.z) * t, 0.0f);
            params.vectors.PushItem(fine);
        }
        if (i + 1 < count)
        {
            auto* coarse = new SerializableVector3();
            coarse->value = ground(kRoute[i]);
            params.vectors2.PushItem(coarse);
        }
    }
    return DatagenWriteRecord(&params, path);
}

bool WriteMissions(const DatagenContext& ctx)
{
    const DatagenDrillEntry rows[] = {{"sample_drill_convoy", nullptr, 2},
                                      {"sample_drill_convoy_layout", "sample_drill_convoy_layout.cfg", 2}};
    return DatagenAddDrillEntries(ctx, "sample_convoy", rows, std::size(rows));
}

bool GenerateConvoyDrills(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    FileSystem::Reset();
    if (!terrain)
    {
        std::fprintf(stderr, "convoy drills: no sample terrain\n");
        return false;
    }
    const std::string edt = ctx.dataDir + "maps/edt/";
    const std::string texts = ctx.dataDir + "localization/";
    bool ok = WriteNavigation(ctx, *terrain) &&
              DatagenWriteDrillMap(ctx, edt + "sample_convoy.edt", "Convoy drill", "sample_convoy.nav");
    for (const char* language : {"_ID.str", "_EN.str", "_FR.str"})
        ok = ok && DatagenCopyFile(texts + "sample_campaign" + language, texts + "sample_convoy" + language);
    ok = ok && WriteLayout(*terrain, 2528, ctx.dataDir + "missions/sample_drill_convoy_layout.cfg");
    return ok && WriteMissions(ctx);
}
} // namespace convoy_drill_gen

// After the sample campaign (the drill map it copies), before the drill maps (which take its ground).
DATAGEN_STEP(convoy_drills, 64, convoy_drill_gen::GenerateConvoyDrills);
