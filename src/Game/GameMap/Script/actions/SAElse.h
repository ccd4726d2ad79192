/*
 * The marker between the two branches of a condition block: it takes no parameters and acts
 * through AdjustBlock.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/GameMap/Script/ScriptAction.h"

class SAElse : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAElse, "else")
    void Reset() override {}
    void DeclareProperties() override { description = "HIDDEN"; }
    void Init() override {}
    // Does nothing, because a skipped branch executes no actions and else must still flip it.
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }
    // Flips the innermost open block's branch, executed or not.
    void AdjustBlock(TriggerDef* trigger) override;
    bool HasParameters() const override { return false; }
};
