#include "Game/Configs/VehicleParams.h"

#include "SDK/serializer/SerializatorTXT.h"

#include <algorithm>

namespace
{
constexpr float kDegToRad = 0.017453292f;
}

void VehicleParams::DescribeFields(SValueList& list)
{
    struct Key
    {
        float VehicleParams::*field;
        const char* key;
    };
    static const Key kKeys[] = {
        {&VehicleParams::mass_t, "mass_t"},
        {&VehicleParams::power_hp, "power_hp"},
        {&VehicleParams::maxSpeed_mpers, "maxSpeed_mpers"},
        {&VehicleParams::maxBckSpeed_mpers, "maxBckSpeed_mpers"},
        {&VehicleParams::rotSpeed_degpersec, "rotSpeed_degpersec"},
        {&VehicleParams::suspTravel, "suspTravel"},
        {&VehicleParams::suspForce, "suspForce"},
        {&VehicleParams::suspCompression, "suspCompression"},
        {&VehicleParams::suspDamping, "suspDamping"},
        {&VehicleParams::suspStiffness, "suspStiffness"},
        {&VehicleParams::frictionSlip, "frictionSlip"},
        {&VehicleParams::rotSpeedTurret, "rotSpeedTurret"},
        {&VehicleParams::maxBreakPower, "maxBreakPower"},
        {&VehicleParams::powerResponseCoef, "powerResponseCoef"},
        {&VehicleParams::rotHelperCoef, "rotHelperCoef"},
        {&VehicleParams::limitGunZ_deg_symmetrical, "limitGunZ_deg_symmetrical"},
        {&VehicleParams::limitGunYDown_deg, "limitGunYDown_deg"},
        {&VehicleParams::limitGunYUp_deg, "limitGunYUp_deg"},
        {&VehicleParams::lockDist_m, "lockDist_m"},
        {&VehicleParams::detectionVal_percent, "detectionVal_percent"},
        {&VehicleParams::stealthVal_percent, "stealthVal_percent"},
    };
    for (const Key& k : kKeys)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
}

bool VehicleParams::LoadFrom(File* file)
{
    const bool ok = file && LoadSerializableText(this, file, 1);
    Finish();
    return ok;
}

bool VehicleParams::LoadFromFile(const char* name)
{
    const bool ok = LoadSerializableTextFile(this, name);
    Finish();
    return ok;
}

void VehicleParams::Finish()
{
    const float yaw = limitGunZ_deg_symmetrical;
    turretYawLimit = yaw <= 0.0f ? 0.0f : std::clamp(yaw, 10.0f, 360.0f) * kDegToRad;
    gunPitchDownLimit = limitGunYDown_deg * kDegToRad;
    gunPitchUpLimit = limitGunYUp_deg * kDegToRad;
}
