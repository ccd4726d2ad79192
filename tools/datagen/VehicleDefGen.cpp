// What the map's vehicle definitions find: an airplane record of id 0 ("trainer_0") and a car record of id
// 0 ("jeep_0", driving the sample car's model) added to planes.lst and cars.lst, the model
// "models/airplanes/<name>/<name>.POD" of every airplane record, and a boat model. The sample match places
// a boat, a ground vehicle and a path mover (AddSampleVehicles); the sea vehicles: a naval vehicle sailing a
// loop on the basin's water, a helicopter and a second path mover meant to carry a gun (AddSampleSeaVehicles);
// and for free roam alone the team-1 ground units: an armed physics car, a kinematic truck, a cannon and an
// artillery piece.
#include "Datagen.h"
#include "SampleMatchLayout.h"
#include "SampleVehicles.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameMap/Script/defs/HelicopterDef.h"
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Misc.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
constexpr float kVehicleBaseHeight = -100.0f; // world units: the sample terrain's base, as MapGen places things

// Appends name to the list file unless a line already names it; another step wrote the list.
bool VehicleGenAddToList(const std::string& listPath, const std::string& name)
{
    std::ifstream in(listPath, std::ios::binary);
    std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (("\n" + list).find("\n" + name + "\n") != std::string::npos)
        return true;
    if (!list.empty() && list.back() != '\n')
        list += "\n";
    list += name + "\n";
    return DatagenWriteFile(listPath, list.data(), list.size());
}

// A cylinder (along +y) turned to lie along +z: a disc that faces forward, spinning about the airplane's axis.
static ShapeMesh ForwardFacing(ShapeMesh s)
{
    for (size_t v = 0; v + 8 <= s.vertices.size(); v += 8)
        for (size_t at : {v, v + 3}) // the position, then the normal: a quarter turn about x
        {
            const float y = s.vertices[at + 1], z = s.vertices[at + 2];
            s.vertices[at + 1] = -z;
            s.vertices[at + 2] = y;
        }
    return s;
}

// A small airplane, nose toward -Z, with the parts the airplane model reads by name: the body, the right and
// left wings with their damaged looks ("bodyd", "wingrd", "wingld"), ailerons, elevator and rudder (the tail
// fin), a propeller and its rotor disc at the nose, and six hidden gun points along the wings' leading edge,
// three a side.
bool VehicleGenSavePlaneModel(const DatagenContext& ctx, const std::string& name)
{
    std::vector<ShapeMesh> plane = {
        MakeBoxShape("body", 0.8f, 0.8f, 6.0f),
        DatagenShapeAt(MakeBoxShape("wingr", 4.4f, 0.2f, 1.5f), 2.6f, 0, 0.5f),
        DatagenShapeAt(MakeBoxShape("wingl", 4.4f, 0.2f, 1.5f), -2.6f, 0, 0.5f),
        DatagenShapeAt(MakeBoxShape("aileronr", 1.6f, 0.1f, 0.4f), 3.6f, 0, 1.45f),
        DatagenShapeAt(MakeBoxShape("aileronl", 1.6f, 0.1f, 0.4f), -3.6f, 0, 1.45f),
        DatagenShapeAt(MakeBoxShape("elevate", 2.4f, 0.1f, 0.5f), 0, 0.2f, 2.8f),
        DatagenShapeAt(MakeBoxShape("rudder", 0.2f, 1.5f, 1.0f), 0, 0.9f, 2.6f),
        // The damaged looks of the body and the wings.
        DatagenShapeAt(MakeBoxShape("bodyd", 0.8f, 0.7f, 5.6f), 0, -0.05f, 0.2f),
        DatagenShapeAt(MakeBoxShape("wingrd", 3.6f, 0.2f, 1.2f), 2.2f, 0, 0.6f),
        DatagenShapeAt(MakeBoxShape("wingld", 3.6f, 0.2f, 1.2f), -2.2f, 0, 0.6f),
        DatagenShapeAt(MakeBoxShape("propeller", 2.0f, 0.2f, 0.1f), 0, 0, -3.1f),
        DatagenShapeAt(ForwardFacing(MakeCylinderShape("rotor", 1.0f, 1.0f, 0.05f, 16)), 0, 0, -3.15f),
    };
    const float gunX[3] = {1.2f, 2.2f, 3.2f};
    for (int i = 0; i < 3; ++i)
    {
        const std::string right = "gun_r" + std::to_string(i + 1), left = "gun_l" + std::to_string(i + 1);
        plane.push_back(DatagenShapeAt(MakeBoxShape(right.c_str(), 0.1f, 0.1f, 0.4f), gunX[i], -0.1f, -0.4f));
        plane.push_back(DatagenShapeAt(MakeBoxShape(left.c_str(), 0.1f, 0.1f, 0.4f), -gunX[i], -0.1f, -0.4f));
    }
    const std::string folder = "models/airplanes/" + name + "/";
    const std::string model = folder + name + ".POD";
    const uint8_t sky[3] = {120, 135, 150};
    // Its skin 0, which the airplane draws with in place of the parts' own textures: a trainer's yellow in an
    // orange check, plain against the sky and the hills.
    const uint8_t yellow[3] = {235, 200, 40}, orange[3] = {220, 120, 30};
    return DatagenTextureShapes(ctx, model, plane, sky) &&
           DatagenWriteCheckPng(ctx.dataDir + folder + name + "_0.png", 64, 16, yellow, orange) &&
           DatagenSavePod(ctx, model, DatagenShapeScene(plane, {}));
}

