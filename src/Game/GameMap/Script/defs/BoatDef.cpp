/*
 * Describes a boat through a single table of field rows that clearing, copying and declaring all
 * go through. Each of those steps runs the ActorDef part first and then the boat's rows, so boat
 * values are laid over the actor's.
 */
#include "Game/GameMap/Script/defs/BoatDef.h"

#include "Game/GameObjects/BoatObject.h"
#include "SDK/GameMap/Script/defs/DefFieldRows.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include <array>

KV_RCLASS_IMPLEMENT(BoatDef, ActorDef)

BoatDef::BoatDef() { BoatDef::Clear(); }

namespace
{
// The boat's own fields in declaration order; the weapon and record ids have no key and travel with copies
// only.
std::array<DefFieldRow, 13> BoatDefFields(BoatDef& d)
{
    // These defaults win over the member initialisers, since the constructor ends in Clear.
    // Rudder, for instance, becomes 25 from its row; change both places together.
    return {DefLink(&d.path, "path", MapPathDef::s_typeId),
            DefFloat(&d.speed, "speed", 0.0f),
            DefFloat(&d.maxSpeed, "MaxSpeed", 30.0f),
            DefFloat(&d.acceleration, "acceleration", 15.0f),
            DefFloat(&d.swingMaxRoll, "SwingMaxRoll", 5.0f),
            DefFloat(&d.swingMaxPitch, "SwingMaxPitch", 5.0f),
            DefFloat(&d.slerp, "Slerp", 1.5f),
            DefFloat(&d.rudder, "rudder", 25.0f),
            DefFloat(&d.armor, "armor", 1.0f),
            DefFloat(&d.damage, "damage", 1.0f),
            DefBool(&d.fixedPhysics, "fixedPysics", false),
            DefInt(&d.weaponId, nullptr, 0),
            DefInt(&d.configId, nullptr, 0)};
}
} // namespace

void BoatDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    mass = 40.0f;
    ClearDefFields(BoatDefFields(*this));
}

void BoatDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    BoatDef* to = target ? RCast<BoatDef>(target) : nullptr;
    if (!to || to == this)
        return;
    // Both tables come from the same function, so row i of the source and row i of the target name
    // the same member.
    CopyDefFields(BoatDefFields(*this), BoatDefFields(*to));
}

void BoatDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, BoatDefFields(*this));
}

GameObject* BoatDef::NewGameObject() { return new BoatObject(this); }
