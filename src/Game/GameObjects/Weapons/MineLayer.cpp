#include "Game/GameObjects/Weapons/MineLayer.h"

KV_RCLASS_IMPLEMENT(MineLayer, Weapon)
