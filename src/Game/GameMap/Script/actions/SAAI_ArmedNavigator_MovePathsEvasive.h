#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_MovePathsEvasive : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MovePathsEvasive, "ai_armednavigator_movepath_evasive")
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
    float maxPathDist = 1.0f;
};
