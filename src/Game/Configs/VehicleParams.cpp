/*
 * Turns a block of card parameter values into the figures a vehicle uses: limits in radians, a
 * mean accuracy, a rotation coefficient and speed factors for the ground. Loading writes the raw
 * values first and Finish then converts them, while CopyFrom takes over limits that are already
 * converted and only recomputes the derived figures. Surface factors combine these values with the
 * current game mode's effect map. Weapon and bonus queries are passed to the stack when there is
 * one.
 */
#include "Game/Configs/VehicleParams.h"

#include "Game/Configs/StackCfg.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/serializer/SValueList.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>

namespace vehicle_params
{
constexpr float kDegToRad = 0.017453292f; // the single-precision factor of every degree limit

// The effect map's record of the kind and the ground condition, or null when the surface factors are 1.
const FxSurfaceKind* SurfaceRecord(int surfaceKind, int32_t& condition)
{
    GameMode* mode = GetCurrentGameMode();
    // On this path condition is not written, so callers start it at 0.
    if (!mode || !mode->GetFxMap() || surfaceKind < 0 || surfaceKind >= FX_SURFACE_KINDS)
        return nullptr;
    condition = mode->GetGroundCondition();
    return mode->GetFxMap()->GetKind(surfaceKind);
}
} // namespace vehicle_params

void VehicleParamsText::DescribeFields(SValueList& list)
{
    CardDataParams* block = m_block ? m_block : &m_own;
    // Value and key share the index, so kCardParamKeys must stay in the order of the parameter
    // constants.
    for (int i = 0; i < CARD_PARAM_COUNT; ++i)
        list.Add(TYPE_FLOAT, &block->values[i], kCardParamKeys[i]);
}

VehicleParams::VehicleParams() { values[CARD_PARAM_ROT_HELPER] = 11.0f; }

void VehicleParams::CopyFrom(const CardDataParams& other)
{
    CardDataParams::CopyFrom(other);
    const VehicleParams* source = dynamic_cast<const VehicleParams*>(&other);
    // A source that is a plain CardDataParams has only the values to give, so the copy ends here.
    if (!source)
        return;
    spareWord = source->spareWord;
    rotationCoef = source->rotationCoef;
    spareFactor = source->spareFactor;
    turretYawLimit = source->turretYawLimit;
    gunPitchDownLimit = source->gunPitchDownLimit;
    gunPitchUpLimit = source->gunPitchUpLimit;
    finished = source->finished;
    upshiftFraction = source->upshiftFraction;
    idleRpm = source->idleRpm;
    maxRpm = source->maxRpm;
    shiftKickWindow = source->shiftKickWindow;
    gearCount = source->gearCount;
    SetName(source->GetName());
    ComputeDerived();
}

void VehicleParams::Finish()
{
    using vehicle_params::kDegToRad;
    SetName("constructed_tank");
    const float yaw = limitGunZ_deg_symmetrical();
    // Positive limits are held between 10 and 360 degrees: 5 becomes 10, or about 0.1745 radians,
    // and 400 becomes 360. Zero and negative limits are stored as 0.
    turretYawLimit = yaw > 0.0f ? std::min(std::max(yaw, 10.0f), 360.0f) * kDegToRad : 0.0f;
    gunPitchDownLimit = limitGunYDown_deg() * kDegToRad;
    gunPitchUpLimit = limitGunYUp_deg() * kDegToRad;
    finished = 1;
    // This scales the value in place, 1500 to 1.5, so Finish may run only once for each set of
    // loaded values; a second run would shrink it again.
    zoomLevel() *= 0.001f;
    ComputeDerived();
}

void VehicleParams::ComputeDerived()
{
    meanAccuracy = (values[CARD_PARAM_ACCURACY_MIN] + values[CARD_PARAM_ACCURACY_MAX]) / 2.0f;
    const double rot = static_cast<double>(rotSpeed_degpersec());
    const double mass = static_cast<double>(mass_t());
    // The result rises with rotation speed, falls with mass and is not clamped. A speed of 40
    // gives about 0.312 at mass 20 and about -0.016 at mass 30.
    rotationCoef = static_cast<float>(0.001 * 3.0239598 * rot - 0.01 * 3.274112137 * mass + 0.1 * 8.457438388);
}

float VehicleParams::GetTerrainSpeedFactor(int surfaceKind) const
{
    int32_t condition = 0;
    const FxSurfaceKind* record = vehicle_params::SurfaceRecord(surfaceKind, condition);
    if (!record)
        return 1.0f;
    float factor;
    switch (record->groundClass)
    {
    case 0: factor = record->traction * values[CARD_PARAM_SOFT_TERRAIN]; break;
    case 1: factor = record->traction * values[CARD_PARAM_MED_TERRAIN]; break;
    case 2: factor = record->traction * values[CARD_PARAM_HARD_TERRAIN]; break;
    default: factor = 1.0f; break;
    }
    // Condition 2 takes a further 30 percent off, including from the default 1. Traction 0.9 with
    // a terrain value of 0.8 gives 0.72, or 0.504 under condition 2.
    return condition == 2 ? factor * 0.7f : factor;
}

float VehicleParams::GetSurfaceSecondFactor(int surfaceKind) const
{
    int32_t condition = 0;
    const FxSurfaceKind* record = vehicle_params::SurfaceRecord(surfaceKind, condition);
    if (!record)
        return 1.0f;
    // Unlike the speed factor, this one is also reduced under condition 1.
    const float scale = condition == 1 ? 0.8f : (condition == 2 ? 0.7f : 1.0f);
    return record->grip * scale;
}

bool VehicleParams::LoadFrom(File* file)
{
    VehicleParamsText text(this);
    const bool ok = file && LoadSerializableText(&text, file, 1);
    // Finish runs whatever the parse returned, so the limits and derived figures always match the
    // values now held.
    Finish();
    return ok;
}

bool VehicleParams::LoadFromFile(const char* name)
{
    File* file = name ? FileSystem::Open(name) : nullptr;
    // A null file is passed on deliberately: LoadFrom still finishes the record and returns false,
    // and deleting null does nothing.
    const bool ok = LoadFrom(file);
    delete file;
    return ok;
}

WeaponParams* VehicleParams::GetPrimaryWeaponParams() const
{
    return stack ? stack->GetPrimaryWeaponParams() : nullptr;
}

WeaponParams* VehicleParams::GetSecondaryWeaponParams() const
{
    return stack ? stack->GetSecondaryWeaponParams() : nullptr;
}

void VehicleParams::GetBonusCodes(Array<int>& out) const
{
    // Without a stack the caller's array is left as it was, not emptied; the same holds for the
    // names below.
    if (stack)
        stack->GetBonusCodes(out);
}

void VehicleParams::GetBonusCodeNames(String& out) const
{
    if (stack)
        stack->GetBonusCodeNames(out);
}
