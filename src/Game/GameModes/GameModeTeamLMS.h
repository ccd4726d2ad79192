#pragma once
// GameModeTeamLMS (team last man standing, kind 10): the two-team set-up of team deathmatch, but a destroyed
// tank stays out. The match ends in the step a side has no tank left, or 10 s after the player's tank is
// destroyed (the player then watches the others, switching with a touch left or right).
#include "Game/GameModes/GameModeTDM.h"

class GameModeTeamLMS : public GameModeCustom
{
public:
    // Seconds the match goes on after the player's tank is destroyed.
    static constexpr float kEndDelay = 10.0f;

    GameModeTeamLMS();
    int GetModeMask() override { return 19; }
    bool HasRequiredSpawnPoints() override;
    void ResetDefPosition(ObjectDef* definition) override { FaceEnemySpawn(definition); }
    void SetupMatch() override;
    void UpdateModeRules() override { UpdateTeamLabels(); }
    // No respawn: a destroyed tank is disabled; the end timer and the alive counts of both sides end it.
    void UpdateObjects() override;
    // Won only when the player's tank is alive at the end.
    void OnMatchOver(bool abandoned) override;
    // After the controls and the HUD: with no tank of its own, a touch below the top strip switches the
    // spectated tank, backwards in the left half, forwards in the right.
    void OnTouchUp(int pointerId, int x, int y) override;
    // The spectator switch itself (left half: previous, else next alive tank, wrapping).
    void SwitchSpectatedTank(bool backwards);

    float GetEndTimer() const { return m_endTimer; }
    int GetAliveCount(int side) const { return m_alive[side & 1]; }

protected:
    float m_endTimer = 0.0f; // seconds, counting down once the player's tank is destroyed
    int m_alive[2] = {0, 0}; // team 0, every other team
};
