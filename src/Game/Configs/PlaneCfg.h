#pragma once
// PlaneCfg: an airplane's configuration record: flight numbers, armour, sensing, up to four weapon record
// names and the aerodynamic tuning. Load scales the speeds into the game's units and derives the turn
// rates in radians and the inverse armour. PlanesMgr owns the records of "data/configs/planes/planes.lst"
// (4 tiers, 2 factions).
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"

class PlaneCfg : public BasicCfg
{
public:
    PlaneCfg() { SetDefaults(); }
    ~PlaneCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PlaneCfg"; }
    Serializable* CreateInstance() override { return new PlaneCfg(); }
    void Clear() override;
    virtual void SetDefaults();
    // SetDefaults, the text form, then the derived fields. True when it parsed completely.
    bool LoadFrom(File* file) override;

    char* shortname = nullptr; // owned texts, null when unset
    float pAcc = 0.0f;
    float pBreak = 0.0f;
    float pSpd = 0.0f;
    float pArmour = 1.0f; // the inverse of the read value once loaded
    float pDamage = 1.0f;
    float pDirSlerp = 0.0f;
    float pRotPitch = 0.0f; // degrees per second
    float pRotYaw = 0.0f;
    float pRotRoll = 0.0f;
    float pMan = 0.0f;
    float pStealth = 1.0f;
    float pRadar = 1.0f;
    float pWeaponry = 0.0f;
    float pStructure = 0.0f;
    float pAerodynamics = 0.0f;
    float pLuck = 0.0f;
    float pCritical = 0.0f;
    float pDetection = 0.0f;
    int pFlares = 0;
    float maxAltitude = 0.0f;
    char* pStrInfo = nullptr;
    float pStallSpeed = 40.0f;
    float pFaintStart = 4.5f;
    float pFaintEnd = 8.5f;
    char* weapons[4] = {}; // "weapon0".."weapon3": weapon record names
    float ap_bonus = 1.0f;
    float pArodynamicsSpeed = 180.0f;
    float pClimbFactor = 0.5f;
    float pAerodynamicSpeedFactorsPitch = 0.3f;
    float pAerodynamicSpeedFactorsYaw = 0.2f;
    float pAerodynamicSpeedFactorsRoll = 0.3f;
    float pArodynamicsSpeedEnd = 80.0f;
    float pTurbineCoef = 1.0f;
    // Described under "usable" after the base's key of that name, which a file fills instead: stays 1.
    int planeUsable = 1;

    // Derived by Load.
    float pitchRateDeg = 0.0f, yawRateDeg = 0.0f, rollRateDeg = 0.0f;
    float pitchRate = 0.0f, yawRate = 0.0f, rollRate = 0.0f; // radians per second
    float speedFactorPitch = 0.0f, speedFactorYaw = 0.0f, speedFactorRoll = 0.0f;
    float armourAsRead = 1.0f;
    float aeroSpeedSpan = 260.0f;
    float spareValue = 55.0f; // no key reads it
    // The slowest an airplane flies, the same for every record (no key).
    static constexpr float kMinSpeed = 19.25f;
    float minSpeed = kMinSpeed;
};

class PlanesMgr : public ConfigMgr
{
public:
    PlanesMgr() { SetCounts(4, 2); }
    static PlanesMgr& GetInstance();
    BasicCfg* CreateConfig() override { return new PlaneCfg(); }
    void LoadAll() { LoadFromList("data/configs/planes/planes.lst", "data/configs/planes/"); }
};
