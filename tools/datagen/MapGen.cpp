// The sample match: terrain "sample" (data/terrain/sample/: the hills height map, a colour texture, a
// lightmap, five detail textures and fx_map.bit), its map file "maps/edt/sample_match.edt" written by the
// engine's own MapDocument, the missions list naming it, its mission record and its string table.
#include "Datagen.h"
#include "ShapeSceneGen.h"
#include "SampleVehicles.h"
#include "DestructionGen.h"
#include "SampleMatchLayout.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Misc.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "SDK/GameMap/Script/defs/DummyDef.h"
#include "SDK/GameMap/Script/defs/PhysicsObjectDef.h"
#include "SDK/GameMap/Script/defs/TerrainMeshDef.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/GameMap/Script/defs/RacePathMarkingsDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/GameMap/Script/defs/WayPointDef.h"
#include "SDK/utils/Misc.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DataBufferExpandable.h"

#include "stb_image_write.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

void AddSampleTanks(MapEditor& registry); // SampleTankGen.cpp
void AddSamplePlayer(MapEditor& registry, const Vector3& at); // SampleTankGen.cpp

namespace
{
constexpr int kTextureSide = 64;
constexpr float kSampleTileSize = 2000.0f;     // world units: the map is 2 km across
constexpr float kSampleBaseHeight = -100.0f;   // world units, as the hills height map is meant for
constexpr float kSampleCrateHeight = 200.0f;   // world units: above every hill, so the crate falls onto one
constexpr int kFxSide = 256;                   // effect-map cells per side

// A flat colour with a faint grid, so the texture's placement can be seen.
// The sample terrain seen from above for the HUD's maps: a sandy field with a darker grid every eighth of the
// side and the two axes through the middle in blue, so that the picture's placement and turn read in pixels.
bool WriteTopView(const std::string& path)
{
    std::vector<uint8_t> rgba(size_t(kTextureSide) * kTextureSide * 4);
    const int middle = kTextureSide / 2;
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * kTextureSide + x) * 4];
            const bool axis = std::abs(x - middle) < 3 || std::abs(y - middle) < 3;
            const bool line = x % (kTextureSide / 8) == 0 || y % (kTextureSide / 8) == 0;
            p[0] = axis ? 40 : (line ? 120 : 210);
            p[1] = axis ? 70 : (line ? 100 : 180);
            p[2] = axis ? 220 : (line ? 60 : 110);
            p[3] = 255;
        }
    return stbi_write_png(path.c_str(), kTextureSide, kTextureSide, 4, rgba.data(), kTextureSide * 4) != 0;
}

bool WriteGridTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(size_t(kTextureSide) * kTextureSide * 4);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
        {
            const bool line = x % 16 == 0 || y % 16 == 0;
            uint8_t* p = &rgba[(size_t(y) * kTextureSide + x) * 4];
            p[0] = uint8_t(line ? r / 2 : r);
            p[1] = uint8_t(line ? g / 2 : g);
            p[2] = uint8_t(line ? b / 2 : b);
            p[3] = 255;
        }
    return stbi_write_png(path.c_str(), kTextureSide, kTextureSide, 4, rgba.data(), kTextureSide * 4) != 0;
}

// Grass everywhere, a path of gravel along the middle.
// The ground of the sample match, cell by cell (kFxSide cells a side, centred on the world as the effect map
// and the grass mask both are): a meadow (GRASS) with a gravel path along the middle column, an asphalt road
// across it, and a patch each of mud, sand, ice and rock. The patches lie outside the middle 256 m, where the
// navigation mesh is and the matches are played, so that the computer tanks' driving there stays as it was.
uint32_t SampleGroundKind(int x, int z)
{
    auto disc = [x, z](int cx, int cz, int r) { return (x - cx) * (x - cx) + (z - cz) * (z - cz) <= r * r; };
    if (std::abs(x - kFxSide / 2) < 4)
        return 7; // GRAVEL
    if (z >= 188 && z < 192)
        return 2; // ASPHALT
    if (disc(112, 170, 7))
        return 5; // MUD
    if (disc(144, 170, 7))
        return 8; // SAND
    if (disc(112, 100, 5))
        return 9; // ICE
    if (disc(144, 100, 5))
        return 10; // ROCK
    return 6; // GRASS
}

