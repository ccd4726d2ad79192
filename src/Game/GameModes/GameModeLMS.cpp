// Last man standing: the free-for-all set-up and placement, no respawn, and the end when one tank is left.
#include "Game/GameModes/GameModeLMS.h"

#include "SDK/GameObjects/GameObject.h"

GameModeLMS::GameModeLMS() { m_matchKind = CUSTOM_KIND_LMS; }

void GameModeLMS::UpdateObjects()
{
    UpdateObjectsWithoutRespawn();
    int alive = 0;
    for (GameObject* object : m_allObjects)
        if (object->IsEnabledAndAlive() && object->AsTank())
            ++alive;
    m_aliveTanks = alive;
    if (alive == 1)
        SetMatchState(MATCH_STATE_OVER);
}

void GameModeLMS::OnMatchOver(bool abandoned) { FinishEliminationMatch(abandoned); }
