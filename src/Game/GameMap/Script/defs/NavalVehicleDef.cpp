#include "Game/GameMap/Script/defs/NavalVehicleDef.h"

#include "Game/GameMap/Script/defs/VehiclePropertyRows.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

KV_RCLASS_IMPLEMENT(NavalVehicleDef, ActorDef)

NavalVehicleDef::NavalVehicleDef() { NavalVehicleDef::Clear(); }

void NavalVehicleDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    path = nullptr;
    weapon = 0;
    speed = 0.0f;
    maxSpeed = 10.0f;
    acceleration = 3.0f;
    swingAmplitude = 10.0f;
    swingFrequency = 1.0f;
    swingSpeed = 1.0f;
    swingMaxPitch = 10.0f;
}

void NavalVehicleDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    NavalVehicleDef* to = target ? RCast<NavalVehicleDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->path = path;
    to->weapon = weapon;
    to->speed = speed;
    to->maxSpeed = maxSpeed;
    to->acceleration = acceleration;
    to->swingAmplitude = swingAmplitude;
    to->swingFrequency = swingFrequency;
    to->swingSpeed = swingSpeed;
    to->swingMaxPitch = swingMaxPitch;
}

void NavalVehicleDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    const VehiclePropertyRow rows[] = {
        {SVT_DEFLINK, &path, "path", false, 0, 0, MapPathDef::s_typeId},
        {SVT_INT32, &weapon, "weapon"},
        {SVT_FLOAT, &speed, "speed"},
        {SVT_FLOAT, &maxSpeed, "MaxSpeed"},
        {SVT_FLOAT, &acceleration, "acceleration"},
        {SVT_FLOAT, &swingAmplitude, "SwingAmplitude"},
        {SVT_FLOAT, &swingFrequency, "SwingFrequency"},
        {SVT_FLOAT, &swingSpeed, "SwingSpeed"},
        {SVT_FLOAT, &swingMaxPitch, "SwingMaxPitch"},
    };
    DeclareVehicleRows(*this, rows);
}

GameObject* NavalVehicleDef::NewGameObject() { return new NavalVehicleObject(this); }
