/*
 * Declares the action "ai_armednavigator_ktm_options", which holds the units and the full set of
 * options their controllers receive together.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_KTMOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_KTMOptions, "ai_armednavigator_ktm_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    bool enabled = true;
    float angle_increment = 0.8726646f;
    /* The distances below are in world units, sleep_duration is in seconds; each default is
       repeated in Reset. */
    float min_dist = 20.0f;
    float max_dist = 40.0f;
    float next_dist = 12.0f;
    float sleep_duration = 6.0f;
    float additional_max_dist = 20.0f;
    float change_dir_probability = 0.03f;
};
