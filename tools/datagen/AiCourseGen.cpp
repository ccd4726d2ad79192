// The AI course: map "maps/edt/sample_ai_course.edt" on the flat ground flat_k7 (AiCourseLayout.h), with its
// wall boxes as ground objects (one box model per wall size, its hull the same box), the team spawn areas, the
// free-roam start, the player's tank in a corner and four computer tanks of the medium sample build, two per
// team, each team with one hunter (DefaulAIAction 3) and one that wanders (2) or guards (0); its navigation "sample_ai_course.nav" is Recast over the ground and the boxes, with the pond's
// polygons flagged as water only.
#include "AiCourseLayout.h"
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// SampleTankGen.cpp: the player's tank of the medium sample build, and a computer tank of a sample build.
void AddSamplePlayer(MapEditor& registry, const Vector3& at);
void AddSampleComputerTank(MapEditor& registry, const char* name, int team, const Vector3& at, const char* build,
                           int defaultAiAction);

namespace
{
constexpr uint32_t kCourseAllModes = 0xFFFFFFFFu;

bool WriteCourseModels(const DatagenContext& ctx)
{
    const uint8_t concrete[3] = {150, 150, 140};
    bool ok = DatagenWritePartTextures(ctx.dataDir + "models/ground/course_wall", concrete);
    for (const AiCourse::Box& b : AiCourse::kWalls)
    {
        const float w = b.x1 - b.x0, d = b.z1 - b.z0, h = AiCourse::kWallHeight;
        // Standing on its origin, centred in x and z; the hull is the same box. The walls share a concrete
        // texture of their own (the meshes would otherwise draw with whatever texture was bound before).
        ShapeMesh body = DatagenShapeAt(MakeBoxShape("body", w, h, d), 0, h / 2, 0);
        ShapeMesh hull = DatagenShapeAt(MakeBoxShape("body_collision", w, h, d), 0, h / 2, 0);
        body.texture = hull.texture = "course_wall_D.tga";
        ok = ok && DatagenSavePod(ctx, std::string("models/ground/") + b.model, DatagenShapeScene({body, hull}, {}));
    }
    return ok;
}

void AddCourseSpawn(MapEditor& registry, const char* name, int team, float x, float y, float z, float radius)
{
    SpawnPointDef* spawn = new SpawnPointDef();
    spawn->SetName(name);
    spawn->team = static_cast<int8_t>(team);
    spawn->spawnType = SpawnPointDef::SPAWN_BASE;
    spawn->customSpawnIndex = 0;
    spawn->spawnMask = kCourseAllModes;
    spawn->SetScaleVector(Vector3(radius, radius, radius));
    spawn->SetPosition(Vector3(x, y, z));
    registry.AddDef(spawn);
}

MapEditor* CourseDefinitions(float ground)
{
    MapEditor* registry = new MapEditor();
    AddCourseSpawn(*registry, "spawn_ffa", 126, -120.0f, ground, -60.0f, 30.0f);
    for (const AiCourse::Spot& s : AiCourse::kTeamSpawns)
        AddCourseSpawn(*registry, s.team == 0 ? "spawn_team0" : "spawn_team1", s.team, s.x, ground, s.z, 20.0f);
    int index = 0;
    for (const AiCourse::Box& b : AiCourse::kWalls)
    {
        GroundObjectDef* def = new GroundObjectDef();
        char name[32];
        std::snprintf(name, sizeof(name), "course_wall_%03d", ++index);
        def->SetName(name);
        def->team = 126;
        def->startLife = def->maxLife = 100000.0f;
        def->SetModel(LoadModel((std::string("data/models/ground/") + b.model).c_str()));
        def->SetPosition(Vector3((b.x0 + b.x1) / 2, ground, (b.z0 + b.z1) / 2));
        registry->AddDef(def);
    }
    MapPointDef* start = new MapPointDef();
    start->SetName("menu_camera_point");
    start->floating = false;
    start->SetPosition(Vector3(-100.0f, ground, 0.0f));
    start->SetRotation(Vector3(0.0f, 0.0f, 0.0f));
    registry->AddDef(start);
    // The player watches from the south-west corner, away from the computer tanks' ways.
    AddSamplePlayer(*registry, Vector3(-140.0f, ground, -120.0f));
    index = 0;
    for (const AiCourse::Spot& t : AiCourse::kTanks)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "course_tank_%03d", index + 1);
        AddSampleComputerTank(*registry, name, t.team, Vector3(t.x, ground, t.z), "sample_medium",
                              AiCourse::kTankActions[index]);
        ++index;
    }
    return registry;
}

bool WriteCourseNavigation(const DatagenContext& ctx, const GeoTerrain& terrain, float ground)
{
    NavGeometrySoup soup;
    NavBuildSettings settings;
    AiCourse::AddNavigationGeometry(terrain, ground, soup, settings);
    Array<uint8_t> file;
    if (!BuildNavigationFile(soup, settings, file))
    {
        std::fprintf(stderr, "ai course: Recast found nothing walkable\n");
        return false;
    }
    return DatagenWriteFile(ctx.dataDir + "maps/edt/sample_ai_course.nav", &file[0], file.Length());
}

bool GenerateAiCourse(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    if (!WriteCourseModels(ctx))
        return false;
    std::unique_ptr<GeoTerrain> terrain(BuildTerrainFromHeightMap(AiCourse::TerrainParams()));
    if (!terrain)
    {
        std::fprintf(stderr, "ai course: no flat_k7 height map\n");
        return false;
    }
    const float ground = terrain->GetHeight(0.0f, 0.0f);

    MapDocument document;
    DatagenSampleTerrainMap(document, "Sample AI course", "sample_ai_course.nav");
    MapTerrainRecord& t = *document.terrain;
    t.tileSize = AiCourse::kTerrainSize;
    t.position = Vector3(0.0f, AiCourse::kTerrainBase, 0.0f);
    std::strcpy(t.heightmapNames[0], AiCourse::kHeightMap + std::strlen("data/"));
    // Grass from a raw mask alone (there is no ".bit" file of that name).
    std::strcpy(t.grassMaskName, kSampleGrassRawMask);
    std::strcpy(t.grassTextureName, kSampleGrassTexture);
    document.definitions = CourseDefinitions(ground);
    bool ok = DatagenWriteMapDocument(document, ctx.dataDir + "maps/edt/sample_ai_course.edt");
    ResetModels();
    ok = ok && WriteCourseNavigation(ctx, *terrain, ground);
    FileSystem::Reset();
    return ok;
}
} // namespace

// After the ground models, the height maps and the sample cards.
DATAGEN_STEP(sample_ai_course, 63, GenerateAiCourse);
