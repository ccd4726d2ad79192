#pragma once
// The definition of a helicopter on a map (keyword "heli"): an actor with its weapon and the tank record it
// flies with. Registered for map files; it has no prototype row. It makes a Helicopter.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class HelicopterDef : public ActorDef
{
    KV_RCLASS_DECLARE(HelicopterDef, ActorDef)

    HelicopterDef();
    // The actor clear; no model, on the ground, no weapon or tank record.
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "heli"; }
    GameObject* NewGameObject() override;

    int32_t weapon = 0; // "weapon"
    int32_t tankId = 0; // "tank_id"
};
