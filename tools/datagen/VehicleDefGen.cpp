// What the map's vehicle definitions find: an airplane record of id 0 ("trainer_0") and a car record of id
// 0 ("jeep_0", driving the sample car's model) added to planes.lst and cars.lst, the model
// "models/airplanes/<name>/<name>.POD" of every airplane record, and a boat model. The sample match places
// a boat, a ground vehicle and a path mover (AddSampleVehicles), and for free roam alone the team-1 ground
// units: an armed physics car, a kinematic truck, a cannon and an artillery piece.
#include "Datagen.h"
#include "SampleMatchLayout.h"
#include "SampleVehicles.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/CarCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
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
        DatagenShapeAt(MakeCylinderShape("rotor", 1.0f, 1.0f, 0.05f, 16), 0, 0, -3.15f),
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

    // The sample boat: a hull and a cabin, bow toward -Z.
    std::vector<ShapeMesh> boat = {
        DatagenShapeAt(MakeBoxShape("hull", 2.4f, 1.0f, 7.0f), 0, 0.5f, 0),
        DatagenShapeAt(MakeBoxShape("cabin", 1.6f, 1.2f, 2.0f), 0, 1.6f, 1.0f),
    };
    const uint8_t navy[3] = {70, 85, 110};
    return ok && DatagenTextureShapes(ctx, "models/boats/sample_boat.POD", boat, navy) &&
           DatagenSavePod(ctx, "models/boats/sample_boat.POD", DatagenShapeScene(boat, {}));
}
} // namespace

void AddSampleVehicles(MapEditor& registry)
{
    MapPathDef* path = RCast<MapPathDef>(registry.FindObjectDef("path_001"));

    BoatDef* boat = new BoatDef();
    boat->SetName("boat_001");
    boat->team = 126;
    boat->path = path;
    boat->speed = 5.0f;
    boat->SetModel(LoadModel("data/models/boats/sample_boat.POD"));
    boat->SetPosition(Vector3(-120.0f, kVehicleBaseHeight, -120.0f));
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
    AddSampleGroundUnits(registry);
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

    AirplaneDef* plane = new AirplaneDef();
    plane->SetName("plane_001");
    plane->team = 1;
    plane->actorId = -1; // a computer
    plane->aiDifficulty = 1.0f;
    plane->spawnMask = kGroundUnitsModeBit;
    plane->path = path;
    plane->speed = kPlaneStartSpeed;
    plane->randomOffset = false; // on its path from the start, without a formation offset
    plane->maxOffset = Vector3(0.0f, 0.0f, 0.0f);
    plane->startLife = plane->maxLife = 100.0f;
    plane->SetModel(LoadModel("data/models/airplanes/trainer_0/trainer_0.POD"));
    plane->SetPosition(corners[0]);
    // Facing the second corner (heading 0 faces -z, positive turns left).
    const Vector3 along = corners[1] - corners[0];
    plane->SetRotation(Vector3(0.0f, std::atan2(-along.x, -along.z), 0.0f));
    registry.AddDef(plane);
}

// After the airplane, boat and weapon records (47) and the sample cars (43), before the sample match (60).
DATAGEN_STEP(vehicle_definition_data, 48, GenerateVehicleDefinitionData);
