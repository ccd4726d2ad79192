/*
 * Shakes the script camera for the scripted number of seconds. Without a camera or a given time
 * nothing happens, and the script goes on without waiting for the shake to end.
 */
#include "Game/GameMap/Script/actions/SACamShake.h"

#include "Game/GameMap/Script/actions/CameraActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/GameCamera.h"

void SACamShake::DeclareProperties()
{
    camera_actions::SetHelp(AddProperty(SVT_FLOAT, &time, "time"), "Time in seconds for the camera shake");
}

ActionResult SACamShake::Execute(TriggerDef*)
{
    GameCamera* camera = GetScriptCamera();
    if (camera && IsScriptNumberGiven(time, GetKeyword(), "time"))
        camera->Shake(time);
    return ActionResult::CONTINUE;
}
