// Registration of the definition classes that stealth and the outline module look objects up by.
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/TankDef.h"

KV_RCLASS_IMPLEMENT(TankDef, ActorDef)
KV_RCLASS_IMPLEMENT(GroundObjectDef, ActorDef)
KV_RCLASS_IMPLEMENT(BuildingDef, GroundObjectDef)
KV_RCLASS_IMPLEMENT(GroundCanonDef, GroundObjectDef)
KV_RCLASS_IMPLEMENT(ArtileryDef, GroundCanonDef)
