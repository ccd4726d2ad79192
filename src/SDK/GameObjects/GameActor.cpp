#include "SDK/GameObjects/GameActor.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"

bool GameActor::OnAction(GameAction& action)
{
    if (!m_object)
        return false;
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetCamera() && mode->GetCamera()->mode == CAMERA_MODE_PLAY_VIEW)
        return false;
    return m_object->HandleControlEvent(action);
}
