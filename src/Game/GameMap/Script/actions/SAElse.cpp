/*
 * Flips the running script's branch; without a running script nothing happens.
 */
#include "Game/GameMap/Script/actions/SAElse.h"

#include "SDK/GameMap/Script/Script.h"

void SAElse::AdjustBlock(TriggerDef*)
{
    if (Script* script = Script::GetRunning())
        script->FlipBranch();
}
