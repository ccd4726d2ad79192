// The sample skirmish: map "maps/edt/sample_skirmish.edt" on the sample match's hills terrain, for the custom
// modes. It holds the shared spawn area of the free-for-all modes (team 126, radius 80, at the centre), the
// start areas of teams 0 and 1 300 m apart, the free-roam start "menu_camera_point" and three props towards the
// rim of the spawn area; for the team modes the two flag bases in front of the start areas (capture the flag),
// three bases paying 1 a second (capture the base), the hill at the centre (king of the hill), a repair pad,
// team 1's mines and mine field, two destructible houses and a breakable one. The map's navigation and spawn
// grid are its own: Recast over the sample ground with the props' and the bases' poles' bodies cut out.
#include "Datagen.h"
#include "SkirmishLayout.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameMap/Script/defs/MineDef.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
constexpr float kSkirmishTileSize = 2000.0f;   // world units, as the sample match
constexpr float kSkirmishBase = -100.0f;       // world units
// What acts or shows on the plateau (the bases' poles and rings, the repair pad's sphere, the mines' and the
// field's triggers, the houses) stands at its height, not below.
constexpr float kSkirmishGround = SampleSkirmish::kGround;
constexpr float kSkirmishAreaRadius = 80.0f;   // world units: the shared spawn area
constexpr float kSkirmishTeamRadius = 40.0f;   // world units: each team's start area
constexpr float kSkirmishTeamOffset = 150.0f;  // world units from the centre: the teams start 300 m apart
constexpr uint32_t kSkirmishAllCustomModes = 3; // mask bits every custom mode shares
constexpr uint32_t kSkirmishHillMode = SampleSkirmish::kHillMode;
constexpr uint32_t kSkirmishBaseMode = SampleSkirmish::kBaseMode;
constexpr uint32_t kSkirmishFlagMode = 128;     // capture the flag's bit
constexpr float kSkirmishFlagRadius = 12.0f;    // world units: a flag base
constexpr float kSkirmishFlagOffset = 110.0f;   // world units from the centre

void SkirmishAddSpawn(MapEditor& registry, const char* name, int team, float x, float z, float radius,
                      int spawnType = SpawnPointDef::SPAWN_BASE, uint32_t mask = kSkirmishAllCustomModes)
{
    SpawnPointDef* spawn = new SpawnPointDef();
    spawn->SetName(name);
    spawn->team = static_cast<int8_t>(team);
    spawn->spawnType = spawnType;
    spawn->customSpawnIndex = 0;
    spawn->spawnMask = mask;
    spawn->SetScaleVector(Vector3(radius, radius, radius));
    spawn->SetPosition(Vector3(x, kSkirmishBase, z));
    registry.AddDef(spawn);
}

