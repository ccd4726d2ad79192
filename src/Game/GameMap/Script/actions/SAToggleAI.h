/*
 * Declares the script action that enables or disables AI for a list of objects, whose entries are
 * taken over when links are resolved.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// toggleai: switches the actor's AI.
class SAToggleAI : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAToggleAI, "toggleai")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool enable = true;
};
