#pragma once
// TeamAI_KOH: a team of king of the hill. Every unit with a navigator controller that joins the team (or is
// added again, as when its controller comes after it joined) is sent to the hill: a drive to a random point
// of the hill's circle, then roaming round it within three quarters of its radius. It keeps no units and
// does nothing on its update. The mode and the hill are not owned.
#include "SDK/GameObjects/TeamAI.h"

class GameBaseObject;
class GameModeKOH;
class GameObject;

class TeamAI_KOH : public TeamAI
{
public:
    TeamAI_KOH(GameTeam* team, GameModeKOH* mode, GameBaseObject* hill) : TeamAI(team), m_mode(mode), m_hill(hill) {}
    void AddUnit(GameObject* unit) override;
    void AddControlledUnit(GameObject* unit) override { AddUnit(unit); }

    GameModeKOH* GetMode() const { return m_mode; }
    GameBaseObject* GetHill() const { return m_hill; }

private:
    GameModeKOH* m_mode = nullptr;
    GameBaseObject* m_hill = nullptr;
};
