/*
 * Maps the text keys of an airplane record to its members and turns the values read into the ones
 * the game uses. LoadFrom drives this: it resets the record, lets the text loader fill the members
 * that DescribeFields lists, then scales and derives the rest in place. Since several members are
 * overwritten by their scaled form, the reset must come before each load. The record owns its
 * strings, which Clear frees.
 */
#include "Game/Configs/PlaneCfg.h"

#include "SDK/serializer/SValueList.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"

namespace plane_cfg
{
constexpr float kDegToRad = 0.017453292f;
constexpr float kSpeedScale = 0.35f; // file speeds to the game's units
} // namespace plane_cfg

PlaneCfg::~PlaneCfg() { PlaneCfg::Clear(); }

// The static tables hold member pointers, not addresses, so all records share them; applying one
// to this gives the field's address in this record. The list therefore points into the record and
// must not outlive it.
void PlaneCfg::DescribeFields(SValueList& list)
{
    BasicCfg::DescribeFields(list);
    struct Key
    {
        float PlaneCfg::*field;
        const char* key;
    };
    static const Key kFlight[] = {
        {&PlaneCfg::pAcc, "pAcc"},           {&PlaneCfg::pBreak, "pBreak"},
        {&PlaneCfg::pSpd, "pSpd"},           {&PlaneCfg::pArmour, "pArmour"},
        {&PlaneCfg::pDamage, "pDamage"},     {&PlaneCfg::pDirSlerp, "pDirSlerp"},
        {&PlaneCfg::pRotPitch, "pRotPitch"}, {&PlaneCfg::pRotYaw, "pRotYaw"},
        {&PlaneCfg::pRotRoll, "pRotRoll"},   {&PlaneCfg::pMan, "pMan"},
        {&PlaneCfg::pStealth, "pStealth"},   {&PlaneCfg::pRadar, "pRadar"},
        {&PlaneCfg::pWeaponry, "pWeaponry"}, {&PlaneCfg::pStructure, "pStructure"},
        {&PlaneCfg::pAerodynamics, "pAerodynamics"}, {&PlaneCfg::pLuck, "pLuck"},
        {&PlaneCfg::pCritical, "pCritical"}, {&PlaneCfg::pDetection, "pDetection"},
    };
    static const Key kStall[] = {
        {&PlaneCfg::pStallSpeed, "pStallSpeed"},
        {&PlaneCfg::pFaintStart, "pFaintStart"},
        {&PlaneCfg::pFaintEnd, "pFaintEnd"},
    };
    static const Key kAero[] = {
        {&PlaneCfg::ap_bonus, "ap_bonus"},
        {&PlaneCfg::pArodynamicsSpeed, "pArodynamicsSpeed"},
        {&PlaneCfg::pClimbFactor, "pClimbFactor"},
        {&PlaneCfg::pAerodynamicSpeedFactorsPitch, "pAerodynamicSpeedFactorsPitch"},
        {&PlaneCfg::pAerodynamicSpeedFactorsYaw, "pAerodynamicSpeedFactorsYaw"},
        {&PlaneCfg::pAerodynamicSpeedFactorsRoll, "pAerodynamicSpeedFactorsRoll"},
        {&PlaneCfg::pArodynamicsSpeedEnd, "pArodynamicsSpeedEnd"},
        {&PlaneCfg::pTurbineCoef, "pTurbineCoef"},
    };
    static const char* const kWeaponKeys[4] = {"weapon0", "weapon1", "weapon2", "weapon3"};
    list.Add(TYPE_STRING, &shortname, "shortname");
    for (const Key& k : kFlight)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_INT_S32, &pFlares, "pFlares");
    list.Add(TYPE_FLOAT, &maxAltitude, "maxAltitude");
    list.Add(TYPE_STRING, &pStrInfo, "pStrInfo");
    for (const Key& k : kStall)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    for (int i = 0; i < 4; ++i)
        list.Add(TYPE_STRING, &weapons[i], kWeaponKeys[i]);
    for (const Key& k : kAero)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_INT_S32, &planeUsable, "usable");
}

void PlaneCfg::Clear()
{
    BasicCfg::Clear();
    // Setting each pointer to null lets Clear run repeatedly, as it does on each load and again in
    // the destructor. The strings must come from new[] to match this delete[].
    for (char** text : {&shortname, &pStrInfo, &weapons[0], &weapons[1], &weapons[2], &weapons[3]})
    {
        delete[] *text;
        *text = nullptr;
    }
}