bool WriteFxMap(const std::string& path)
{
    const uint32_t cells = kFxSide * kFxSide;
    std::vector<uint32_t> words(cells / 8, 0);
    for (uint32_t i = 0; i < cells; ++i)
        words[i / 8] |= SampleGroundKind(int(i % kFxSide), int(i / kFxSide)) << (4 * (i % 8));
    DataBufferExpandable out(64);
    out.WriteUInt32(cells);
    out.WriteUInt32(uint32_t(words.size()));
    for (uint32_t w : words)
        out.WriteUInt32(w);
    return DatagenWriteFile(path, out.GetData(), size_t(out.GetPos()));
}

// The grass grows on the meadow cells only: a ".bit" mask for the sample match, and the same field as a raw
// mask (one byte a cell, grass from 32 up) for the map that has no ".bit" file.
bool WriteGrassMasks(const std::string& bitPath, const std::string& rawPath)
{
    const uint32_t cells = kFxSide * kFxSide;
    std::vector<uint32_t> words(cells / 32, 0);
    std::string raw(cells, '\0');
    for (uint32_t i = 0; i < cells; ++i)
        if (SampleGroundKind(int(i % kFxSide), int(i / kFxSide)) == 6)
        {
            words[i / 32] |= 1u << (i % 32);
            raw[i] = char(200);
        }
    DataBufferExpandable out(64);
    out.WriteUInt32(cells);
    out.WriteUInt32(uint32_t(words.size()));
    for (uint32_t w : words)
        out.WriteUInt32(w);
    return DatagenWriteFile(bitPath, out.GetData(), size_t(out.GetPos())) &&
           DatagenWriteFile(rawPath, raw.data(), raw.size());
}

// Grass cards: bright blades (the texture's colour kSampleGrassColour) on a transparent ground, so a tuft
// cuts out as blades.
bool WriteGrassTexture(const std::string& path)
{
    constexpr int side = 32;
    std::vector<uint8_t> rgba(size_t(side) * side * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // Blades every fourth column, thinning toward the top (row 0).
            const int blade = x % 4;
            const bool solid = blade == 1 || (blade == 2 && y > side / 3);
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            p[0] = kSampleGrassColour[0];
            p[1] = kSampleGrassColour[1];
            p[2] = kSampleGrassColour[2];
            p[3] = solid ? 255 : 0;
        }
    return stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4) != 0;
}

// The static world of the match (models read from the data written by the earlier steps): a ground object
// with a hull and one with "oh_" meshes, a building with its ruin, a flag of team 0, a 10 kg crate dropped
// from above the hills, a dummy marker and a terrain mesh.
void AddStaticWorldDefinitions(MapEditor& registry)
{
    auto ground = [&](const char* name, const char* file, float x, float z) {
        GroundObjectDef* def = new GroundObjectDef();
        def->SetName(name);
        def->team = 126;
        def->startLife = def->maxLife = 100.0f;
        def->SetModel(LoadModel(file));
        def->SetPosition(Vector3(x, kSampleBaseHeight, z));
        registry.AddDef(def);
    };
    ground("bunker_001", "data/models/ground/bunker.POD", 60.0f, 20.0f);
    ground("rocks_001", "data/models/ground/rocks.POD", 60.0f, -20.0f);

    BuildingDef* house = new BuildingDef();
    house->SetName("house_001");
    house->team = 126;
    house->startLife = house->maxLife = 100.0f;
    house->SetModel(LoadModel("data/models/buildings/sample_house.POD"));
    house->destroyedModel = LoadModel("data/models/buildings/sample_house_destroyed.POD");
    house->SetPosition(Vector3(-60.0f, kSampleBaseHeight, 20.0f));
    registry.AddDef(house);

    FlagDef* flag = new FlagDef();
    flag->SetName("flag_001");
    flag->SetTeam(0);
    flag->SetPosition(Vector3(0.0f, kSampleBaseHeight, -40.0f));
    registry.AddDef(flag);

    PhysicsObjectDef* crate = new PhysicsObjectDef();
    crate->SetName("crate_001");
    crate->mass = 10.0f;
    crate->shape = PhysicsObjectDef::SHAPE_BOX;
    crate->SetModel(LoadModel("data/models/props/crate.POD"));
    crate->SetPosition(Vector3(-40.0f, kSampleCrateHeight, -40.0f));
    registry.AddDef(crate);

    DummyDef* dummy = new DummyDef();
    dummy->SetName("dummy_001");
    dummy->SetPosition(Vector3(0.0f, kSampleBaseHeight, 40.0f));
    registry.AddDef(dummy);

    TerrainMeshDef* patch = new TerrainMeshDef();
    patch->SetName("terrain_mesh_001");
    patch->SetModel(LoadModel("data/models/ground/terrain_patch.POD"));
    patch->SetPosition(Vector3(80.0f, kSampleBaseHeight, 80.0f));
    registry.AddDef(patch);
}

