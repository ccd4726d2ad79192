/*
 * Passes each control action to the object from GetObject() and returns its answer.
 */
#include "Game/GameObjects/TankPlayer.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/Input/GameAction.h"

bool TankPlayer::OnAction(GameAction& action)
{
    GameObject* object = GetObject();
    return object ? object->HandleControlEvent(action) : false;
}
