/*
 * Registers MapPointDef with the class system; its method bodies stand in ObjectDef.cpp.
 */
#include "SDK/GameMap/Script/defs/MapPointDef.h"

KV_RCLASS_IMPLEMENT(MapPointDef, BaseDef)
