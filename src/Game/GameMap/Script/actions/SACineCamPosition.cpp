/*
 * Places the script camera at a point, at a target or on a path. Execute applies each one given in
 * that order, so the path call comes last. The offset goes to the target and the path, not to the
 * plain point.
 */
#include "Game/GameMap/Script/actions/SACineCamPosition.h"

#include "Game/GameMap/Script/actions/CameraActionHelpers.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"

void SACineCamPosition::Reset()
{
    position = Vector3(SCRIPT_UNSET, 0.0f, 0.0f);
    target.Clear();
    path.Clear();
    offset = Vector3::Zero;
}

void SACineCamPosition::DeclareProperties()
{
    AddProperty(SVT_VECTOR3, &position, "position");
    AddProperty(SVT_DEFLINKLIST, &target.links, "target");
    AddProperty(SVT_DEFLINKLIST, &path.links, "path");
    AddProperty(SVT_VECTOR3, &offset, "offset");
}

ActionResult SACineCamPosition::Execute(TriggerDef*)
{
    GameCamera* camera = GetScriptCamera();
    if (!camera)
        return ActionResult::CONTINUE;
    const Vector3 shift = FiniteScriptVector(offset, Vector3::Zero, GetKeyword(), "offset");
    if (IsScriptVectorGiven(position, GetKeyword(), "position"))
        camera->PlaceAtPoint(position);
    // Only the first entry counts. A spawned object gets the camera attached to it; otherwise the
    // camera is placed at a fixed point, such as (100, 5, 50) for a definition at (100, 0, 50)
    // with offset (0, 5, 0).
    if (ObjectDef* def = target.Count() > 0 ? target.GetObjectDef(0) : nullptr)
    {
        if (GameObject* object = def->GetObject())
            camera->AttachToObject(object, shift);
        else
            camera->PlaceAtPoint(def->GetPosition() + shift);
    }
    if (MapPathDef* route = camera_actions::FirstPath(path))
        camera->FlyAlongSpline(&route->GetSpline(), shift);
    return ActionResult::CONTINUE;
}
