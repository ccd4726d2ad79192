#include "Game/GameMap/Script/defs/GroundVehicleDef.h"

#include "Game/Configs/CarCfg.h"
#include "Game/GameMap/Script/defs/VehiclePropertyRows.h"
#include "Game/GameObjects/VehicleObjects.h"

#include <cstring>

KV_RCLASS_IMPLEMENT(GroundVehicleDef, ActorDef)

GroundVehicleDef::GroundVehicleDef() { GroundVehicleDef::Clear(); }

void GroundVehicleDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    mass = 10.0f;
    noPhysics = true;
    weapon = 0;
    speed = 0.0f;
    maxSpeed = 20.0f;
    acceleration = 10.0f;
    carId = 0;
    rotation = 40.0f;
    speedModifier = 1.0f;
    carConfig = static_cast<CarCfg*>(CarMgr::GetInstance().FindById(0));
}

void GroundVehicleDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    GroundVehicleDef* to = target ? RCast<GroundVehicleDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->noPhysics = noPhysics;
    to->weapon = weapon;
    to->speed = speed;
    to->maxSpeed = maxSpeed;
    to->acceleration = acceleration;
    to->carId = carId;
    to->rotation = rotation;
    to->carConfig = carConfig;
}

void GroundVehicleDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    const VehiclePropertyRow rows[] = {
        {SVT_BOOL, &noPhysics, "NoPhysics"},
        {SVT_INT32, &weapon, "weapon"},
        {SVT_FLOAT, &speed, "speed"},
        {SVT_FLOAT, &maxSpeed, "MaxSpeed"},
        {SVT_FLOAT, &acceleration, "acceleration"},
        {SVT_INT32, &carId, "car_id"},
        {SVT_FLOAT, &rotation, "rotation"},
        {SVT_FLOAT, &speedModifier, "speedModifier"},
    };
    DeclareVehicleRows(*this, rows);
}

void GroundVehicleDef::OnPropertiesLoaded(ScriptValue* edited, bool reload)
{
    ActorDef::OnPropertiesLoaded(edited, reload);
    const bool carIdEdited = edited && std::strcmp(edited->key, "car_id") == 0;
    if (carIdEdited || (!edited && reload && model))
        carId = CarMgr::GetInstance().ClampCarId(carId);
}

GameObject* GroundVehicleDef::NewGameObject() { return new GroundVehicleObject(this); }
