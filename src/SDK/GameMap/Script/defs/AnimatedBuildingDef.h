#pragma once
// The definition of a building whose model plays a node animation on request and shatters into debris
// (keyword "animatedbuilding"). It keeps a GameObjectModel of its model (owned) for the editor view.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class GameObjectModel;

class AnimatedBuildingDef : public ObjectDef
{
    KV_RCLASS_DECLARE(AnimatedBuildingDef, ObjectDef)

    AnimatedBuildingDef();
    ~AnimatedBuildingDef() override;
    // The object clear; no model, on the ground.
    void Clear() override;
    const char* GetKeyword() const override { return "animatedbuilding"; }
    // After "model" (or a whole reload with a model): textures loaded and the editor model rebuilt.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    void RenderEditor(int pass) override;
    // A new AnimatedBuilding made from this definition.
    GameObject* NewGameObject() override;
    GameObjectModel* GetObjectModel() const { return m_objectModel; }

private:
    GameObjectModel* m_objectModel = nullptr;
};
