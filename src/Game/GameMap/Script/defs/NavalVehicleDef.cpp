/*
 * Runs the clear, the copy and the key declaration of a naval vehicle over one table of nine field
 * rows. The table takes the addresses of the given definition's members, so the same function
 * serves the source and the target of a copy. Each step does the actor's part first.
 */
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"

#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/DefFieldRows.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include <array>

KV_RCLASS_IMPLEMENT(NavalVehicleDef, ActorDef)

NavalVehicleDef::NavalVehicleDef() { NavalVehicleDef::Clear(); }

namespace
{
std::array<DefFieldRow, 9> NavalVehicleDefFields(NavalVehicleDef& d)
{
    // The path is a link to another definition, so its row carries the type id of MapPathDef; the
    // other rows are plain numbers with their defaults.
    return {DefLink(&d.path, "path", MapPathDef::s_typeId),
            DefInt(&d.weapon, "weapon", 0),
            DefFloat(&d.speed, "speed", 0.0f),
            DefFloat(&d.maxSpeed, "MaxSpeed", 10.0f),
            DefFloat(&d.acceleration, "acceleration", 3.0f),
            DefFloat(&d.swingAmplitude, "SwingAmplitude", 10.0f),
            DefFloat(&d.swingFrequency, "SwingFrequency", 1.0f),
            DefFloat(&d.swingSpeed, "SwingSpeed", 1.0f),
            DefFloat(&d.swingMaxPitch, "SwingMaxPitch", 10.0f)};
}
} // namespace

void NavalVehicleDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    ClearDefFields(NavalVehicleDefFields(*this));
}

void NavalVehicleDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    NavalVehicleDef* to = target ? RCast<NavalVehicleDef>(target) : nullptr;
    if (!to || to == this)
        return;
    // Both tables come from the same function, so their rows name the same fields in the same
    // order.
    CopyDefFields(NavalVehicleDefFields(*this), NavalVehicleDefFields(*to));
}

void NavalVehicleDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, NavalVehicleDefFields(*this));
}

GameObject* NavalVehicleDef::NewGameObject() { return new NavalVehicleObject(this); }
