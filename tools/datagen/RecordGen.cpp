// Vehicle records of the boat and airplane families: configs/boats/ (two boats) and configs/planes/ (two
// airplanes), each with its list file. Every key is written (the serializer writes the whole description);
// the numbers are placeholders in the ranges the game's vehicles expect.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/PlaneCfg.h"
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

bool GenerateVehicleRecords(const DatagenContext& ctx)
{
    return GenerateBoatRecords(ctx) && GeneratePlaneRecords(ctx);
}
} // namespace

DATAGEN_STEP(vehicle_records, 47, GenerateVehicleRecords);
