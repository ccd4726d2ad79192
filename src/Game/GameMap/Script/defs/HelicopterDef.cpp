/*
 * Keeps the two own fields of a helicopter in one table of rows that the clear, the copy and the
 * key declaration share, each after the actor's own step.
 */
#include "Game/GameMap/Script/defs/HelicopterDef.h"

#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/DefFieldRows.h"

#include <array>

KV_RCLASS_IMPLEMENT(HelicopterDef, ActorDef)

HelicopterDef::HelicopterDef() { HelicopterDef::Clear(); }

namespace
{
std::array<DefFieldRow, 2> HelicopterDefFields(HelicopterDef& d)
{
    return {DefInt(&d.weapon, "weapon", 0), DefInt(&d.tankId, "tank_id", 0)};
}
} // namespace

void HelicopterDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    ClearDefFields(HelicopterDefFields(*this));
}

void HelicopterDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    HelicopterDef* to = target ? RCast<HelicopterDef>(target) : nullptr;
    // Null, a target of another type and the definition itself stop here, with only the actor copy
    // done.
    if (!to || to == this)
        return;
    CopyDefFields(HelicopterDefFields(*this), HelicopterDefFields(*to));
}

void HelicopterDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, HelicopterDefFields(*this));
}

GameObject* HelicopterDef::NewGameObject() { return new Helicopter(this); }
