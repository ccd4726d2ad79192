#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

// if_alive and if_dead: targets, count (ALL, ANY, INTERVAL; default ALL), min 0, max 100000.
class SAIf_LifeCount : public SAIf
{
public:
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;
    // Whether one listed object definition passes.
    virtual bool Passes(ObjectDef* def) = 0;

    ScriptTargetList targets; // "targets"
    int32_t count = COUNT_ALL;
    int32_t minimum = 0;      // "min"
    int32_t maximum = 100000; // "max"
};
