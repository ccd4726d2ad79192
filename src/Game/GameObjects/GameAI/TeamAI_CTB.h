#pragma once
// TeamAI_CTB: the least plan of a team in capture the base. At construction it reads the mode's bases and the
// spawn points of its team and of the opposing team: its home base is the base nearest to its own spawn point
// (the first on a tie); every other base except the one nearest to the enemy spawn point is listed, nearest
// to its own spawn point first. A unit is sent, while the home base is its team's, to the listed base not yet
// its team's with the fewest units already sent there (the nearest on a tie), otherwise to the home base; a
// unit whose base its team has taken is sent on again.
#include "Game/GameObjects/GameAI/TeamAI_TDM.h"

class GameBaseObject;
class GameModeCTB;

class TeamAI_CTB : public TeamAI_TDM
{
public:
    TeamAI_CTB(GameTeam* team, GameModeCTB* mode);
    void AddControlledUnit(GameObject* object) override;
    void RemoveControlledUnit(GameObject* object) override;

    GameBaseObject* GetHomeBase() const { return m_home; }
    const Array<GameBaseObject*>& GetBaseList() const { return m_list; }
    // The base the unit was sent to (null: none).
    GameBaseObject* GetAssignedBase(GameObject* unit) const;
    // The base a newly sent unit goes to.
    GameBaseObject* ChooseBase() const;

protected:
    bool PickTarget(GameObject* unit, Vector3& target, bool& attack) override;
    // Units keep to their bases, shooting at what comes near.
    bool ChasesSightedEnemies(GameObject* /*unit*/) const override { return false; }

private:
    int CountSent(GameBaseObject* base) const;
    Array<GameBaseObject*> m_list; // not owned
    GameBaseObject* m_home = nullptr;
    Array<GameBaseObject*> m_assigned; // parallel to the controlled units
};
