#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// speed: acc, maxSpd and newSpd, each only when given, on trains (acceleration, maximum), ground vehicles and boats
// (speed, maximum); a value that is no number counts as not given and is reported once.
class SASpeed : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASpeed, "speed")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float acc = SCRIPT_UNSET;
    float maxSpd = SCRIPT_UNSET;
    float newSpd = SCRIPT_UNSET;
    bool reportedNonFinite = false; // a value that is no number was reported once
};
