/*
 * Tells the script camera where to look: at a point, by fixed angles, at a target, along a path or
 * by the object it is mounted on. Execute applies each one given in that order and does not stop
 * at the first, so the order of the calls matters when several are given. The offset goes to the
 * target and the path, not to the plain point.
 */
#include "Game/GameMap/Script/actions/SACineCamOrient.h"

#include "Game/GameMap/Script/actions/CameraActionHelpers.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"

void SACineCamOrient::Reset()
{
    // SCRIPT_UNSET in x lets Execute tell a vector that was left out from a zero vector, which is
    // a real point or angle.
    position = Vector3(SCRIPT_UNSET, 0.0f, 0.0f);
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
    if (IsScriptVectorGiven(position, GetKeyword(), "position"))
        camera->AimAtPoint(position);
    if (IsScriptVectorGiven(globalPitchYawRoll, GetKeyword(), "GlobalPitchYawRoll"))
        camera->SetOrientation(camera_actions::FromDegrees(globalPitchYawRoll));
    // Only the first entry of the list is used.
    if (ObjectDef* def = target.Count() > 0 ? target.GetObjectDef(0) : nullptr)
    {
        // Without a spawned object the camera aims at a fixed point: a definition at (10, 0, 5)
        // with offset (0, 2, 0) gives (10, 2, 5).
        if (GameObject* object = def->GetObject())
            camera->AimAtObject(object, shift, false);
        else
            camera->AimAtPoint(def->GetPosition() + shift);
    }
    if (MapPathDef* route = camera_actions::FirstPath(path))
        camera->LookAlongSpline(&route->GetSpline(), shift);
    // Stays last because "mounted" is promised to overwrite the other settings.
    if (mounted)
        camera->SetOrientationToObject(camera_actions::FromDegrees(
            FiniteScriptVector(mountedPitchYawRoll, Vector3::Zero, GetKeyword(), "MountedPitchYawRoll")));
    return ActionResult::CONTINUE;
}
