#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Waits out time (the parameter itself counts down), then stores the result (2 WIN, 1 LOSE), the medal and
// the end text's string id in the game mode's result record and ends the match (state 3).
class SAEndMission : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEndMission, "end_mission")
    ~SAEndMission() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t type = 0;     // WIN 0, LOSE 1
    float time = 0.0f;    // seconds
    char* objectiveMedal = nullptr;
    int32_t medal = -1;
    int32_t strID = -1;
};
