#pragma once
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
