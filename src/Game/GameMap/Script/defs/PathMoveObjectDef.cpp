/*
 * Resets, copies and declares a path-moved object through one table of field rows, after the
 * actor's own step each time. The table also holds a row without a key, so the weapon id is
 * cleared and copied with the rest.
 */
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"

#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/DefFieldRows.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include <array>

KV_RCLASS_IMPLEMENT(PathMoveObjectDef, ActorDef)

PathMoveObjectDef::PathMoveObjectDef() { PathMoveObjectDef::Clear(); }

namespace
{
// The editor keeps the path values within this range.
constexpr float kPathMoveLow = -10000.0f, kPathMoveHigh = 10000.0f;

// The own fields; the weapon id has no key and travels with copies only.
std::array<DefFieldRow, 7> PathMoveObjectDefFields(PathMoveObjectDef& d)
{
    return {DefLink(&d.path, "path", MapPathDef::s_typeId),
            DefRangedFloat(&d.startPathPos, "StartPathPos", 0.0f, kPathMoveLow, kPathMoveHigh),
            DefRangedFloat(&d.speed, "speed", 0.0f, kPathMoveLow, kPathMoveHigh),
            DefRangedFloat(&d.maxSpeed, "MaxSpeed", 10.0f, kPathMoveLow, kPathMoveHigh),
            DefRangedFloat(&d.acceleration, "acceleration", 3.0f, kPathMoveLow, kPathMoveHigh),
            DefFloat(&d.ownMass, "mass", 10.0f),
            DefInt(&d.weaponId, nullptr, 0)};
}
} // namespace

void PathMoveObjectDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    // This sets the own mass to 10; the inherited mass is another member and keeps what the actor
    // clear gave it.
    ClearDefFields(PathMoveObjectDefFields(*this));
}

void PathMoveObjectDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    PathMoveObjectDef* to = target ? RCast<PathMoveObjectDef>(target) : nullptr;
    // Without a target of this type only the actor part is copied.
    if (!to || to == this)
        return;
    CopyDefFields(PathMoveObjectDefFields(*this), PathMoveObjectDefFields(*to));
}

void PathMoveObjectDef::DeclareProperties()
{
    // The inherited keys must be declared first: that puts the actor's "mass" ahead of the own
    // one, and lookup takes the first.
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, PathMoveObjectDefFields(*this));
}

GameObject* PathMoveObjectDef::NewGameObject() { return new PathMoveObject(this); }
