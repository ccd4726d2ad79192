#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// spawn: the game mode makes each definition's object.
class SASpawn : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASpawn, "spawn")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
};
