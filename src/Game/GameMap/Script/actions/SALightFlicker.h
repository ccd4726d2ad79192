/*
 * Declares an action that takes its targets in ResolveLinks and applies the mode in one Execute
 * call, with no run state to prepare in Init.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include <cstdint>

// Light definitions only: the flicker mode, from time 0.
class SALightFlicker : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightFlicker, "lightFlicker")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    int32_t flicker = 0;
};
