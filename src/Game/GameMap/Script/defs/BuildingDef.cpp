/*
 * Sets up a building on top of the ground-object values, adds its ruin and damage models as map
 * keys, and lists the model files it uses. Clearing and copying call ActorDef directly instead of
 * the GroundObjectDef versions.
 */
#include "Game/GameMap/Script/defs/BuildingDef.h"

#include "Game/GameObjects/BuildingObject.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Model/Model.h"

KV_RCLASS_IMPLEMENT(BuildingDef, GroundObjectDef)

BuildingDef::BuildingDef() { BuildingDef::Clear(); }

void BuildingDef::Clear()
{
    ActorDef::Clear();
    ClearGroundValues();
    // Set after ClearGroundValues so that the shared defaults cannot overwrite it.
    navMapId = 1;
    destroyedModel = nullptr;
    booleanDamageModel = nullptr;
    disapearOnDeath = false;
    tagValue = 0;
}

void BuildingDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    BuildingDef* to = target ? RCast<BuildingDef>(target) : nullptr;
    if (to && to != this)
        to->tagValue = tagValue;
}

void BuildingDef::DeclareProperties()
{
    GroundObjectDef::DeclareProperties();
    if (!AddProperty(SVT_MODEL, &destroyedModel, "destroyedModel") ||
        !AddProperty(SVT_MODEL, &booleanDamageModel, "booleanDamageModel"))
        return;
    AddProperty(SVT_BOOL, &disapearOnDeath, "disapearOnDeath");
}

GameObject* BuildingDef::NewGameObject() { return new BuildingObject(this); }

void BuildingDef::ListResources(Array<const char*>& out) const
{
    // Names are appended without emptying the list or removing duplicates. Only pointers are
    // stored, so they are valid no longer than the models' own strings.
    for (const Model* m : {model, booleanDamageModel, destroyedModel})
        if (m && m->fileName && m->fileName[0])
            out.Add(m->fileName);
}
