#pragma once
// The map definition of a named point (cinematic points, markers): a name and a placement only.
#include "SDK/GameMap/Script/defs/BaseDef.h"

class MapPointDef : public BaseDef
{
    KV_RCLASS_DECLARE(MapPointDef, BaseDef)

    MapPointDef() = default;
    ~MapPointDef() override = default;

    // Back to an unnamed point at the origin, unit scale.
    void Clear()
    {
        name.clear();
        wideName.clear();
        pos = Vector3();
        rot = Vector3();
        scl = Vector3(1.0f, 1.0f, 1.0f);
    }
};
