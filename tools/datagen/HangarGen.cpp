// The hangar behind the menus: its map "maps/edt/hangar.edt" (no terrain: the hangar floor stands on the
// ground plane) with the tank spots "menu_tank_spot_0".."5", the target spots
// "menu_assemble_target_tank_1".."5", the assembly views' look point "menu_assemble_cam_look", the builds'
// stands "mapPoint_001".."mapPoint_010" with their look point "glook", and the floor
// and walls, a ground object whose model "models/hangar/spawn_base.POD" (with its textures beside it) names
// the spawn base, with one emissive part ("oh_em_spawn_base_beacon"); the sky of the sample match. Its
// ambience (the soot effect, "data/sounds/ambient/Menu.wav") comes from the particle and sound steps.
// Traffic moves behind the menus: a ground loop round the floor's edge, an air loop above the hangar and a
// water loop on the sea outside it, with their vehicle models "data/models/traffic/traffic_<kind><n>.POD".
#include "Datagen.h"
#include "EnvPropsGen.h"
#include "ShapeSceneGen.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include "stb_image_write.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace hangar_gen
{
// world units: above the highest waves of the sea (amplitude 1) that fills every map, which draws as water
constexpr float kFloorTop = 1.5f;
constexpr float kSpotHeight = kFloorTop + 4.0f; // world units: the look point lies 3 below, at the tank's middle
constexpr float kSpotSpacing = 12.0f;    // world units between the tank spots
constexpr float kTargetDistance = 45.0f; // world units ahead of spot 0
constexpr float kFloorSide = 160.0f;     // world units
constexpr int kStandCount = 10;
constexpr float kStandFirstX = -36.0f;  // world units
constexpr float kStandSpacing = 8.0f;   // world units between the stands
constexpr float kStandRowZ = 20.0f;     // world units: clear of the drum, the crate and the way to the targets
constexpr float kSpotYaw = 0.0f;         // radians: the tanks face the target spots
// The spawn base's emissive beacon: a cube of one colour found nowhere else in the hangar.
constexpr const char* kBeaconMesh = "oh_em_spawn_base_beacon";
constexpr float kBeaconSide = 2.5f;               // world units
constexpr float kBeaconAt[2] = {-10.5f, -0.5f};   // world x and z of its middle
constexpr uint8_t kBeaconColour[3] = {230, 40, 200};

// A square texture of one colour crossed by darker lines every `cell` pixels (the floor's slabs, the walls'
// panels, the pad's stripes) and its normal map, written next to the spawn base's model.
bool WriteBaseTexture(const DatagenContext& ctx, const char* name, int side, int cell, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const bool line = x % cell == 0 || y % cell == 0;
            // A faint speckle so large flat faces read as a surface.
            const int speckle = int(((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) % 13u) - 6;
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            const auto shade = [&](uint8_t c) { return uint8_t(std::clamp((line ? c * 3 / 5 : c) + speckle, 0, 255)); };
            p[0] = shade(r), p[1] = shade(g), p[2] = shade(b), p[3] = 255;
        }
    const std::string path = ctx.dataDir + "models/hangar/" + name;
    if (!DatagenWriteFile(path, "", 0) || stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4) == 0)
        return false;
    // Its normal map ("<name>_N.png"): the lines are grooves whose sides lean across them.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            const int dx = x % cell == 0 ? -60 : (x % cell == 1 ? 60 : 0);
            const int dy = y % cell == 0 ? -60 : (y % cell == 1 ? 60 : 0);
            p[0] = uint8_t(128 + dx), p[1] = uint8_t(128 + dy), p[2] = 240, p[3] = 255;
        }
    std::string normalPath = path;
    normalPath.insert(normalPath.size() - 4, "_N");
    return stbi_write_png(normalPath.c_str(), side, side, 4, rgba.data(), side * 4) != 0;
}

ShapeMesh BaseShape(ShapeMesh shape, float x, float y, float z, const char* texture)
{
    shape = DatagenShapeAt(std::move(shape), x, y, z);
    shape.texture = texture;
    return shape;
}

