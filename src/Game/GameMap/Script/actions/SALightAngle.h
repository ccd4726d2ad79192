#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// The cone angle in degrees (0 or less, or 180 or more, makes a point light) of a light object's lamp or any
// other object's light.
class SALightAngle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightAngle, "lightAngle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float angle = 90.0f;
};
