/*
 * Declares the action scripts call as "ai_armednavigator_attacktargetonly", with the units to
 * command and the one target they share.
 */
#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_ArmedNavigator_AttackTargetOnly : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_AttackTargetOnly, "ai_armednavigator_attacktargetonly")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr; // not owned
    // Filled from the script, but Execute does not read it.
    bool disableLOS = false;
};
