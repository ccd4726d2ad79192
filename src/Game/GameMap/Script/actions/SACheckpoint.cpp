/*
 * Passes the script's checkpoint number to the game mode, then starts the notice on the HUD.
 */
#include "Game/GameMap/Script/actions/SACheckpoint.h"

#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"

void SACheckpoint::DeclareProperties()
{
    description = "Change the games current checkpoint value. this value will be used at the next reload and "
                  "compared to checkpoint id from triggers/objects. if its the same and the object has "
                  "spawnatstart/enabled then it will spawnAtStart else it will not start";
    AddProperty(SVT_INT32, &checkpointID, "checkpointID");
}

ActionResult SACheckpoint::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    // Only 0 to 255 keep their value: 256 is stored as 0 and -1 as 255.
    mode->SetCheckpoint(static_cast<uint8_t>(checkpointID & 0xFF));
    // Without a HUD of this type the checkpoint is still set, just without a notice.
    if (auto* hud = dynamic_cast<TankHUD*>(mode->GetHud()))
        hud->checkpointNotice.Start(3.0f);
    return ActionResult::CONTINUE;
}
