#pragma once
// TeamAI_CTF: the least plan of a team in capture the flag: a unit carrying the enemy flag drives home to its
// own flag; the others go for the enemy flag (or its carrier), attacking on the way. Without both flag
// objects it reports the error once and does nothing.
#include "Game/GameObjects/GameAI/TeamAI_TDM.h"

class FlagDef;
class GameModeCTF;

class TeamAI_CTF : public TeamAI_TDM
{
public:
    TeamAI_CTF(GameTeam* team, GameModeCTF* mode);
    void Update() override;
    FlagDef* GetOwnFlag() const { return m_ownFlag; }
    FlagDef* GetEnemyFlag() const { return m_enemyFlag; }

protected:
    bool PickTarget(GameObject* unit, Vector3& target, bool& attack) override;

private:
    FlagDef* m_ownFlag = nullptr;   // not owned
    FlagDef* m_enemyFlag = nullptr; // not owned
};
