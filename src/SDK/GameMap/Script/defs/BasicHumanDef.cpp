#include "SDK/GameMap/Script/defs/BasicHumanDef.h"

#include "SDK/GameMap/Script/defs/DefFieldRows.h"
#include "SDK/GameObjects/BasicHumanObject.h"

#include <array>

KV_RCLASS_IMPLEMENT(BasicHumanDef, ActorDef)

BasicHumanDef::BasicHumanDef() { BasicHumanDef::Clear(); }

namespace
{
// The own fields; a copy walks at its own speed modifier, not the source's.
std::array<DefFieldRow, 7> BasicHumanDefFields(BasicHumanDef& d)
{
    return {DefBool(&d.noPhysics, "NoPhysics", true),
            DefInt(&d.weapon, "weapon", 0),
            DefFloat(&d.speed, "speed", 0.0f),
            DefFloat(&d.maxSpeed, "MaxSpeed", 20.0f),
            DefFloat(&d.acceleration, "acceleration", 10.0f),
            DefFloat(&d.rotation, "rotation", 40.0f),
            NotCopied(DefFloat(&d.speedModifier, "speedModifier", 1.0f))};
}
} // namespace

void BasicHumanDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    mass = 10.0f;
    ClearDefFields(BasicHumanDefFields(*this));
}

void BasicHumanDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    BasicHumanDef* to = target ? RCast<BasicHumanDef>(target) : nullptr;
    if (!to || to == this)
        return;
    CopyDefFields(BasicHumanDefFields(*this), BasicHumanDefFields(*to));
}

void BasicHumanDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, BasicHumanDefFields(*this));
}

GameObject* BasicHumanDef::NewGameObject() { return new BasicHumanObject(this); }