// The sample boat, bow toward -Z, with the parts the boat model reads by name: the hull "oh_0" (low detail
// "ol_0"), the cabin on a pivot, two rudders at the stern, the gun turret "oh_yaw_gun" on the foredeck with
// the hidden muzzle "h_muzzle" under it, a second, higher "oh_yaw_mast" (a lookout that stays put: the
// lowest turret turns), the radar on the mast, and four flag cloth frames at the stern. Its record, id 0,
// mounts the machine gun.
bool VehicleGenSaveBoat(const DatagenContext& ctx)
{
    std::vector<ShapeMesh> boat = {
        DatagenShapeAt(MakeBoxShape("oh_0", 2.4f, 1.0f, 7.0f), 0, 0.5f, 0),
        DatagenShapeAt(MakeBoxShape("ol_0", 2.4f, 1.0f, 7.0f), 0, 0.5f, 0),
        DatagenShapeAt(MakeBoxShape("pivot_cabin", 1.6f, 1.2f, 2.0f), 0, 1.6f, 1.0f),
        DatagenShapeAt(MakeBoxShape("rudder_l", 0.1f, 0.6f, 0.5f), -0.5f, 0.1f, 3.6f),
        DatagenShapeAt(MakeBoxShape("rudder_r", 0.1f, 0.6f, 0.5f), 0.5f, 0.1f, 3.6f),
        DatagenShapeAt(MakeCylinderShape("oh_yaw_gun", 0.45f, 0.45f, 0.4f, 12), 0, 1.2f, -2.0f),
        // Under the turret (placed relative to it below): the barrel's end.
        DatagenShapeAt(MakeBoxShape("h_muzzle", 0.1f, 0.1f, 0.1f), 0, 0.2f, -1.2f),
        DatagenShapeAt(MakeBoxShape("oh_yaw_mast", 0.3f, 0.3f, 0.3f), 0, 3.0f, 1.0f),
        DatagenShapeAt(MakeBoxShape("radar", 1.2f, 0.1f, 0.2f), 0, 3.3f, 1.0f),
        DatagenShapeAt(MakeBoxShape("pivot_barrel", 0.12f, 0.12f, 1.1f), 0, 0.2f, -0.6f),
    };
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "flag" + std::to_string(i + 1);
        // Each frame a little further along the wave.
        boat.push_back(DatagenShapeAt(MakeBoxShape(name.c_str(), 0.05f, 0.4f, 0.6f), 0.05f * static_cast<float>(i % 2),
                                      2.2f, 3.2f + 0.05f * static_cast<float>(i)));
    }
    const uint8_t navy[3] = {70, 85, 110};
    if (!DatagenTextureShapes(ctx, "models/boats/sample_boat.POD", boat, navy))
        return false;
    PodScene scene = DatagenShapeScene(boat, {});
    auto nodeOf = [&](const char* name) {
        for (size_t i = 0; i < scene.nodes.size(); ++i)
            if (scene.nodes[i].name == name)
                return static_cast<int32_t>(i);
        return static_cast<int32_t>(-1);
    };
    // The barrel and the muzzle turn with the turret.
    const int32_t turret = nodeOf("oh_yaw_gun");
    for (const char* child : {"h_muzzle", "pivot_barrel"})
    {
        const int32_t node = nodeOf(child);
        if (node >= 0 && turret >= 0)
            scene.nodes[static_cast<size_t>(node)].idxParent = turret;
    }
    if (!DatagenSavePod(ctx, "models/boats/sample_boat.POD", scene))
        return false;

    BoatCfg record;
    record.name = StrDup("sample_boat");
    record.fullname = StrDup("sample_boat");
    record.file = StrDup("sample_boat");
    record.id = 0;
    record.maxSpeed = 30.0f;
    record.acc = 15.0f;
    record.rudder = 25.0f;
    record.defaultWeapon = StrDup("machinegun_1");
    return DatagenSaveConfig(ctx, "configs/boats/sample_boat.cfg", &record) &&
           VehicleGenAddToList(ctx.dataDir + "configs/boats/boats.lst", "sample_boat");
}

