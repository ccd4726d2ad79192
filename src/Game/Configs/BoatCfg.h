#pragma once
// BoatCfg: a boat's configuration record: hull, drive and swing numbers and the name of its default weapon
// record. BoatMgr owns the records of "data/configs/boats/boats.lst" (4 tiers, 2 factions).
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"

class BoatCfg : public BasicCfg
{
public:
    BoatCfg() { SetDefaults(); }
    ~BoatCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "BoatCfg"; }
    Serializable* CreateInstance() override { return new BoatCfg(); }
    void Clear() override;
    virtual void SetDefaults();
    // SetDefaults, then the text form. True when it parsed completely.
    bool LoadFrom(File* file) override;

    float life = 1.0f;
    float mass = 10.0f;
    float armor = 1.0f;
    float damage = 1.0f;
    float maxSpeed = 10.0f; // metres per second
    float acc = 5.0f;
    float dirSlerp = 1.5f;
    float rudder = 20.0f;
    float bodySwingPitch = 5.0f;
    float bodySwingRoll = 4.0f;
    float drag = 3.0f;
    char* defaultWeapon = nullptr; // a weapon record's name; owned, null when unset
};

class BoatMgr : public ConfigMgr
{
public:
    BoatMgr() { SetCounts(4, 2); }
    static BoatMgr& GetInstance();
    BasicCfg* CreateConfig() override { return new BoatCfg(); }
    void LoadAll() { LoadFromList("data/configs/boats/boats.lst", "data/configs/boats/"); }
};
