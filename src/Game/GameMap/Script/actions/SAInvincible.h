#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// invincible: SINGLE objects below 100 life, or every object (ALL), the player's friends (MY_TEAM) or enemies
// (ENEMY_TEAM).
class SAInvincible : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAInvincible, "invincible")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool invincible = false;
    int32_t grouptype = 0;
};
