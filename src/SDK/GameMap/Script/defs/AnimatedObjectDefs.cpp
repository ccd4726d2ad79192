#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameObjects/AnimalObject.h"
#include "SDK/GameObjects/AnimatedBuilding.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"

#include <string>

KV_RCLASS_IMPLEMENT(AnimatedObjectDef, ActorDef)
KV_RCLASS_IMPLEMENT(AnimalObjectDef, AnimatedObjectDef)
KV_RCLASS_IMPLEMENT(AnimatedBuildingDef, ObjectDef)

GameObject* AnimatedObjectDef::NewGameObject() { return new AnimatedObject(this); }

GameObject* AnimalObjectDef::NewGameObject() { return new AnimalObject(this); }

void AnimalObjectDef::LoadModelFromConfig(const StateAnimationCfg* config)
{
    // Without a configuration naming a model there is nothing to load: the animal has no model.
    model = nullptr;
    if (!config || !config->m_model || !config->m_model[0])
        return;
    // The file system refuses names that leave the data folders.
    const std::string file = std::string("data/models/anims/") + config->m_model;
    model = LoadModel(file.c_str());
    if (!model)
        model = LoadModel((file + ".POD").c_str());
}

GameObject* AnimatedBuildingDef::NewGameObject() { return new AnimatedBuilding(this); }
