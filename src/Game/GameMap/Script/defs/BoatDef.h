#pragma once
// The definition of a boat on a map (keyword "boat"): an actor on the water that may follow a path, with
// its speeds, its swing on the waves, its rudder, armour and damage. It makes a BoatObject.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class MapPathDef;

class BoatDef : public ActorDef
{
    KV_RCLASS_DECLARE(BoatDef, ActorDef)

    BoatDef();
    // The actor clear; no model, on the ground, 40 mass and the boat's own defaults.
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "boat"; }
    GameObject* NewGameObject() override;

    MapPathDef* path = nullptr;   // "path", not owned; none: the boat stays where it is placed
    float speed = 0.0f;           // "speed"
    float maxSpeed = 30.0f;       // "MaxSpeed"
    float acceleration = 15.0f;   // "acceleration"
    float swingMaxRoll = 5.0f;    // "SwingMaxRoll", degrees
    float swingMaxPitch = 5.0f;   // "SwingMaxPitch", degrees
    float slerp = 1.5f;           // "Slerp": how fast the heading turns toward the course
    float rudder = 25.0f;         // "rudder"
    float armor = 1.0f;           // "armor"
    float damage = 1.0f;          // "damage"
    bool fixedPhysics = false;    // "fixedPysics" (so spelled in map files)
    int32_t weaponId = 0;         // no key: copied with the definition only; 0 takes the record's gun
    int32_t configId = 0;         // no key: the boats.lst record of this id (0, the sample boat's, unless set)
};
