#pragma once
// RocketLauncher: the tank's rocket pod. So far the registered class that the mode's weapon factory builds
// from a record of its kind; the guided rockets, their launch and reload come with the tanks.
#include "SDK/GameObjects/Weapon/Weapon.h"

class RocketLauncher : public Weapon
{
    KV_RCLASS_DECLARE(RocketLauncher, Weapon)

public:
    explicit RocketLauncher(WeaponCfg* config = nullptr) : Weapon(config) {}
};
