#pragma once
// Definitions of the map's animated decoration: an object that follows a path while looping its model's
// first animation (AnimatedObjectDef) and an animal driven by a state-animation configuration
// (AnimalObjectDef), which loads its model from the configuration's model name.
#include "SDK/GameMap/Script/defs/ActorDef.h"

#include <string>

class MapPathDef;
class StateAnimationCfg;

class AnimatedObjectDef : public ActorDef
{
    KV_RCLASS_DECLARE(AnimatedObjectDef, ActorDef)

    // A new AnimatedObject made from this definition.
    GameObject* NewGameObject() override;

    MapPathDef* path = nullptr; // "path", not owned; none: the object stays where it is placed
    float speed = 0.0f;         // "speed", world units per second
    float maxSpeed = 10.0f;     // "MaxSpeed", world units per second
    float acceleration = 10.0f; // "acceleration", world units per second squared
};

class AnimalObjectDef : public AnimatedObjectDef
{
    KV_RCLASS_DECLARE(AnimalObjectDef, AnimatedObjectDef)

    // A new AnimalObject made from this definition.
    GameObject* NewGameObject() override;
    // The model named by the configuration: "data/models/anims/<name>", else the same with ".POD" added.
    // Nothing without a configuration or model name; the model stays none when neither file loads.
    void LoadModelFromConfig(const StateAnimationCfg* config);

    std::string configName; // "Config": the state-animation configuration; empty means the first loaded
};
