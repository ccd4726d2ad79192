#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Switches whether each listed object's stealth component detects enemies and can be detected; objects without
// one are skipped.
class SAModDetection : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAModDetection, "mod_detection")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { objects.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList objects;
    bool canDetect = true;
    bool isDetectable = true;
};
