#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/GameMap/Script/ScriptAction.h"

// Holds the script for "time" seconds of update steps. Only Init refills the remaining time, so a delay
// reached again after repeat continues at once.
class SADelay : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SADelay, "delay")
    void Reset() override { time = 0.0f; }
    void DeclareProperties() override;
    void Init() override { remaining = time; }
    // remaining -= the step time (FrameTime); WAIT while above 0.
    ActionResult Execute(TriggerDef* trigger) override;
    bool IsLatent() const override { return true; }
    // The remaining time as one 32-bit float.
    bool SaveState(DataBuffer& buffer) override;
    bool LoadState(DataBuffer& buffer) override;

    float time = 0.0f;      // "time", seconds
    float remaining = 0.0f; // seconds
};
