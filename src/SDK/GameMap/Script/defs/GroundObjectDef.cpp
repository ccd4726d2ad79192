#include "SDK/GameMap/Script/defs/GroundObjectDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GroundObject.h"

KV_RCLASS_IMPLEMENT(GroundObjectDef, ActorDef)

GroundObjectDef::GroundObjectDef() { GroundObjectDef::Clear(); }

void GroundObjectDef::ClearGroundValues()
{
    armor = 1.0f;
    damage = 1.0f;
    cullface = false;
    textureStream = -1;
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
    to->armor = armor;
    to->damage = damage;
    to->cullface = cullface;
}

void GroundObjectDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    if (!AddProperty(SVT_FLOAT, &armor, "armor") || !AddProperty(SVT_FLOAT, &damage, "damage") ||
        !AddProperty(SVT_BOOL, &cullface, "cullface") || !AddProperty(SVT_INT32, &textureStream, "texture_stream"))
        return;
    if (ScriptValue* v = FindProperty("ground"))
        v->SetShown(false);
}

void GroundObjectDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

GameObject* GroundObjectDef::NewGameObject() { return new GroundObject(this); }
