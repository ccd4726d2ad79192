#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_MovePathsAggressive : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MovePathsAggressive, "ai_armednavigator_movepath_aggressive")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        object.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    ScriptTargetList path;
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    bool loop = false;
    bool go_to_target = true;
    float maxPathDist = 1.0f;
    bool stopToFire = false;
    bool retreatOnHit = false;
};
