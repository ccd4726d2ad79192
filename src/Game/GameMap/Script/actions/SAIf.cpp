/*
 * Turns a condition's truth into an open block or a wait, and reads and writes the prefixes that
 * steer this.
 */
#include "Game/GameMap/Script/actions/SAIf.h"

#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"

ActionResult SAIf::Execute(TriggerDef* trigger)
{
    bool value = Evaluate(trigger);
    if (negateFlag)
        value = !value;
    // Tested after the negation, so "!~" waits until the condition turns false. No block is opened
    // while waiting, so repeated runs do not nest.
    if (waitFlag && !value)
        return ActionResult::WAIT;
    if (Script* script = Script::GetRunning())
        script->EnterBlock(value);
    return ActionResult::CONTINUE;
}

bool SAIf::Parse(ScriptReader& reader)
{
    for (;;)
    {
        const char c = reader.SkipBlanks();
        if (c == '!')
            negateFlag = true;
        else if (c == '~')
            waitFlag = true;
        else
            break;
        // SkipBlanks only peeks, so the prefix is consumed here.
        reader.GetChar();
    }
    return ScriptAction::Parse(reader);
}

bool SAIf::WriteHead(ScriptWriter& writer) const
{
    writer.Printf("%s%s%s", GetKeyword(), negateFlag ? "!" : "", waitFlag ? "~" : "");
    return !writer.Failed();
}
