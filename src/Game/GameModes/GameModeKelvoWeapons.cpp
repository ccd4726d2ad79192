// The game's weapon factory: a weapon record's "weaponHash" chooses the class built from it.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"

namespace kelvoweapons_detail
{
// The kinds the factory knows, in the order they are compared. The sums are made once, when the program
// starts, from the class names themselves, so a renamed class cannot keep a stale number.
const char* const kFactoryClassNames[GameModeKelvo::kWeaponFactoryKinds] = {
    "Machinegun", "ProjectileGun", "MortarGun", "RocketLauncher", "MineLayer",
};

struct FactorySums
{
    int sums[GameModeKelvo::kWeaponFactoryKinds];
    FactorySums()
    {
        for (int i = 0; i < GameModeKelvo::kWeaponFactoryKinds; ++i)
            sums[i] = WeaponClassCode(kFactoryClassNames[i]);
    }
};
const FactorySums s_factorySums;
} // namespace kelvoweapons_detail

int GameModeKelvo::GetWeaponFactorySum(int index)
{
    using namespace kelvoweapons_detail;
    return index >= 0 && index < kWeaponFactoryKinds ? s_factorySums.sums[index] : -1;
}

Weapon* GameModeKelvo::CreateWeaponFromConfig(WeaponCfg* config)
{
    if (!config)
        return nullptr;
    int kind = 0;
    while (kind < kWeaponFactoryKinds && GetWeaponFactorySum(kind) != config->weaponHash)
        ++kind;
    switch (kind)
    {
    case 0: return new Machinegun(config);
    case 1: return new ProjectileGun(config);
    case 2: return new MortarGun(config);
    case 3: return new RocketLauncher(config);
    case 4: return new MineLayer(config);
    default: return nullptr; // no class of that kind: the slot stays empty
    }
}

Weapon* GameModeKelvo::CreateWeapon(int weaponId)
{
    WeaponMgr& weapons = WeaponMgr::GetInstance();
    WeaponCfg* config = weapons.FindWeapon(weaponId);
    if (!config)
        config = weapons.FindDefault();
    // Without a record no weapon is made: a gun with made-up numbers would fire in the match.
    return CreateWeaponFromConfig(config);
}
