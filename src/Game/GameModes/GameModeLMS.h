#pragma once
// GameModeLMS (last man standing, kind 9): every tank alone in its own team, a destroyed tank stays out, and
// the match ends in the step in which exactly one tank is left alive. Won when the player's tank is that one.
#include "Game/GameModes/GameModeFFA.h"

// The free-for-all's teams, placement and offline set-up, with its own end and no respawn.
class GameModeLMS : public GameModeFFA
{
public:
    GameModeLMS();
    // No respawn: a destroyed tank is disabled (the player's camera spectates its killer), and one tank
    // alive ends the match.
    void UpdateObjects() override;
    // The base's result, then won only when the player's tank is alive at the end.
    void OnMatchOver(bool abandoned) override;
    // Alive tanks counted in the last object update.
    int GetAliveTankCount() const { return m_aliveTanks; }

protected:
    int m_aliveTanks = 0;
};
