#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

// Spawned objects whose hit mark is set: the mode clears the marks early in each step, hits and trains set
// them, so the condition sees the hits of the current step.
class SAIf_Hit : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Hit, "if_hit")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;

    ScriptTargetList targets;
    int32_t count = COUNT_ANY;
};
