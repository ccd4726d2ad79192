#pragma once
// The definition of a naval vehicle on a map (keyword "navalvehicle"): an actor that follows a path on the
// water with its weapon, its speeds and its swing on the waves. It makes a NavalVehicleObject.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class MapPathDef;

class NavalVehicleDef : public ActorDef
{
    KV_RCLASS_DECLARE(NavalVehicleDef, ActorDef)

    NavalVehicleDef();
    // The actor clear; no model, on the ground and the own defaults.
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "navalvehicle"; }
    GameObject* NewGameObject() override;

    MapPathDef* path = nullptr;   // "path", not owned
    int32_t weapon = 0;           // "weapon"
    float speed = 0.0f;           // "speed"
    float maxSpeed = 10.0f;       // "MaxSpeed"
    float acceleration = 3.0f;    // "acceleration"
    float swingAmplitude = 10.0f; // "SwingAmplitude"
    float swingFrequency = 1.0f;  // "SwingFrequency"
    float swingSpeed = 1.0f;      // "SwingSpeed"
    float swingMaxPitch = 10.0f;  // "SwingMaxPitch"
};
