/*
 * Ends the cinematic mode of the script camera and passes on whether the way back is interpolated;
 * without a camera it does nothing, and the script goes on either way.
 */
#include "Game/GameMap/Script/actions/SACineCamEnd.h"

#include "Game/GameMap/Script/actions/CameraActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/GameCamera.h"

void SACineCamEnd::DeclareProperties()
{
    description = "Stops the cinematic camera mode. Restores the game camera used before the first call to CineCamStart";
    AddProperty(SVT_BOOL, &interpolate, "interpolate");
}

ActionResult SACineCamEnd::Execute(TriggerDef*)
{
    if (GameCamera* camera = GetScriptCamera())
        camera->EndCinematic(interpolate);
    return ActionResult::CONTINUE;
}
