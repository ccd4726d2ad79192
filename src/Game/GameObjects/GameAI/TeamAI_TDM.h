#pragma once
// TeamAI_TDM: the least plan of a team in the two-team modes: every computer-driven unit of the team in play
// drives aggressively toward the enemy team's spawn point, closing in on the enemies it sights on the way. The mode
// tells it where that point is; until it does, the units keep their own action.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/math/Vector3.h"

class TeamAI_TDM : public TeamAI
{
public:
    // The radius around the unit within which sighted enemies are attacked on the way, and the retreat
    // radius of its moves (world units).
    static constexpr float kAttackRadius = 100.0f;
    static constexpr float kRetreatRadius = 50.0f;

    explicit TeamAI_TDM(GameTeam* team) : TeamAI(team) {}
    void AddControlledUnit(GameObject* object) override;
    void RemoveControlledUnit(GameObject* object) override;
    void RemoveUnit(GameObject* object) override { RemoveControlledUnit(object); }
    // Each controlled unit driven by a navigator gets its move, unless it is already on its way there.
    void Update() override;

    void SetTargetPoint(const Vector3& point);
    bool HasTargetPoint() const { return m_hasTarget; }
    const Vector3& GetTargetPoint() const { return m_target; }
    const Array<GameObject*>& GetControlledUnits() const { return m_units; }

protected:
    // Where a unit goes and whether it attacks on the way; false leaves the unit to its action. The team
    // deathmatch: the target point, attacking.
    virtual bool PickTarget(GameObject* unit, Vector3& target, bool& attack);
    // Whether units close in on the enemies they sight on the way (the deathmatch's) or keep to their point
    // (the modes with something to take or hold).
    virtual bool ChasesSightedEnemies(GameObject* /*unit*/) const { return true; }
    // How near the unit's point counts as reached (world units).
    virtual float GetArrivalRadius() const;
    // A target this close (world units) to the unit's present destination is not sent again.
    static constexpr float kRetargetDistance = 10.0f;

    Array<GameObject*> m_units; // not owned
    Vector3 m_target;
    bool m_hasTarget = false;
};
