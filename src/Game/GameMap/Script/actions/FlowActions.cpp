/*
 * Implements the actions that steer a running script: conditions open a block, else flips its
 * branch, endif closes it, and delay holds the script by returning WAIT. Block changes go through
 * the script that is currently running; without one they are skipped.
 */
#include "Game/GameMap/Script/actions/FlowActions.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>

ActionResult SAIf::Execute(TriggerDef* trigger)
{
    bool value = Evaluate(trigger);
    // Negation comes before the wait test, so "!~" together waits until the condition becomes
    // false.
    if (negateFlag)
        value = !value;
    if (waitFlag && !value)
        return ActionResult::WAIT;
    // The block is entered for a false value as well, so that the matching else or endif has a
    // block to act on.
    if (Script* script = Script::GetRunning())
        script->EnterBlock(value);
    return ActionResult::CONTINUE;
}

bool SAIf::Parse(ScriptReader& reader)
{
    for (;;)
    {
        // SkipBlanks only looks at the next character; GetChar consumes it once it proves to be a
        // prefix, which leaves the first parameter character for the base parser.
        const char c = reader.SkipBlanks();
        if (c == '!')
            negateFlag = true;
        else if (c == '~')
            waitFlag = true;
        else
            break;
        reader.GetChar();
    }
    return ScriptAction::Parse(reader);
}

bool SAIf::WriteHead(ScriptWriter& writer) const
{
    writer.Printf("%s%s%s", GetKeyword(), negateFlag ? "!" : "", waitFlag ? "~" : "");
    return !writer.Failed();
}

void SAElse::AdjustBlock(TriggerDef*)
{
    if (Script* script = Script::GetRunning())
        script->FlipBranch();
}

void SAEndif::AdjustBlock(TriggerDef*)
{
    if (Script* script = Script::GetRunning())
        script->LeaveBlock();
}

void SAExit::DeclareProperties() { description = "Exits the execution of this script and disables it."; }

void SARepeat::DeclareProperties()
{
    description = "Exits the execution of this script without disabling it. The script will be executed again "
                  "from the begining next frame.";
}

void SADelay::DeclareProperties()
{
    description = "Pauses the execution of the script.";
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &time, "time"))
        v->SetHelp("The time in seconds to pause the script's execution.");
}

ActionResult SADelay::Execute(TriggerDef*)
{
    // With 1 second and steps of 0.25, three calls wait and the fourth reaches 0 and continues.
    remaining -= FrameTime;
    return remaining > 0.0f ? ActionResult::WAIT : ActionResult::CONTINUE;
}

bool SADelay::SaveState(DataBuffer& buffer)
{
    buffer.WriteFloat(remaining);
    return !buffer.Failed();
}

bool SADelay::LoadState(DataBuffer& buffer)
{
    // Reading into a local first leaves the remaining time untouched when the buffer fails.
    const float value = buffer.ReadFloat();
    if (buffer.Failed())
        return false;
    // A saved time that is no number would never run out.
    remaining = std::isfinite(value) ? value : 0.0f;
    return true;
}
