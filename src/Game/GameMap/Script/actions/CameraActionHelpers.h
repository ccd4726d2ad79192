#pragma once
// What the camera and cinematic actions share (their family is in this folder's README).
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class GameCamera;
class MapPathDef;

// The current game mode's camera; none without a mode or camera.
GameCamera* GetScriptCamera();

namespace camera_actions
{
constexpr float kDegreesToRadians = 0.017453292f;

// The zoom toggle of the tank camera.
constexpr GameActionId kZoomAction = 31;

// Angles written in degrees, taken in component order as yaw, pitch and roll.
Quaternion FromDegrees(const Vector3& angles);

// The first entry of a list when it is a path, brought up to date; none otherwise.
MapPathDef* FirstPath(ScriptTargetList& list);

void SetHelp(ScriptValue* value, const char* text);
} // namespace camera_actions
