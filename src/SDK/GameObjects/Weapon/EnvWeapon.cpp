/*
 * Keeps the two mine weapons in one file-wide array that is built on demand.
 */
#include "SDK/GameObjects/Weapon/EnvWeapon.h"

#include "SDK/GameObjects/Weapon/WeaponCfg.h"

KV_RCLASS_IMPLEMENT(EnvWeapon, Weapon)

namespace
{
EnvWeapon** s_mineWeapons = nullptr;
} // namespace

EnvWeapon** GetMineWeapons()
{
    if (!s_mineWeapons)
    {
        WeaponMgr& weapons = WeaponMgr::GetInstance();
        s_mineWeapons = new EnvWeapon*[MINE_WEAPON_COUNT];
        s_mineWeapons[0] = new EnvWeapon(weapons.FindWeapon("landmine_1"));
        s_mineWeapons[1] = new EnvWeapon(weapons.FindWeapon("watermine_1"));
    }
    return s_mineWeapons;
}

void DestroyMineWeapons()
{
    if (!s_mineWeapons)
        return;
    for (int i = 0; i < MINE_WEAPON_COUNT; ++i)
        delete s_mineWeapons[i];
    delete[] s_mineWeapons;
    // The null lets the next GetMineWeapons build again and makes a second destroy do nothing;
    // pointers handed out earlier are dead.
    s_mineWeapons = nullptr;
}
