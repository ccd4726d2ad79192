#pragma once
// Detection, radar, path and stack actions: switch an object's detection abilities, sweep with a radar,
// regenerate a path's spline, change a tank's card stack. Each acts once and returns CONTINUE; entries of
// other kinds are skipped. The detection condition if_detected is a condition (ConditionActions.h).
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// The names removeType and removeSubType of modify_stack read: ANY (-1), then the card configuration's
// card-type (respectively card-subtype) table in its order. Built on first use.
const ScriptEnumName* GetCardTypeNames();
const ScriptEnumName* GetCardSubtypeNames();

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

// Changes the builds of the listed tank definitions: removes up to "removeCount" enabled cards of the filter
// (last first), or adds the card "card" (replacing the first card of its type with "replace"), completes the
// build with its default cards, then rebuilds the spawned tank's parameters or, with "respawn", the tank
// itself in place. A card name that names no card adds nothing.
class SAAddCard : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAddCard, "modify_stack")
    ~SAAddCard() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { tanks.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList tanks;
    char* card = nullptr; // new[] owned
    bool replace = false;
    int8_t level = -1;
    int8_t quality = 0;
    int32_t removeCount = 0;
    int32_t removeType = -1;
    int32_t removeSubType = -1;
    bool respawn = false;
};
