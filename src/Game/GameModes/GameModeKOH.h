#pragma once
// GameModeKOH (king of the hill, kind 5): two teams over one hill, a base that starts neutral. While nobody
// holds it, its influence is turned into the two teams' shares (score event 3) and the domination bar; a host
// closes its room once a share passes 0.75; the first team to take the hill wins at once. Every new tank
// faces the hill; one team AI a side holds it.
#include "Game/GameModes/GameModeCustom.h"

class GameBaseObject;

class GameModeKOH : public GameModeCustom
{
public:
    GameModeKOH();
    int GetModeMask() override { return 35; }
    bool IsTeamMode() override { return true; }
    void GetTeamSyncPeriod(bool& enabled, float& seconds) override
    {
        enabled = true;
        seconds = 1.0f;
    }
    // The spawn points of teams 0 and 1 (made at the origin when missing).
    bool HasRequiredSpawnPoints() override;
    // Faces the hill (no hill: the definition keeps its rotation).
    void ResetDefPosition(ObjectDef* definition) override;
    void SetupMatch() override;
    // Every score's objective flag is cleared before the objects update: the hill or bases set it again for
    // the tanks that stand in them.
    void UpdateObjects() override;
    // The shares and the bar (see the class comment).
    void UpdateModeRules() override;
    // The clock, then the hill taken ends the match (not on a guest).
    void UpdateMatchTimer() override;
    // Nothing over the end frame.
    void RenderHud() override;
    // The base's result; a finished match won by the player's side earns event 17.
    void OnMatchOver(bool abandoned) override;

    GameBaseObject* GetHill() const { return m_hill; }
    void SetHill(GameBaseObject* hill) { m_hill = hill; }
    // Team 0's and team 1's shares of an influence v of maximum max (0 and 0 when max is not positive).
    static void ComputeShares(float v, float max, float& share0, float& share1);
    // The domination bar's fill for v of maximum max (0 when max is not positive).
    static float ComputeFill(float v, float max);

protected:
    GameBaseObject* m_hill = nullptr; // not owned: the mode's object list owns it
};
