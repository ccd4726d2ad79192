#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/GameMap/Script/ScriptAction.h"

// The base of the conditions: the prefixes "!" (negate) and "~" (wait until true), written between the keyword
// and its parameters, and the block the condition opens in the running script's counters (an action executes
// only while level equals depth; else and endif steer the block).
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
