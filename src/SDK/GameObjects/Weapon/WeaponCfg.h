#pragma once
// WeaponCfg: the configuration record of a weapon that is not built from cards, one "<name>.cfg" text file
// each, listed in "data/configs/weapons/weapons.lst" and kept by the WeaponMgr. Besides the shared BasicCfg
// keys it gives the gun's numbers (speeds in metres per second, times in seconds, damage in hit points) and
// its kind ("weaponHash"), the class code of the weapon class that is built from it.
//
// Derived fields are refreshed by Derive after a load; a record with a magazine (magSize_int 2 or more) holds
// damage_hp and splashDamage_hp per round once loaded.
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"

#include <array>

class File;

// The weapon kind number: the sum of the (signed) character codes of the weapon class's name.
constexpr int WeaponClassCode(const char* className)
{
    int sum = 0;
    for (const char* p = className; *p; ++p)
        sum += static_cast<signed char>(*p);
    return sum;
}

// The weapon classes whose codes name weapon kinds, with the word the text form of "weaponHash" accepts
// for each (null: the class has no word and is written as a number). Every user walks this one table.
struct WeaponClassCodeRow
{
    const char* className;
    const char* hashName;
    int code;
};
inline constexpr WeaponClassCodeRow kWeaponClassCodes[] = {
    {"Machinegun", "MACHINEGUN", WeaponClassCode("Machinegun")},
    {"MortarGun", "MORTAR", WeaponClassCode("MortarGun")},
    {"ProjectileGun", "PROJECTILE", WeaponClassCode("ProjectileGun")},
    {"EnvWeapon", "ENVWEAPON", WeaponClassCode("EnvWeapon")},
    {"MineLayer", "MINE", WeaponClassCode("MineLayer")},
    {"RocketLauncher", nullptr, WeaponClassCode("RocketLauncher")},
};
constexpr int WEAPON_CLASS_CODE_COUNT = static_cast<int>(sizeof(kWeaponClassCodes) / sizeof(kWeaponClassCodes[0]));
static_assert(kWeaponClassCodes[0].code == 1023 && kWeaponClassCodes[1].code == 927 &&
              kWeaponClassCodes[2].code == 1339 && kWeaponClassCodes[3].code == 915 &&
              kWeaponClassCodes[4].code == 902 && kWeaponClassCodes[5].code == 1434);

// The code of a class of the table by its class name; -1 for any other name.
constexpr int FindWeaponClassCode(const char* className)
{
    for (const WeaponClassCodeRow& row : kWeaponClassCodes)
    {
        const char* a = row.className;
        const char* b = className;
        while (*a && *a == *b)
            ++a, ++b;
        if (*a == *b)
            return row.code;
    }
    return -1;
}

// The enum table of "weaponHash": the table's rows that have a word, ended by a null name.
constexpr int WEAPON_HASH_NAME_COUNT = 5;
constexpr std::array<SValueEnum, WEAPON_HASH_NAME_COUNT + 1> MakeWeaponHashNames()
{
    std::array<SValueEnum, WEAPON_HASH_NAME_COUNT + 1> out{};
    int n = 0;
    for (const WeaponClassCodeRow& row : kWeaponClassCodes)
        if (row.hashName && n < WEAPON_HASH_NAME_COUNT)
            out[n++] = SValueEnum{row.code, row.hashName};
    out[n] = SValueEnum{0, nullptr};
    return out;
}
inline constexpr std::array<SValueEnum, WEAPON_HASH_NAME_COUNT + 1> kWeaponHashNames = MakeWeaponHashNames();
static_assert(kWeaponHashNames[WEAPON_HASH_NAME_COUNT].name == nullptr &&
              kWeaponHashNames[WEAPON_HASH_NAME_COUNT - 1].name != nullptr);

constexpr int WEAPON_MODEL_PATH_SIZE = 128;
// Longest model name ("file") a record may give; longer names and names with ".." or a leading '/' leave
// the model path empty.
constexpr int WEAPON_MODEL_NAME_MAX = 127;

