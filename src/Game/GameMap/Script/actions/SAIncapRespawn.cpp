/*
 * Passes the script's state flag to the current game mode when that is a GameModeKelvo; with
 * another mode or none, nothing changes.
 */
#include "Game/GameMap/Script/actions/SAIncapRespawn.h"

#include "Game/GameModes/GameModeKelvo.h"

void SAIncapRespawn::DeclareProperties() { AddProperty(SVT_BOOL, &state, "state"); }

ActionResult SAIncapRespawn::Execute(TriggerDef*)
{
    if (GameMode* mode = GetCurrentGameMode())
        if (GameModeKelvo* kelvo = dynamic_cast<GameModeKelvo*>(mode))
            kelvo->SetIncapacitatedRespawn(state);
    return ActionResult::CONTINUE;
}
