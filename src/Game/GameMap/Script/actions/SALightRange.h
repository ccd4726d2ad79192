#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// A light object's range (at least 0.001); any other object's light radius.
class SALightRange : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightRange, "lightRange")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float range = 20.0f;
};