bool GenerateVehicleDefinitionData(const DatagenContext& ctx)
{
    PlaneCfg trainer;
    trainer.name = StrDup("trainer_0");
    trainer.fullname = StrDup("trainer_0");
    trainer.file = StrDup("trainer_0");
    trainer.shortname = StrDup("T0");
    trainer.pStrInfo = StrDup("");
    trainer.id = 0;
    trainer.pAcc = 15.0f;
    trainer.pBreak = 10.0f;
    trainer.pSpd = 140.0f;
    trainer.pRotPitch = 60.0f;
    trainer.pRotYaw = 30.0f;
    trainer.pRotRoll = 120.0f;
    trainer.pDirSlerp = 2.0f;
    trainer.maxAltitude = 200.0f;
    for (char*& weapon : trainer.weapons)
        weapon = StrDup("machinegun_1");
    bool ok = DatagenSaveConfig(ctx, "configs/planes/trainer_0.cfg", &trainer) &&
              VehicleGenAddToList(ctx.dataDir + "configs/planes/planes.lst", "trainer_0");

    // Every airplane record's model, named after the record.
    std::ifstream planes(ctx.dataDir + "configs/planes/planes.lst");
    std::string line;
    while (ok && std::getline(planes, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            ok &= VehicleGenSavePlaneModel(ctx, line);
    }

    CarCfg jeep;
    jeep.name = StrDup("jeep_0");
    jeep.fullname = StrDup("jeep_0");
    jeep.file = StrDup("data/models/vehicles/sample_car.POD");
    jeep.country = StrDup("US");
    jeep.id = 0;
    jeep.mass = 8.0f;
    jeep.maxFwdSpeed = 14.0f;
    jeep.physicsType = 1;
    ok = ok && DatagenSaveConfig(ctx, "configs/cars/jeep_0.cfg", &jeep) &&
         VehicleGenAddToList(ctx.dataDir + "configs/cars/cars.lst", "jeep_0");

    return ok && VehicleGenSaveBoat(ctx);
}
} // namespace

void AddSampleVehicles(MapEditor& registry)
{
    MapPathDef* path = RCast<MapPathDef>(registry.FindObjectDef("path_001"));

    // The boat sails a loop of its own on the sea south-east of the plateau (the plateau's path runs over
    // dry ground 20 m up): a 300 x 140 m rectangle whose rounded sides stay on water below -5 m. Its points
    // sit on the water line: the boat's brain chases the path's spline, which keeps the points' heights (only
    // the path's samples are laid onto the water), so points at the terrain's base would put its target point
    // 100 m under the boat, where it only ever crawls.
    MapPathDef* sea = new MapPathDef();
    sea->SetName("path_sea_001");
    sea->loop = true;
    const Vector3 corners[4] = {{260.0f, 0.0f, -690.0f}, {560.0f, 0.0f, -690.0f}, {560.0f, 0.0f, -550.0f},
                                {260.0f, 0.0f, -550.0f}};
    for (int i = 0; i < 4; ++i)
    {
        MapPointDef* point = new MapPointDef();
        point->SetName(("path_sea_001_pt_" + std::to_string(i + 1)).c_str());
        point->floating = false;
        point->SetPosition(Vector3(corners[i].x, 0.0f, corners[i].z));
        registry.AddDef(point);
        sea->AddPoint(point);
    }
    registry.AddDef(sea);

    BoatDef* boat = new BoatDef();
    boat->SetName("boat_001");
    boat->team = 126;
    boat->path = sea;
    boat->speed = 5.0f;
    boat->SetModel(LoadModel("data/models/boats/sample_boat.POD"));
    boat->SetPosition(Vector3(corners[0].x, kVehicleBaseHeight, corners[0].z));
    // Bow toward the second corner (east, +x).
    boat->SetRotation(Vector3(0.0f, -1.5707963f, 0.0f));
    registry.AddDef(boat);

    GroundVehicleDef* car = new GroundVehicleDef();
    car->SetName("gndvehicle_001");
    car->team = 126;
    car->carId = 0;
    car->SetModel(LoadModel("data/models/vehicles/sample_car.POD"));
    car->SetPosition(Vector3(-80.0f, kVehicleBaseHeight, 60.0f));
    registry.AddDef(car);

    PathMoveObjectDef* mover = new PathMoveObjectDef();
    mover->SetName("freemoveobj_001");
    mover->team = 126;
    mover->path = path;
    mover->startPathPos = 40.0f;
    mover->speed = 3.0f;
    mover->SetModel(LoadModel("data/models/props/crate.POD"));
    mover->SetPosition(Vector3(120.0f, kVehicleBaseHeight, -120.0f));
    registry.AddDef(mover);
    AddSampleSeaVehicles(registry);
    AddSampleGroundUnits(registry);
}

