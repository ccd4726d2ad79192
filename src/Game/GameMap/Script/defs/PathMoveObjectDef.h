#pragma once
// The definition of a free object moved along a path (keyword "freemoveobj"): an actor that starts at
// "StartPathPos" along its path and moves with its own speeds. It declares a "mass" of its own after the
// inherited one: a map text's "mass" always sets the inherited mass (lookup finds the first key), and the
// writer writes both, the inherited first. It makes a PathMoveObject.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class MapPathDef;

class PathMoveObjectDef : public ActorDef
{
    KV_RCLASS_DECLARE(PathMoveObjectDef, ActorDef)

    PathMoveObjectDef();
    // The actor clear; no model, on the ground and the own defaults.
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "freemoveobj"; }
    GameObject* NewGameObject() override;

    MapPathDef* path = nullptr;  // "path", not owned
    float startPathPos = 0.0f;   // "StartPathPos", along the path
    float speed = 0.0f;          // "speed"
    float maxSpeed = 10.0f;      // "MaxSpeed"
    float acceleration = 3.0f;   // "acceleration"
    float ownMass = 10.0f;       // the second "mass"
    int32_t weaponId = 0;        // no key: copied with the definition only
};
