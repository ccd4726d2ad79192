/*
 * Carries out the mission script actions that start, place, aim, pace and end the cinematic
 * camera, plus one that shakes it. DeclareProperties ties each script parameter to a member, Reset
 * restores defaults, and Execute checks those members and hands them to the camera of the current
 * game mode. The camera is the state the actions share: one action places it, another aims it, a
 * third sets its speeds, and the start action then plays with what they left there. Every Execute
 * returns CONTINUE, even when there is no camera, so a script never waits here for a cinematic to
 * finish.
 */
#include "Game/GameMap/Script/actions/CameraActions.h"

#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/Quaternion.h"

namespace camera_actions
{
// Script angles are in degrees while SetEuler is given radians: 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;
// The zoom toggle of the tank camera.
constexpr GameActionId kZoomAction = 31;

// Angles written in degrees, taken in component order as yaw, pitch and roll.
Quaternion FromDegrees(const Vector3& angles)
{
    Quaternion q;
    // With angles of (90, 0, 0) only the first argument, yaw, is non-zero, at about 1.5708.
    q.SetEuler(angles.x * kDegreesToRadians, angles.y * kDegreesToRadians, angles.z * kDegreesToRadians);
    return q;
}


// The first entry of a list when it is a path, brought up to date; none otherwise.
MapPathDef* FirstPath(ScriptTargetList& list)
{
    // The count is checked before entry 0 is read, so an empty list gives null instead of an
    // access past its end. Further entries are ignored.
    BaseDef* def = list.Count() > 0 ? list.Get(0) : nullptr;
    MapPathDef* path = def ? RCast<MapPathDef>(def) : nullptr;
    // The update has to come before the return, because callers take the path's spline straight
    // away.
    if (path)
        path->Update();
    return path;
}

// Accepts null, so the result of AddProperty can be passed in directly without a check at each
// call.
void SetHelp(ScriptValue* value, const char* text)
{
    if (value)
        value->SetHelp(text);
}
} // namespace camera_actions

GameCamera* GetScriptCamera()
{
    // The mode is fetched anew on each call, so no camera pointer is held across a change of game
    // mode.
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

// --- cineCamStart ----------------------------------------------------------------------------------------------

void SACineCamStart::Reset()
{
    timer = 0.0f;
    // Both blends are on unless the script turns them off.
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
    camera_actions::SetHelp(AddProperty(SVT_FLOAT, &m_skipTimer, "m_skipTimer"), "delay for showing the skip button");
}

ActionResult SACineCamStart::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    // A camera is only returned when there is a mode, so the check below also covers the later
    // uses of mode.
    GameCamera* camera = GetScriptCamera();
    if (!camera)
        return ActionResult::CONTINUE;
    // A zoomed view is left first, through the camera's own zoom toggle.
    if (mode->GetHud() && camera->specialView)
    {
        // The toggle is sent only while specialView is set; sent without that check, it could
        // switch the zoom on instead of off.
        GameAction zoom(camera_actions::kZoomAction, GameActionState::Begin);
        camera->OnControl(zoom);
    }
    // Always set: a timer of 0 runs until cineCamEnd even after a timed cinematic left its duration behind.
    camera->SetViewDuration(FiniteScriptNumber(timer, 0.0f, GetKeyword(), "timer"));
    camera->StartCinematic(interpolate, interpolateAtEnd);
    // Passed on every start, with a null trigger when no skipTrigger is linked, so each cinematic
    // states its own skip settings. A delay that is not finite becomes 0.
    mode->SetCinematicSkip(skipTrigger ? skipTrigger->AsTriggerDef() : nullptr,
                           FiniteScriptNumber(m_skipTimer, 0.0f, GetKeyword(), "m_skipTimer"));
    return ActionResult::CONTINUE;
}

// --- cineCamEnd ------------------------------------------------------------------------------------------------

void SACineCamEnd::DeclareProperties()
{
    description = "Stops the cinematic camera mode. Restores the game camera used before the first call to CineCamStart";
    AddProperty(SVT_BOOL, &interpolate, "interpolate");
}

ActionResult SACineCamEnd::Execute(TriggerDef*)
{
    // Without a camera there is nothing to restore and the action does nothing.
    if (GameCamera* camera = GetScriptCamera())
        camera->EndCinematic(interpolate);
    return ActionResult::CONTINUE;
}

// --- cineCamPosition -------------------------------------------------------------------------------------------

