// Sample ground vehicles (the airplanes' shared collision model is one of the models of ModelGen.cpp).
//
// models/vehicles/sample_car.POD: a body box, its "body_collision" box and four wheel spheres (wheel_fl,
// wheel_fr front at -Z, wheel_rl, wheel_rr rear), driven as a car by configs/samples/car_sample.cfg (type 1).
// models/vehicles/sample_truck.POD: only an "ol_0" box as its body and six wheel spheres, driven like a
// tracked vehicle by configs/samples/truck_sample.cfg (type 0).
//
// Both also stand in configs/cars/ as the records of cars.lst.
//
// A wheel sphere of radius r gets a physics radius of 0.6 x its half box diagonal, about 1.04 r, and hangs
// 0.52 r below its centre at rest before the springs settle.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/CarCfg.h"
#include "SDK/utils/Misc.h"

#include <string>

namespace
{
bool GenerateSampleCar(const DatagenContext& ctx)
{
    constexpr float r = 0.4f; // wheel radius
    std::vector<ShapeMesh> car = {DatagenShapeAt(MakeBoxShape("body", 1.8f, 0.8f, 4.0f), 0, 0.9f, 0),
                                  DatagenShapeAt(MakeBoxShape("body_collision", 1.8f, 0.8f, 4.0f), 0, 0.9f, 0)};
    const struct
    {
        const char* name;
        float x, z;
    } wheels[] = {{"wheel_fl", -0.8f, -1.3f}, {"wheel_fr", 0.8f, -1.3f}, {"wheel_rl", -0.8f, 1.3f},
                  {"wheel_rr", 0.8f, 1.3f}};
    for (const auto& w : wheels)
        car.push_back(DatagenShapeAt(MakeSphereShape(w.name, r, 6, 10), w.x, r, w.z));
    const uint8_t beige[3] = {190, 170, 120};
    bool ok = DatagenTextureShapes(ctx, "models/vehicles/sample_car.POD", car, beige) &&
              DatagenSavePod(ctx, "models/vehicles/sample_car.POD", DatagenShapeScene(car, {}));

    CarCfg config;
    config.name = StrDup("sample_car");
    config.file = StrDup("data/models/vehicles/sample_car.POD");
    config.mass = 27.0f;
    config.suspensionStiffness = 60.0f;
    config.suspensionDamping = 4.3f;
    config.suspensionCompression = 6.4f;
    config.frictionSlip = 15.0f;
    config.maxSuspensionForce = 600.0f;
    config.maxSuspensionTravelCm = 30;
    config.maxFwdSpeed = 15.0f;
    config.minBkwdSpeed = -5.0f;
    config.maxMovePower = 20.0f;
    config.maxRotationPower = 75.0f;
    config.maxBreakPower = 1.0f;
    config.powerResponseCoef = 10.0f;
    config.dragCoef = 3.0f;            // tops out near 8 m/s on the level
    config.speedToSteeringCoef = 0.5f; // full steering factor up to 7.5 m/s, narrowing above
    config.maxSteering = 0.8f;
    config.physicsType = 1;
    ok &= DatagenSaveConfig(ctx, "configs/samples/car_sample.cfg", &config);
    // The same car as a record of the car list.
    config.id = 1;
    config.country = StrDup("US");
    ok &= DatagenSaveConfig(ctx, "configs/cars/sample_car.cfg", &config);
    return ok;
}

bool GenerateSampleTruck(const DatagenContext& ctx)
{
    constexpr float r = 0.5f;
    std::vector<ShapeMesh> truck = {DatagenShapeAt(MakeBoxShape("ol_0", 2.4f, 1.6f, 7.0f), 0, 1.4f, 0)};
    const char* names[] = {"wheel_l0", "wheel_l1", "wheel_l2", "wheel_r0", "wheel_r1", "wheel_r2"};
    const float zs[] = {-2.5f, 0.5f, 2.5f};
    for (int i = 0; i < 6; ++i)
        truck.push_back(DatagenShapeAt(MakeSphereShape(names[i], r, 6, 10), i < 3 ? -1.1f : 1.1f, r, zs[i % 3]));
    const uint8_t olive[3] = {100, 110, 70};
    bool ok = DatagenTextureShapes(ctx, "models/vehicles/sample_truck.POD", truck, olive) &&
              DatagenSavePod(ctx, "models/vehicles/sample_truck.POD", DatagenShapeScene(truck, {}));

    CarCfg config;
    config.name = StrDup("sample_truck");
    config.file = StrDup("data/models/vehicles/sample_truck.POD");
    config.mass = 40.0f;
    config.suspensionStiffness = 40.0f;
    config.suspensionDamping = 4.3f;
    config.suspensionCompression = 6.4f;
    // Low grip, so that the sides' opposed forces make the wheels slide and the truck can turn in place.
    config.frictionSlip = 0.8f;
    config.maxSuspensionForce = 400.0f;
    config.maxSuspensionTravelCm = 30;
    config.maxFwdSpeed = 8.0f;
    config.minBkwdSpeed = -4.0f;
    config.maxMovePower = 60.0f;
    config.maxRotationPower = 80.0f;
    config.maxBreakPower = 1.0f;
    config.powerResponseCoef = 10.0f;
    config.physicsType = 0;
    ok &= DatagenSaveConfig(ctx, "configs/samples/truck_sample.cfg", &config);
    config.id = 2;
    config.faction = 1;
    config.country = StrDup("RU");
    ok &= DatagenSaveConfig(ctx, "configs/cars/sample_truck.cfg", &config);
    return ok;
}

bool GenerateSampleVehicles(const DatagenContext& ctx)
{
    const std::string list = "sample_car\nsample_truck\n";
    return GenerateSampleCar(ctx) && GenerateSampleTruck(ctx) &&
           DatagenWriteFile(ctx.dataDir + "configs/cars/cars.lst", list.data(), list.size());
}
} // namespace

DATAGEN_STEP(sample_vehicles, 43, GenerateSampleVehicles);
