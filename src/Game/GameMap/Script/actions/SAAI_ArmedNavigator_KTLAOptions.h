/*
 * Declares the action "ai_armednavigator_ktla_options", a list of units and one time limit for all
 * of them.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_KTLAOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_KTLAOptions, "ai_armednavigator_ktla_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    /* In seconds; Reset restores this value. */
    float duration = 30.0f;
};
