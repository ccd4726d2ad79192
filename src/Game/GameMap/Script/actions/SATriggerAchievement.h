#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Accepted with its text; running it changes nothing.
class SATriggerAchievement : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATriggerAchievement, "triggerachievement")
    ~SATriggerAchievement() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    char* achievement = nullptr; // new[] owned
};
