/*
 * Gives the shared life count condition its test for living targets and its own help text.
 */
#include "Game/GameMap/Script/actions/SAIf_Alive.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"

void SAIf_Alive::DeclareProperties()
{
    description = "Continues if the targets have been spawned and still alive.";
    // Must run before FindProperty, because the base declares "count"; otherwise the help would
    // not be set.
    SAIf_LifeCount::DeclareProperties();
    if (ScriptValue* v = FindProperty("count"))
        v->SetHelp("Specifies how many or if at least one or all of the targets must be alive. Anything "
                   "greater than 0 means the exact number.");
}

bool SAIf_Alive::Passes(ObjectDef* def)
{
    GameObject* object = def->GetObject();
    return object && object->GetState() == GAMEOBJECT_ALIVE;
}
