#pragma once
// What the mission tests look at in a match: a unit's navigator controller (null for a unit without one) and the
// walls and crates of a props layer.
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"

#include <string>

inline NavigatorAIController* ControllerOf(GameObject* unit)
{
    GameActor* actor = unit ? unit->GetActor() : nullptr;
    return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
}

inline int WallsAndCrates(const EnvPropsLayer& props)
{
    int n = 0;
    for (const EnvObjectDef* def : props.instances)
        if (def->kind && (def->kind->fileName.find("wall_01") != std::string::npos ||
                          def->kind->fileName.find("crate_break") != std::string::npos))
            ++n;
    return n;
}
