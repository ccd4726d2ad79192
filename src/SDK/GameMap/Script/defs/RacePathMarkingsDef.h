#pragma once
// A path whose game object leads the player along it: the markings show a beam at the next point and move
// on as the player passes it. Same keyword and geometry as a plain path.
#include "SDK/GameMap/Script/defs/MapPathDef.h"

class RacePathMarkingsDef : public MapPathDef
{
    KV_RCLASS_DECLARE(RacePathMarkingsDef, MapPathDef)

    RacePathMarkingsDef() = default;
    // A RacePathMarkingsObject given this definition (not yet created).
    GameObject* NewGameObject() override;
};
