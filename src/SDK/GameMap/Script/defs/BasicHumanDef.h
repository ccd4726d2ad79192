#pragma once
// The definition of a walking human (keyword "basichuman"): an actor definition with the human's weapon id,
// walking speeds and acceleration. It creates a BasicHumanObject.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class BasicHumanDef : public ActorDef
{
    KV_RCLASS_DECLARE(BasicHumanDef, ActorDef)

    BasicHumanDef();
    // The actor clear, then no model, "ground" true, "mass" 10 and the own values below.
    void Clear() override;
    // The actor copy and every own value but "speedModifier" (a copy walks at 1).
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;

    GameObject* NewGameObject() override;
    const char* GetKeyword() const override { return "basichuman"; }

    bool noPhysics = true;      // "NoPhysics"
    int32_t weapon = 0;         // "weapon": the weapon id
    float speed = 0.0f;         // "speed", world units per second
    float maxSpeed = 20.0f;     // "MaxSpeed", world units per second
    float acceleration = 10.0f; // "acceleration", world units per second squared
    float rotation = 40.0f;     // "rotation"
    float speedModifier = 1.0f; // "speedModifier"
};
