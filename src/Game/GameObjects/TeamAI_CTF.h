#pragma once
// TeamAI_CTF: a team of capture the flag giving each unit a role: 1 defend the own flag (or hunt its thief),
// 2 take the enemy flag, 3 carry the enemy flag home, 4 carry it and hunt the own flag's thief, 5 escort the
// team-mate who carries it. A unit decides every 10 to 15 s of the team's update time, and every unit at
// the next update after a flag is taken, dropped, returned or passed on. A unit defends when it is nearer
// its own flag than the enemy's and more enemies than team-mates are near it (or, in group 1 of the two
// groups the units alternate into, at least one enemy's worth). The carrier's navigator gains urgency at
// every update so that team-mates give way to it. Without both flag objects it reports the error (once
// shown) and leaves the units alone.
//
// The team list runs it once every 127 steps. Units, flags and the mode are not owned; the records are. A
// unit that leaves the match is forgotten by every team's AI, the last carriers included.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class FlagDef;
class FlagObject;
class GameModeCTF;
class GameObject;
class NavigatorAIController;

class TeamAI_CTF : public TeamAI
{
public:
    enum Role : int32_t
    {
        ROLE_NONE = 0,
        ROLE_DEFEND = 1,
        ROLE_TAKE_FLAG = 2,
        ROLE_CARRY_HOME = 3,
        ROLE_CARRY_AND_HUNT = 4,
        ROLE_ESCORT = 5,
    };

    struct UnitInfo
    {
        GameObject* unit = nullptr;
        NavigatorAIController* controller = nullptr;
        int32_t role = ROLE_NONE;
        Vector3 lastPosition; // at its last decision
        float decisionTimer = -1.0f; // seconds; below 0 decides at the next update
        int32_t group = 0;
    };

    // Presence radius, the radii passed to the orders (world units) and the decision period (seconds).
    static constexpr float kPresenceRadius = 300.0f;
    static constexpr float kAttackRadius = 400.0f;
    static constexpr float kRetreatRadius = 500.0f;
    static constexpr float kDecisionPeriod = 10.0f;
    static constexpr float kDecisionSpread = 5.0f;
    // Urgency the carrier gains per second of team update time.
    static constexpr float kCarrierUrgencyRate = 50.0f;

    TeamAI_CTF(GameTeam* team, GameModeCTF* mode);
    ~TeamAI_CTF() override;
    TeamAI_CTF(const TeamAI_CTF&) = delete;
    TeamAI_CTF& operator=(const TeamAI_CTF&) = delete;

    // A unit with a navigator controller gets a record (once) and a group.
    void AddUnit(GameObject* unit) override;
    void AddControlledUnit(GameObject* unit) override { AddUnit(unit); }
    // Drops the unit's record; a last carrier that leaves is forgotten (the roles are then re-decided).
    void RemoveUnit(GameObject* unit) override;
    void RemoveControlledUnit(GameObject* unit) override { RemoveUnit(unit); }
    void Update() override;

    // Every record: no role, deciding at the next update.
    void ResetRoles();
    void UpdateUnits(float elapsed);
    void DecideRole(UnitInfo& record);
    // Sum over a team's members (flags and spawn points left out, only those in play) of
    // max(0, 1 - distance / presence radius).
    float GetPresence(int team, const Vector3& point) const;

    FlagDef* GetOwnFlag() const { return m_ownFlagDef; }
    FlagDef* GetEnemyFlag() const { return m_enemyFlagDef; }
    const Array<UnitInfo*>& GetUnits() const { return m_units; }
    int GetGroupCount(int group) const { return m_groupCounts[group & 1]; }
    GameObject* GetLastEnemyFlagCarrier() const { return m_lastEnemyFlagCarrier; }
    GameObject* GetLastOwnFlagCarrier() const { return m_lastOwnFlagCarrier; }

private:
    int FindUnit(GameObject* unit) const;
    FlagObject* OwnFlagObject() const;
    FlagObject* EnemyFlagObject() const;
    // The flag object's position, or its definition's without one.
    static Vector3 FlagPosition(FlagDef* def);
    void OrderUnit(UnitInfo& record);
    // A unit keeping a runner's role (take the enemy flag, carry it home) whose run no longer leads to that
    // flag: it ended, or the flag is no longer where the run goes.
    bool RunnerLostItsFlag(const UnitInfo& record, int32_t role) const;

    int32_t m_groupAlternator = 0;
    int32_t m_groupCounts[2] = {0, 0};
    GameObject* m_lastEnemyFlagCarrier = nullptr; // not owned; forgotten when it leaves the match
    GameObject* m_lastOwnFlagCarrier = nullptr;   // not owned; forgotten when it leaves the match
    // A last carrier left the match: the next update counts it as a change of carrier.
    bool m_carrierForgotten = false;
    GameModeCTF* m_mode = nullptr;
    FlagDef* m_ownFlagDef = nullptr;   // not owned
    FlagDef* m_enemyFlagDef = nullptr; // not owned
    Array<UnitInfo*> m_units;          // owned records
    float m_presenceRadius = kPresenceRadius;
    float m_attackRadius = kAttackRadius;
    float m_retreatRadius = kRetreatRadius;
    float m_decisionPeriod = kDecisionPeriod;
};
