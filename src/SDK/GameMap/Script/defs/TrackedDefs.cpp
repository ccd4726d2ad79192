// Registration of the definition classes that stealth and the outline module look objects up by.
#include "SDK/GameMap/Script/defs/TankDef.h"

KV_RCLASS_IMPLEMENT(TankDef, ActorDef)