// Paths and marker points: a looped path round the plateau, a race course through three gates, a road for
// the traffic, a spawn point for each team and a way point with its beacon. Their points are named
// "<path>_pt_N".
void AddSamplePathsAndMarkers(MapEditor& registry)
{
    auto addPath = [&](MapPathDef* path, const char* name, bool loop, std::initializer_list<Vector3> at) {
        path->SetName(name);
        path->loop = loop;
        int n = 0;
        for (const Vector3& p : at)
        {
            MapPointDef* point = new MapPointDef();
            char pointName[64];
            std::snprintf(pointName, sizeof(pointName), "%s_pt_%d", name, ++n);
            point->SetName(pointName);
            point->floating = false;
            point->SetPosition(Vector3(p.x, kSampleBaseHeight + p.y, p.z));
            registry.AddDef(point);
            path->AddPoint(point);
        }
        registry.AddDef(path);
    };
    addPath(new MapPathDef(), "path_001", true,
            {{-120, 0, -120}, {120, 0, -120}, {120, 0, 120}, {-120, 0, 120}});
    addPath(new RacePathMarkingsDef(), "race_001", false, {{-40, 0, -100}, {0, 0, -130}, {40, 0, -100}});
    TrafficPathDef* road = new TrafficPathDef();
    road->maxSpeed = 60.0f;
    road->avgDistance = 200.0f;
    addPath(road, "traffic_001", false, {{-300, 0, 200}, {0, 0, 220}, {300, 0, 200}});

    for (int team = 0; team < 2; ++team)
    {
        SpawnPointDef* spawn = new SpawnPointDef();
        spawn->SetName(team == 0 ? "spawn_001" : "spawn_002");
        spawn->team = static_cast<int8_t>(team);
        spawn->customSpawnIndex = team;
        spawn->SetPosition(Vector3(team == 0 ? -100.0f : 100.0f, kSampleBaseHeight, -60.0f));
        registry.AddDef(spawn);
    }
    WayPointDef* way = new WayPointDef();
    way->SetName("waypoint_001");
    way->particleSystemFile = StrDup("way_point");
    way->instant = true;
    way->SetPosition(Vector3(0.0f, kSampleBaseHeight, 100.0f));
    registry.AddDef(way);
}

