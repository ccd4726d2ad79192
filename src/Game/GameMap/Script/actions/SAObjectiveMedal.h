#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

enum ScriptObjectiveMedalOp : int32_t
{
    OBJECTIVE_MEDAL_SET = 0,
    OBJECTIVE_MEDAL_INC = 1,
    OBJECTIVE_MEDAL_DEC = 2,
};

// The medal value of the objective named name (made and added when missing): set, raised or lowered by value.
class SAObjectiveMedal : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAObjectiveMedal, "objectivemedal")
    ~SAObjectiveMedal() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    char* name = nullptr; // new[] owned
    int32_t op = OBJECTIVE_MEDAL_INC;
    int32_t value = 1;
};
