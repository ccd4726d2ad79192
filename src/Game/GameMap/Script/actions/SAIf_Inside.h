#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

class BaseDef;

// Spawned objects whose position lies inside the tested trigger's volume (margin 0): trig when it names a
// trigger, else the running trigger; false when there is neither.
class SAIf_Inside : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Inside, "if_inside")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;
    // Counts objects outside instead.
    virtual bool CountsOutside() const { return false; }

    BaseDef* trig = nullptr; // "trig"
    ScriptTargetList targets;
    int32_t count = COUNT_ALL;
};
