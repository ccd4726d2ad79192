/*
 * Declares the action "ai_armednavigator_bm_options", which holds the units and the two switches
 * handed to their controllers.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_BMOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_BMOptions, "ai_armednavigator_bm_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    /* These initialisers match Reset, so a fresh action and a reset one behave alike. */
    bool enabled_on_other_hit = true;
    bool enabled_on_self_hit = true;
};
