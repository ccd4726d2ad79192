// Team last man standing: the two-team set-up, no respawn, the end by an empty side or the delay after the
// player's tank is lost, and the spectator switch.
#include "Game/GameModes/GameModeTeamLMS.h"

#include "Game/GameObjects/TankCamera.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

namespace
{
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
    // The match goes on for a while after the player's tank is lost (the host's clock decides on a guest).
    if (UpdateObjectsWithoutRespawn() && !IsNetworkClient())
        m_endTimer = kEndDelay;
    m_alive[0] = m_alive[1] = 0;
    for (GameObject* object : m_allObjects)
        if (object->IsEnabledAndAlive() && object->AsTank())
            ++m_alive[object->GetTeamId() == 0 ? 0 : 1];
    bool timeUp = false;
    if (m_endTimer > 0.0f)
    {
        m_endTimer -= FrameTime;
        timeUp = m_endTimer <= 0.0f;
    }
    if (timeUp || m_alive[0] == 0 || m_alive[1] == 0)
        SetMatchState(MATCH_STATE_OVER);
}

void GameModeTeamLMS::OnMatchOver(bool abandoned) { FinishEliminationMatch(abandoned); }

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