MapEditor* SkirmishDefinitions(const GeoTerrain& terrain, std::vector<DatagenNavBox>& obstacles)
{
    MapEditor* registry = new MapEditor();
    SkirmishAddSpawn(*registry, "spawn_ffa", 126, 0.0f, 0.0f, kSkirmishAreaRadius);
    SkirmishAddSpawn(*registry, "spawn_team0", 0, -kSkirmishTeamOffset, 0.0f, kSkirmishTeamRadius);
    SkirmishAddSpawn(*registry, "spawn_team1", 1, kSkirmishTeamOffset, 0.0f, kSkirmishTeamRadius);
    // The flags stand on the navigation mesh (which covers [-128, 128]): computer tanks drive to them by path.
    SkirmishAddSpawn(*registry, "flag_team0", 0, -kSkirmishFlagOffset, 60.0f, kSkirmishFlagRadius,
                     SpawnPointDef::SPAWN_FLAG, kSkirmishFlagMode);
    SkirmishAddSpawn(*registry, "flag_team1", 1, kSkirmishFlagOffset, 60.0f, kSkirmishFlagRadius,
                     SpawnPointDef::SPAWN_FLAG, kSkirmishFlagMode);

    // The bases (one near each start area and one between them) and the hill at the centre.
    // Each base's pole is solid (its body the pole model's "col_body", else "oh_0", at the base's point):
    // the navigation goes round it.
    Model* pole = LoadModel(GameBaseObject::kModelName, false);
    Mesh* poleMesh = pole ? pole->FindMesh("col_body") : nullptr;
    if (!poleMesh && pole)
        poleMesh = pole->FindMesh("oh_0");
    std::unique_ptr<PhysicsShape> poleBody(poleMesh ? PhysicsShape::CreateFromMesh(poleMesh) : nullptr);
    for (const auto& b : SampleSkirmish::kBases)
    {
        GameBaseDef* base = new GameBaseDef();
        base->SetName(b.name);
        base->team = 126;
        base->spawnMask = b.mask;
        base->customIndex = 0;
        base->resourcesGain = 1.0f;
        base->radius = b.radius;
        base->maxInfluence = b.maxInfluence;
        base->SetPosition(Vector3(b.x, kSkirmishGround, b.z));
        registry->AddDef(base);
        if (poleBody)
            DatagenAddBodyBoxes(*poleBody, MakeTranslationMatrix(Vector3(b.x, kSkirmishGround, b.z)), terrain,
                                obstacles);
    }
    BaseRepairDef* pad = new BaseRepairDef();
    pad->SetName("repair_pad");
    pad->team = 126;
    pad->spawnMask = kSkirmishBaseMode | kSkirmishHillMode;
    pad->customSpawnIndex = 0;
    pad->repairSpeed = 10.0f;
    pad->SetPosition(Vector3(0.0f, kSkirmishGround, -120.0f));
    registry->AddDef(pad);

    MapPointDef* start = new MapPointDef();
    start->SetName("menu_camera_point");
    start->floating = false;
    start->SetPosition(Vector3(0.0f, kSkirmishBase, -60.0f));
    start->SetRotation(Vector3(0.0f, 0.0f, 0.0f));
    registry->AddDef(start);

    // The props stand on the ground; each one's body (as the game builds it from the model) is cut out of
    // the navigation.
    for (const SampleSkirmish::Prop& p : SampleSkirmish::kProps)
    {
        GroundObjectDef* def = new GroundObjectDef();
        def->SetName(p.name);
        def->team = 126;
        def->startLife = def->maxLife = 100.0f;
        def->SetModel(LoadModel(p.file));
        // Markers over the object and on the map (with their names).
        def->showOnHud = def->showOnMap = true;
        const Vector3 at(p.x, terrain.GetHeight(p.x, p.z), p.z);
        def->SetPosition(at);
        registry->AddDef(def);
        std::unique_ptr<PhysicsShape> body(CreateShapeFromModel(def->model, false));
        if (body)
            DatagenAddBodyBoxes(*body, MakeTranslationMatrix(at), terrain, obstacles);
    }

    // Team 1's hazards south of the navigation mesh, off every computer tank's route: two land mines and a
    // mine field (a sphere of radius 8), each with an explosion effect.
    const struct
    {
        const char* name;
        float x, z;
    } mines[] = {{"mine_001", -20.0f, -160.0f}, {"mine_002", 20.0f, -160.0f}};
    for (const auto& m : mines)
    {
        MineDef* mine = new MineDef();
        mine->SetName(m.name);
        mine->team = 1;
        mine->water = false;
        mine->radius = 3.0f;
        mine->effect = StrDup("eplosion");
        mine->SetModel(LoadModel("data/models/gameplay/landmine.POD"));
        mine->SetPosition(Vector3(m.x, kSkirmishGround, m.z));
        registry->AddDef(mine);
    }
    MineFieldDef* field = new MineFieldDef();
    field->SetName("minefield_001");
    field->team = 1;
    field->shape = MineFieldDef::SHAPE_SPHERE;
    field->effect = StrDup("eplosion2");
    field->scl = Vector3(8.0f, 8.0f, 8.0f);
    field->SetPosition(Vector3(60.0f, kSkirmishGround, -160.0f));
    registry->AddDef(field);

    // Two houses beside them: one falls to a ruin, the other burns, sinks and vanishes in an explosion.
    const struct
    {
        const char* name;
        float x, z;
        bool ruin;
    } houses[] = {{"house_ruin_001", -80.0f, -165.0f, true}, {"house_vanish_001", 100.0f, -165.0f, false}};
    for (const auto& h : houses)
    {
        BuildingDef* house = new BuildingDef();
        house->SetName(h.name);
        house->team = 126;
        house->startLife = house->maxLife = 100.0f;
        house->SetModel(LoadModel("data/models/buildings/sample_house.POD"));
        if (h.ruin)
            house->destroyedModel = LoadModel("data/models/buildings/sample_house_destroyed.POD");
        house->disapearOnDeath = !h.ruin;
        house->showOnHud = house->showOnMap = true;
        house->SetPosition(Vector3(h.x, kSkirmishGround, h.z));
        registry->AddDef(house);
    }
    // A breakable house west of them: it shatters into a standing ruin, a broken-off roof and loose debris.
    AnimatedBuildingDef* breakable = new AnimatedBuildingDef();
    breakable->SetName("house_gibs_001");
    breakable->team = 126;
    breakable->SetModel(LoadModel("data/models/ground/house_gibs.POD"));
    breakable->SetPosition(Vector3(-120.0f, kSkirmishGround, -190.0f));
    registry->AddDef(breakable);
    return registry;
}

