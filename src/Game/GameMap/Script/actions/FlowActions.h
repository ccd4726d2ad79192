#pragma once
// The flow-control actions: the condition base SAIf (prefixes "!" negate and "~" wait, written between the
// keyword and its parameters, and the block it opens), the block actions else and endif, the leaving
// actions exit and repeat, and delay. They steer the running script's counters (Script): an action executes
// only while level equals depth.
#include "SDK/GameMap/Script/ScriptAction.h"

// Keyword and New of an action class.
#define KV_SCRIPT_ACTION_CLASS(Class, keyword)                                                            \
    const char* GetKeyword() const override { return keyword; }                                          \
    ScriptAction* New() const override { return new Class(); }

class SAIf : public ScriptAction
{
public:
    // The condition's truth for the trigger that runs the script (none outside a trigger).
    virtual bool Evaluate(TriggerDef* trigger) = 0;

    void Init() override {}
    // Evaluate, negated by the negate flag; a false waiting condition returns WAIT and changes nothing,
    // otherwise it opens a block (EnterBlock) and returns CONTINUE.
    ActionResult Execute(TriggerDef* trigger) override;
    bool IsLatent() const override { return waitFlag; }
    // Any sequence of "!" and "~" (a repeated prefix sets its flag again), then the parameters.
    bool Parse(ScriptReader& reader) override;
    bool WriteHead(ScriptWriter& writer) const override;

    bool negateFlag = false;
    bool waitFlag = false;

protected:
    void ResetFlags()
    {
        negateFlag = false;
        waitFlag = false;
    }
};

class SAElse : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAElse, "else")
    void Reset() override {}
    void DeclareProperties() override { description = "HIDDEN"; }
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }
    // Flips the innermost open block's branch, executed or not.
    void AdjustBlock(TriggerDef* trigger) override;
    bool HasParameters() const override { return false; }
};

class SAEndif : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEndif, "endif")
    void Reset() override {}
    void DeclareProperties() override { description = "HIDDEN"; }
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }
    // Closes the innermost open block, keeping the depth.
    void AdjustBlock(TriggerDef* trigger) override;
    bool HasParameters() const override { return false; }
};

class SAExit : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAExit, "exit")
    void Reset() override {}
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::STOP; }
    bool HasParameters() const override { return false; }
};

class SARepeat : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SARepeat, "repeat")
    void Reset() override {}
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::RESTART; }
    bool HasParameters() const override { return false; }
};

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
