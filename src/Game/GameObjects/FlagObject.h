#pragma once
// FlagObject: a capturable flag placed by a FlagDef, standing as a ground object with its team's flag
// model. Capturing rules belong to the game modes.
#include "SDK/GameObjects/GroundObject.h"

#include "Game/GameMap/Script/defs/FlagDef.h"

class FlagObject : public GroundObject
{
public:
    explicit FlagObject(FlagDef* def) : GroundObject(def) {}
};
