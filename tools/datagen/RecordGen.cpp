// Records of the boat, airplane and weapon families: configs/boats/ (two boats), configs/planes/ (two
// airplanes) and configs/weapons/ (the gun every card-built weapon starts from, "projectilegun_1", a machine
// gun, a mortar, a rocket launcher and a mine layer), each with its list file. Every key is written (the serializer writes the whole description);
// the numbers are placeholders in the ranges the game's vehicles expect.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/utils/Misc.h"

#include <string>

namespace
{
bool GenerateBoatRecords(const DatagenContext& ctx)
{
    struct Boat
    {
        const char* name;
        int id, tier, faction;
        float mass, maxSpeed, armor;
        const char* weapon;
    } boats[] = {
        {"patrol_boat", 1, 0, 0, 8.0f, 14.0f, 1.0f, "projectilegun_1"},
        {"gunboat", 2, 2, 1, 25.0f, 9.0f, 2.0f, "mortar_1"},
    };
    bool ok = true;
    std::string list;
    for (const Boat& b : boats)
    {
        BoatCfg boat;
        boat.name = StrDup(b.name);
        boat.fullname = StrDup(b.name);
        boat.file = StrDup(b.name);
        boat.id = b.id;
        boat.tier = b.tier;
        boat.faction = b.faction;
        boat.mass = b.mass;
        boat.maxSpeed = b.maxSpeed;
        boat.armor = b.armor;
        boat.defaultWeapon = StrDup(b.weapon);
        ok &= DatagenSaveConfig(ctx, std::string("configs/boats/") + b.name + ".cfg", &boat);
        list += std::string(b.name) + "\n";
    }
    return ok && DatagenWriteFile(ctx.dataDir + "configs/boats/boats.lst", list.data(), list.size());
}

bool GeneratePlaneRecords(const DatagenContext& ctx)
{
    struct Plane
    {
        const char* name;
        const char* shortname;
        int id, tier, faction;
        float speed, armour, pitch, yaw, roll;
        const char* weapons[4];
    } planes[] = {
        {"fighter_1", "F1", 1, 0, 0, 220.0f, 1.0f, 90.0f, 40.0f, 180.0f, {"machinegun_1", "machinegun_1", "", ""}},
        {"bomber_1", "B1", 2, 1, 1, 160.0f, 2.0f, 45.0f, 25.0f, 90.0f, {"rocket_1", "mine_1", "", ""}},
    };
    bool ok = true;
    std::string list;
    for (const Plane& p : planes)
    {
        PlaneCfg plane;
        plane.name = StrDup(p.name);
        plane.fullname = StrDup(p.name);
        plane.file = StrDup(p.name);
        plane.shortname = StrDup(p.shortname);
        plane.pStrInfo = StrDup("");
        plane.id = p.id;
        plane.tier = p.tier;
        plane.faction = p.faction;
        plane.pAcc = 20.0f;
        plane.pBreak = 15.0f;
        plane.pSpd = p.speed;
        plane.pArmour = p.armour;
        plane.pRotPitch = p.pitch;
        plane.pRotYaw = p.yaw;
        plane.pRotRoll = p.roll;
        plane.pDirSlerp = 2.0f;
        plane.pMan = 1.0f;
        plane.pFlares = 2;
        plane.maxAltitude = 300.0f;
        for (int i = 0; i < 4; ++i)
            plane.weapons[i] = StrDup(p.weapons[i]);
        ok &= DatagenSaveConfig(ctx, std::string("configs/planes/") + p.name + ".cfg", &plane);
        list += std::string(p.name) + "\n";
    }
    return ok && DatagenWriteFile(ctx.dataDir + "configs/planes/planes.lst", list.data(), list.size());
}

bool GenerateWeaponRecords(const DatagenContext& ctx)
{
    struct Weapon
    {
        const char* name;
        int id, hash;
        float speed, damage, splashRadius, splashDamage, secondsPerRound, ttl;
        int magazine, fireType, aimType;
        float reload = 5.0f;     // seconds
        float lockDist = 300.0f; // metres
        float accuracy = 2.0f;   // metres per metre (the mortar: scatter radius, metres)
    } weapons[] = {
        // Id 0: the record of weapons made without one, and the template of the tanks' card-built guns: a
        // clip of three shells 0.5 s apart, 10 s to reload (500 a shell), as the sample cannon cards.
        {"projectilegun_1", 0, WeaponClassCode("ProjectileGun"), 600, 1500, 0, 0, 0.5f, 3, 3, 1, 1, 10.0f},
        {"machinegun_1", 1, WeaponClassCode("Machinegun"), 900, 400, 0, 0, 0.1f, 1.5f, 40, 2, 1},
        // Salvos of four shells 0.5 s apart, aimed out to 600 m, falling within 8 m of the aim.
        {"mortar_1", 2, WeaponClassCode("MortarGun"), 120, 600, 8, 300, 0.5f, 6, 4, 1, 2, 5.0f, 600.0f, 8.0f},
        // Guided rockets (aiming type 2), four to a clip; they top out at a quarter of 600 m/s.
        {"rocket_1", 3, WeaponClassCode("RocketLauncher"), 600, 1200, 6, 800, 0.4f, 4, 4, 4, 2},
        {"mine_1", 4, WeaponClassCode("MineLayer"), 0, 900, 5, 600, 2, 60, 1, 3, 1},
        // The sample match's machine gun (3 s bullets, a round every 0.5 s) and the two mine weapons the
        // mines name in their impacts.
        {"mg_sample", 5, WeaponClassCode("Machinegun"), 600, 20, 0, 0, 0.5f, 3, 1, 1, 1},
        {"landmine_1", 6, WeaponClassCode("EnvWeapon"), 600, 400, 8, 200, 0.5f, 3, 1, 1, 1},
        {"watermine_1", 7, WeaponClassCode("EnvWeapon"), 600, 300, 10, 150, 0.5f, 3, 1, 1, 1},
        // The ground cannons' gun: one slow shell at a time (seen flying), 3 s to reload, bursting where it lands.
        {"canon_sample", 8, WeaponClassCode("ProjectileGun"), 120, 150, 4, 60, 0.5f, 4, 1, 1, 1, 3.0f, 300.0f, 0.5f},
    };
    bool ok = true;
    std::string list;
    for (const Weapon& w : weapons)
    {
        WeaponCfg weapon;
        weapon.name = StrDup(w.name);
        weapon.fullname = StrDup(w.name);
        weapon.id = w.id;
        weapon.weaponHash = w.hash;
        weapon.bulletSpeed_mpers = w.speed;
        weapon.damage_hp = w.damage; // per magazine in the file: the load divides by magSize_int
        weapon.splashRadius_m = w.splashRadius;
        weapon.splashDamage_hp = w.splashDamage;
        weapon.seconds_per_round = w.secondsPerRound;
        weapon.bulletTTL_s = w.ttl;
        weapon.magSize_int = w.magazine;
        weapon.weaponFireType = w.fireType;
        weapon.weaponAimingType = w.aimType;
        weapon.reloadTime = w.reload;
        weapon.lockDist_m = w.lockDist;
        weapon.accuracyMin_mperm = w.accuracy;
        weapon.pStrInfo = StrDup("");
        ok &= DatagenSaveConfig(ctx, std::string("configs/weapons/") + w.name + ".cfg", &weapon);
        list += std::string(w.name) + "\n";
    }
    return ok && DatagenWriteFile(ctx.dataDir + "configs/weapons/weapons.lst", list.data(), list.size());
}

bool GenerateVehicleRecords(const DatagenContext& ctx)
{
    return GenerateBoatRecords(ctx) && GeneratePlaneRecords(ctx) && GenerateWeaponRecords(ctx);
}
} // namespace

DATAGEN_STEP(vehicle_records, 47, GenerateVehicleRecords);