// Capture the base on the sample match (the LAN lobby's Host plays it on the first map of the missions list):
// a start area for each team and three bases, all in that mode's mask alone, so no other mode sees them.
void AddSampleCaptureTheBase(MapEditor& registry)
{
    constexpr uint32_t kBaseModeBit = 64;
    constexpr float kTeamOffset = 150.0f, kTeamRadius = 40.0f; // world units
    for (int team = 0; team < 2; ++team)
    {
        SpawnPointDef* spawn = new SpawnPointDef();
        spawn->SetName(team == 0 ? "ctb_start_team0" : "ctb_start_team1");
        spawn->team = static_cast<int8_t>(team);
        spawn->spawnType = SpawnPointDef::SPAWN_BASE;
        spawn->customSpawnIndex = 0;
        spawn->spawnMask = kBaseModeBit;
        spawn->SetScaleVector(Vector3(kTeamRadius, kTeamRadius, kTeamRadius));
        spawn->SetPosition(Vector3(team == 0 ? -kTeamOffset : kTeamOffset, kSampleBaseHeight, 0.0f));
        registry.AddDef(spawn);
    }
    const struct
    {
        const char* name;
        float x, z;
    } bases[] = {{"ctb_base_west", -110.0f, -70.0f}, {"ctb_base_north", 0.0f, 110.0f}, {"ctb_base_east", 110.0f, -70.0f}};
    for (const auto& b : bases)
    {
        GameBaseDef* base = new GameBaseDef();
        base->SetName(b.name);
        base->team = 126;
        base->spawnMask = kBaseModeBit;
        base->customIndex = 0;
        base->resourcesGain = 1.0f;
        base->radius = 25.0f;
        base->maxInfluence = 15.0f;
        base->SetPosition(Vector3(b.x, kSampleBaseHeight, b.z));
        registry.AddDef(base);
    }
}

// The match's definitions: the player's slot, boxes of both teams that differ in how they are made at the
// start (not spawned, from checkpoint 3 only, in another mode's mask) and two map points.
MapEditor* MakeSampleDefinitions()
{
    MapEditor* registry = new MapEditor();
    AddSamplePlayer(*registry, Vector3(0.0f, kSampleBaseHeight, 0.0f));
    const struct
    {
        const char* name;
        int team;
        bool atStart;
        int checkpoint;
        uint32_t mask;
        float x, z;
    } boxes[] = {
        {"box_001", 0, true, -1, 1, 20.0f, 10.0f},  {"box_002", 1, true, -1, 1, -20.0f, 10.0f},
        {"box_003", 1, false, -1, 1, -20.0f, -10.0f}, {"box_004", 1, true, 3, 1, 20.0f, -10.0f},
        {"box_005", 0, true, -1, 2, 0.0f, 30.0f},
    };
    for (const auto& b : boxes)
    {
        ObjectDef* box = new ObjectDef();
        box->SetName(b.name);
        box->team = static_cast<int8_t>(b.team);
        box->startLife = box->maxLife = 100.0f;
        box->spawnAtStart = b.atStart;
        box->checkpoint = b.checkpoint;
        box->spawnMask = b.mask;
        box->SetPosition(Vector3(b.x, kSampleBaseHeight, b.z));
        box->showOnMap = true; // marked on the HUD's minimap
        registry->AddDef(box);
    }
    for (int i = 0; i < 2; ++i)
    {
        MapPointDef* point = new MapPointDef();
        char name[32];
        std::snprintf(name, sizeof(name), "point_%03d", i + 1);
        point->SetName(name);
        point->SetPosition(Vector3(i == 0 ? -40.0f : 40.0f, kSampleBaseHeight, 0.0f));
        registry->AddDef(point);
    }
    AddSamplePathsAndMarkers(*registry);
    AddStaticWorldDefinitions(*registry);
    AddScriptedTargets(*registry);
    AddSampleTanks(*registry);
    AddSampleVehicles(*registry);
    AddSampleTrain(*registry);
    AddSampleLightsAndEffects(*registry);
    AddSampleTunnels(*registry);
    AddSampleCaptureTheBase(*registry);
    AddSampleAirplane(*registry);
    return registry;
}

} // namespace

