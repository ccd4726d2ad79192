// The escort, resource gathering and team fight drills on the convoy drills' ground ("sample_convoy": the
// drill ground with navigation over the whole of it). The escort: "sample_drill_escort", whose route is
// generated from a seed, and "sample_drill_escort_layout" on the stored route
// "data/missions/sample_drill_escort_layout.cfg". The gathering: "sample_drill_gather" and
// "sample_drill_gather_layout" on "data/missions/sample_drill_gather_layout.cfg" (two homes and nine resource
// points across the plateau). The team fight's stored layout for this ground,
// "data/missions/sample_drill_fight_layout.cfg" (a centre and its wave points), which the drill maps' "3_fight"
// files copy as the escort's "0_escort" files copy its route. With them the gathering's models: the mine
// "models/objects/mines/dl_mine.POD" and the four home buildings "oh_dl_ind-build_*.POD", each with a texture of
// its own. The drill map "sample_drill" gets the convoy ground's spawn grid.
// The race: the map "sample_race" (the same ground and navigation, its props layer holding the parked car's kind
// for the cars the race lines its course with), "sample_drill_race", whose course is generated from a seed, and
// "sample_drill_race_layout" on the stored course "data/missions/sample_drill_race_layout.cfg"; the parked car
// "models/vehicles/car_dacia1300_beige.POD" with a texture of its own.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

void AddSamplePlayer(MapEditor& registry, const Vector3& at); // SampleTankGen.cpp

