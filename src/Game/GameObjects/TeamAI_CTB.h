#pragma once
// TeamAI_CTB: a team of capture the base spread over the bases. The base nearest the team's spawn point is
// its home, the one nearest the enemy's spawn point the enemy's; the others are the bases to capture,
// nearest the own spawn point first. While the team holds its home, a unit goes to the base with the fewest
// of the team's units, among equals the one with the fewest of its own tier, among those the nearer; while
// the home is lost, units given an order then go home to retake it. An order is a drive to a random point of
// the base's circle, then roaming round the base within three quarters of its radius.
//
// The team list runs it once every 127 steps: units without a base are assigned again while the home is
// held. Units, bases and the mode are not owned; the unit records are.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/TeamAI.h"

#include <cstdint>

class GameBaseObject;
class GameModeCTB;
class GameObject;
class NavigatorAIController;

class TeamAI_CTB : public TeamAI
{
public:
    static constexpr int kTierCount = 3;

    // A base to capture and how many of the team's units are sent there, in all and per tier.
    struct BaseInfo
    {
        GameBaseObject* base = nullptr;
        int32_t assigned = 0;
        int32_t assignedPerTier[kTierCount] = {0, 0, 0};
    };
    // An added unit, its controller, its tier and the base record it is sent to (none: home).
    struct UnitInfo
    {
        GameObject* unit = nullptr;
        NavigatorAIController* controller = nullptr;
        int32_t tier = 0;
        BaseInfo* target = nullptr;
    };

    TeamAI_CTB(GameTeam* team, GameModeCTB* mode);
    ~TeamAI_CTB() override;
    TeamAI_CTB(const TeamAI_CTB&) = delete;
    TeamAI_CTB& operator=(const TeamAI_CTB&) = delete;

    // A unit with a navigator controller gets a record (once), a base and its order.
    void AddUnit(GameObject* unit) override;
    void AddControlledUnit(GameObject* unit) override { AddUnit(unit); }
    void RemoveUnit(GameObject* unit) override;
    void RemoveControlledUnit(GameObject* unit) override { RemoveUnit(unit); }
    void Update() override;

    // Chooses the record's base (none while the home is lost) and orders the unit.
    void AssignBase(UnitInfo& record);
    void OrderUnit(UnitInfo& record);

    GameBaseObject* GetHomeBase() const { return m_home; }
    const Array<BaseInfo>& GetBases() const { return m_bases; }
    const Array<UnitInfo*>& GetUnits() const { return m_units; }
    // The base the unit is sent to: its target's base, the home base without one; null for a unit without a
    // record.
    GameBaseObject* GetAssignedBase(GameObject* unit) const;

private:
    int FindUnit(GameObject* unit) const;
    // Every base record's counts from the units' targets.
    void Recount();

    GameModeCTB* m_mode = nullptr;
    Array<BaseInfo> m_bases; // fixed after construction: the unit records point into it
    GameBaseObject* m_home = nullptr;
    Array<UnitInfo*> m_units; // owned records
};