void DatagenSampleTerrainMap(MapDocument& document, const char* title, const char* navigationFile)
{
    std::strcpy(document.title, title);
    std::strcpy(document.terrainFolder, "sample");
    std::strcpy(document.navigationFile, navigationFile);
    std::strcpy(document.ambientSound, "sample_meadow"); // data/sounds/ambient/sample_meadow.wav
    document.terrain = new MapTerrainRecord();
    MapTerrainRecord& t = *document.terrain;
    t.gridRows = t.gridColumns = 1;
    t.tileSize = kSampleTileSize;
    t.position = Vector3(0.0f, kSampleBaseHeight, 0.0f);
    t.terrainTextureCount = 1;
    std::strcpy(t.terrainTextureNames[0], "terrain/sample/color.png");
    t.heightmapCount = 1;
    std::strcpy(t.heightmapNames[0], "terrain/sample/heightmap.raw");
    t.detailTextureCount = 5;
    for (int i = 0; i < 5; ++i)
    {
        std::snprintf(t.detailTextureNames[i], sizeof(t.detailTextureNames[i]), "terrain/sample/detail%d.png", i);
        t.detailTilings[i][0] = 64.0f;
    }
    std::strcpy(t.lightmapName, "terrain/sample/lightmap.png");
    std::strcpy(t.furtherNames[2], "terrain/sample/fx_map.bit");
    // No grass unless the map asks for it (the record's default names a mask that is not generated).
    t.grassMaskName[0] = 0;
    t.grassTextureName[0] = 0;
    document.settings = new MapEnvironmentRecord();
    std::strcpy(document.settings->cloudTexture, "data/sky/sample_match_sky.tga");
    std::strcpy(document.settings->lightingTexture, "data/sky/sample_match_IBL.raw");
    // The sky's usual cloud drift; no weather.
    document.settings->SetCloudSpeed(SKY_DEFAULT_CLOUD_SPEED);
}

bool DatagenWriteMapDocument(MapDocument& document, const std::string& path)
{
    DataBufferExpandable out(4096);
    return document.Write(out) && DatagenWriteFile(path, out.GetData(), size_t(out.GetPos()));
}

bool DatagenCopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && DatagenWriteFile(to, bytes.data(), bytes.size());
}

bool DatagenWriteMapTitle(const DatagenContext& ctx, const char* map, const std::u16string& english,
                          const std::u16string& french)
{
    const std::string folder = ctx.dataDir + "localization/" + map;
    std::u16string id(map, map + std::strlen(map)); // map names are ASCII
    id += u"_title";
    const std::string ids = DatagenEncodeStrTable({id}, 1);
    const std::string en = DatagenEncodeStrTable({english}, 2);
    const std::string fr = DatagenEncodeStrTable({french}, 1);
    return DatagenWriteFile(folder + "_ID.str", ids.data(), ids.size()) &&
           DatagenWriteFile(folder + "_EN.str", en.data(), en.size()) &&
           DatagenWriteFile(folder + "_FR.str", fr.data(), fr.size());
}

