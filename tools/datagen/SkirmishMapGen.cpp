// The sample skirmish: map "maps/edt/sample_skirmish.edt" on the sample match's hills terrain, for the custom
// modes. It holds the shared spawn area of the free-for-all modes (team 126, radius 80, at the centre), the
// start areas of teams 0 and 1 300 m apart, the free-roam start "menu_camera_point" and a few props; for the
// team modes the two flag bases in front of the start areas (capture the flag), three bases paying 1 a second
// (capture the base), the hill at the centre (king of the hill), a repair pad, team 1's mines and mine field
// two destructible houses and a breakable one. The
// ground is the sample match's, so its navigation and spawn grid are the sample match's too (copied under
// this map's name).
#include "Datagen.h"

#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameMap/Script/defs/MineDef.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr float kSkirmishTileSize = 2000.0f;   // world units, as the sample match
constexpr float kSkirmishBase = -100.0f;       // world units
// The hills ground's plateau round the centre lies at this height (world units): what acts or shows where it
// stands (the bases' poles and rings, the repair pad's sphere, the mines' and the field's triggers, the
// houses) stands on it, not below.
constexpr float kSkirmishGround = 20.0f;
constexpr float kSkirmishAreaRadius = 80.0f;   // world units: the shared spawn area
constexpr float kSkirmishTeamRadius = 40.0f;   // world units: each team's start area
constexpr float kSkirmishTeamOffset = 150.0f;  // world units from the centre: the teams start 300 m apart
constexpr uint32_t kSkirmishAllCustomModes = 3; // mask bits every custom mode shares
constexpr uint32_t kSkirmishHillMode = 32;      // king of the hill's bit
constexpr uint32_t kSkirmishBaseMode = 64;      // capture the base's bit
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

MapEditor* SkirmishDefinitions()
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

    // The bases: one near each start area and one between them; the hill at the centre.
    const struct
    {
        const char* name;
        float x, z, radius, maxInfluence;
        uint32_t mask;
    } bases[] = {
        {"base_west", -110.0f, -70.0f, 25.0f, 15.0f, kSkirmishBaseMode},
        {"base_north", 0.0f, 110.0f, 25.0f, 15.0f, kSkirmishBaseMode},
        {"base_east", 110.0f, -70.0f, 25.0f, 15.0f, kSkirmishBaseMode},
        {"hill", 0.0f, -10.0f, 30.0f, 30.0f, kSkirmishHillMode},
    };
    for (const auto& b : bases)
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

    const struct
    {
        const char* name;
        const char* file;
        float x, z;
    } props[] = {
        {"bunker_001", "data/models/ground/bunker.POD", 40.0f, 30.0f},
        {"rocks_001", "data/models/ground/rocks.POD", -40.0f, -30.0f},
        {"bunker_002", "data/models/ground/bunker.POD", -60.0f, 50.0f},
    };
    for (const auto& p : props)
    {
        GroundObjectDef* def = new GroundObjectDef();
        def->SetName(p.name);
        def->team = 126;
        def->startLife = def->maxLife = 100.0f;
        def->SetModel(LoadModel(p.file));
        // Markers over the object and on the map (with their names).
        def->showOnHud = def->showOnMap = true;
        // Below the ground for now: the map's navigation is the sample match's, which knows nothing of them, so
        // computer tanks would plan straight through a bunker and stall against it.
        def->SetPosition(Vector3(p.x, kSkirmishBase, p.z));
        registry->AddDef(def);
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

bool WriteSkirmishMap(const std::string& path)
{
    MapDocument document;
    DatagenSampleTerrainMap(document, "Sample skirmish", "sample_skirmish.nav");
    std::strcpy(document.terrain->minimapName, kSampleTopView);
    document.definitions = SkirmishDefinitions();
    return DatagenWriteMapDocument(document, path);
}

bool GenerateSampleSkirmish(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    bool ok = WriteSkirmishMap(ctx.dataDir + "maps/edt/sample_skirmish.edt");
    ResetModels();
    FileSystem::Reset();
    const std::string edt = ctx.dataDir + "maps/edt/";
    ok = ok && DatagenCopyFile(edt + "sample_match.nav", edt + "sample_skirmish.nav") &&
         DatagenCopyFile(edt + "sample_match.rsm", edt + "sample_skirmish.rsm");
    // The map's own string table (a title only).
    return ok && DatagenWriteMapTitle(ctx, "sample_skirmish", u"Sample skirmish", u"Escarmouche");
}
// The skirmish's entry at the end of the missions list: a networked match names its map by its place in the
// list, so host and guest must both find it there (at the end, the places of the entries before stay).
bool GenerateSkirmishMission(const DatagenContext& ctx)
{
    // Free play (the quick-match page's strip) and every custom kind but last man standing (whose short name
    // is the campaign's): its bases, hill and team spawns serve the team modes.
    return DatagenListMapMission(ctx, "sample_skirmish", "FRE FFA TDM KOH CTB CTF");
}
} // namespace

// After the sample match's navigation, whose files it copies.
DATAGEN_STEP(sample_skirmish, 62, GenerateSampleSkirmish);
// After every other step that lists missions.
DATAGEN_STEP(sample_skirmish_mission, 65, GenerateSkirmishMission);
