// The sample tank's physics statistics in configs/samples/tank_sample.cfg; its models are the part models of the
// sample builds.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/VehicleParams.h"

namespace
{
bool GenerateSampleTank(const DatagenContext& ctx)
{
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
    return DatagenSaveConfig(ctx, "configs/samples/tank_sample.cfg", &text);
}
} // namespace

DATAGEN_STEP(sample_tank, 42, GenerateSampleTank);