void SACineCamPosition::Reset()
{
    // Only x carries the unset marker; Execute uses it to tell a position that was left out from a
    // real one such as (0, 0, 0).
    position = Vector3(SCRIPT_UNSET, 0.0f, 0.0f);
    target.Clear();
    path.Clear();
    offset = Vector3::Zero;
}

void SACineCamPosition::DeclareProperties()
{
    AddProperty(SVT_VECTOR3, &position, "position");
    // The property is bound to the links inside the list, not to the list object itself.
    AddProperty(SVT_DEFLINKLIST, &target.links, "target");
    AddProperty(SVT_DEFLINKLIST, &path.links, "path");
    AddProperty(SVT_VECTOR3, &offset, "offset");
}

ActionResult SACineCamPosition::Execute(TriggerDef*)
{
    GameCamera* camera = GetScriptCamera();
    if (!camera)
        return ActionResult::CONTINUE;
    // An offset that is not finite counts as zero, so it cannot spoil the target or path placement
    // below. It is not added to "position".
    const Vector3 shift = FiniteScriptVector(offset, Vector3::Zero, GetKeyword(), "offset");
    // Position, target and path are not exclusive. They are applied in this order, so when several
    // are given the path call reaches the camera last.
    if (IsScriptVectorGiven(position, GetKeyword(), "position"))
        camera->PlaceAtPoint(position);
    if (ObjectDef* def = target.Count() > 0 ? target.GetObjectDef(0) : nullptr)
    {
        // A spawned object is attached to; otherwise the definition's own position serves as a
        // fixed point. A definition at (10, 0, 5) with an offset of (0, 3, 0) puts the camera at
        // (10, 3, 5).
        if (GameObject* object = def->GetObject())
            camera->AttachToObject(object, shift);
        else
            camera->PlaceAtPoint(def->GetPosition() + shift);
    }
    if (MapPathDef* route = camera_actions::FirstPath(path))
        camera->FlyAlongSpline(&route->GetSpline(), shift);
    return ActionResult::CONTINUE;
}

// --- cineCamOrient ---------------------------------------------------------------------------------------------

void SACineCamOrient::Reset()
{
    position = Vector3(SCRIPT_UNSET, 0.0f, 0.0f);
    // Marked as unset through x, like the position, so that an orientation of all zeros can still
    // be asked for.
    globalPitchYawRoll = Vector3(SCRIPT_UNSET, 0.0f, 0.0f);
    target.Clear();
    path.Clear();
    offset = Vector3::Zero;
    mounted = false;
    mountedPitchYawRoll = Vector3::Zero;
}

void SACineCamOrient::DeclareProperties()
{
    AddProperty(SVT_VECTOR3, &position, "position");
    AddProperty(SVT_VECTOR3, &globalPitchYawRoll, "GlobalPitchYawRoll");
    AddProperty(SVT_DEFLINKLIST, &target.links, "target");
    AddProperty(SVT_DEFLINKLIST, &path.links, "path");
    AddProperty(SVT_VECTOR3, &offset, "offset");
    camera_actions::SetHelp(AddProperty(SVT_BOOL, &mounted, "mounted"),
                            "If the camera should be mounted on the positioning target (IT'S NOT THE ORIENT TARGET "
                            "ABOVE!). Overwrites all other settings!");
    AddProperty(SVT_VECTOR3, &mountedPitchYawRoll, "MountedPitchYawRoll");
}

ActionResult SACineCamOrient::Execute(TriggerDef*)
{
    GameCamera* camera = GetScriptCamera();
    if (!camera)
        return ActionResult::CONTINUE;
    const Vector3 shift = FiniteScriptVector(offset, Vector3::Zero, GetKeyword(), "offset");
    // Same order as in cineCamPosition: point, fixed angles, target, path. Each is sent if given,
    // and the later calls follow the earlier ones.
    if (IsScriptVectorGiven(position, GetKeyword(), "position"))
        camera->AimAtPoint(position);
    if (IsScriptVectorGiven(globalPitchYawRoll, GetKeyword(), "GlobalPitchYawRoll"))
        camera->SetOrientation(camera_actions::FromDegrees(globalPitchYawRoll));
    if (ObjectDef* def = target.Count() > 0 ? target.GetObjectDef(0) : nullptr)
    {
        // Without a spawned object the aim is a fixed point, the definition's position plus the
        // offset.
        if (GameObject* object = def->GetObject())
            camera->AimAtObject(object, shift, false);
        else
            camera->AimAtPoint(def->GetPosition() + shift);
    }
    if (MapPathDef* route = camera_actions::FirstPath(path))
        camera->LookAlongSpline(&route->GetSpline(), shift);
    // Comes last because mounting is meant to override the settings above. Angles that are not
    // finite become zero, which adds no rotation.
    if (mounted)
        camera->SetOrientationToObject(camera_actions::FromDegrees(
            FiniteScriptVector(mountedPitchYawRoll, Vector3::Zero, GetKeyword(), "MountedPitchYawRoll")));
    return ActionResult::CONTINUE;
}

