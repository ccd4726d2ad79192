#include "Game/GameMap/Script/defs/BoatDef.h"

#include "Game/GameMap/Script/defs/VehiclePropertyRows.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

KV_RCLASS_IMPLEMENT(BoatDef, ActorDef)

BoatDef::BoatDef() { BoatDef::Clear(); }

void BoatDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    mass = 40.0f;
    path = nullptr;
    speed = 0.0f;
    maxSpeed = 30.0f;
    acceleration = 15.0f;
    swingMaxRoll = 5.0f;
    swingMaxPitch = 5.0f;
    slerp = 1.5f;
    rudder = 25.0f;
    armor = 1.0f;
    damage = 1.0f;
    fixedPhysics = false;
    weaponId = 0;
}

void BoatDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    BoatDef* to = target ? RCast<BoatDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->path = path;
    to->speed = speed;
    to->maxSpeed = maxSpeed;
    to->acceleration = acceleration;
    to->swingMaxRoll = swingMaxRoll;
    to->swingMaxPitch = swingMaxPitch;
    to->slerp = slerp;
    to->rudder = rudder;
    to->armor = armor;
    to->damage = damage;
    to->fixedPhysics = fixedPhysics;
    to->weaponId = weaponId;
}

void BoatDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    const VehiclePropertyRow rows[] = {
        {SVT_DEFLINK, &path, "path", false, 0, 0, MapPathDef::s_typeId},
        {SVT_FLOAT, &speed, "speed"},
        {SVT_FLOAT, &maxSpeed, "MaxSpeed"},
        {SVT_FLOAT, &acceleration, "acceleration"},
        {SVT_FLOAT, &swingMaxRoll, "SwingMaxRoll"},
        {SVT_FLOAT, &swingMaxPitch, "SwingMaxPitch"},
        {SVT_FLOAT, &slerp, "Slerp"},
        {SVT_FLOAT, &rudder, "rudder"},
        {SVT_FLOAT, &armor, "armor"},
        {SVT_FLOAT, &damage, "damage"},
        {SVT_BOOL, &fixedPhysics, "fixedPysics"},
    };
    DeclareVehicleRows(*this, rows);
}

GameObject* BoatDef::NewGameObject() { return new BoatObject(this); }
