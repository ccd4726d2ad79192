#pragma once
// Definitions of the map's animated decoration: an object that follows a path while looping its model's
// first animation (AnimatedObjectDef, keyword "animatedObject") and an animal driven by a state-animation
// configuration (AnimalObjectDef, keyword "animalObject"), which loads its model from the configuration's
// model name.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class MapPathDef;
class StateAnimationCfg;

class AnimatedObjectDef : public ActorDef
{
    KV_RCLASS_DECLARE(AnimatedObjectDef, ActorDef)

    AnimatedObjectDef();
    // The actor clear; no model, no path, the own defaults, on the ground.
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "animatedObject"; }
    // Without a drawing model of its own the static model in pass 1, turned upright (-pi/2 about X).
    void RenderEditor(int pass) override;
    // A new AnimatedObject made from this definition.
    GameObject* NewGameObject() override;

    MapPathDef* path = nullptr; // "path", not owned; none: the object stays where it is placed
    float speed = 0.0f;         // "speed", world units per second
    float maxSpeed = 10.0f;     // "MaxSpeed", world units per second
    float acceleration = 3.0f;  // "acceleration", world units per second squared
};

class AnimalObjectDef : public AnimatedObjectDef
{
    KV_RCLASS_DECLARE(AnimalObjectDef, AnimatedObjectDef)

    AnimalObjectDef();
    ~AnimalObjectDef() override;
    // The actor clear (path and speeds stay as they are); no configuration, no model.
    void Clear() override;
    // The shared actor copy and "Config" (path and speeds are not copied).
    void CopyTo(ScriptDef* target) override;
    // The animated keys with the speeds hidden, then "Config".
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "animalObject"; }
    // "Config" edited: the model of the named configuration.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // A new AnimalObject made from this definition.
    GameObject* NewGameObject() override;
    // The model of the configuration named by "Config"; nothing changes when none has that name.
    void LoadModelFromConfig();
    // The model named by the configuration: "data/models/anims/<name>", else the same with ".POD" added
    // (none when neither loads). Nothing changes without a configuration or a model name.
    void LoadModelFromConfig(const StateAnimationCfg* config);
    void SetConfigName(const char* text);

    char* configName = nullptr; // "Config", new[] owned: the state-animation configuration; none: the first loaded
};
