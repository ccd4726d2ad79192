/*
 * The marker that ends a condition block: it takes no parameters and acts through AdjustBlock.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/GameMap/Script/ScriptAction.h"

class SAEndif : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEndif, "endif")
    void Reset() override {}
    void DeclareProperties() override { description = "HIDDEN"; }
    void Init() override {}
    // Does nothing, because the block must be closed even when its last branch was skipped.
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }
    // Closes the innermost open block, keeping the depth.
    void AdjustBlock(TriggerDef* trigger) override;
    bool HasParameters() const override { return false; }
};
