/*
 * Declares the action "ai_armednavigator_mhws_options", which holds the units, the halt switch
 * with its distance and the rotation settings.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_MHWSOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MHWSOptions, "ai_armednavigator_mhws_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    bool enabled = true;
    float min_dist = 70.0f;
    /* Separate from enabled: the two switches are passed on independently of each other. */
    bool rotation_enabled = true;
    float rotation_angle = 0.5235988f;
};
