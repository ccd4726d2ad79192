#include "Game/GameObjects/Weapons/ProjectileGun.h"

KV_RCLASS_IMPLEMENT(ProjectileGun, Weapon)
KV_RCLASS_IMPLEMENT(MortarGun, ProjectileGun)
