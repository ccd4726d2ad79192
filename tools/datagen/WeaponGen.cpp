// The weapon records of the sample data: "data/configs/weapons/weapons.lst" and one ".cfg" per record,
// written with the engine's text serializer from WeaponCfg itself.
#include "Datagen.h"

#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <string>

namespace
{
struct SampleWeapon
{
    const char* name;
    int id;
    const char* className; // a class of the weapon class code table
    float damage;          // hit points
    float splashRadius;    // metres
    float splashDamage;    // hit points
};

// A machine gun for vehicles and the sample match (3 s bullets, a round every 0.5 s), and the two mine
// weapons the mines name in their impacts.
const SampleWeapon kSampleWeapons[] = {
    {"mg_sample", 0, "Machinegun", 20.0f, 0.0f, 0.0f},
    {"landmine_1", 1, "EnvWeapon", 400.0f, 8.0f, 200.0f},
    {"watermine_1", 2, "EnvWeapon", 300.0f, 10.0f, 150.0f},
};

bool GenerateWeaponConfigs(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "configs/weapons/";
    std::string list;
    for (const SampleWeapon& sample : kSampleWeapons)
    {
        WeaponCfg config;
        config.name = StrDup(sample.name);
        config.fullname = StrDup(sample.name);
        config.id = sample.id;
        config.weaponHash = FindWeaponClassCode(sample.className);
        config.damage_hp = sample.damage;
        config.splashRadius_m = sample.splashRadius;
        config.splashDamage_hp = sample.splashDamage;
        config.bulletTTL_s = 3.0f;
        config.seconds_per_round = 0.5f;
        DataBufferExpandable buffer(4096);
        SerializatorTXT serializer(0);
        if (!serializer.Write(&config, &buffer) ||
            !DatagenWriteFile(folder + sample.name + ".cfg", buffer.GetData(), static_cast<size_t>(buffer.GetPos())))
            return false;
        list += std::string(sample.name) + "\r\n";
    }
    return DatagenWriteText(folder + "weapons.lst", list);
}
} // namespace

DATAGEN_STEP(weapon_configs, 110, GenerateWeaponConfigs);
