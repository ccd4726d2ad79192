#pragma once
// NavigatorAIController: what a computer-driven unit does, the decision half beside its NavigatorAI (which
// does the steering). It runs one action kind at a time, set by its commands; every think (3 to 4 s, and at
// once after each command) it refreshes the navigator's goal and its weapons' target.
//
// So far it knows: halt and guard (stand still), move (drive to a point), wander (drive between random
// points of the map), free kill (go for the nearest sighted enemy, wandering while none is seen), move
// aggressively (drive to a point, shooting at sighted enemies within the attack radius on the way, and, when
// told to go to its targets, closing in on each until it is gone before driving on) and
// attack a target aggressively (close in on one object and shoot at it). A command's delay is accepted but
// not queued yet: every command runs at once. Target costs, the other kinds, manoeuvres, the action queue
// and the saved state grow here with the computer opponents.
//
// The actor owns the controller; object pointers are plain references cleared by OnObjectRemoved.
#include "SDK/GameObjects/GameAI.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameObject;
class NavigatorAI;

enum AIActionType : int32_t
{
    AI_HALT = 0,
    AI_FOLLOW = 1,
    AI_MOVE = 2,
    AI_MOVE_PATHS = 3,
    AI_PATROL = 4,
    AI_WANDER = 5,
    AI_DEFEND = 6,
    AI_DEFEND_AGGR = 7,
    AI_GUARD = 8,
    AI_ROAMING = 9,
    AI_ATTACKTARGETONLY = 10,
    AI_FREEKILL = 11,
    AI_MOVE_AGGR = 12,
    AI_MOVE_PATHS_AGGR = 13,
    AI_MOVE_PATHS_EVASIVE = 14,
    AI_ATTACKTARGET_AGGR = 15,
};

// Controller kind of a navigator controller (the tank asks before steering by it).
constexpr int32_t AI_CONTROLLER_KIND_NAVIGATOR = 1;
// A MoveTo goal counts as reached within this distance, world units.
constexpr float AI_MOVE_ARRIVAL_RADIUS = 20.0f;

class NavigatorAIController : public AIController
{
public:
    NavigatorAIController();

    // Takes the unit's default action when its actor takes the controller.
    void OnAttached() override { ResetToDefault(); }
    // The definition's "DefaulAIAction": 0 guard, 1 halt, 2 wander, 3 free kill; anything else halts.
    void ResetToDefault();
    void RequestThink() override { ThinkNow(); }
    // Forgets the object as target or attacked object; the unit's own object resets it to its default.
    void OnObjectRemoved(GameObject* object) override;
    void Think() override;
    // Nothing unless the unit is enabled and alive and its AI (when it has one) is enabled; then the timed
    // think of the base.
    void Update() override;

    // --- commands (delay: see the header note) ---
    void Halt(float delay);
    void MoveTo(const Vector3& point, float delay);
    void MoveToAggr(const Vector3& point, float attackRadius, float retreatRadius, bool goToTarget, float delay);
    void Wander(float delay);
    void Guard(float delay);
    void FreeKill(float delay);
    // A null target ends the command at once (the unit's default action).
    void AttackTargetAggr(GameObject* target, float attackRadius, float retreatRadius, bool goToTarget,
                          float delay);

    // Steering angle (radians), signed drive distance and speed limit of the navigator; 0, 0 and 1e30
    // when the unit's AI is not a navigator.
    void GetDriveInput(float& steering, float& driveDistance, float& speedLimit);

    int32_t GetControllerKind() const { return AI_CONTROLLER_KIND_NAVIGATOR; }
    int32_t GetActionKind() const { return m_kind; }
    GameObject* GetTarget() const { return m_target; }
    const Vector3& GetDestination() const { return m_destination; }
    float GetAttackRadius() const { return m_attackRadius; }
    // How near a move's point counts as reached (world units); later moves use it.
    void SetArrivalRadius(float radius) { m_arrivalRadius = radius; }
    float GetArrivalRadius() const { return m_arrivalRadius; }

    // The unit's AI when it is a navigator (kind 2); null otherwise.
    NavigatorAI* GetNavigator() const;

private:
    void ClearActionState();
    void SendTo(const Vector3& point);
    // A random point of the map (inside the mode's world bounds), on the ground.
    Vector3 RandomMapPoint() const;
    // The nearest enemy the unit sees (within range when range > 0); null when none.
    GameObject* FindNearestSightedEnemy(float range) const;
    bool IsEnemy(GameObject* object) const;
    void AimWeaponsAt(GameObject* target);
    void ClearWeaponsTarget();
    void ThinkWander();
    void ThinkAttack(GameObject* target);

    int32_t m_kind = AI_HALT;
    Vector3 m_destination;
    GameObject* m_target = nullptr; // not owned
    float m_attackRadius = 125.0f;  // world units
    float m_retreatRadius = 150.0f; // world units
    bool m_goToTarget = true;
    float m_arrivalRadius = AI_MOVE_ARRIVAL_RADIUS; // world units
};
