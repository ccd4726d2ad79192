#pragma once
// The definition of a destructible building (keyword "building"): a ground object with a ruin model
// ("destroyedModel"), a damage model shared with the environment ("booleanDamageModel") and whether it
// vanishes in an explosion instead of leaving a wreck ("disapearOnDeath", so spelled in map files).
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"

class BuildingDef : public GroundObjectDef
{
    KV_RCLASS_DECLARE(BuildingDef, GroundObjectDef)

    BuildingDef();
    // The ground-object clear with navigation map 1, no models, not disappearing.
    void Clear() override;
    // Only the shared actor copy and the tag value: a copy keeps the ground-object defaults and no models.
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "building"; }
    GameObject* NewGameObject() override;
    // The resource files of the building: the model's, then the damage model's and the ruin's when set.
    void ListResources(Array<const char*>& out) const;

    Model* destroyedModel = nullptr;     // "destroyedModel", shared with the model cache
    Model* booleanDamageModel = nullptr; // "booleanDamageModel"
    bool disapearOnDeath = false;        // "disapearOnDeath"
    int32_t tagValue = 0;                // copied with the definition, not a map key
};
