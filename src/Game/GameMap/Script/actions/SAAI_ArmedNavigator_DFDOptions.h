/*
 * Declares the action "ai_armednavigator_dfd_options", a list of units and the one distance they
 * all receive.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_DFDOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_DFDOptions, "ai_armednavigator_dfd_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    /* In the same units as world positions; Reset restores this value. */
    float min_dist = 20.0f;
};
