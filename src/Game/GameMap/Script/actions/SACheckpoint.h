#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Records the low byte of checkpointID as the game mode's checkpoint and starts the HUD's checkpoint notice.
class SACheckpoint : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACheckpoint, "checkpoint")
    void Reset() override { checkpointID = 0; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t checkpointID = 0;
};
