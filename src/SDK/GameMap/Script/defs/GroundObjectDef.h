#pragma once
// The definitions of static objects standing on the ground (keyword "gndobj") and, so far as their classes,
// the game's kinds of them that stealth tracks: buildings ("building") and guns ("gndgun") with their
// artillery ("artilery", so spelled). Keys, defaults and the objects they make grow here.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class GroundObjectDef : public ActorDef
{
    KV_RCLASS_DECLARE(GroundObjectDef, ActorDef)
};

class BuildingDef : public GroundObjectDef
{
    KV_RCLASS_DECLARE(BuildingDef, GroundObjectDef)
};

class GroundCanonDef : public GroundObjectDef
{
    KV_RCLASS_DECLARE(GroundCanonDef, GroundObjectDef)
};

class ArtileryDef : public GroundCanonDef
{
    KV_RCLASS_DECLARE(ArtileryDef, GroundCanonDef)
};
