#pragma once
// MineLayer: the tank's mine dispenser. So far the registered class that the mode's weapon factory builds
// from a record of its kind; laying, arming and the mines themselves come with the tanks.
#include "SDK/GameObjects/Weapon/Weapon.h"

class MineLayer : public Weapon
{
    KV_RCLASS_DECLARE(MineLayer, Weapon)

public:
    explicit MineLayer(WeaponCfg* config = nullptr) : Weapon(config) {}
};
