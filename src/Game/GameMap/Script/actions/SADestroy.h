#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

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
