#pragma once
// The definition of a wheeled ground vehicle on a map (keyword "gndvehicle"): an actor with its weapon, its
// speeds, its turning rate and the car record "car_id" of CarMgr. A "car_id" outside the loaded records
// reads as 0. It makes a GroundVehicleObject.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class CarCfg;

class GroundVehicleDef : public ActorDef
{
    KV_RCLASS_DECLARE(GroundVehicleDef, ActorDef)

    GroundVehicleDef();
    // The actor clear; no model, on the ground, 10 mass, the own defaults and the car record of id 0 (none
    // without).
    void Clear() override;
    // Everything but "speedModifier", which a copy keeps at 1.
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "gndvehicle"; }
    // The transform update; then, when "car_id" was edited, or the whole text was read (reload) for a
    // definition with a model, a "car_id" outside the car records becomes 0.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    GameObject* NewGameObject() override;

    bool noPhysics = true;        // "NoPhysics"
    int32_t weapon = 0;           // "weapon"
    float speed = 0.0f;           // "speed"
    float maxSpeed = 20.0f;       // "MaxSpeed"
    float acceleration = 10.0f;   // "acceleration"
    int32_t carId = 0;            // "car_id"
    float rotation = 40.0f;       // "rotation"
    float speedModifier = 1.0f;   // "speedModifier"
    CarCfg* carConfig = nullptr;  // owned by CarMgr; none when no record has id 0
};
