// Last man standing: the free-for-all set-up and placement, no respawn, and the end when one tank is left.
#include "Game/GameModes/GameModeLMS.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TankCamera.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

#include <cmath>

namespace
{
constexpr uint32_t kSpectatorElements = 1024; // the HUD's spectator set
}

GameModeLMS::GameModeLMS() { m_matchKind = CUSTOM_KIND_LMS; }

void GameModeLMS::UpdateObjects()
{
    Array<GameObject*> objects;
    for (GameObject* object : m_activeObjects)
        objects.Add(object);
    Array<GameObject*> removed;
    for (GameObject* object : objects)
    {
        const int before = object->GetState();
        UpdateObjectState(object);
        object->Update();
        const int after = object->GetState();
        if (after == GAMEOBJECT_WRECK && before != GAMEOBJECT_WRECK)
        {
            DisableObject(object);
            if (object == GetPlayerObject())
            {
                // The player watches the tank that destroyed it.
                if (TankCamera* camera = m_camera ? m_camera->AsTankCamera() : nullptr)
                {
                    camera->ResetFollowParams();
                    camera->SetMode(CAMERA_MODE_SPECTATE);
                    camera->auxiliary = object->GetAttacker();
                }
                if (m_hud && m_hud->GetRoot())
                    m_hud->ApplyElementMask(kSpectatorElements, true);
            }
        }
        if (after == GAMEOBJECT_REMOVED)
            removed.Add(object);
    }
    int alive = 0;
    for (GameObject* object : m_allObjects)
        if (object->IsEnabledAndAlive() && object->AsTank())
            ++alive;
    m_aliveTanks = alive;
    for (int i = removed.Length() - 1; i >= 0; --i)
    {
        RemoveObject(removed[i]);
        delete removed[i];
    }
    if (alive == 1)
        SetMatchState(MATCH_STATE_OVER);
}

void GameModeLMS::OnMatchOver(bool abandoned)
{
    GameModeCustom::OnMatchOver(abandoned);
    GameObject* player = m_playerActor ? m_playerActor->GetObject() : nullptr;
    m_result->kind = !abandoned && player && player->IsEnabledAndAlive() ? KELVO_RESULT_WON : KELVO_RESULT_LOST;
}
