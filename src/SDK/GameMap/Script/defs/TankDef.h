#pragma once
// The definition of a fighting tank on a map (keyword "Tank"). So far only its class: the stealth of
// tanks, artillery and buildings tracks objects by their definition's class, and the outline module
// searches tanks by it. The build it carries and the tank object it makes grow here.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class TankDef : public ActorDef
{
    KV_RCLASS_DECLARE(TankDef, ActorDef)
};
