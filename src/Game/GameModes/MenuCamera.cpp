/*
 * Moves the menu camera around a look point in the garage, assembly and accessory modes, and
 * leaves the free and play view modes to GameCamera. Input changes only the target angles.
 * UpdateOrientation then turns the camera towards them over several frames, and
 * ComputeModePosition places it behind the look point along its forward direction. The position
 * therefore depends on the orientation.
 */
#include "Game/GameModes/MenuCamera.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/math/MathUtils.h"

#include <algorithm>
#include <cmath>

MenuCamera::MenuCamera()
{
    position = Vector3(-112.599f, 32.3478f, -240.673f);
    freeYaw = -2.7049155f;
    freePitch = -0.21290037f;
    floor = false;
    mode = CAMERA_MODE_GARAGE;
    tiltReference = GetTiltVector();
    baseOrientation = orientation;
}

void MenuCamera::SetGarageLook(const Vector3& lookPoint, const Vector3& angles)
{
    garageLook = lookPoint;
    garageAngles = angles;
    // Only the targets are reset; the orientation is left alone, so the camera swings to the new
    // view instead of jumping.
    viewYawTarget = 0.0f;
    viewPitchTarget = kDefaultViewPitch;
}

void MenuCamera::SetAccessoryLook(const Vector3& lookPoint, const Vector3& angles)
{
    accessoryLook = lookPoint;
    accessoryAngles = angles;
    viewYawTarget = 0.0f;
    viewPitchTarget = kDefaultViewPitch;
}

void MenuCamera::AddDistance(float amount)
{
    // The limits apply to the sum, so further zooming at either end has no effect.
    extraDistance = std::clamp(extraDistance + amount, kMinExtraDistance, kMaxExtraDistance);
}

void MenuCamera::SetDistance(float distance) { extraDistance = distance; }

void MenuCamera::UpdateOrientation()
{
    viewYaw = viewYawTarget;
    viewPitch = viewPitchTarget;
    // Tilt steering: on this platform nothing feeds the tilt vector, so the difference stays zero.
    const Vector3 tilt = GetTiltVector();
    const int tdx = int((tilt.y - tiltReference.y) * 300.0f);
    const int tdy = int(-(tilt.z - tiltReference.z) * 300.0f);
    if (tdx != 0 || tdy != 0)
        RotateByPointer(tdx, tdy);
    tiltReference = tilt;

    float yaw = 0.0f;
    switch (mode)
    {
    case CAMERA_MODE_FREE:
    case CAMERA_MODE_PLAY_VIEW:
        GameCamera::UpdateOrientation();
        baseOrientation = orientation;
        return;
    case CAMERA_MODE_GARAGE:
    case CAMERA_MODE_ASSEMBLY: yaw = garageAngles.y; break;
    case CAMERA_MODE_ACCESSORY: yaw = accessoryAngles.y; break;
    default: return;
    }
    const Quaternion goal = Quaternion::FromEuler(yaw + kYawBase + viewYaw, viewPitch, 0.0f);
    // Each update covers a share of the remaining turn: a product of 0.1 covers a tenth of it. The
    // cap at 1 makes a long frame stop at the goal instead of passing it.
    orientation = Quaternion::Slerp(baseOrientation, goal, std::min(1.0f, kTurnRate * FrameTime));
    baseOrientation = orientation;
}

void MenuCamera::ComputeModePosition(Vector3& out, int forMode)
{
    switch (forMode)
    {
    case CAMERA_MODE_GARAGE:
    case CAMERA_MODE_ASSEMBLY: out = garageLook - forward * (extraDistance + kOrbitBase); return;
    case CAMERA_MODE_ACCESSORY: out = accessoryLook - forward * kAccessoryOrbit; return;
    case CAMERA_MODE_FREE:
    case CAMERA_MODE_PLAY_VIEW: GameCamera::ComputeModePosition(out, forMode); return;
    default: out = position; return;
    }
}

void MenuCamera::RotateByPointer(int dx, int dy)
{
    // A window without size (minimised) turns nothing: no division by zero.
    if (ScreenWidth <= 0 || ScreenHeight <= 0)
        return;
    GameCamera::RotateByPointer(dx, dy);
    // Dragging across the full window turns the view by one radian at any resolution; 128 pixels
    // in a window 1280 wide give 0.1. The pitch is then held between straight down or up at -pi/2
    // and level at 0.
    viewYawTarget -= float(dx) / float(ScreenWidth);
    viewPitchTarget -= float(dy) / float(ScreenHeight);
    viewPitchTarget = std::clamp(viewPitchTarget, -MathPi * 0.5f, 0.0f);
}

bool MenuCamera::OnControl(GameAction& action)
{
    if (mode == CAMERA_MODE_GARAGE || mode == CAMERA_MODE_ACCESSORY || mode == CAMERA_MODE_ASSEMBLY)
    {
        float x = 0.0f, y = 0.0f;
        GetActionValues(action, x, y);
        // The casts drop fractions, so small inputs turn nothing: a y of 0.8 gives 0.96 and
        // becomes 0.
        if (action.id == 12)
            RotateByPointer(int(x * 2.0f), int(y * 1.2f));
        else if (action.id == 18)
            RotateByPointer(int(x * 10.0f), int(y * 10.0f));
    }
    return GameCamera::OnControl(action);
}
