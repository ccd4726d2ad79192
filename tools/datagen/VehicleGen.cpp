// Sample ground vehicles (the airplanes' shared collision model is one of the models of ModelGen.cpp).
//
// models/vehicles/sample_car.POD: a body box, its "body_collision" box and four wheel spheres (wheel_fl,
// wheel_fr front at -Z, wheel_rl, wheel_rr rear), driven as a car by configs/samples/car_sample.cfg (type 1).
// models/vehicles/sample_truck.POD: only an "ol_0" box as its body and six wheel spheres, driven like a
// tracked vehicle by configs/samples/truck_sample.cfg (type 0).
//
// Both also stand in configs/cars/ as the records of cars.lst. The car carries a turret ("weapon_0") with its
// muzzle point and an exhaust point; the truck a body mesh "oh_0" over its "ol_0", three canvas frames, a cover
// and an exhaust point.
//
// A wheel sphere of radius r (with its tyre walls inside the same bounds) gets a physics radius of 0.6 x its half box diagonal, about 1.04 r, and hangs
// 0.52 r below its centre at rest before the springs settle.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/CarCfg.h"
#include "SDK/utils/Misc.h"

#include <string>

namespace
{
void ShiftShape(ShapeMesh& shape, float dx, float dy, float dz)
{
    for (size_t i = 0; i + 2 < shape.vertices.size(); i += 8)
    {
        shape.vertices[i] += dx;
        shape.vertices[i + 1] += dy;
        shape.vertices[i + 2] += dz;
    }
}

// A box of the given size centred at (x, y, z) in the shape's own space, added to the shape.
void AppendBox(ShapeMesh& shape, float x, float y, float z, float sx, float sy, float sz)
{
    ShapeMesh box = MakeBoxShape("", sx, sy, sz);
    const uint16_t first = uint16_t(shape.VertexCount());
    ShiftShape(box, x, y, z);
    shape.vertices.insert(shape.vertices.end(), box.vertices.begin(), box.vertices.end());
    for (uint16_t index : box.indices)
        shape.indices.push_back(uint16_t(first + index));
}

// A wheel: a sphere of radius r with a tyre wall on either side, flat plates in the wheel's plane that stand
// out of the round outline (seen from above a steered wheel shows turned) but stay inside the sphere's
// bounds box, so the physics wheel made from those bounds is the plain sphere's.
ShapeMesh MakeWheelShape(const char* name, float r)
{
    ShapeMesh wheel = MakeSphereShape(name, r, 6, 10);
    for (float side : {-1.0f, 1.0f})
        AppendBox(wheel, side * 0.825f * r, 0.0f, 0.0f, 0.25f * r, 0.3f * r, 1.86f * r);
    return wheel;
}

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
        car.push_back(DatagenShapeAt(MakeWheelShape(w.name, r), w.x, r, w.z));
    // The armed car: a turret with its gun ("weapon"), the muzzle point at the gun's end and the exhaust.
    ShapeMesh turret = MakeBoxShape("weapon_0", 0.7f, 0.35f, 0.7f);
    AppendBox(turret, 0.0f, 0.05f, -0.7f, 0.12f, 0.12f, 1.0f);
    car.push_back(DatagenShapeAt(turret, 0.0f, 1.5f, 0.3f));
    car.push_back(DatagenShapeAt(MakeBoxShape("muzzle", 0.05f, 0.05f, 0.05f), 0.0f, 1.55f, -0.9f));
    car.push_back(DatagenShapeAt(MakeBoxShape("smoke_0", 0.05f, 0.05f, 0.05f), 0.6f, 0.5f, 2.05f));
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
    // The speed its driver's throttle aims at: drag starts 15 below it, so the computer driver, easing off as
    // it nears this, holds a little over dust speed (5 m/s) on the level.
    config.maxFwdSpeed = 20.0f;
    config.minBkwdSpeed = -5.0f;
    config.maxMovePower = 20.0f;
    config.maxRotationPower = 75.0f;
    config.maxBreakPower = 1.0f;
    config.powerResponseCoef = 10.0f;
    config.dragCoef = 3.0f;            // tops out near 9 m/s on the level; its computer driver holds about 6.5
    config.speedToSteeringCoef = 0.5f; // full steering factor up to 10 m/s, narrowing above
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
    std::vector<ShapeMesh> truck = {DatagenShapeAt(MakeBoxShape("ol_0", 2.4f, 1.6f, 7.0f), 0, 1.4f, 0),
                                    DatagenShapeAt(MakeBoxShape("oh_0", 2.4f, 1.6f, 7.0f), 0, 1.4f, 0)};
    const char* names[] = {"wheel_l0", "wheel_l1", "wheel_l2", "wheel_r0", "wheel_r1", "wheel_r2"};
    const float zs[] = {-2.5f, 0.5f, 2.5f};
    for (int i = 0; i < 6; ++i)
        truck.push_back(DatagenShapeAt(MakeWheelShape(names[i], r), i < 3 ? -1.1f : 1.1f, r, zs[i % 3]));
    // The canvas over the bed in three flip-book frames (its sides bulging in turn), the cab's cover and
    // the exhaust point, all inside the body's box.
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "canvas_" + std::to_string(i);
        truck.push_back(DatagenShapeAt(MakeBoxShape(name.c_str(), 2.3f + 0.05f * float(i), 0.5f, 4.0f), 0.0f,
                                       1.95f + 0.02f * float(i), 1.3f));
    }
    truck.push_back(DatagenShapeAt(MakeBoxShape("cover", 2.2f, 0.3f, 1.8f), 0.0f, 2.0f, -2.2f));
    truck.push_back(DatagenShapeAt(MakeBoxShape("smoke_0", 0.05f, 0.05f, 0.05f), 1.0f, 1.0f, 3.3f));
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

