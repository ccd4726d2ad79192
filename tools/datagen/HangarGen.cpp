// The hangar behind the menus: its map "maps/edt/hangar.edt" (no terrain: the hangar floor stands on the
// ground plane) with the tank spots "menu_tank_spot_0".."5", the target spots
// "menu_assemble_target_tank_1".."5", the assembly views' look point "menu_assemble_cam_look" and the floor
// and walls, a ground object whose model "models/hangar/spawn_base.POD" names the spawn base; the sky of the
// sample match. Its ambience (the soot effect, "data/sounds/ambient/Menu.wav") comes from the particle and
// sound steps.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace hangar_gen
{
constexpr float kSpotHeight = 4.0f;      // world units: the look point lies 3 below, at the tank's middle
constexpr float kSpotSpacing = 12.0f;    // world units between the tank spots
constexpr float kTargetDistance = 45.0f; // world units ahead of spot 0
constexpr float kFloorSide = 160.0f;     // world units
constexpr float kSpotYaw = 0.0f;         // radians: the tanks face the target spots

bool WriteSpawnBase(const DatagenContext& ctx)
{
    PodScene scene;
    const float half = kFloorSide * 0.5f;
    AddPodMeshNode(scene, DatagenShapeAt(MakeBoxShape("spawn_base_floor", kFloorSide, 0.5f, kFloorSide), 0, -0.25f, 0));
    AddPodMeshNode(scene, DatagenShapeAt(MakeBoxShape("spawn_base_wall_n", kFloorSide, 14.0f, 1.0f), 0, 7.0f, -half));
    AddPodMeshNode(scene, DatagenShapeAt(MakeBoxShape("spawn_base_wall_w", 1.0f, 14.0f, kFloorSide), -half, 7.0f, 0));
    AddPodMeshNode(scene, DatagenShapeAt(MakeBoxShape("spawn_base_pad", 10.0f, 0.2f, 10.0f), 0, 0.1f, 0));
    AddPodMeshNode(scene, DatagenShapeAt(MakeCylinderShape("spawn_base_drum", 1.2f, 1.2f, 3.0f, 16), 9.0f, 0, -6.0f));
    AddPodMeshNode(scene, DatagenShapeAt(MakeBoxShape("spawn_base_crate", 3.0f, 3.0f, 3.0f), -9.0f, 1.5f, -4.0f));
    return DatagenSavePod(ctx, "models/hangar/spawn_base.POD", scene);
}

MapPointDef* Point(MapEditor& registry, const char* name, const Vector3& at, float yaw)
{
    MapPointDef* point = new MapPointDef();
    point->SetName(name);
    point->floating = false;
    point->spawnAtStart = false; // a marker: no object of its own
    point->SetPosition(at);
    point->SetRotation(Vector3(0.0f, yaw, 0.0f));
    registry.AddDef(point);
    return point;
}

MapEditor* MakeHangarDefinitions()
{
    MapEditor* registry = new MapEditor();
    char name[64];
    for (int j = 0; j < 6; ++j)
    {
        std::snprintf(name, sizeof(name), "menu_tank_spot_%d", j);
        Point(*registry, name, Vector3(kSpotSpacing * float(j), kSpotHeight, 0.0f), kSpotYaw);
    }
    for (int i = 1; i <= 5; ++i)
    {
        std::snprintf(name, sizeof(name), "menu_assemble_target_tank_%d", i);
        Point(*registry, name, Vector3(-24.0f + 12.0f * float(i - 1), 0.0f, -kTargetDistance), 0.0f);
    }
    Point(*registry, "menu_assemble_cam_look", Vector3(0.0f, kSpotHeight + 1.0f, 0.0f), kSpotYaw + 0.5f);
    GroundObjectDef* base = new GroundObjectDef();
    base->SetName("spawn_base_001");
    base->team = 126;
    base->startLife = base->maxLife = 100.0f;
    base->SetModel(LoadModel("data/models/hangar/spawn_base.POD"));
    registry->AddDef(base);
    return registry;
}

bool GenerateHangar(const DatagenContext& ctx)
{
    if (!WriteSpawnBase(ctx))
        return false;
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    MapDocument document;
    std::strcpy(document.title, "Hangar");
    document.settings = new MapEnvironmentRecord();
    std::strcpy(document.settings->cloudTexture, "data/sky/sample_match_sky.tga");
    std::strcpy(document.settings->lightingTexture, "data/sky/sample_match_IBL.raw");
    document.definitions = MakeHangarDefinitions();
    DataBufferExpandable out(4096);
    const bool ok = document.Write(out) &&
                    DatagenWriteFile(ctx.dataDir + "maps/edt/hangar.edt", out.GetData(), size_t(out.GetPos()));
    ResetModels();
    FileSystem::Reset();
    return ok;
}
} // namespace hangar_gen

// After the models, the sky and the sample match.
DATAGEN_STEP(hangar, 63, hangar_gen::GenerateHangar);
