#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// togglecontrol: the object's input (the player's and its computer driver's) on or off, with stop its movement
// stopped.
class SAToggleControl : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAToggleControl, "togglecontrol")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool enable = true;
    bool stop = false;
};
