#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// team: the object's team (its outline works its colours out again) and, with mapObj, the definition's.
class SATeam : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATeam, "team")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    int32_t team = 0;
    bool mapObj = false;
};
