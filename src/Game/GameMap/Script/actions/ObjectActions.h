#pragma once
// Object actions: change the objects that the listed object definitions have spawned. Each acts once when
// executed and returns CONTINUE; entries that name nothing, no object definition or no spawned object are
// skipped.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Sets life: life (an absolute value, or a fraction of the maximum with asPercent), or with relative a
// heal (life >= 0) or damage (life < 0) by that amount. silent keeps the damage text away in relative mode.
class SASetLife : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASetLife, "setlife")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float life = 0.0f;
    bool relative = false;
    bool withDamage = true; // accepted, no effect
    bool asPercent = true;
    bool silent = false;
};

// Kills the objects (life 0, the ordinary death) or, silent, takes them out (state 3: no explosion).
class SADestroy : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SADestroy, "destroy")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool silent = false;
};

// Switches the game mode's incapacitated-respawn rule on or off (state); nothing outside a game-layer mode.
class SAIncapRespawn : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIncapRespawn, "incaprespawn")
    void Reset() override { state = true; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    bool state = true;
};
