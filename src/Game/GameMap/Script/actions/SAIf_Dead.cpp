/*
 * Counts a target without an object as dead, so the condition can hold before anything has been
 * spawned.
 */
#include "Game/GameMap/Script/actions/SAIf_Dead.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"

void SAIf_Dead::DeclareProperties()
{
    description = "Continues if the targets have been spawned and dead.";
    SAIf_LifeCount::DeclareProperties();
}

bool SAIf_Dead::Passes(ObjectDef* def)
{
    GameObject* object = def->GetObject();
    return !object || !object->IsEnabledAndAlive();
}
