/*
 * Resets, declares and spawns the two gun definitions; artillery inherits the clear and the
 * "weaponId" key and differs here in the object it makes.
 */
#include "Game/GameMap/Script/defs/GroundCanonDef.h"

#include "Game/GameObjects/GroundCanonObject.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Model/ModelFiles.h"

KV_RCLASS_IMPLEMENT(GroundCanonDef, GroundObjectDef)
KV_RCLASS_IMPLEMENT(ArtileryDef, GroundCanonDef)

GroundCanonDef::GroundCanonDef() { GroundCanonDef::Clear(); }

void GroundCanonDef::Clear()
{
    // Calls the actor clear directly, so the ground values need their own call right after it.
    ActorDef::Clear();
    ClearGroundValues();
    model = LoadModel("data/models/others/placeholder.POD", true);
    weaponId = 1;
    UpdateTransform();
}

void GroundCanonDef::DeclareProperties()
{
    GroundObjectDef::DeclareProperties();
    AddProperty(SVT_INT32, &weaponId, "weaponId");
}

GameObject* GroundCanonDef::NewGameObject() { return new GroundCanonObject(this); }

GameObject* ArtileryDef::NewGameObject() { return new ArtileryObject(this); }
