#include "Game/GameObjects/Weapons/RocketLauncher.h"

KV_RCLASS_IMPLEMENT(RocketLauncher, Weapon)
