#pragma once
// GameModeCTB (capture the base, kind 6): two teams over the bases of the layout. Every 5 s each held base
// pays its holder its "resourcesGain" per second of the tick (score event 5 of the team); the match ends when
// one side's resources lead by more than 700, or on time. The announcer speaks of the lead passing 80 % of
// the limit and of bases gained and lost; the domination bar shows the bases and the lead; a team AI a side
// sends the computer tanks to the bases; holding every base is achievement event 26, reported each step.
#include "Game/GameModes/GameModeCustom.h"

class GameBaseObject;

class GameModeCTB : public GameModeCustom
{
public:
    static constexpr float kResourceInterval = 5.0f; // seconds between payments
    static constexpr float kLeadLimit = 700.0f;
    static constexpr int kResourceEvent = 5;

    GameModeCTB();
    int GetModeMask() override { return 67; }
    bool IsTeamMode() override { return true; }
    void GetTeamSyncPeriod(bool& enabled, float& seconds) override
    {
        enabled = true;
        seconds = 1.0f;
    }
    bool HasRequiredSpawnPoints() override;
    // Faces the enemy's home base (none: the definition keeps its rotation).
    void ResetDefPosition(ObjectDef* definition) override;
    void SetupMatch() override;
    // Every score's objective flag is cleared before the objects update: the hill or bases set it again for
    // the tanks that stand in them.
    void UpdateObjects() override;
    // The resource tick, the count of bases, the announcer and the bar.
    void UpdateModeRules() override;
    // The clock, then a lead above the limit ends the match (not on a guest).
    void UpdateMatchTimer() override;
    void RenderHud() override;

    // The bases held by team 0 and team 1; event 26 when the player's side holds every base.
    void CountBases(int& team0, int& team1);
    // The base nearest to the position (the first on a tie); null, reported once, without bases.
    GameBaseObject* FindNearestBase(const Vector3& position);
    // The value of score event 5 of the team (0 for no team or an id above 126).
    float GetTeamResources(int team);
    // One resource tick of dt seconds.
    void UpdateResourceTick(float dt);

    const Array<GameBaseObject*>& GetBases() const { return m_bases; }
    void AddBase(GameBaseObject* base) { m_bases.Add(base); }
    GameBaseObject* GetHomeBase(int team) const { return m_homeBases[team & 1]; }
    // The home bases again from the spawn points of both teams.
    void FindHomeBases();
    float GetPreviousLead() const { return m_previousLead; }
    float GetTickTimeLeft() const { return m_tickLeft; }

protected:
    Array<GameBaseObject*> m_bases; // not owned, in the layout's order
    GameBaseObject* m_homeBases[2] = {nullptr, nullptr};
    float m_previousLead = 0.0f;
    float m_tickLeft = kResourceInterval;
    float m_tickInterval = kResourceInterval;
    float m_leadLimit = kLeadLimit;
    int m_shownBases[2] = {0, 0}; // what the bar showed before this step
};
