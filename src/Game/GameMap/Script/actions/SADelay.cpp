/*
 * Counts a script pause down by the frame time and carries the rest of it through save and load.
 */
#include "Game/GameMap/Script/actions/SADelay.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>

void SADelay::DeclareProperties()
{
    description = "Pauses the execution of the script.";
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &time, "time"))
        v->SetHelp("The time in seconds to pause the script's execution.");
}

ActionResult SADelay::Execute(TriggerDef*)
{
    // Subtracts before it tests: with 0.1 s left and steps of 0.04 s, two calls wait and the third
    // continues.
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
    // A failed read leaves the remaining time as it was.
    const float value = buffer.ReadFloat();
    if (buffer.Failed())
        return false;
    // A saved time that is no number would never run out.
    remaining = std::isfinite(value) ? value : 0.0f;
    return true;
}