// The parts are "oh_" meshes: each stands as its own collision shape, so tanks stand on the floor and run
// into the walls rather than onto the base's bounding box.
bool WriteSpawnBase(const DatagenContext& ctx)
{
    PodScene scene;
    const float half = kFloorSide * 0.5f;
    // The floor stands on the ground plane, from half a unit below it up to its top.
    const float floorHeight = kFloorTop + 0.5f;
    AddPodMeshNode(scene, BaseShape(MakeBoxShape("oh_spawn_base_floor", kFloorSide, floorHeight, kFloorSide), 0,
                                    kFloorTop - floorHeight * 0.5f, 0, "spawn_base_floor.png"));
    AddPodMeshNode(scene, BaseShape(MakeBoxShape("oh_spawn_base_wall_n", kFloorSide, 14.0f, 1.0f), 0, 7.0f, -half,
                                    "spawn_base_wall.png"));
    AddPodMeshNode(scene, BaseShape(MakeBoxShape("oh_spawn_base_wall_w", 1.0f, 14.0f, kFloorSide), -half, 7.0f, 0,
                                    "spawn_base_wall.png"));
    AddPodMeshNode(scene, BaseShape(MakeBoxShape("oh_spawn_base_pad", 10.0f, 0.2f, 10.0f), 0, kFloorTop + 0.1f, 0, "spawn_base_pad.png"));
    // The drum and the crate stand well outside the menu camera's orbit of spot 0 (about 13 to 15 units with
    // the look point), in the background of the garage view's first look and off the test drive's way from
    // spot 0 to the targets, so they dress the view without coming between the tank and the camera.
    AddPodMeshNode(scene, BaseShape(MakeCylinderShape("oh_spawn_base_drum", 1.2f, 1.2f, 3.0f, 16), -9.0f, kFloorTop,
                                    31.0f, "spawn_base_drum.png"));
    AddPodMeshNode(scene, BaseShape(MakeBoxShape("oh_spawn_base_crate", 3.0f, 3.0f, 3.0f), -30.0f, kFloorTop + 1.5f,
                                    0.0f, "spawn_base_crate.png"));
    // A glowing beacon (its mesh name marks it emissive: render kind 3, which the hangar draws in its own
    // blended pass) on the floor to the right of the garage view's first look at spot 0, in front of the
    // crate and away from the test drive's way to the targets.
    AddPodMeshNode(scene, BaseShape(MakeBoxShape(kBeaconMesh, kBeaconSide, kBeaconSide, kBeaconSide), kBeaconAt[0],
                                    kFloorTop + kBeaconSide * 0.5f, kBeaconAt[1], "spawn_base_beacon.png"));
    return WriteBaseTexture(ctx, "spawn_base_floor.png", 256, 16, 150, 148, 140) &&
           WriteBaseTexture(ctx, "spawn_base_wall.png", 128, 32, 92, 98, 104) &&
           WriteBaseTexture(ctx, "spawn_base_pad.png", 64, 8, 200, 170, 40) &&
           WriteBaseTexture(ctx, "spawn_base_drum.png", 32, 8, 150, 40, 30) &&
           WriteBaseTexture(ctx, "spawn_base_crate.png", 32, 8, 130, 96, 56) &&
           WriteBaseTexture(ctx, "spawn_base_beacon.png", 32, 32, kBeaconColour[0], kBeaconColour[1], kBeaconColour[2]) &&
           DatagenSavePod(ctx, "models/hangar/spawn_base.POD", scene);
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

// The traffic's colours: found nowhere else in the hangar, so a view can tell a vehicle's pixels.
constexpr uint8_t kTrafficGroundColour[3] = {30, 220, 235};
// The ground loop's corners. The closed spline through four corners rounds the square into nearly a circle
// about 1.37 times as wide (corners at 70 drove the vehicles out to 96, through the walls at 80): at 52 they
// stay within 72 of the middle, inside the walls and clear of the last tank spot at 60.
constexpr float kTrafficGroundHalf = 52.0f;

// Vehicle models: a near ("oh_") and a far ("ol_") body of one colour each.
bool WriteTrafficModels(const DatagenContext& ctx)
{
    const std::string dir = ctx.dataDir + "models/traffic/";
    struct Vehicle
    {
        const char* file;
        const char* texture;
        float w, h, l;
        uint8_t r, g, b;
    };
    const Vehicle vehicles[] = {
        {"traffic_ground0.POD", "traffic_truck_d.png", 3.0f, 3.0f, 8.0f, kTrafficGroundColour[0],
         kTrafficGroundColour[1], kTrafficGroundColour[2]},
        {"traffic_ground1.POD", "traffic_car_d.png", 2.0f, 1.5f, 4.0f, kTrafficGroundColour[0],
         kTrafficGroundColour[1], kTrafficGroundColour[2]},
        {"traffic_air0.POD", "traffic_plane_d.png", 10.0f, 1.5f, 8.0f, 235, 235, 240},
        {"traffic_water0.POD", "traffic_boat_d.png", 3.0f, 2.0f, 9.0f, 200, 70, 40},
    };
    for (const Vehicle& v : vehicles)
    {
        if (!EpImage(dir + v.texture, v.r, v.g, v.b, false))
            return false;
        const std::vector<ShapeMesh> shapes = {EpShape(MakeBoxShape("oh_body", v.w, v.h, v.l), 0, v.h * 0.5f, 0, v.texture),
                                               EpShape(MakeBoxShape("ol_body", v.w, v.h, v.l), 0, v.h * 0.5f, 0, v.texture)};
        if (!DatagenSavePod(ctx, std::string("models/traffic/") + v.file, DatagenShapeScene(shapes, {})))
            return false;
    }
    return true;
}

void AddTrafficPath(MapEditor& registry, const char* name, int type, float speed, float spacing,
                    std::initializer_list<Vector3> at)
{
    TrafficPathDef* path = new TrafficPathDef();
    path->SetName(name);
    path->type = type;
    path->maxSpeed = speed;
    path->avgDistance = spacing;
    path->loop = true;
    int n = 0;
    for (const Vector3& p : at)
    {
        char pointName[64];
        std::snprintf(pointName, sizeof(pointName), "%s_pt_%d", name, ++n);
        MapPointDef* point = Point(registry, pointName, p, 0.0f);
        point->floating = true; // the hangar has no terrain to lay the path on
        path->AddPoint(point);
    }
    registry.AddDef(path);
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
        Point(*registry, name, Vector3(-24.0f + 12.0f * float(i - 1), kFloorTop, -kTargetDistance), 0.0f);
    }
    Point(*registry, "menu_assemble_cam_look", Vector3(0.0f, kSpotHeight + 1.0f, 0.0f), kSpotYaw + 0.5f);
    // The builds' stands "mapPoint_001".."mapPoint_010" in a row on the floor behind the tank spots, and the
    // point "glook" that a view of them looks at, above the row's middle.
    for (int i = 1; i <= kStandCount; ++i)
    {
        std::snprintf(name, sizeof(name), "mapPoint_%03d", i);
        Point(*registry, name, Vector3(kStandFirstX + kStandSpacing * float(i - 1), kFloorTop, kStandRowZ), kSpotYaw);
    }
    Point(*registry, "glook", Vector3(kStandFirstX + kStandSpacing * 4.5f, kSpotHeight, kStandRowZ), 0.0f);
    GroundObjectDef* base = new GroundObjectDef();
    base->SetName("spawn_base_001");
    base->team = 126;
    base->startLife = base->maxLife = 100.0f;
    base->SetModel(LoadModel("data/models/hangar/spawn_base.POD"));
    registry->AddDef(base);
    const float g = kTrafficGroundHalf;
    AddTrafficPath(*registry, "traffic_ground_001", TrafficPathDef::TRAFFIC_ROAD, 30.0f, 60.0f,
                   {{-g, kFloorTop, -g}, {g, kFloorTop, -g}, {g, kFloorTop, g}, {-g, kFloorTop, g}});
    AddTrafficPath(*registry, "traffic_air_001", TrafficPathDef::TRAFFIC_AIR, 60.0f, 300.0f,
                   {{-150, 60, -150}, {150, 60, -150}, {150, 60, 150}, {-150, 60, 150}});
    AddTrafficPath(*registry, "traffic_water_001", TrafficPathDef::TRAFFIC_WATER, 10.0f, 200.0f,
                   {{-130, 0, -130}, {130, 0, -130}, {130, 0, 130}, {-130, 0, 130}});
    return registry;
}

bool GenerateHangar(const DatagenContext& ctx)
{
    if (!WriteSpawnBase(ctx) || !WriteTrafficModels(ctx))
        return false;
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    MapDocument document;
    std::strcpy(document.title, "Hangar");
    document.settings = new MapEnvironmentRecord();
    std::strcpy(document.settings->cloudTexture, "data/sky/sample_match_sky.tga");
    std::strcpy(document.settings->lightingTexture, "data/sky/sample_match_IBL.raw");
    // The sky's usual cloud drift; no weather.
    document.settings->SetCloudSpeed(SKY_DEFAULT_CLOUD_SPEED);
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
