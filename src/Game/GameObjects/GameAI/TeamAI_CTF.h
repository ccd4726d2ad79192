#pragma once
// TeamAI_CTF: the least plan of a team in capture the flag: a unit carrying the enemy flag drives home to its
// own flag; while an enemy carries the team's own flag the others hunt its carrier, otherwise they go for the
// enemy flag, driving on until they touch it; they attack on the way. Without both flag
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
    // A carrier and every other unit (the runners) keep to their way, shooting on the way; the rest close in on
    // the enemies they sight.
    bool ChasesSightedEnemies(GameObject* unit) const override;
    // A flag is taken by touch: units drive on until they are well inside its touch radius.
    float GetArrivalRadius() const override;

private:
    FlagDef* m_ownFlag = nullptr;   // not owned
    FlagDef* m_enemyFlag = nullptr; // not owned
};
