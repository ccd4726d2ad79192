#pragma once
// The definition of a building whose model plays a node animation on request and shatters into debris.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class AnimatedBuildingDef : public ObjectDef
{
    KV_RCLASS_DECLARE(AnimatedBuildingDef, ObjectDef)

    // A new AnimatedBuilding made from this definition.
    GameObject* NewGameObject() override;
};
