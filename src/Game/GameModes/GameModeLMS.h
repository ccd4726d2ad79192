#pragma once
// GameModeLMS (last man standing, kind 9): every tank alone in its own team, a destroyed tank stays out, and
// the match ends in the step in which exactly one tank is left alive. Won when the player's tank is that one.
#include "Game/GameModes/GameModeFFA.h"

class GameModeLMS : public GameModeCustom
{
public:
    GameModeLMS();
    int GetModeMask() override { return 11; }
    bool HasRequiredSpawnPoints() override;
    int GetTeamIdForPlayer(int roomTeam, uint64_t userId, uint64_t groupId, int32_t squadId,
                           const StackCfg* stack) override;
    void PickSpawnPosition(int team, Vector3& position) override;
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation) override;
    void SetupMatch() override;
    // No respawn: a destroyed tank is disabled (the player's camera spectates its killer), and one tank
    // alive ends the match.
    void UpdateObjects() override;
    // The base's result, then won only when the player's tank is alive at the end.
    void OnMatchOver(bool abandoned) override;
    virtual void PickSpawnPoint(Vector3& out) { FarthestSpawnPicker::Pick(*this, out); }
    virtual Vector2 FindFarthestSpawn(const Array<Vector2>& tanks, const Array<Vector2>& candidates)
    {
        return FarthestSpawnPicker::FindFarthest(tanks, candidates);
    }
    int GetNextTeam() const { return m_nextTeam; }
    // Alive tanks counted in the last object update.
    int GetAliveTankCount() const { return m_aliveTanks; }

protected:
    int16_t m_nextTeam = -1;
    int m_aliveTanks = 0;
};