void AddSampleSeaVehicles(MapEditor& registry)
{
    using namespace SampleMatch;
    // The loop on the basin: its points lie on the ground, which a path never lays below the water line.
    MapPathDef* sea = new MapPathDef();
    sea->SetName(kSeaPathName);
    sea->loop = true;
    const float at[4][2] = {{-kSeaLoopHalf, -kSeaLoopHalf},
                            {kSeaLoopHalf, -kSeaLoopHalf},
                            {kSeaLoopHalf, kSeaLoopHalf},
                            {-kSeaLoopHalf, kSeaLoopHalf}};
    for (int i = 0; i < 4; ++i)
    {
        MapPointDef* point = new MapPointDef();
        char name[64];
        std::snprintf(name, sizeof(name), "%s_pt_%d", kSeaPathName, i + 1);
        point->SetName(name);
        point->floating = false;
        point->SetPosition(Vector3(kSeaCentreX + at[i][0], 0.0f, kSeaCentreZ + at[i][1]));
        registry.AddDef(point);
        sea->AddPoint(point);
    }
    registry.AddDef(sea);

    NavalVehicleDef* ship = new NavalVehicleDef();
    ship->SetName(kNavalVehicleName);
    ship->team = 126;
    ship->path = sea;
    ship->maxSpeed = kNavalVehicleMaxSpeed;
    ship->swingAmplitude = 0.3f;
    ship->swingMaxPitch = 3.0f;
    ship->SetModel(LoadModel("data/models/boats/sample_boat.POD"));
    ship->SetPosition(Vector3(kSeaCentreX - kSeaLoopHalf, 0.0f, kSeaCentreZ - kSeaLoopHalf));
    registry.AddDef(ship);

    // The helicopter starts at its own point whatever its definition says; it stands there in the editor.
    HelicopterDef* heli = new HelicopterDef();
    heli->SetName(kHelicopterName);
    heli->team = 126;
    heli->SetPosition(Vector3(496.727f, 13.9386f, -208.992f));
    registry.AddDef(heli);

    // Beside the landed mover on the same path, further along it. A mover's weapon has no key a map can
    // carry: whoever arms it sets the definition's weapon before the match makes it.
    PathMoveObjectDef* armed = new PathMoveObjectDef();
    armed->SetName(kArmedMoverName);
    armed->team = 126;
    armed->path = RCast<MapPathDef>(registry.FindObjectDef("path_001"));
    armed->startPathPos = 100.0f;
    armed->speed = 3.0f;
    armed->SetModel(LoadModel("data/models/props/crate.POD"));
    armed->SetPosition(Vector3(120.0f, kVehicleBaseHeight, -40.0f));
    registry.AddDef(armed);
}

