/*
 * Writes the script's time to the match timer of the HUD. Nothing happens unless the current
 * mode's HUD is a TankHUD that has such a timer.
 */
#include "Game/GameMap/Script/actions/SATimer.h"

#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"

void SATimer::DeclareProperties()
{
    AddProperty(SVT_FLOAT, &time, "time");
}

ActionResult SATimer::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    auto* hud = mode ? dynamic_cast<TankHUD*>(mode->GetHud()) : nullptr;
    if (hud && hud->matchTimer)
        hud->matchTimer->SetValue(time, -1.0f);
    return ActionResult::CONTINUE;
}
