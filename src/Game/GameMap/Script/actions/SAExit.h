/*
 * Ends the script by returning STOP from Execute, and keeps no state.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/GameMap/Script/ScriptAction.h"

class SAExit : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAExit, "exit")
    void Reset() override {}
    void DeclareProperties() override;
    void Init() override {}
    /* Being an ordinary action, it stops nothing when it stands in a skipped branch. */
    ActionResult Execute(TriggerDef*) override { return ActionResult::STOP; }
    bool HasParameters() const override { return false; }
};
