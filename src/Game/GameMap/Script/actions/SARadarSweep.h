#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Each source whose object has a stealth component sweeps around each target object's position: the objects
// it keeps entries for within "radius" that can be detected are revealed for "value" seconds (its default
// reveal time when "value" is 0 or less or not finite).
class SARadarSweep : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SARadarSweep, "radar_sweep")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        sources.Take();
        targets.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList sources;
    ScriptTargetList targets;
    float radius = 0.0f;
    float value = 0.0f;
};