namespace mission_drills_gen
{
constexpr float kPi = 3.14159265359f;

// The stored escort route: the start, three leg ends and the end, some 1000 units across the ground from the
// south-west (the first part of the convoy drill's route, which lies on the mesh).
const Vector3 kEscortRoute[] = {{-560, 0, -300}, {-330, 0, -190}, {-90, 0, -230}, {140, 0, -80}, {370, 0, -20}};
constexpr int kEscortSeed = 212;

// The gathering's homes, 800 apart across the plateau, and its nine resources between them.
const Vector3 kHomes[2] = {{-430, 0, 20}, {370, 0, 20}};
constexpr int kGatherSeed = 57;

// The team fight's centre and its six wave points 200 units round it.
const Vector3 kFightCentre = {-30, 0, 10};
constexpr int kFightSeed = 4242;

Vector3 Ground(GeoTerrain& terrain, float x, float z) { return Vector3(x, std::max(0.0f, terrain.GetHeight(x, z)), z); }

void AddPoint(SArray<SerializableVector3>& list, const Vector3& value)
{
    auto* point = new SerializableVector3();
    point->value = value;
    list.PushItem(point);
}

// As the escort stores its layout: "vectors" the fine route ((x, z) in x and y), "vectors2" the start, the leg
// ends and the end on the ground.
bool WriteEscortLayout(GeoTerrain& terrain, const std::string& path)
{
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_ESCORT;
    const int count = int(sizeof(kEscortRoute) / sizeof(kEscortRoute[0]));
    params.start = Ground(terrain, kEscortRoute[0].x, kEscortRoute[0].z);
    params.end = Ground(terrain, kEscortRoute[count - 1].x, kEscortRoute[count - 1].z);
    params.randSeed = kEscortSeed;
    params.aux = 0;
    for (int i = 0; i < count; ++i)
    {
        AddPoint(params.vectors2, Ground(terrain, kEscortRoute[i].x, kEscortRoute[i].z));
        if (i + 1 == count)
            break;
        // Four fine points per leg.
        for (int k = 0; k < 4; ++k)
        {
            const Vector3 a = kEscortRoute[i], b = kEscortRoute[i + 1];
            const float t = float(k) / 4.0f;
            AddPoint(params.vectors, Vector3(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, 0.0f));
        }
    }
    return DatagenWriteRecord(&params, path);
}

// As the gathering stores its layout: "start" home 0, "end" home 1, "vectors" the nine resource points.
bool WriteGatherLayout(GeoTerrain& terrain, const std::string& path)
{
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_GATHER;
    params.start = Ground(terrain, kHomes[0].x, kHomes[0].z);
    params.end = Ground(terrain, kHomes[1].x, kHomes[1].z);
    params.randSeed = kGatherSeed;
    params.aux = 0;
    const float cx = (kHomes[0].x + kHomes[1].x) * 0.5f, cz = (kHomes[0].z + kHomes[1].z) * 0.5f;
    for (int i = 0; i < 9; ++i)
    {
        // A 3 x 3 field, 120 units apart along the axis and 60 across it.
        const float along = float(i % 3 - 1) * 120.0f, across = float(i / 3 - 1) * 60.0f;
        AddPoint(params.vectors, Ground(terrain, cx + along, cz + across));
    }
    return DatagenWriteRecord(&params, path);
}

// As the team fight stores its layout: "start" the centre, "end" nothing, one entry per wave point. Six points
// are stored; a stored fight plays the first three.
bool WriteFightLayout(GeoTerrain& terrain, const std::string& path)
{
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_TDM;
    params.start = Ground(terrain, kFightCentre.x, kFightCentre.z);
    params.end = Vector3();
    params.randSeed = kFightSeed;
    params.aux = 0;
    for (int i = 0; i < 6; ++i)
    {
        const float a = float(i) * 2.0f * kPi / 6.0f;
        AddPoint(params.vectors, Ground(terrain, kFightCentre.x + 200.0f * std::cos(a), kFightCentre.z + 200.0f * std::sin(a)));
    }
    return DatagenWriteRecord(&params, path);
}

// The stored race course: the escort's road across the ground, as the race stores it ("vectors": (x, z, 0)).
constexpr int kRaceSeed = 37;
constexpr const char* kCarModel = "data/models/vehicles/car_dacia1300_beige.POD";

bool WriteRaceLayout(GeoTerrain& terrain, const std::string& path)
{
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_RACE;
    const int count = int(sizeof(kEscortRoute) / sizeof(kEscortRoute[0]));
    params.start = Ground(terrain, kEscortRoute[0].x, kEscortRoute[0].z);
    params.end = Ground(terrain, kEscortRoute[count - 1].x, kEscortRoute[count - 1].z);
    params.randSeed = kRaceSeed;
    params.aux = 0;
    for (int i = 0; i < count; ++i)
        AddPoint(params.vectors, Vector3(kEscortRoute[i].x, kEscortRoute[i].z, 0.0f));
    return DatagenWriteRecord(&params, path);
}

// The race's map: the convoy ground with its navigation, the player, and the parked car's kind in the props
// layer (no car stands there until a race places them).
bool WriteRaceMap(const DatagenContext& ctx, GeoTerrain& terrain)
{
    const std::string edt = ctx.dataDir + "maps/edt/";
    MapDocument document;
    DatagenSampleTerrainMap(document, "Race drill", "sample_race.nav");
    auto* registry = new MapEditor();
    AddSamplePlayer(*registry, Vector3(0.0f, terrain.GetHeight(0.0f, 0.0f) + 1.0f, 0.0f));
    document.definitions = registry;
    if (!document.props)
        document.props = new EnvPropsLayer();
    auto* kind = new EnvLODModelProperties();
    kind->fileName = kCarModel;
    kind->displayName = kCarModel;
    kind->material = ENVTYPE_METAL;
    kind->destroyKind = 0;
    kind->UpdateNameHash();
    kind->index = document.props->kinds.Length();
    document.props->kinds.Add(kind);
    bool ok = DatagenWriteMapDocument(document, edt + "sample_race.edt") &&
              DatagenCopyFile(edt + "sample_convoy.nav", edt + "sample_race.nav") &&
              DatagenCopyFile(edt + "sample_convoy.rsm", edt + "sample_race.rsm");
    const std::string texts = ctx.dataDir + "localization/";
    for (const char* language : {"_ID.str", "_EN.str", "_FR.str"})
        ok = ok && DatagenCopyFile(texts + "sample_campaign" + language, texts + "sample_race" + language);
    return ok;
}

// The parked car: a body, a cabin and four wheels, 4 long and 1.6 wide, in a beige texture of its own.
bool WriteCarModel(const DatagenContext& ctx)
{
    const uint8_t beige[3] = {214, 196, 150};
    const std::string folder = "models/vehicles/";
    bool ok = DatagenWritePartTextures(ctx.dataDir + folder + "car_dacia1300_beige", beige);
    std::vector<ShapeMesh> shapes = {DatagenShapeAt(MakeBoxShape("body", 1.6f, 0.7f, 4.2f), 0, 0.65f, 0),
                                     DatagenShapeAt(MakeBoxShape("cabin", 1.4f, 0.6f, 2.0f), 0, 1.3f, 0.2f)};
    for (int w = 0; w < 4; ++w)
        shapes.push_back(DatagenShapeAt(MakeBoxShape("wheel", 0.25f, 0.6f, 0.6f), w % 2 ? 0.75f : -0.75f, 0.3f,
                                        w / 2 ? 1.3f : -1.3f));
    for (ShapeMesh& shape : shapes)
        shape.texture = "car_dacia1300_beige_D.tga";
    return ok && DatagenSavePod(ctx, folder + "car_dacia1300_beige.POD", DatagenShapeScene(shapes, {}));
}

bool WriteMissions(const DatagenContext& ctx)
{

    const DatagenDrillEntry rows[] = {{"sample_drill_escort", nullptr, 0},
                                      {"sample_drill_escort_layout", "sample_drill_escort_layout.cfg", 0},
                                      {"sample_drill_gather", nullptr, 5},
                                      {"sample_drill_gather_layout", "sample_drill_gather_layout.cfg", 5}};
    const DatagenDrillEntry race[] = {{"sample_drill_race", nullptr, 6},
                                      {"sample_drill_race_layout", "sample_drill_race_layout.cfg", 6}};
    return DatagenAddDrillEntries(ctx, "sample_convoy", rows, std::size(rows)) &&
           DatagenAddDrillEntries(ctx, "sample_race", race, std::size(race));
}

// The mine: a flat drum with a cap, 1.6 across, in a texture of its own.
bool WriteMineModel(const DatagenContext& ctx)
{
    const uint8_t olive[3] = {96, 110, 60};
    const std::string folder = "models/objects/mines/";
    bool ok = DatagenWritePartTextures(ctx.dataDir + folder + "dl_mine", olive);
    ShapeMesh drum = DatagenShapeAt(MakeCylinderShape("body", 0.8f, 0.8f, 0.4f, 12), 0, 0.2f, 0);
    ShapeMesh cap = DatagenShapeAt(MakeCylinderShape("cap", 0.3f, 0.2f, 0.2f, 8), 0, 0.5f, 0);
    drum.texture = cap.texture = "dl_mine_D.tga";
    return ok && DatagenSavePod(ctx, folder + "dl_mine.POD", DatagenShapeScene({drum, cap}, {}));
}

// The four home buildings: a hall with a roof block (and a chimney on two), each with a collision box and a
// texture of its own.
bool WriteHomeModels(const DatagenContext& ctx)
{
    struct Building
    {
        const char* name;
        float w, h, d;
        bool chimney;
        uint8_t colour[3];
    };
    const Building buildings[] = {{"oh_dl_ind-build_15", 16, 8, 12, true, {150, 120, 90}},
                                  {"oh_dl_ind-build_11", 12, 10, 12, false, {120, 130, 140}},
                                  {"oh_dl_ind-build_03", 18, 6, 10, true, {140, 140, 110}},
                                  {"oh_dl_ind-build_02", 10, 12, 10, false, {160, 110, 100}}};
    const std::string folder = "models/doomland/models/doomland_buildings/";
    bool ok = true;
    for (const Building& b : buildings)
    {
        ok = ok && DatagenWritePartTextures(ctx.dataDir + folder + b.name, b.colour);
        const std::string texture = std::string(b.name) + "_D.tga";
        std::vector<ShapeMesh> shapes = {
            DatagenShapeAt(MakeBoxShape("body", b.w, b.h, b.d), 0, b.h / 2, 0),
            DatagenShapeAt(MakeBoxShape("roof", b.w * 0.8f, 1.0f, b.d * 0.8f), 0, b.h + 0.5f, 0),
            DatagenShapeAt(MakeBoxShape("body_collision", b.w, b.h, b.d), 0, b.h / 2, 0),
        };
        if (b.chimney)
            shapes.push_back(DatagenShapeAt(MakeCylinderShape("chimney", 0.7f, 0.6f, 5.0f, 8), b.w * 0.3f, b.h + 2.5f, 0));
        for (ShapeMesh& s : shapes)
            s.texture = texture;
        ok = ok && DatagenSavePod(ctx, folder + b.name + ".POD", DatagenShapeScene(shapes, {}));
    }
    return ok;
}

bool GenerateMissionDrills(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    FileSystem::Reset();
    if (!terrain)
    {
        std::fprintf(stderr, "mission drills: no sample terrain\n");
        return false;
    }
    // The team fight's drill map "sample_drill" is the same ground with navigation over its middle only: its
    // waves, placed 400 units beyond the centre, take the nearest dry spawn place there (the convoy ground's
    // spawn grid) and come in from the mesh's edge, not from the sample match's spawn places beside the player.
    const std::string edt = ctx.dataDir + "maps/edt/";
    const bool navigation = DatagenCopyFile(edt + "sample_convoy.rsm", edt + "sample_drill.rsm");
    // The drill's entry in the missions list plays its stored fight, the one its drills page file holds.
    const bool fight = DatagenCopyFile(ctx.dataDir + "configs/missions/scripted/sample_drill/3_fight/1.cfg",
                                       ctx.dataDir + "missions/sample_drill_layout.cfg");
    const std::string missions = ctx.dataDir + "missions/";
    return navigation && fight && WriteEscortLayout(*terrain, missions + "sample_drill_escort_layout.cfg") &&
           WriteGatherLayout(*terrain, missions + "sample_drill_gather_layout.cfg") &&
           WriteFightLayout(*terrain, missions + "sample_drill_fight_layout.cfg") && WriteMineModel(ctx) &&
           WriteHomeModels(ctx) && WriteRaceLayout(*terrain, missions + "sample_drill_race_layout.cfg") &&
           WriteRaceMap(ctx, *terrain) && WriteCarModel(ctx) && WriteMissions(ctx);
}
} // namespace mission_drills_gen

// After the convoy drills (whose ground its missions play on), before the drill maps (which copy its layouts).
DATAGEN_STEP(mission_drills, 64, mission_drills_gen::GenerateMissionDrills);
