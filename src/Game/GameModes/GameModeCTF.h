#pragma once
// GameModeCTF (capture the flag, kind 7): two teams, a flag each at its team's flag base (spawn type 1). A
// tank touching the enemy flag carries it; touching its own flag while carrying the enemy's brings the enemy
// flag home; touching its own flag far from its base returns it; a carrier out of play drops the flag on the
// nearest free ground. The match runs to its time limit and the kills decide, as in team deathmatch.
// Every new tank faces the enemy flag base; a team AI a side plays for the flags on every network role.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/FlagObject.h"

class FlagDef;

class GameModeCTF : public GameModeCustom, public FlagRules
{
public:
    static constexpr int kTankCount = 14;

    GameModeCTF();
    ~GameModeCTF() override;
    int GetModeMask() override { return 131; }
    bool IsTeamMode() override { return true; }
    // The spawn points (0, 0), (1, 0) and the flag bases (0, 1), (1, 1).
    bool HasRequiredSpawnPoints() override;
    void ResetDefPosition(ObjectDef* definition) override;
    // The custom transform; a flag respawned on a mesh map goes back to its base.
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation) override;
    void SetupMatch() override;
    void UpdateModeRules() override { UpdateTeamLabels(); }
    // The custom step, with a flag dropped by a carrier leaving play first.
    void UpdateObjects() override;

    // --- the flag rules ---
    void OnFlagTouched(FlagObject* flag, GameObject* toucher) override;
    void DropFlag(FlagObject* flag) override;
    FlagDef* GetFlagDef(int team) const { return team == 0 || team == 1 ? m_flagDefs[team] : nullptr; }
    FlagDef* GetEnemyFlagDef(int team);
    FlagObject* GetFlagObject(int team) const;
    // A free place in the flag base circle of the definition's team; the flag object moves there too.
    void PlaceFlagAtBase(FlagDef* definition);
    // Back to its base when farther than twice its base radius from it.
    void ReturnFlagIfAway(FlagObject* flag);
    void PickUpFlag(FlagObject* flag, GameObject* tank);
    void CaptureFlag(FlagObject* flag);
    // Enemy flags the team has brought home this match (a tally for the match's course; no rule reads it).
    int GetCaptureCount(int team) const { return team == 0 || team == 1 ? m_captures[team] : 0; }
    // Makes, registers and places a team's flag and its object (SetupMatch's step; tests call it alone).
    FlagDef* CreateFlag(int team);

protected:
    FlagDef* m_flagDefs[2] = {nullptr, nullptr};
    Array<FlagDef*> m_ownedFlagDefs; // made without a map
    int m_captures[2] = {0, 0};
};

// The computer classes of a capture-the-flag match: four of any class (0), four of class 1, four of class 2,
// then any class again; index is the computer tank's number from 0.
namespace FlagMatchClasses
{
int ForIndex(int index);
}
