/*
 * Sends the running script back to its start by returning RESTART; the action holds no fields, so
 * Reset and Init have nothing to do.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/GameMap/Script/ScriptAction.h"

class SARepeat : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SARepeat, "repeat")
    void Reset() override {}
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::RESTART; }
    bool HasParameters() const override { return false; }
};