// Also run by the constructor, where the member initialisers have already made the string pointers
// null for Clear. A key the file lacks keeps the value set here.
void PlaneCfg::SetDefaults()
{
    Clear();
    pAcc = pBreak = pSpd = 0.0f;
    pArmour = 1.0f;
    pDamage = 1.0f;
    pDirSlerp = pRotPitch = pRotYaw = pRotRoll = pMan = 0.0f;
    pStealth = 1.0f;
    pRadar = 1.0f;
    pWeaponry = pStructure = pAerodynamics = pLuck = pCritical = pDetection = 0.0f;
    pFlares = 0;
    maxAltitude = 0.0f;
    pStallSpeed = 40.0f;
    pFaintStart = 4.5f;
    pFaintEnd = 8.5f;
    ap_bonus = 1.0f;
    pArodynamicsSpeed = 180.0f;
    pClimbFactor = 0.5f;
    pAerodynamicSpeedFactorsPitch = 0.3f;
    pAerodynamicSpeedFactorsYaw = 0.2f;
    pAerodynamicSpeedFactorsRoll = 0.3f;
    pArodynamicsSpeedEnd = 80.0f;
    pTurbineCoef = 1.0f;
    planeUsable = 1;
    pitchRateDeg = yawRateDeg = rollRateDeg = 0.0f;
    pitchRate = yawRate = rollRate = 0.0f;
    speedFactorPitch = speedFactorYaw = speedFactorRoll = 0.0f;
    armourAsRead = 1.0f;
    aeroSpeedSpan = 260.0f;
    spareValue = 55.0f;
    minSpeed = kMinSpeed;
}

bool PlaneCfg::LoadFrom(File* file)
{
    using namespace plane_cfg;
    SetDefaults();
    // A null file skips parsing and returns false, but the steps below still run, so even a failed
    // load leaves scaled values. Without the reset above, a second load lacking pAcc would scale
    // it twice, by 0.49 instead of 0.7.
    const bool ok = file && LoadSerializableText(this, file, 1);
    speedFactorPitch = pAerodynamicSpeedFactorsPitch;
    speedFactorYaw = pAerodynamicSpeedFactorsYaw;
    speedFactorRoll = pAerodynamicSpeedFactorsRoll;
    // Top speed takes an extra 0.65 that the other speeds do not: 1000 becomes 227.5.
    pSpd = static_cast<float>(static_cast<double>(pSpd) * static_cast<double>(kSpeedScale) * 0.65);
    pArodynamicsSpeed *= kSpeedScale;
    pStallSpeed *= kSpeedScale;
    pArodynamicsSpeedEnd *= kSpeedScale;
    // Must follow the scaling of both speeds. The result can be negative: the defaults 180 and 80
    // become 63 and 28, giving 28 - 50.4 = -22.4.
    aeroSpeedSpan = pArodynamicsSpeedEnd - 0.8f * pArodynamicsSpeed;
    pitchRateDeg = pRotPitch;
    yawRateDeg = pRotYaw;
    rollRateDeg = pRotRoll;
    // The three axes share the 0.85 factor, then pitch is lowered and roll raised: 100 degrees per
    // second gives about 1.19 for pitch, 1.48 for yaw and 1.78 for roll.
    pitchRate = pRotPitch * kDegToRad * 0.85f * 0.8f;
    yawRate = pRotYaw * kDegToRad * 0.85f;
    rollRate = pRotRoll * kDegToRad * 0.85f * 1.2f;
    // Saved before the inversion below, which turns a read value of 2 into 0.5.
    armourAsRead = pArmour;
    // An armour of 0 has no inverse: such a plane keeps the neutral 1 rather than infinite toughness.
    if (pArmour == 0.0f)
    {
        DebugLog("\nplane %s: pArmour 0 read as 1", name ? name : "");
        pArmour = 1.0f;
    }
    else
        pArmour = 1.0f / pArmour;
    pAcc *= 0.7f;
    pBreak *= 0.7f;
    return ok;
}

// Constructed on the first call and kept until the program ends. This does not load any records;
// LoadAll does.
PlanesMgr& PlanesMgr::GetInstance()
{
    static PlanesMgr s_mgr;
    return s_mgr;
}
