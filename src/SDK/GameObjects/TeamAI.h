#pragma once
// The computer-controlled strategy of one team. The base hears of every unit that joins or leaves the team
// and of those enabled or disabled, and does nothing with them; the match modes' team AIs grow it. RemoveUnit
// also hears of any object leaving the match, whatever its team, so that no AI keeps one that is gone. The
// team is not owned.
#include <cstdint>

class GameObject;
class GameTeam;

class TeamAI
{
public:
    explicit TeamAI(GameTeam* team) : m_team(team) {}
    virtual ~TeamAI() = default;
    virtual void AddUnit(GameObject* /*object*/) {}
    virtual void RemoveUnit(GameObject* /*object*/) {}
    virtual void AddControlledUnit(GameObject* /*object*/) {}
    virtual void RemoveControlledUnit(GameObject* /*object*/) {}
    virtual void Update() {}
    // The last slot: the team AIs draw their plan here in the debugging pass. Plan is the same operation
    // under the name the world objects use.
    virtual void DebugDraw() {}
    void Plan() { DebugDraw(); }

    GameTeam* GetTeam() const { return m_team; }
    // 126 (neutral) without a team.
    uint8_t GetTeamId() const;

private:
    GameTeam* m_team;
};
