#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Sets what is given of acceleration, target speed (the top speed while accelerating, the lowest while
// braking) and position (fraction of the rail's length); "newSpd" is read and has no effect.
class SATrainPosition : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATrainPosition, "trainposition")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float acc = SCRIPT_UNSET;
    float maxSpd = SCRIPT_UNSET;
    float newSpd = SCRIPT_UNSET;
    float posOnArc = SCRIPT_UNSET;
};
