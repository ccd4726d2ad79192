/*
 * Sets how fast the script camera moves and turns: for each a speed, a target speed, the rate of
 * approach between them and a deceleration time. The speeds and rates reach the camera only when
 * given, so a later action can change one and leave the others alone. The deceleration times are
 * passed on at each run.
 */
#include "Game/GameMap/Script/actions/SACineCamSpeed.h"

#include "Game/GameMap/Script/actions/CameraActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/GameCamera.h"

void SACineCamSpeed::Reset()
{
    // Not 0, because 0 is a speed that a script can ask for.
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
    // A script that gives just moveSpeed 5 calls SetMoveSpeed(5) and no other speed or rate
    // setter, then sets both deceleration times to 0.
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
    // No check for "given" here: an action that leaves these times out sets them to 0 and so does
    // not keep the slowdown of an earlier cineCamSpeed. A non-finite time also becomes 0.
    camera->SetLookDecelTime(FiniteScriptNumber(orientDecelerationTime, 0.0f, k, "orientDecelerationTime"));
    camera->SetMoveDecelTime(FiniteScriptNumber(moveDecelerationTime, 0.0f, k, "moveDecelerationTime"));
    return ActionResult::CONTINUE;
}
