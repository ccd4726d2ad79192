/*
 * Closes the running script's block; without a running script nothing happens.
 */
#include "Game/GameMap/Script/actions/SAEndif.h"

#include "SDK/GameMap/Script/Script.h"

void SAEndif::AdjustBlock(TriggerDef*)
{
    if (Script* script = Script::GetRunning())
        script->LeaveBlock();
}
