/*
 * Turns a weapon's text record into the numbers the game works with. A load runs in a fixed order:
 * defaults, then the keys found in the text, then the values computed from them. The magazine
 * division is kept apart from the other derived values because it changes its own inputs, so a
 * copy can refresh the rest without dividing twice. The manager at the end holds the loaded
 * records and hands out a fallback.
 */
#include "SDK/GameObjects/Weapon/WeaponCfg.h"

#include "SDK/Strings/StrMgr.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>

// Clear, reached through SetDefaults, deletes pStrInfo, so the member's null initialiser must have
// run first.
WeaponCfg::WeaponCfg() { SetDefaults(); }

// Once a base destructor runs, this class's override can no longer be reached, so the info text
// has to be freed here.
WeaponCfg::~WeaponCfg() { WeaponCfg::Clear(); }

void WeaponCfg::DescribeFields(SValueList& list)
{
    BasicCfg::DescribeFields(list);
    list.Add(TYPE_INT_S32, &weaponHash, "weaponHash")->SetEnum(kWeaponHashNames.data(), false);
    struct Key
    {
        float WeaponCfg::*field;
        const char* key;
    };
    static const Key kFirst[] = {
        {&WeaponCfg::bulletSpeed_mpers, "bulletSpeed_mpers"},
        {&WeaponCfg::damage_hp, "damage_hp"},
        {&WeaponCfg::penetration_mm, "penetration_mm"},
        {&WeaponCfg::shakeCamOnHit, "shakeCamOnHit"},
        {&WeaponCfg::rotSpeedTurret, "rotSpeedTurret"},
        {&WeaponCfg::seconds_per_round, "seconds_per_round"},
        {&WeaponCfg::accuracyMin_mperm, "accuracyMin_mperm"},
        {&WeaponCfg::accuracyMax_mperm, "accuracyMax_mperm"},
        {&WeaponCfg::aiming_s, "aiming_s"},
        {&WeaponCfg::reloadTime, "reloadTime"},
    };
    static const Key kSecond[] = {
        {&WeaponCfg::bulletTTL_s, "bulletTTL_s"},
        {&WeaponCfg::col_range, "col_range"},
        {&WeaponCfg::splashRadius_m, "splashRadius_m"},
        {&WeaponCfg::splashDamage_hp, "splashDamage_hp"},
    };
    for (const Key& k : kFirst)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_INT_S32, &sound_id, "sound_id");
    for (const Key& k : kSecond)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_STRING, &pStrInfo, "pStrInfo");
    list.Add(TYPE_FLOAT, &ttlBias, "ttlBias");
    list.Add(TYPE_FLOAT, &lockDist_m, "lockDist_m");
    list.Add(TYPE_INT_S32, &magSize_int, "magSize_int");
    list.Add(TYPE_INT_S32, &weaponFireType, "weaponFireType");
    list.Add(TYPE_INT_S32, &weaponAimingType, "weaponAimingType");
    list.Add(TYPE_FLOAT, &bulletLerp, "bulletLerp");
}

void WeaponCfg::Clear()
{
    // modelName only borrows the file text, so it is dropped together with the base's fields.
    // pStrInfo is nulled after the delete because Clear runs again on every SetDefaults and in the
    // destructor.
    BasicCfg::Clear();
    delete[] pStrInfo;
    pStrInfo = nullptr;
    modelName = nullptr;
    modelPath[0] = '\0';
    infoIndex = -1;
}

void WeaponCfg::SetDefaults()
{
    Clear();
    weaponHash = WeaponClassCode("ProjectileGun");
    bulletSpeed_mpers = 600.0f;
    damage_hp = 500.0f;
    penetration_mm = 100.0f;
    shakeCamOnHit = 1.0f;
    rotSpeedTurret = 60.0f;
    seconds_per_round = 0.5f;
    accuracyMin_mperm = 2.0f;
    accuracyMax_mperm = 0.0f;
    aiming_s = 1.0f;
    reloadTime = 5.0f;
    sound_id = 0;
    bulletTTL_s = 3.0f;
    col_range = 0.0f;
    splashRadius_m = 0.0f;
    splashDamage_hp = 0.0f;
    ttlBias = 100.0f;
    lockDist_m = 300.0f;
    magSize_int = 1;
    weaponFireType = 1;
    weaponAimingType = 1;
    bulletLerp = 32.0f;
    DeriveFields();
}

bool WeaponCfg::LoadFrom(File* source)
{
    // Keys missing from the text keep their default values. A null source gives a fully default
    // record and a false result, and the derived fields are computed even when parsing fails.
    SetDefaults();
    const bool ok = source && LoadSerializableText(this, source, 1);
    Derive();
    return ok;
}

void WeaponCfg::DeriveFields()
{
    infoIndex = pStrInfo ? StrMgr::FindId(pStrInfo) : -1;
    modelName = file;
    modelPath[0] = '\0';
    // The model name comes from a data file: one that climbs out of the folder or does not fit the path is
    // refused (no model) rather than cut into another file's name.
    bool plain = file && file[0] != '/' && !strstr(file, "..") && strlen(file) <= WEAPON_MODEL_NAME_MAX;
    if (plain)
    {
        // The folder and extension take 24 characters, so a name of up to 103 fits the 128-byte
        // buffer with its terminator. Names of 104 to 127 pass the length test above but are
        // refused by the check on n.
        const int n = snprintf(modelPath, sizeof(modelPath), "data/models/weapons/%s.POD", file);
        plain = n > 0 && n < static_cast<int>(sizeof(modelPath));
    }
    if (!plain)
    {
        modelPath[0] = '\0';
        // A record without a model name also ends with an empty path, but nothing is logged for
        // it.
        if (file)
            DebugLog("\nweapon %s: model name refused", name ? name : "");
    }
    lockDistSq = lockDist_m * lockDist_m;
    // With the defaults, 3 s at 600 m/s reach 1800 m, stored squared as 3240000.
    const float reach = bulletTTL_s * bulletSpeed_mpers;
    reachSq = reach * reach;
    accuracy = accuracyMin_mperm;
}

// Each call divides the damage again, so it must run just once after the fields are read. With
// damage_hp 500 and a magazine of 5, one call leaves 100 per round and a second would leave 20.
// Sizes of 1 or less skip the division, which also rules out dividing by zero.
void WeaponCfg::Derive()
{
    DeriveFields();
    if (magSize_int >= 2)
    {
        splashDamage_hp /= static_cast<float>(magSize_int);
        damage_hp /= static_cast<float>(magSize_int);
    }
}

bool WeaponCfg::CopyFrom(const Serializable& other)
{
    const bool ok = Serializable::CopyFrom(other);
    DeriveFields();
    return ok;
}

void WeaponCfg::SetName(const char* text)
{
    // The old name is freed before the new one is copied, so text must not point into the record's
    // current name.
    delete[] name;
    name = text ? StrDup(text) : nullptr;
}

void WeaponMgr::LoadAll() { LoadFromList(WEAPON_LIST_FILE, WEAPON_CONFIG_FOLDER); }

WeaponCfg* WeaponMgr::FindDefault()
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetConfig(i)->id == 0)
            return static_cast<WeaponCfg*>(GetConfig(i));
    return nullptr;
}

WeaponMgr& WeaponMgr::GetInstance()
{
    static WeaponMgr s_instance;
    return s_instance;
}
