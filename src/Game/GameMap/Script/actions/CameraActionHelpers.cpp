#include "Game/GameMap/Script/actions/CameraActionHelpers.h"

#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/Quaternion.h"

namespace camera_actions
{
// Angles written in degrees, taken in component order as yaw, pitch and roll.
Quaternion FromDegrees(const Vector3& angles)
{
    Quaternion q;
    q.SetEuler(angles.x * kDegreesToRadians, angles.y * kDegreesToRadians, angles.z * kDegreesToRadians);
    return q;
}

// The first entry of a list when it is a path, brought up to date; none otherwise.
MapPathDef* FirstPath(ScriptTargetList& list)
{
    BaseDef* def = list.Count() > 0 ? list.Get(0) : nullptr;
    MapPathDef* path = def ? RCast<MapPathDef>(def) : nullptr;
    if (path)
        path->Update();
    return path;
}

void SetHelp(ScriptValue* value, const char* text)
{
    if (value)
        value->SetHelp(text);
}
} // namespace camera_actions

GameCamera* GetScriptCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}