class WeaponCfg : public BasicCfg
{
public:
    WeaponCfg();
    ~WeaponCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "WeaponCfg"; }
    Serializable* CreateInstance() override { return new WeaponCfg(); }
    // Copies every described field, then refreshes the derived fields. The copied damage is per round
    // already, so it is not divided by the magazine again.
    bool CopyFrom(const Serializable& other) override;
    void Clear() override;
    virtual void SetDefaults();
    // SetDefaults, the text form, then Derive. True when the text parsed completely.
    bool LoadFrom(File* file) override;
    // The info text's index, the model path, squared lock distance and reach, the first accuracy value,
    // and (magSize_int 2 or more) damage_hp and splashDamage_hp divided by the magazine size.
    virtual void Derive();
    // Owned copy; null clears the name.
    virtual void SetName(const char* text);
    virtual bool IsFireType3Or4() const { return weaponFireType == 3 || weaponFireType == 4; }
    virtual bool IsFireType2Or4() const { return weaponFireType == 2 || weaponFireType == 4; }
    virtual bool IsAimType2() const { return weaponAimingType == 2; }
    virtual bool IsBigMagazine() const { return magSize_int > 20 && IsFireType2Or4(); }
    virtual float GetHitShake() const { return shakeCamOnHit > 0.0f ? 0.3f : 0.0f; }

    int weaponHash = WeaponClassCode("ProjectileGun");
    float bulletSpeed_mpers = 600.0f;   // metres per second
    float damage_hp = 500.0f;           // hit points (per round once derived)
    float penetration_mm = 100.0f;      // millimetres
    float shakeCamOnHit = 1.0f;
    float rotSpeedTurret = 60.0f;       // degrees per second
    float seconds_per_round = 0.5f;     // seconds between shots
    float accuracyMin_mperm = 2.0f;     // spread, metres per metre
    float accuracyMax_mperm = 0.0f;     // spread, metres per metre
    float aiming_s = 1.0f;              // seconds
    float reloadTime = 5.0f;            // seconds
    int sound_id = 0;
    float bulletTTL_s = 3.0f;           // seconds a shot lives
    float col_range = 0.0f;
    float splashRadius_m = 0.0f;        // metres
    float splashDamage_hp = 0.0f;       // hit points
    char* pStrInfo = nullptr;           // owned text (new[]), null when unset
    float ttlBias = 100.0f;
    float lockDist_m = 300.0f;          // metres
    int magSize_int = 1;
    int weaponFireType = 1;
    int weaponAimingType = 1;
    float bulletLerp = 32.0f;

    // Derived (Derive).
    int infoIndex = -1;                       // pStrInfo's index in the main string table
    char modelPath[WEAPON_MODEL_PATH_SIZE] = {}; // "data/models/weapons/<file>.POD"
    const char* modelName = nullptr;          // the "file" text (not owned)
    float lockDistSq = 90000.0f;              // square metres
    float reachSq = 3240000.0f;               // (bulletTTL_s x bulletSpeed_mpers) squared
    float accuracy = 2.0f;                    // the first accuracy value (accuracyMin_mperm)

private:
    // Derive without the magazine division.
    void DeriveFields();
};

// The weapon records: "data/configs/weapons/<name>.cfg" of the names in the list; 3 tiers, 2 factions.
class WeaponMgr : public ConfigMgr
{
public:
    WeaponMgr() { SetCounts(3, 2); }
    BasicCfg* CreateConfig() override { return new WeaponCfg(); }
    // The list and folder of the family.
    void LoadAll();
    WeaponCfg* FindWeapon(const char* name) { return static_cast<WeaponCfg*>(FindByName(name)); }
    WeaponCfg* FindWeapon(int id) { return static_cast<WeaponCfg*>(FindById(id)); }
    // The first record (in config order) whose id is 0: the configuration of weapons made without one.
    WeaponCfg* FindDefault();

    static WeaponMgr& GetInstance();
};

constexpr const char* WEAPON_LIST_FILE = "data/configs/weapons/weapons.lst";
constexpr const char* WEAPON_CONFIG_FOLDER = "data/configs/weapons/";
