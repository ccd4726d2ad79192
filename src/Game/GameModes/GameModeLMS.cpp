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

bool GameModeLMS::HasRequiredSpawnPoints()
{
    GetSpawnPointDef(CUSTOM_FFA_TEAM, SpawnPointDef::SPAWN_BASE);
    return true;
}

int GameModeLMS::GetTeamIdForPlayer(int, uint64_t, uint64_t, int32_t, const StackCfg*)
{
    ++m_nextTeam;
    if (m_nextTeam >= 127)
        m_nextTeam = 0;
    return m_nextTeam;
}

void GameModeLMS::PickSpawnPosition(int /*team*/, Vector3& position)
{
    PickSpawnPoint(position);
    if (!HasNavigationMesh())
        position.y = GetTerrainHeight(position);
}

void GameModeLMS::GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation)
{
    ObjectDef* definition = object ? object->GetDefinition() : nullptr;
    if (!definition)
    {
        GameMode::GetStartTransform(object, position, orientation);
        return;
    }
    GetDefinitionTransform(definition, position, orientation, true);
    if (HasNavigationMesh() && RCast<TankDef>(definition))
    {
        PickSpawnPoint(position);
        orientation = Quaternion();
    }
    // A place the respawn map could not settle (the area's centre at height 0) must not bury the tank.
    position.y = std::fmax(position.y, GetTerrainHeight(position));
}

void GameModeLMS::SetupMatch()
{
    GameModeCustom::SetupMatch();
    InitSpawnPointSelection();
    const int count = IsNetworkClient() || IsNetworkHost() ? 1 : 10;
    m_nextTeam = int16_t(CustomSoloSetup::CreateTanks(*this, count, [](GameModeCustom& mode, Vector3& out) {
        static_cast<GameModeLMS&>(mode).PickSpawnPoint(out);
    }));
    FinishSoloSetup();
}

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
