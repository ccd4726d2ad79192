#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Sets the HUD's timer counter to time seconds.
class SATimer : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimer, "timer")
    void Reset() override { time = 0.0f; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float time = 0.0f; // seconds
};
