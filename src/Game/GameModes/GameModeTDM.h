#pragma once
// GameModeTDM (team deathmatch, kind 4): two teams of seven tanks offline, every new tank facing the enemy
// team's spawn point, one team AI a side; the dead respawn under the custom base's rules and the match runs
// to its time limit, the side with more kills winning. The team labels show the kills of both sides.
#include "Game/GameModes/GameModeCustom.h"

class GameModeTDM : public GameModeCustom
{
public:
    GameModeTDM();
    int GetModeMask() override { return 19; }
    // The spawn points of teams 0 and 1 (made at the origin when missing).
    bool HasRequiredSpawnPoints() override;
    void ResetDefPosition(ObjectDef* definition) override { FaceEnemySpawn(definition); }
    void SetupMatch() override { SetupTwoTeamMatch(false); }
    void UpdateModeRules() override { UpdateTeamLabels(); }
    // The base's result; a finished match whose winner is the player, first of its team, earns event 25.
    void OnMatchOver(bool abandoned) override;
};

// The computer tank classes of a two-team set-up of count tanks (the player's among them) at difficulty d:
// three quotas, count/3 - ceil(2d), count/3 and count/3 + ceil(2d), spent in order, then class 0. Each
// draw is 0..99 from the global generator.
namespace TwoTeamClasses
{
int FromQuotas(int quota[3], int draw, bool lastManStanding);
void MakeQuotas(int count, float difficulty, int quota[3]);
}