bool DatagenAddMission(const DatagenContext& ctx, const char* name, Serializable* mission)
{
    const std::string folder = ctx.dataDir + "configs/missions/";
    std::string list;
    {
        std::ifstream in(folder + "missions.lst", std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string entry = std::string(name) + "\r\n";
    return DatagenWriteRecord(mission, folder + name + ".cfg") &&
           (list.find(entry) != std::string::npos || DatagenWriteText(folder + "missions.lst", list + entry));
}

bool DatagenListMapMission(const DatagenContext& ctx, const char* map, const char* types)
{
    RegisterGamePrototypes();
    MapInfoCfg mission;
    mission.SetDefaults();
    mission.type = StrDup(types);
    mission.scriptType = -1; // EDT: a map without a mission script
    mission.strTitle = StrDup((std::string(map) + "_title").c_str());
    mission.edt = StrDup(map);
    mission.region = RegionFromMapName(map);
    return DatagenAddMission(ctx, map, &mission);
}

namespace
{
bool WriteMapFile(const std::string& path)
{
    MapDocument document;
    DatagenSampleTerrainMap(document, "Sample match", "sample_match.nav");
    std::strcpy(document.mapEffectTexture, "data/models/fx/nature.tga"); // the creatures' nature texture
    // A sea colour of the map's own, not the water's built-in one, so that its hand-over shows.
    MapTerrainRecord& t = *document.terrain;
    t.waterColor[0] = 20.0f;
    t.waterColor[1] = 70.0f;
    t.waterColor[2] = 90.0f;
    // The meadow's grass: the ".bit" mask next to the raw name, and the blades' texture.
    std::strcpy(t.grassMaskName, kSampleGrassMask);
    std::strcpy(t.grassTextureName, kSampleGrassTexture);
    std::strcpy(t.minimapName, kSampleTopView);
    document.definitions = MakeSampleDefinitions();
    AddSampleDestructibleProps(document);
    return DatagenWriteMapDocument(document, path);
}

bool GenerateSampleMatch(const DatagenContext& ctx)
{
    const std::string terrain = ctx.dataDir + "terrain/sample/";
    // The hills height map of the height-map step, under the terrain's own folder.
    std::ifstream in(ctx.dataDir + "maps/heightmaps/hills_k8.raw", std::ios::binary);
    const std::string heights((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (heights.empty() || !DatagenWriteFile(terrain + "heightmap.raw", heights.data(), heights.size()))
        return false;
    bool ok = WriteGridTexture(terrain + "color.png", 96, 130, 70) &&
              WriteGridTexture(terrain + "lightmap.png", 230, 230, 230) && WriteFxMap(terrain + "fx_map.bit") &&
              WriteGrassMasks(terrain + "grass_mask.bit", terrain + "grass_raw.raw") &&
              WriteGrassTexture(terrain + "grass_tex.png") &&
              WriteTopView(terrain + "topview.png");
    for (int i = 0; i < 5 && ok; ++i)
        ok = WriteGridTexture(terrain + "detail" + std::to_string(i) + ".png", uint8_t(120 + 20 * i), 120, 100);
    // The definitions read their models from the data written so far.
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    ok = ok && WriteMapFile(ctx.dataDir + "maps/edt/sample_match.edt");
    ResetModels();
    FileSystem::Reset();
    ok = ok && DatagenWriteText(ctx.dataDir + "configs/missions/missions.lst", "sample_match\r\n");
    MapInfoCfg mission;
    mission.SetDefaults();
    mission.type = StrDup("FRE");
    mission.scriptType = -1; // EDT: a map without a mission script
    mission.strTitle = StrDup("sample_match_title");
    mission.edt = StrDup("sample_match");
    mission.region = 1;
    DataBufferExpandable text(1024);
    SerializatorTXT serializer(0);
    ok = ok && serializer.Write(&mission, &text) &&
         DatagenWriteFile(ctx.dataDir + "configs/missions/sample_match.cfg", text.GetData(), size_t(text.GetPos()));
    const std::vector<std::u16string> ids = {u"sample_match_title", u"sample_match_briefing"};
    const std::vector<std::u16string> en = {u"Sample match", u"Drive the hills around the plateau."};
    const std::string folder = ctx.dataDir + "localization/";
    const std::string idFile = DatagenEncodeStrTable(ids, 1);
    const std::string enFile = DatagenEncodeStrTable(en, 2);
    const std::string frFile = DatagenEncodeStrTable(en, 1);
    return ok && DatagenWriteFile(folder + "sample_match_ID.str", idFile.data(), idFile.size()) &&
           DatagenWriteFile(folder + "sample_match_EN.str", enFile.data(), enFile.size()) &&
           DatagenWriteFile(folder + "sample_match_FR.str", frFile.data(), frFile.size());
}
} // namespace

// After the height maps it copies.
DATAGEN_STEP(sample_match, 60, GenerateSampleMatch);

GeoTerrain* LoadSampleMatchTerrain()
{
    TerrainBuildParams params;
    params.heightMapFile = "data/terrain/sample/heightmap.raw";
    params.terrainSize = SampleMatch::kTerrainSize;
    params.position = Vector3(0.0f, SampleMatch::kTerrainBase, 0.0f);
    params.centred = true;
    params.withoutGraphics = true;
    return BuildTerrainFromHeightMap(params);
}
