#include "Game/GameMap/Script/defs/HelicopterDef.h"

#include "Game/GameMap/Script/defs/VehiclePropertyRows.h"
#include "Game/GameObjects/VehicleObjects.h"

KV_RCLASS_IMPLEMENT(HelicopterDef, ActorDef)

HelicopterDef::HelicopterDef() { HelicopterDef::Clear(); }

void HelicopterDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    weapon = 0;
    tankId = 0;
}

void HelicopterDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    HelicopterDef* to = target ? RCast<HelicopterDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->weapon = weapon;
    to->tankId = tankId;
}

void HelicopterDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    const VehiclePropertyRow rows[] = {
        {SVT_INT32, &weapon, "weapon"},
        {SVT_INT32, &tankId, "tank_id"},
    };
    DeclareVehicleRows(*this, rows);
}

GameObject* HelicopterDef::NewGameObject() { return new Helicopter(this); }
