/*
 * Reads a boat's settings from text over a full set of defaults, so keys absent from the text keep
 * usable values. The field list ties each key to the address of a member, and loading writes
 * through those addresses.
 */
#include "Game/Configs/BoatCfg.h"

#include "SDK/serializer/SValueList.h"
#include "SDK/serializer/SerializatorTXT.h"

BoatCfg::~BoatCfg() { BoatCfg::Clear(); }

void BoatCfg::DescribeFields(SValueList& list)
{
    BasicCfg::DescribeFields(list);
    struct Key
    {
        float BoatCfg::*field;
        const char* key;
    };
    static const Key kKeys[] = {
        {&BoatCfg::life, "life"},         {&BoatCfg::mass, "mass"},
        {&BoatCfg::armor, "armor"},       {&BoatCfg::damage, "damage"},
        {&BoatCfg::maxSpeed, "maxSpeed"}, {&BoatCfg::acc, "acc"},
        {&BoatCfg::dirSlerp, "dirSlerp"}, {&BoatCfg::rudder, "rudder"},
        {&BoatCfg::bodySwingPitch, "bodySwingPitch"}, {&BoatCfg::bodySwingRoll, "bodySwingRoll"},
        {&BoatCfg::drag, "drag"},
    };
    // The list receives addresses inside this very object, so it must not be used after the record
    // is destroyed.
    for (const Key& k : kKeys)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_STRING, &defaultWeapon, "defaultWeapon");
}

void BoatCfg::Clear()
{
    BasicCfg::Clear();
    delete[] defaultWeapon;
    defaultWeapon = nullptr;
}

void BoatCfg::SetDefaults()
{
    // Frees the old weapon name first, so a reused record does not carry it into the next load.
    Clear();
    life = 1.0f;
    mass = 10.0f;
    armor = 1.0f;
    damage = 1.0f;
    maxSpeed = 10.0f;
    acc = 5.0f;
    dirSlerp = 1.5f;
    rudder = 20.0f;
    bodySwingPitch = 5.0f;
    bodySwingRoll = 4.0f;
    drag = 3.0f;
}

bool BoatCfg::LoadFrom(File* file)
{
    SetDefaults();
    // A null file gives false, yet the record still holds the defaults.
    return file && LoadSerializableText(this, file, 1);
}

BoatMgr& BoatMgr::GetInstance()
{
    static BoatMgr s_mgr;
    return s_mgr;
}