bool WriteSkirmishMap(const std::string& path, const GeoTerrain& terrain, std::vector<DatagenNavBox>& obstacles)
{
    MapDocument document;
    DatagenSampleTerrainMap(document, "Sample skirmish", "sample_skirmish.nav");
    std::strcpy(document.terrain->minimapName, kSampleTopView);
    document.definitions = SkirmishDefinitions(terrain, obstacles);
    return DatagenWriteMapDocument(document, path);
}

bool GenerateSampleSkirmish(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    if (!terrain)
    {
        std::fprintf(stderr, "sample skirmish: no sample terrain\n");
        return false;
    }
    std::vector<DatagenNavBox> obstacles;
    bool ok = WriteSkirmishMap(ctx.dataDir + "maps/edt/sample_skirmish.edt", *terrain, obstacles);
    ResetModels();
    FileSystem::Reset();
    terrain.reset();
    // Every prop and pole is an obstacle (the count shows a model that gave no body).
    const size_t expected = std::size(SampleSkirmish::kBases) + std::size(SampleSkirmish::kProps);
    if (ok && obstacles.size() < expected)
    {
        std::fprintf(stderr, "sample skirmish: %zu obstacles for %zu props and poles\n", obstacles.size(), expected);
        return false;
    }
    ok = ok && DatagenWriteSampleGroundNavigation(ctx, "sample_skirmish", obstacles);
    // The map's own string table (a title only).
    const std::string folder = ctx.dataDir + "localization/";
    const std::string ids = DatagenEncodeStrTable({u"sample_skirmish_title"}, 1);
    const std::string en = DatagenEncodeStrTable({u"Sample skirmish"}, 2);
    const std::string fr = DatagenEncodeStrTable({u"Escarmouche"}, 1);
    return ok && DatagenWriteFile(folder + "sample_skirmish_ID.str", ids.data(), ids.size()) &&
           DatagenWriteFile(folder + "sample_skirmish_EN.str", en.data(), en.size()) &&
           DatagenWriteFile(folder + "sample_skirmish_FR.str", fr.data(), fr.size());
}
// The skirmish's entry at the end of the missions list: a networked match names its map by its place in the
// list, so host and guest must both find it there (at the end, the places of the entries before stay).
bool GenerateSkirmishMission(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    const std::string folder = ctx.dataDir + "configs/missions/";
    std::string list;
    {
        std::ifstream in(folder + "missions.lst", std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    MapInfoCfg mission;
    mission.SetDefaults();
    // Free play (the quick-match page's strip) and every custom kind but last man standing (whose short name
    // is the campaign's): its bases, hill and team spawns serve the team modes.
    mission.type = StrDup("FRE FFA TDM KOH CTB CTF");
    mission.scriptType = -1; // EDT: a map without a mission script
    mission.strTitle = StrDup("sample_skirmish_title");
    mission.edt = StrDup("sample_skirmish");
    mission.region = RegionFromMapName("sample_skirmish");
    DataBufferExpandable text(1024);
    SerializatorTXT serializer(0);
    return serializer.Write(&mission, &text) &&
           DatagenWriteFile(folder + "sample_skirmish.cfg", text.GetData(), size_t(text.GetPos())) &&
           (list.find("sample_skirmish\r\n") != std::string::npos ||
            DatagenWriteText(folder + "missions.lst", list + "sample_skirmish\r\n"));
}
} // namespace

// After the models and the sample terrain's height map.
DATAGEN_STEP(sample_skirmish, 62, GenerateSampleSkirmish);
// After every other step that lists missions.
DATAGEN_STEP(sample_skirmish_mission, 65, GenerateSkirmishMission);
