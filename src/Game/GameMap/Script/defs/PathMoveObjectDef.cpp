#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"

#include "Game/GameMap/Script/defs/VehiclePropertyRows.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

KV_RCLASS_IMPLEMENT(PathMoveObjectDef, ActorDef)

PathMoveObjectDef::PathMoveObjectDef() { PathMoveObjectDef::Clear(); }

void PathMoveObjectDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    path = nullptr;
    startPathPos = 0.0f;
    speed = 0.0f;
    maxSpeed = 10.0f;
    acceleration = 3.0f;
    ownMass = 10.0f;
    weaponId = 0;
}

void PathMoveObjectDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    PathMoveObjectDef* to = target ? RCast<PathMoveObjectDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->path = path;
    to->startPathPos = startPathPos;
    to->speed = speed;
    to->maxSpeed = maxSpeed;
    to->acceleration = acceleration;
    to->ownMass = ownMass;
    to->weaponId = weaponId;
}

void PathMoveObjectDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    constexpr float kLow = -10000.0f, kHigh = 10000.0f;
    const VehiclePropertyRow rows[] = {
        {SVT_DEFLINK, &path, "path", false, 0, 0, MapPathDef::s_typeId},
        {SVT_FLOAT, &startPathPos, "StartPathPos", true, kLow, kHigh},
        {SVT_FLOAT, &speed, "speed", true, kLow, kHigh},
        {SVT_FLOAT, &maxSpeed, "MaxSpeed", true, kLow, kHigh},
        {SVT_FLOAT, &acceleration, "acceleration", true, kLow, kHigh},
        {SVT_FLOAT, &ownMass, "mass"},
    };
    DeclareVehicleRows(*this, rows);
}

GameObject* PathMoveObjectDef::NewGameObject() { return new PathMoveObject(this); }
