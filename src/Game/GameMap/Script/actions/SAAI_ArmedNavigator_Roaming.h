#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_Roaming : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_Roaming, "ai_armednavigator_roaming")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* location = nullptr; // not owned
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    float radius = -1.0f;
    bool go_to_target = true;
};
