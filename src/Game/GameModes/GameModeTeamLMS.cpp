// Team last man standing: the two-team set-up, no respawn, the end by an empty side or the delay after the
// player's tank is lost, and the spectator switch.
#include "Game/GameModes/GameModeTeamLMS.h"

#include "Game/GameObjects/TankCamera.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

namespace
{
constexpr uint32_t kTeamSpectatorElements = 1024; // the HUD's spectator set
constexpr float kSpectatorTopStrip = 100.0f;      // touches above it (times the UI scale) are left alone
} // namespace

GameModeTeamLMS::GameModeTeamLMS() { m_matchKind = CUSTOM_KIND_TEAM_LMS; }

bool GameModeTeamLMS::HasRequiredSpawnPoints()
{
    GetSpawnPointDef(0, SpawnPointDef::SPAWN_BASE);
    GetSpawnPointDef(1, SpawnPointDef::SPAWN_BASE);
    return true;
}

void GameModeTeamLMS::SetupMatch()
{
    SetupTwoTeamMatch(true);
    m_endTimer = 0.0f;
}

void GameModeTeamLMS::UpdateObjects()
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
                // The player watches the tank that destroyed it until the match ends.
                if (TankCamera* camera = m_camera ? m_camera->AsTankCamera() : nullptr)
                {
                    camera->ResetFollowParams();
                    camera->SetMode(CAMERA_MODE_SPECTATE);
                    camera->auxiliary = object->GetAttacker();
                }
                if (m_hud && m_hud->GetRoot())
                    m_hud->ApplyElementMask(kTeamSpectatorElements, true);
                if (!IsNetworkClient())
                    m_endTimer = kEndDelay;
            }
        }
        if (after == GAMEOBJECT_REMOVED)
            removed.Add(object);
    }
    m_alive[0] = m_alive[1] = 0;
    for (GameObject* object : m_allObjects)
        if (object->IsEnabledAndAlive() && object->AsTank())
            ++m_alive[object->GetTeamId() == 0 ? 0 : 1];
    for (int i = removed.Length() - 1; i >= 0; --i)
    {
        RemoveObject(removed[i]);
        delete removed[i];
    }
    bool timeUp = false;
    if (m_endTimer > 0.0f)
    {
        m_endTimer -= FrameTime;
        timeUp = m_endTimer <= 0.0f;
    }
    if (timeUp || m_alive[0] == 0 || m_alive[1] == 0)
        SetMatchState(MATCH_STATE_OVER);
}

void GameModeTeamLMS::OnMatchOver(bool abandoned)
{
    GameModeCustom::OnMatchOver(abandoned);
    GameObject* player = m_playerActor ? m_playerActor->GetObject() : nullptr;
    m_result->kind = !abandoned && player && player->IsEnabledAndAlive() ? KELVO_RESULT_WON : KELVO_RESULT_LOST;
}

void GameModeTeamLMS::OnTouchUp(int pointerId, int x, int y)
{
    GameModeCustom::OnTouchUp(pointerId, x, y);
    GameObject* player = m_playerActor ? m_playerActor->GetObject() : nullptr;
    if (player && player->IsEnabledAndAlive())
        return;
    if (float(y) <= kSpectatorTopStrip * UIScaleY)
        return;
    SwitchSpectatedTank(x <= ScreenWidth / 2);
}

void GameModeTeamLMS::SwitchSpectatedTank(bool backwards)
{
    const int count = m_allObjects.Length();
    if (!m_camera || count == 0)
        return;
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (m_allObjects[i] == m_camera->auxiliary)
        {
            current = i;
            break;
        }
    GameObject* next = nullptr;
    if (current >= 0)
    {
        const int step = backwards ? -1 : 1;
        for (int tried = 1; tried <= count && !next; ++tried)
        {
            GameObject* candidate = m_allObjects[((current + step * tried) % count + count) % count];
            if (candidate->AsTank() && candidate->IsEnabledAndAlive())
                next = candidate;
        }
    }
    m_camera->auxiliary = next ? next : m_allObjects[0];
}
