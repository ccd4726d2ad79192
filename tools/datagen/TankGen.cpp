// The sample tank: hull, turret, gun and tracks as POD scenes in models/tanks/sample/ (visible boxes, a
// "colz_" box per part for its collision hull, attachment nodes "h_turret" and "h_gun", road wheels rw_l0,
// rw_l1, rw_r0, rw_r1 of radius 0.5), and its physics statistics in configs/samples/tank_sample.cfg.
//
// Heights in model space: the model origin is the wheels' suspension point; the tracks' collision box ends 0.4
// below it and the road wheels 0.5 (the body drop), so the hull rides about 0.12 above the ground once the
// springs have settled.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/VehicleParams.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
bool TankGenSave(const DatagenContext& ctx, const char* name, const PodScene& scene)
{
    return DatagenSavePod(ctx, std::string("models/tanks/sample/") + name, scene);
}

bool GenerateSampleTank(const DatagenContext& ctx)
{
    bool ok = true;
    ok &= TankGenSave(ctx, "hull.POD",
                      DatagenShapeScene({DatagenShapeAt(MakeBoxShape("hull", 2.4f, 0.8f, 5.0f), 0, 0.2f, 0),
                                    DatagenShapeAt(MakeBoxShape("colz_hull", 2.4f, 0.8f, 5.0f), 0, 0.2f, 0)},
                                   {{"h_turret", Vector3{0, 0.6f, 0.2f}}}));
    ok &= TankGenSave(ctx, "turret.POD",
                      DatagenShapeScene({DatagenShapeAt(MakeBoxShape("turret", 1.8f, 0.6f, 2.2f), 0, 0.3f, 0),
                                    DatagenShapeAt(MakeBoxShape("colz_turret", 1.8f, 0.6f, 2.2f), 0, 0.3f, 0)},
                                   {{"h_gun", Vector3{0, 0.3f, -1.1f}}}));
    ok &= TankGenSave(ctx, "gun.POD",
                      DatagenShapeScene({DatagenShapeAt(MakeBoxShape("gun", 0.2f, 0.2f, 3.0f), 0, 0, -1.5f),
                                    DatagenShapeAt(MakeBoxShape("colz_gun", 0.2f, 0.2f, 3.0f), 0, 0, -1.5f)},
                                   {}));
    std::vector<ShapeMesh> tracks = {DatagenShapeAt(MakeBoxShape("track_l", 0.6f, 0.8f, 5.2f), -1.5f, 0, 0),
                                     DatagenShapeAt(MakeBoxShape("track_r", 0.6f, 0.8f, 5.2f), 1.5f, 0, 0),
                                     DatagenShapeAt(MakeBoxShape("colz_tracks", 3.6f, 0.8f, 5.2f), 0, 0, 0)};
    const char* wheelNames[] = {"rw_l0", "rw_l1", "rw_r0", "rw_r1"};
    for (int i = 0; i < 4; ++i)
        tracks.push_back(DatagenShapeAt(MakeSphereShape(wheelNames[i], 0.5f, 6, 10), i < 2 ? -1.5f : 1.5f, 0,
                                   (i % 2) ? 1.6f : -1.6f));
    ok &= TankGenSave(ctx, "tracks.POD", DatagenShapeScene(tracks, {}));

    // The drive's least force (mass_t a track) changes the speed by 1/6 m/s in one step at 24 steps a
    // second; the band in which it rests (1% of the top speeds either way) must be wider than that, or a
    // standing tank rocks back and forth.
    VehicleParams params;
    params.mass_t() = 30.0f;
    params.power_hp() = 600.0f;
    params.maxSpeed_mpers() = 10.0f;
    params.maxBckSpeed_mpers() = 8.0f;
    params.rotSpeed_degpersec() = 60.0f;
    params.suspTravel() = 30.0f;
    params.suspForce() = 6000.0f;
    params.suspCompression() = 2.5f;
    params.suspDamping() = 3.0f;
    params.suspStiffness() = 30.0f;
    params.frictionSlip() = 1.0f;
    params.rotSpeedTurret() = 30.0f;
    params.maxBreakPower() = 30.0f;
    params.powerResponseCoef() = 1.0f;
    params.rotHelperCoef() = 11.0f;
    params.limitGunZ_deg_symmetrical() = 0.0f;
    params.limitGunYDown_deg() = 8.0f;
    params.limitGunYUp_deg() = 20.0f;
    params.lockDist_m() = 300.0f;
    params.detectionVal_percent() = 1.0f;
    params.stealthVal_percent() = 1.0f;
    VehicleParamsText text(&params);
    ok &= DatagenSaveConfig(ctx, "configs/samples/tank_sample.cfg", &text);
    return ok;
}
} // namespace

DATAGEN_STEP(sample_tank, 42, GenerateSampleTank);
