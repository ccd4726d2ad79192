#pragma once
// ProjectileGun: the tank gun, and its MortarGun. So far only the registered classes, which the aiming
// AI tests by exact class (the line-of-fire ray is the projectile gun's, the free angle the airborne
// mortar's); firing, reloading and the shells come with the tanks.
#include "SDK/GameObjects/Weapon/Weapon.h"

class ProjectileGun : public Weapon
{
    KV_RCLASS_DECLARE(ProjectileGun, Weapon)

public:
    explicit ProjectileGun(WeaponCfg* config = nullptr) : Weapon(config) {}
    bool QueryFlag65() override { return true; }
    ProjectileGun* AsProjectileGun() override { return this; }
};

class MortarGun : public ProjectileGun
{
    KV_RCLASS_DECLARE(MortarGun, ProjectileGun)

public:
    explicit MortarGun(WeaponCfg* config = nullptr) : ProjectileGun(config) {}
};
