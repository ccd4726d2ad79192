/*
 * Gives static ground objects their defaults, copying and script keys on top of the actor
 * definition. One table of field rows drives all three: Clear resets through it, CopyTo hands over
 * the source's and the target's rows, and DeclareProperties registers them, so a new field goes
 * into the table and not into each method.
 */
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"

#include "SDK/GameMap/Script/defs/DefFieldRows.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GroundObject.h"

#include <array>

KV_RCLASS_IMPLEMENT(GroundObjectDef, ActorDef)

namespace
{
// The ground object's own fields in declaration order; a copy keeps the target's streamed texture.
std::array<DefFieldRow, 4> GroundObjectDefFields(GroundObjectDef& d)
{
    // The rows point into d, so a table must not outlive its definition.
    return {DefFloat(&d.armor, "armor", 1.0f),
            DefFloat(&d.damage, "damage", 1.0f),
            DefBool(&d.cullface, "cullface", false),
            NotCopied(DefInt(&d.textureStream, "texture_stream", -1))};
}
} // namespace

GroundObjectDef::GroundObjectDef() { GroundObjectDef::Clear(); }

void GroundObjectDef::ClearGroundValues()
{
    ClearDefFields(GroundObjectDefFields(*this));
    // Clear runs this after the actor clear, so these two values win over whatever that left.
    ground = true;
    navMapId = 0;
}

void GroundObjectDef::Clear()
{
    ActorDef::Clear();
    ClearGroundValues();
}

void GroundObjectDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    GroundObjectDef* to = target ? RCast<GroundObjectDef>(target) : nullptr;
    if (!to || to == this)
        return;
    CopyDefFields(GroundObjectDefFields(*this), GroundObjectDefFields(*to));
}

void GroundObjectDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    if (!DeclareDefFields(*this, GroundObjectDefFields(*this)))
        return;
    if (ScriptValue* v = FindProperty("ground"))
        v->SetShown(false);
}

void GroundObjectDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

GameObject* GroundObjectDef::NewGameObject() { return new GroundObject(this); }
