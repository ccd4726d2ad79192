#pragma once
// Detection, radar, path and stack actions: switch an object's detection abilities, sweep with a radar,
// regenerate a path's spline, change a tank's card stack. They are declared with their parameters; running
// them changes nothing yet and the script goes on. The detection condition if_detected is a condition
// (ConditionActions.h).
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// The names removeType and removeSubType of modify_stack read: ANY (-1), then the card configuration's
// card-type (respectively card-subtype) table in its order. Built on first use.
const ScriptEnumName* GetCardTypeNames();
const ScriptEnumName* GetCardSubtypeNames();

class SARegenPath : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SARegenPath, "regen_path")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList obj;
};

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
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList sources;
    ScriptTargetList targets;
    float radius = 0.0f;
    float value = 0.0f;
};

class SAModDetection : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAModDetection, "mod_detection")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { objects.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList objects;
    bool canDetect = true;
    bool isDetectable = true;
};

class SAAddCard : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAddCard, "modify_stack")
    ~SAAddCard() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { tanks.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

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