// --- cineCamSpeed ----------------------------------------------------------------------------------------------

void SACineCamSpeed::Reset()
{
    // Unset speeds are skipped by Execute, so a script can change one value and leave the camera's
    // others as they are. The deceleration times have no unset state and start at 0.
    moveSpeed = moveSpeedTarget = moveSpeedLerpRate = SCRIPT_UNSET;
    orientSpeed = orientSpeedTarget = orientSpeedLerpRate = SCRIPT_UNSET;
    moveDecelerationTime = orientDecelerationTime = 0.0f;
}

void SACineCamSpeed::DeclareProperties()
{
    AddProperty(SVT_FLOAT, &moveSpeed, "moveSpeed");
    AddProperty(SVT_FLOAT, &moveSpeedTarget, "moveSpeedTarget");
    camera_actions::SetHelp(AddProperty(SVT_FLOAT, &moveSpeedLerpRate, "moveSpeedLerpRate"),
                            "Sets the rate of interpolation speed between movement speed and target movement speed "
                            "(1.f = normal, more means faster, less slower)");
    AddProperty(SVT_FLOAT, &orientSpeed, "orientSpeed");
    AddProperty(SVT_FLOAT, &orientSpeedTarget, "orientSpeedTarget");
    AddProperty(SVT_FLOAT, &orientSpeedLerpRate, "orientSpeedLerpRate");
    camera_actions::SetHelp(AddProperty(SVT_FLOAT, &moveDecelerationTime, "moveDecelerationTime"),
                            "Sets the final seconds count in which the speed will reach 0 - use for a final slowdown");
    AddProperty(SVT_FLOAT, &orientDecelerationTime, "orientDecelerationTime");
}

ActionResult SACineCamSpeed::Execute(TriggerDef*)
{
    GameCamera* camera = GetScriptCamera();
    if (!camera)
        return ActionResult::CONTINUE;
    const char* k = GetKeyword();
    // A speed of 0 is a given value and is sent; only an unset or unusable number is passed over.
    if (IsScriptNumberGiven(moveSpeed, k, "moveSpeed"))
        camera->SetMoveSpeed(moveSpeed);
    if (IsScriptNumberGiven(moveSpeedTarget, k, "moveSpeedTarget"))
        camera->SetMoveSpeedTarget(moveSpeedTarget);
    if (IsScriptNumberGiven(moveSpeedLerpRate, k, "moveSpeedLerpRate"))
        camera->SetMoveSpeedRate(moveSpeedLerpRate);
    if (IsScriptNumberGiven(orientSpeed, k, "orientSpeed"))
        camera->SetLookSpeed(orientSpeed);
    if (IsScriptNumberGiven(orientSpeedTarget, k, "orientSpeedTarget"))
        camera->SetLookSpeedTarget(orientSpeedTarget);
    if (IsScriptNumberGiven(orientSpeedLerpRate, k, "orientSpeedLerpRate"))
        camera->SetLookSpeedRate(orientSpeedLerpRate);
    // Unlike the speeds, both deceleration times are sent on every run. An action that leaves them
    // out therefore sets them to 0, replacing what an earlier cineCamSpeed had set.
    camera->SetLookDecelTime(FiniteScriptNumber(orientDecelerationTime, 0.0f, k, "orientDecelerationTime"));
    camera->SetMoveDecelTime(FiniteScriptNumber(moveDecelerationTime, 0.0f, k, "moveDecelerationTime"));
    return ActionResult::CONTINUE;
}

// --- camShake --------------------------------------------------------------------------------------------------

void SACamShake::DeclareProperties()
{
    camera_actions::SetHelp(AddProperty(SVT_FLOAT, &time, "time"), "Time in seconds for the camera shake");
}

ActionResult SACamShake::Execute(TriggerDef*)
{
    GameCamera* camera = GetScriptCamera();
    // There is no fallback duration: without a given time the camera is not shaken.
    if (camera && IsScriptNumberGiven(time, GetKeyword(), "time"))
        camera->Shake(time);
    return ActionResult::CONTINUE;
}
