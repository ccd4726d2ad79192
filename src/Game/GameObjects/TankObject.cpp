#include "Game/GameObjects/TankObject.h"

#include "SDK/Input/GameAction.h"

bool TankObject::HandleControlEvent(GameAction& action)
{
    const bool released = action.state == GameActionState::End;
    switch (action.id)
    {
    case 1: throttle = released ? 0.0f : 1.0f; break;
    case 2: throttle = released ? 0.0f : -1.0f; break;
    case 3: steering = released ? 0.0f : -1.0f; break;
    case 4: steering = released ? 0.0f : 1.0f; break;
    case 7:
    {
        const GameActionFloat* fire = dynamic_cast<const GameActionFloat*>(&action);
        int trigger = fire ? fire->extra : 0;
        if (trigger == 0 || trigger == 1)
            firing[trigger] = !released;
        break;
    }
    case 13: throttle = released ? 0.0f : TANK_FAST_THROTTLE; break;
    case 15:
    case 17:
    {
        const GameActionVector2* drive = dynamic_cast<const GameActionVector2*>(&action);
        if (released || !drive)
        {
            throttle = steering = 0.0f;
            break;
        }
        float y = drive->value.y;
        throttle = (y >= TANK_DRIVE_VECTOR_THRESHOLD) ? 1.0f : (y <= -TANK_DRIVE_VECTOR_THRESHOLD ? -1.0f : 0.0f);
        steering = drive->value.x;
        break;
    }
    case 28: throttle = steering = 0.0f; break;
    case 57:
        if (released)
            ++ammoSelection;
        break;
    case 84:
        if (released)
            moduleActive = !moduleActive;
        break;
    default: break;
    }
    return true;
}
