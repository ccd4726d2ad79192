#include "Game/GameObjects/TankCamera.h"

#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Input/GameAction.h"

bool TankCamera::OnControl(GameAction& action)
{
    const bool begin = action.state == GameActionState::Begin;
    switch (action.id)
    {
    case 18:
    case 19:
        if (const GameActionVector2* look = dynamic_cast<const GameActionVector2*>(&action))
        {
            float rate = zoomed ? TANK_CAMERA_ZOOM_LOOK_RATE : TANK_CAMERA_LOOK_RATE;
            yaw += look->value.x * rate;
            pitch += look->value.y * rate;
        }
        break;
    case 29:
        if (begin)
            hullView = !hullView;
        break;
    case 31:
        if (begin && mode == CAMERA_MODE_DRIVING)
            zoomed = !zoomed;
        break;
    case 37:
    case 38:
        if (action.state == GameActionState::End)
            return false;
        distance += (action.id == 37 ? FrameTime : -FrameTime);
        distance = distance < 0.0f ? 0.0f : (distance > 1.0f ? 1.0f : distance);
        GetSettings().options.camDistance = distance;
        break;
    default:
        return false;
    }
    action.handled = true;
    return true;
}
