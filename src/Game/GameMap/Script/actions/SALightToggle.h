#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Switches the light of a light object or of any other object on or off.
class SALightToggle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightToggle, "lightToggle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool on = true;
};
