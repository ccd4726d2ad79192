/*
 * Declares the action "ai_armednavigator_guard", whose only parameter is the list of units.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_Guard : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_Guard, "ai_armednavigator_guard")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    /* Execute walks the list this call prepares from the declared links. */
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};
