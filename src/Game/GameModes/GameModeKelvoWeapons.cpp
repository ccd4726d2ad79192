// The game's weapon factory: a weapon record's "weaponHash" chooses the class built from it.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"

Weapon* GameModeKelvo::CreateWeapon(int weaponId)
{
    WeaponMgr& weapons = WeaponMgr::GetInstance();
    WeaponCfg* config = weapons.FindWeapon(weaponId);
    if (!config)
        config = weapons.FindDefault();
    // Without a record no weapon is made: a gun with made-up numbers would fire in the match.
    if (!config)
        return nullptr;
    if (config->weaponHash == FindWeaponClassCode("Machinegun"))
        return new Machinegun(config);
    // The other guns are built with the tanks.
    return nullptr;
}