// The team-1 ground units stand only in free roam's own mask bit, so the sample match's other modes (and the
// runs that play them) never meet them: an armed physics car to the north facing west, a kinematic truck to
// the north-east, a cannon to the south-west and an artillery piece to the west, the guns with a clear line to
// the free-roam start near the map's middle. The static guns stand on the ground; the vehicles settle on it.
void AddSampleGroundUnits(MapEditor& registry)
{
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    auto ground = [&](float x, float z) { return terrain ? terrain->GetHeight(x, z) : kVehicleBaseHeight; };
    using namespace SampleMatch;
    const GroundUnitsLayout& u = kGroundUnits;

    GroundVehicleDef* car = new GroundVehicleDef();
    car->SetName("gndvehicle_team1_car");
    car->team = 1;
    car->spawnMask = kGroundUnitsModeBit;
    car->carId = 1; // sample_car: a physics car
    car->noPhysics = false;
    car->weapon = kGroundUnitsCarWeapon;
    car->aiDifficulty = 1.0f;
    car->SetModel(LoadModel("data/models/vehicles/sample_car.POD"));
    car->SetPosition(Vector3(u.carX, ground(u.carX, u.carZ) + 0.6f, u.carZ));
    car->SetRotation(Vector3(0.0f, kGroundUnitsCarYaw, 0.0f));
    registry.AddDef(car);

    GroundVehicleDef* truck = new GroundVehicleDef();
    truck->SetName("gndvehicle_team1_truck");
    truck->team = 1;
    truck->spawnMask = kGroundUnitsModeBit;
    truck->carId = 2; // sample_truck
    truck->noPhysics = true;
    truck->maxSpeed = 10.0f;
    truck->aiDifficulty = 1.0f;
    truck->SetModel(LoadModel("data/models/vehicles/sample_truck.POD"));
    truck->SetPosition(Vector3(u.truckX, ground(u.truckX, u.truckZ), u.truckZ));
    registry.AddDef(truck);

    GroundCanonDef* cannon = new GroundCanonDef();
    cannon->SetName("gndgun_team1");
    cannon->team = 1;
    cannon->spawnMask = kGroundUnitsModeBit;
    cannon->weaponId = kGroundUnitsGunWeapon;
    cannon->startLife = cannon->maxLife = 100.0f;
    cannon->aiDifficulty = 1.0f;
    cannon->model = LoadModel("data/models/vehicles/sample_cannon.POD");
    cannon->SetPosition(Vector3(u.cannonX, ground(u.cannonX, u.cannonZ), u.cannonZ));
    registry.AddDef(cannon);

    ArtileryDef* artillery = new ArtileryDef();
    artillery->SetName("artilery_team1");
    artillery->team = 1;
    artillery->spawnMask = kGroundUnitsModeBit;
    artillery->weaponId = kGroundUnitsGunWeapon;
    artillery->startLife = artillery->maxLife = 100.0f;
    artillery->aiDifficulty = 1.0f;
    artillery->model = LoadModel("data/models/vehicles/artilery1.POD");
    artillery->SetPosition(Vector3(u.artilleryX, ground(u.artilleryX, u.artilleryZ), u.artilleryZ));
    registry.AddDef(artillery);
}

void AddSampleAirplane(MapEditor& registry)
{
    using namespace SampleMatch;
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    const float height = (terrain ? terrain->GetMaxHeight() : kVehicleBaseHeight) + kPlaneAboveHills;
    MapPathDef* path = new MapPathDef();
    path->SetName("plane_path_001");
    path->loop = true;
    path->spawnMask = kGroundUnitsModeBit;
    const float h = kPlaneLoopHalf;
    const Vector3 corners[4] = {{-h, height, -h}, {h, height, -h}, {h, height, h}, {-h, height, h}};
    int n = 0;
    for (const Vector3& at : corners)
    {
        MapPointDef* point = new MapPointDef();
        char name[64];
        std::snprintf(name, sizeof(name), "plane_path_001_pt_%d", ++n);
        point->SetName(name);
        point->floating = true; // the path stays in the air instead of following the ground
        point->spawnMask = kGroundUnitsModeBit;
        point->SetPosition(at);
        registry.AddDef(point);
        path->AddPoint(point);
    }
    registry.AddDef(path);

    // Facing the second corner (heading 0 faces -z, positive turns left).
    const Vector3 along = corners[1] - corners[0];
    const Vector3 facing(0.0f, std::atan2(-along.x, -along.z), 0.0f);
    auto addPlane = [&](const char* name, const Vector3& at, bool randomOffset, const Vector3& maxOffset) {
        AirplaneDef* plane = new AirplaneDef();
        plane->SetName(name);
        plane->team = 1;
        plane->actorId = -1; // a computer
        plane->aiDifficulty = 1.0f;
        plane->spawnMask = kGroundUnitsModeBit;
        plane->path = path;
        plane->speed = kPlaneStartSpeed;
        plane->randomOffset = randomOffset;
        plane->maxOffset = maxOffset;
        plane->startLife = plane->maxLife = 100.0f;
        plane->SetModel(LoadModel("data/models/airplanes/trainer_0/trainer_0.POD"));
        plane->SetPosition(at);
        plane->SetRotation(facing);
        registry.AddDef(plane);
    };
    // On its path from the start, without a formation offset.
    addPlane("plane_001", corners[0], false, Vector3(0.0f, 0.0f, 0.0f));
    // Its wing man on the same loop: its AI chases the path's point moved by an offset drawn within
    // kWingmanMaxOffset, so the two fly in formation. It starts beside the leader, inside the loop.
    addPlane(kWingmanName, corners[0] + kWingmanStart, true, kWingmanMaxOffset);
}

// After the airplane, boat and weapon records (47) and the sample cars (43), before the sample match (60).
DATAGEN_STEP(vehicle_definition_data, 48, GenerateVehicleDefinitionData);
