#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

class BaseDef;

// Alive targets that are detected: by source's stealth component when source names an object that has one,
// otherwise by anybody (the target's own detected level above 0; a target without stealth is not counted).
class SAIfDetected : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIfDetected, "if_detected")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;

    BaseDef* source = nullptr; // not owned
    ScriptTargetList targets;
    int32_t count = COUNT_ANY;
};
