#pragma once
// TeamAI_KOH: the least plan of a team in king of the hill: every computer-driven unit drives to the hill,
// attacking on the way, and holds it. Without a hill the units keep their own action.
#include "Game/GameObjects/GameAI/TeamAI_TDM.h"

class GameBaseObject;
class GameModeCustom;

class TeamAI_KOH : public TeamAI_TDM
{
public:
    TeamAI_KOH(GameTeam* team, GameModeCustom* mode, GameBaseObject* hill) : TeamAI_TDM(team), m_mode(mode), m_hill(hill) {}
    GameBaseObject* GetHill() const { return m_hill; }

protected:
    bool PickTarget(GameObject* unit, Vector3& target, bool& attack) override;

private:
    GameModeCustom* m_mode = nullptr; // not owned
    GameBaseObject* m_hill = nullptr; // not owned
};
