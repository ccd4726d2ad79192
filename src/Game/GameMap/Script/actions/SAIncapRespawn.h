#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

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
