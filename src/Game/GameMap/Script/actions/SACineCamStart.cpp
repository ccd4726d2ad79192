/*
 * Starts the cinematic mode of the script camera. Execute leaves a zoomed view, sets the duration,
 * starts the cinematic and then gives the game mode the skip trigger with its delay. The script
 * goes on at once; nothing here waits for the cinematic to end.
 */
#include "Game/GameMap/Script/actions/SACineCamStart.h"

#include "Game/GameMap/Script/actions/CameraActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"

void SACineCamStart::Reset()
{
    timer = 0.0f;
    interpolate = interpolateAtEnd = true;
    skipTrigger = nullptr;
    m_skipTimer = 0.0f;
}

void SACineCamStart::DeclareProperties()
{
    description = "Starts the cinematic mode of the camera with a specified timer (Uses the params set by "
                  "CineCamPosition and CineCamOrient). ";
    AddProperty(SVT_FLOAT, &timer, "timer");
    AddProperty(SVT_BOOL, &interpolate, "interpolate");
    camera_actions::SetHelp(AddProperty(SVT_BOOL, &interpolateAtEnd, "interpolateAtEnd"),
                            "Interpolate from final position to the game cam");
    camera_actions::SetHelp(AddProperty(SVT_DEFLINK, &skipTrigger, "skipTrigger"),
                            "The trigger that will be called when pressing the skip button");
    // Scripts have to write this name with its "m_" prefix; renaming the property would cut off
    // scripts that use it.
    camera_actions::SetHelp(AddProperty(SVT_FLOAT, &m_skipTimer, "m_skipTimer"), "delay for showing the skip button");
}

ActionResult SACineCamStart::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = GetScriptCamera();
    if (!camera)
        return ActionResult::CONTINUE;
    // A zoomed view is left first, through the camera's own zoom toggle.
    if (mode->GetHud() && camera->specialView)
    {
        // The action is a toggle, so it is sent only while specialView is set; otherwise it would
        // switch the zoom on.
        GameAction zoom(camera_actions::kZoomAction, GameActionState::Begin);
        camera->OnControl(zoom);
    }
    // Always set: a timer of 0 runs until cineCamEnd even after a timed cinematic left its duration behind.
    camera->SetViewDuration(FiniteScriptNumber(timer, 0.0f, GetKeyword(), "timer"));
    camera->StartCinematic(interpolate, interpolateAtEnd);
    // Called without a skip trigger too, with null; a link to something that is no trigger counts
    // as none.
    mode->SetCinematicSkip(skipTrigger ? skipTrigger->AsTriggerDef() : nullptr,
                           FiniteScriptNumber(m_skipTimer, 0.0f, GetKeyword(), "m_skipTimer"));
    return ActionResult::CONTINUE;
}