// models/vehicles/sample_cannon.POD: a fixed base, a turret turning about its centre ("oh_yaw_turret", child
// of the base), a barrel tilting at its breech ("oh_pitch_barrel_30": 30 degrees at most, child of the turret)
// with the muzzle point at its end ("h_muzzle", child of the barrel), and the collision hull.
bool GenerateSampleCannon(const DatagenContext& ctx)
{
    ShapeMesh base = MakeBoxShape("oh_fixed_base", 2.0f, 0.6f, 2.0f);
    base.transform = MakeTranslationMatrix(Vector3(0.0f, 0.3f, 0.0f));
    ShapeMesh turret = MakeBoxShape("oh_yaw_turret", 1.4f, 0.8f, 1.4f);
    turret.transform = MakeTranslationMatrix(Vector3(0.0f, 0.7f, 0.0f)); // above the base's centre
    ShapeMesh barrel = MakeBoxShape("oh_pitch_barrel_30", 0.2f, 0.2f, 2.4f);
    ShiftShape(barrel, 0.0f, 0.0f, -1.2f); // the breech at the node, the barrel along -Z
    barrel.transform = MakeTranslationMatrix(Vector3(0.0f, 0.2f, -0.5f));
    ShapeMesh muzzle = MakeBoxShape("h_muzzle", 0.05f, 0.05f, 0.05f);
    muzzle.transform = MakeTranslationMatrix(Vector3(0.0f, 0.0f, -2.4f));
    ShapeMesh hull = MakeBoxShape("body_collision", 2.0f, 1.6f, 2.0f);
    hull.transform = MakeTranslationMatrix(Vector3(0.0f, 0.8f, 0.0f));
    std::vector<ShapeMesh> gun = {base, turret, barrel, muzzle, hull};
    const uint8_t grey[3] = {110, 115, 100};
    if (!DatagenTextureShapes(ctx, "models/vehicles/sample_cannon.POD", gun, grey))
        return false;
    PodScene scene = DatagenShapeScene(gun, {});
    scene.nodes[1].idxParent = 0;
    scene.nodes[2].idxParent = 1;
    scene.nodes[3].idxParent = 2;
    return DatagenSavePod(ctx, "models/vehicles/sample_cannon.POD", scene);
}

bool GenerateSampleVehicles(const DatagenContext& ctx)
{
    const std::string list = "sample_car\nsample_truck\n";
    return GenerateSampleCar(ctx) && GenerateSampleTruck(ctx) && GenerateSampleCannon(ctx) &&
           DatagenWriteFile(ctx.dataDir + "configs/cars/cars.lst", list.data(), list.size());
}
} // namespace

DATAGEN_STEP(sample_vehicles, 43, GenerateSampleVehicles);
