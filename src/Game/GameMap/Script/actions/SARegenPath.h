#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Each listed map path rebuilds its spline from its points.
class SARegenPath : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SARegenPath, "regen_path")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
};
