/*
 * Declares the action "ai_armednavigator_defend", whose target and location are both optional
 * links to definitions.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_Defend : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_Defend, "ai_armednavigator_defend")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr;   // not owned
    BaseDef* location = nullptr; // not owned
    // The numeric defaults here appear again in Reset and as fallbacks in Execute, so change all
    // three together.
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    bool go_to_target = true;
    bool simple_follow = true;
    float repos_min_dist = 10.0f;
    float repos_max_dist = 20.0f;
    // In degrees; Execute converts it to radians.
    float repos_angle = 30.0f;
};
