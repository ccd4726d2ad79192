#pragma once
// NavigatorAIController: what a computer-driven unit does, the decision half beside its NavigatorAI (which
// does the steering). It runs one action kind at a time, set by its commands; every think (3 to 4 s, and at
// once after each command) it refreshes the navigator's goal and its weapons' target.
//
// The sixteen action kinds (AIActionType) fall in two groups. The peaceful ones (halt, follow, move, move
// along paths, patrol a circle, wander the map) never attack. The fighting ones (defend an object or place,
// guard, roam round a place, attack one target, free kill, and the aggressive moves and path moves) search
// for a target each think, keep it for a while, aim the weapons at it and, all but guard, manoeuvre round it
// (halt or turn to fire, circle it in steps, back off when shot at from close by).
//
// Action queue: a command given a delay of 0 or more (or after SetDelay) is not run but appended to the
// queue as a record with that delay as its duration. StartActionQueue runs the records one after another,
// each until its duration runs out or its action finishes (ActionFinished), then the unit returns to its
// default action. A command from outside the queue, with delay below 0, empties and stops it; a command that a
// queued record runs leaves the rest of the queue alone. Team AI gives a unit a sequence this way.
//
// The actor owns the controller and the controller its queue records; object pointers are plain references
// cleared by OnObjectRemoved.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <initializer_list>

class BaseDef;
class DataBuffer;
class GameObject;
class NavigatorAI;
class ObjectDef;
struct WeaponLaunchParams;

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
    // One queued command: its kind, the parameters its command takes and how long it runs once started.
    struct QueuedActionInfo
    {
        int32_t kind = AI_HALT;
        GameObject* object = nullptr; // not owned
        Vector3 location;
        float attackRadius = 0.0f;  // world units
        float retreatRadius = 0.0f; // world units
        float roamRadius = 0.0f;    // world units
        Array<BoundingSphere> pathPoints;
        bool loop = false;
        float duration = 0.0f; // seconds; 1e30 runs the action until it finishes
        bool goToTarget = false;
        float simpleFollow = 0.0f;  // 0 or 1
        float reposMinDist = 0.0f;  // world units
        float reposMaxDist = 0.0f;  // world units
        float reposAngle = 0.0f;    // radians
    };

    NavigatorAIController();
    ~NavigatorAIController() override;
    NavigatorAIController(const NavigatorAIController&) = delete;
    NavigatorAIController& operator=(const NavigatorAIController&) = delete;

    // Takes the unit's default action when its actor takes the controller.
    void OnAttached() override { ResetToDefault(); }
    // The definition's "DefaulAIAction": 0 guard, 1 halt, 2 wander, 3 free kill; anything else halts.
    void ResetToDefault();
    void RequestThink() override { ThinkNow(); }
    // Drops the queued records that name the object, then forgets it as target or attacked object; the
    // unit's own object resets it to its default and empties the queue.
    void OnObjectRemoved(GameObject* object) override;
    // The navigator reached its destination and stopped: a move ends, wandering and free kill pick a new
    // point, an aggressive move ends near its destination or takes the road to it again.
    void OnPathFinished();
    void Think() override;
    // Nothing unless the unit is enabled and alive and its AI (when it has one) is enabled; then the queue's
    // step and the timed think of the base.
    void Update() override;

    // --- action queue (see the header note) ---
    // Only while no queued record is being run: deletes every record and stops the queue.
    void ClearActionQueue();
    // Starts the first record at once; nothing while the queue runs.
    void StartActionQueue();
    // Counts the running record's time down (one step); at 0 the next record starts, or with none left
    // the queue stops and the unit takes its default action.
    void StepActionQueue();
    // The running action reached its end: the next record starts at once, or without a running queue the
    // unit takes its default action.
    void ActionFinished();
    // The next command is queued with this duration, whatever delay it is given.
    void SetDelay(float duration);
    bool IsActionQueueIdle() const { return !m_queueRunning; }
    void RemoveQueuedActionsFor(GameObject* object);
    int GetQueuedActionCount() const { return m_actionQueue.Length(); }
    const QueuedActionInfo* GetQueuedAction(int index) const
    {
        return index >= 0 && index < m_actionQueue.Length() ? m_actionQueue[index] : nullptr;
    }
    float GetQueueCountdown() const { return m_queueCountdown; }

    // --- commands (delay: see the header note) ---
    void Halt(float delay);
    // Drives after the object; a null object ends the command at once.
    void Follow(GameObject* object, float delay);
    // Follows and shoots the one target, searching for no other; a null target ends the command at once.
    void AttackTargetOnly(GameObject* target, float delay);
    void MoveTo(const Vector3& point, float delay);
    void MoveToAggr(const Vector3& point, float attackRadius, float retreatRadius, bool goToTarget, float delay);
    // Drives from the second path point on (the first is reached only when a looping path wraps round);
    // a path with no point left finishes at once.
    void MovePaths(const Array<BoundingSphere>& points, bool loop, float delay);
    void MovePathsAggr(const Array<BoundingSphere>& points, float attackRadius, float retreatRadius, bool loop,
                       bool goToTarget, float delay);
    // Forward along the path while it fights, backward to the previous point once the path ends or no enemy
    // is found; it stops near its destination when nothing is left to shoot.
    void MovePathsEvasive(const Array<BoundingSphere>& points, float attackRadius, float retreatRadius,
                          float delay);
    // Drives between random points on the circle round the location.
    void Patrol(const Vector3& location, float roamRadius, float delay);
    void Wander(float delay);
    // Stays near the object (or, without one, drives to the location) and attacks enemies round it: Defend
    // searches round the defended point, DefendAggr round the unit itself.
    void Defend(GameObject* object, const Vector3& location, float attackRadius, float retreatRadius,
                bool goToTarget, bool simpleFollow, float reposMinDist, float reposMaxDist, float reposAngle,
                float delay);
    void DefendAggr(GameObject* object, const Vector3& location, float attackRadius, float retreatRadius,
                    bool goToTarget, bool simpleFollow, float reposMinDist, float reposMaxDist, float reposAngle,
                    float delay);
    void Guard(float delay);
    // Drives between random points on the circle round the location and attacks what it finds round it.
    void Roaming(const Vector3& location, float roamRadius, float attackRadius, float retreatRadius,
                 bool goToTarget, float delay);
    void FreeKill(float delay);
    // A null target ends the command at once (the unit's default action).
    void AttackTargetAggr(GameObject* target, float attackRadius, float retreatRadius, bool goToTarget,
                          float delay);

    // Steering angle (radians), signed drive distance and speed limit of the navigator; 0, 0 and 1e30
    // when the unit's AI is not a navigator.
    void GetDriveInput(float& steering, float& driveDistance, float& speedLimit);

    // --- paths and random points ---
    // One entry per point of each map path of the list, in order: the point's position and its definition's
    // scale as radius. A definition that is not a map path is reported and skipped.
    static void BuildPathPoints(const Array<BaseDef*>& paths, Array<BoundingSphere>& points);
    // The next (previous) path point, spread by up to the maximum path distance; false past the end (before
    // the start). A looping path wraps round to its first point.
    bool NextPathPoint(Vector3& point, float& radius);
    bool PrevPathPoint(Vector3& point, float& radius);
    // A point exactly on the circle, snapped to the navigation mesh (the raw point without a mesh).
    static Vector3 RandomPointOnCircle(const Vector3& centre, float radius);
    // A random point of the terrain's box, on the ground (height 0 for ground below 0); the origin without a
    // terrain.
    static Vector3 RandomMapPoint();
    int GetPathIndex() const { return m_pathIndex; }
    int GetPathDirection() const { return m_pathDirection; }
    int GetPathPointCount() const { return m_pathPoints.Length(); }
    // A copy of the driving path from the current point on (appended to out); what a unit that takes over
    // another's route drives.
    void GetRemainingPath(Array<BoundingSphere>& out) const
    {
        for (int i = m_pathIndex < 0 ? 0 : m_pathIndex; i < m_pathPoints.Length(); ++i)
            out.Add(m_pathPoints[i]);
    }
    // Pursuit settings, written directly by the missions; kept for the pursuit behaviour.
    struct PursuitSettings
    {
        bool pursue = true;
        bool approach = true;
        float aimAngle = 0.5235988f; // radians (pi/6)
        float distance = 60.0f;      // world units
    };
    PursuitSettings pursuit;
    void SetMaxPathDistance(float distance) { m_maxPathDistance = distance; }
    float GetMaxPathDistance() const { return m_maxPathDistance; }
    const Vector3& GetRoamCentre() const { return m_roamCentre; }
    float GetRoamRadius() const { return m_roamRadius; }
    GameObject* GetDefendedObject() const { return m_defendedObject; }
    GameObject* GetFollowedObject() const { return m_followedObject; }
    const Vector3& GetMoveDestination() const { return m_moveDestination; }

    // --- defending ---
    // The unit stands between the reposition distances of the defended object (5 either side) and within
    // half the reposition angle plus 20 degrees of the direction r from it.
    bool IsInDefendPosition(const Vector3& r) const;
    // A new current destination: r turned by up to half the reposition angle, between the distances.
    void PickDefendPosition(const Vector3& r);

    // --- saved state (76 fields; counts bounded by the bytes left, a short record changes nothing) ---
    bool WriteState(DataBuffer& buffer) override;
    bool ReadState(DataBuffer& buffer) override;

    // A red line from the current destination to 20 above it (layer "debug ai") while the unit is alive.
    void DebugDraw() override;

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
    // An enemy of the unit's team, enabled and alive; then either one of the listed targets (with the list
    // active) or a combat object (its AI-target flag set: spawn and base markers are never shot at) of an
    // allowed class (one made without a definition passes on its flag alone); last, a unit with stealth must
    // have detected it unless it is always sighted.
    // Invulnerability does not matter.
    bool IsValidTarget(GameObject* object) const;
    // Replaces the allowed target classes (class ids); null or empty leaves them as they are.
    void SetAllowedTargetClasses(const Array<int>* classes);
    const Array<int>& GetAllowedTargetClasses() const { return m_allowedClasses; }
    const Array<ObjectDef*>& GetTargetDefs() const { return m_targetDefs; }

    // --- target choice ---
    // Squared distance from the point, shrunk for damaged objects: w = min(1, (3 life / max life + 1) / 4)
    // squared scales it (an object without a maximum life counts as whole); 1e30 for null.
    float TargetCost(GameObject* object, const Vector3& point) const;
    float TargetCostFromSelf(GameObject* object) const;
    // One search among what the unit sees: the chosen enemy whose cost from the centre is within radius²,
    // or null (a failed search; every fifth failure in a row makes the next search look 100 times as far).
    GameObject* FindTarget(float radius, const Vector3& centre);
    // Enemies that attacked an ally or shot near the unit come first; a new one must be twice as cheap as
    // the current target to replace it.
    GameObject* ChooseTarget(const Array<GameObject*>& candidates, const Vector3& centre, float maxCost);
    // The cheapest valid candidate that a weapon can hit (a passive unit takes it without a firing solution).
    GameObject* PickCheapestHittable(const Array<GameObject*>& candidates) const;
    bool WasAllyAttackedBy(GameObject* object) const;
    bool WasShotNearBy(GameObject* object) const;
    // The enemy whose shot since the last think landed nearest the unit, strictly within the radius.
    bool FindNearbyShooter(float radius, GameObject** shooter) const;
    // One of the unit's own shots hit an object since the last think.
    bool HasHitSomething() const;
    void SetWeaponsTarget(GameObject* target);
    void ClearWeaponsTarget();
    bool IsFiring() const;
    bool AreListedTargetsDead() const;
    int GetFailedSearches() const { return m_failedSearches; }

    // --- options ---
    // Passive: candidates need no firing solution, and the navigator follows its paths (not in AI_GUARD).
    void SetPassive(bool passive);
    bool IsPassive() const { return m_passive && m_kind != AI_GUARD; }
    void SetBackwardManeuvers(bool onOtherHit, bool onSelfHit);
    void SetKillTargetManeuvers(bool enabled, float angleIncrement, float minDist, float maxDist, float nextDist,
                                float sleepDuration, float additionalMaxDist, float changeDirProbability);
    void SetMovementHaltWhenShooting(bool enabled, float minDist, bool rotationEnabled, float rotationAngle);
    bool IsHaltWhenShootingEnabled() const { return m_haltWhenShooting; }
    float GetHaltMinDistance() const { return m_haltMinDist; }
    void SetDestinationFinishDistance(float distance) { m_destinationFinishDistance = distance; }
    // Forwarded to the navigator; ignored without one.
    void SetTeamMateEvasion(bool on);
    void SetAdditionalPathMatchRadius(float radius);
    void SetKillTargetLeaveAlone(float duration) { m_leaveAloneDuration = duration; }
    // Replaces the listed targets and drops the current target.
    void SetTargetDefs(const Array<ObjectDef*>& defs);
    void SetTargetListActive(bool active, bool standWhenDead)
    {
        m_targetListActive = active;
        m_standWhenListedDead = standWhenDead;
    }
    static const char* GetActionName(int32_t kind);
    // What the option setters above wrote (script actions and their tests read them back).
    bool GetBackOnOtherHit() const { return m_backOnOtherHit; }
    bool GetBackOnSelfHit() const { return m_backOnSelfHit; }
    float GetDestinationFinishDistance() const { return m_destinationFinishDistance; }
    float GetKillTargetLeaveAlone() const { return m_leaveAloneDuration; }
    bool IsKillManeuversEnabled() const { return m_killManeuvers; }
    float GetCircleAngleIncrement() const { return m_circleAngleIncrement; }
    bool IsHaltRotationEnabled() const { return m_haltRotation; }
    float GetHaltRotationAngle() const { return m_haltRotationAngle; }
    bool IsTargetListActive() const { return m_targetListActive; }
    bool GetStandWhenListedDead() const { return m_standWhenListedDead; }

    // --- combat manoeuvres ---
    // After a fighting action's think: halt or turn to fire at a far target, else circle the followed target.
    void UpdateCombatMovement();
    void StopCircling();
    float GetCircleBearing() const;
    float GetCircleDistance() const;
    void ComputeCirclePoint();
    void CheckCirclePath();
    // A point beside the target, up to the rotation angle off towards the unit's heading.
    void ComputeTurnPoint(const Vector3& targetPosition, Vector3& point);
    // The unit stands within the circle points' arrival radius of its circle point (over the ground).
    bool CircleArrived() const;
    // Whether a shot from the unit's gun, were the unit standing at the point, would reach the target: a ray
    // from the gun's height over the point to the target at the same height meets no ground, building or prop
    // (vehicles do not count as cover). True without a physics world or a target.
    bool HasLineOfFireFrom(const Vector3& point, GameObject* target) const;
    bool HasLineOfFire(GameObject* target) const;
    // A place round the circled target, on the navigation mesh, with a line of fire to it: the nearest way
    // round from the unit's bearing, each side tried in steps of half the angle increment at the circling
    // distances; of the first clear place on each side the one with the shorter path. False when none.
    bool FindFiringPlace(Vector3& place) const;
    // A place on the navigation mesh within the radius of the centre (on the circle and half-way in, twelve
    // bearings each) with a line of fire to the target, the nearest to the unit. False when none.
    bool FindFiringPlaceAround(const Vector3& centre, float radius, GameObject* target, Vector3& place) const;
    // As above, on the one circle of the radius round the centre only.
    bool FindFiringPlaceOnCircle(const Vector3& centre, float radius, GameObject* target, Vector3& place) const;
    // Set while the unit drives to a place found because its line of fire was blocked.
    bool IsSeekingLineOfFire() const { return m_seekingLineOfFire; }
    // Set while the unit, having had no shot at its circled target for a while, stands and turns its hull so
    // that its gun bears (after a while more without one, beyond the least range of a weapon that has one
    // when the target is inside it).
    bool IsLayingGun() const { return m_layingGun; }
    // The farthest least range of the unit's switched-on weapons (the mortar's 50), 0 without one.
    float GetWeaponsLeastRange() const;
    // A point for the hull to turn towards so that the gun, kept where it points on the hull, bears on the
    // target; the target's position without an aimed weapon.
    Vector3 GunBearingPoint(GameObject* target) const;
    GameObject* GetCircledTarget() const { return m_circledTarget; }
    const Vector3& GetCirclePoint() const { return m_circlePoint; }
    float GetCircleDirection() const { return m_circleDirection; }
    float GetSleepCountdown() const { return m_sleepCountdown; }
    void SetSleepCountdown(float seconds) { m_sleepCountdown = seconds; }
    bool IsBackingUp() const { return m_backingUp; }
    bool GetFiringFlag() const { return m_firing; }
    float GetTimeOnTarget() const { return m_timeOnTarget; }
    float GetKeepLimit() const { return m_keepLimit; }
    int GetTrailLength() const { return m_trail.Length(); }

private:
    // Queues the record when the delay is 0 or more or SetDelay asked for it; true when it was queued.
    bool QueueCommand(float delay, const QueuedActionInfo& record);
    // A command on an object: queued, or run after emptying the queue; a null object finishes the action at
    // once. True when the command goes on to take effect.
    bool StartObjectCommand(const QueuedActionInfo& record, float delay);
    // Runs a record's command at once (delay -1).
    void RunQueued(const QueuedActionInfo& record);
    static QueuedActionInfo Record(int32_t kind);
    // The record of an aggressive command (a move or an attack that engages on the way).
    static QueuedActionInfo AggressiveRecord(int32_t kind, float attackRadius, float retreatRadius, bool goToTarget);
    // The running action's side of the same three values.
    void TakeAggression(float attackRadius, float retreatRadius, bool goToTarget)
    {
        m_attackRadius = attackRadius;
        m_retreatRadius = retreatRadius;
        m_goToTarget = goToTarget;
    }
    void ClearActionState();
    // A command taking over at once: the queue and the running action's state go, the kind is set.
    void StartAction(int32_t kind);
    // The path's end radius of a move to the current destination: the arrival radius, or an aggressive move's
    // finish distance where that is smaller.
    float SendRadius() const;
    void SendTo(const Vector3& point);
    // The navigator follows the target and stands off from it by the arrival radius (its path ends that far,
    // plus the last point's own radius, short of the target).
    void FollowTarget(GameObject* target);
    void AimWeaponsAt(GameObject* target) { SetWeaponsTarget(target); }
    void ThinkWander();
    void ThinkPatrol();
    // Drives backward the back-up distance (fighting kinds only).
    void BackUp();
    // The found target becomes the one aimed at; a new one starts its time on target and keep limit afresh.
    void TakeTarget(GameObject* target);
    void DropTarget();
    // The shared keeping step of the fighting kinds; true when the think is to change nothing.
    bool KeepTarget(const Vector3& centre, bool& found);
    void UpdateGuard();
    void UpdateFreeKill();
    void UpdateMoveAggr();
    void UpdateAttackTargetAggr();
    void UpdateDefend();
    void UpdateRoaming();
    void UpdateMovePathsAggr();
    void UpdateMovePathsEvasive();
    void FollowOrSend(GameObject* target);
    // The circling unit's gun laying; true when it took the navigator for this think.
    bool UpdateGunLaying(NavigatorAI* navigator, float arrivalRadius);
    // The nearest place to the unit, of twelve bearings on each ring round the centre, on the navigation mesh
    // with a line of fire to the target.
    bool FindFiringPlaceOnRings(const Vector3& centre, std::initializer_list<float> rings, GameObject* target,
                                Vector3& place) const;
    // A weapon has its shot now: its aiming AI fires, or the mortar fires or has its target within reach.
    bool HasShot() const;
    // The launch parameters of the first weapon with an aiming AI that gives them (the gun); false without.
    bool FirstAimedLaunch(WeaponLaunchParams& launch) const;
    // Starts a path command's first point: sent there, or the action finishes when there is none.
    void StartPath(const Array<BoundingSphere>& points);
    void SendForward();
    void SendBackward();
    void OnPathFinishedMovePathsAggr();
    void OnPathFinishedMovePathsEvasive();
    void StartDefend(int32_t kind, GameObject* object, const Vector3& location, float attackRadius,
                     float retreatRadius, bool goToTarget, bool simpleFollow, float reposMinDist,
                     float reposMaxDist, float reposAngle);
    QueuedActionInfo DefendRecord(int32_t kind, GameObject* object, const Vector3& location, float attackRadius,
                                  float retreatRadius, bool goToTarget, bool simpleFollow, float reposMinDist,
                                  float reposMaxDist, float reposAngle) const;
    static void WriteRecord(const QueuedActionInfo& record, DataBuffer& buffer);
    static void DeleteRecord(QueuedActionInfo* record);
    void DeleteQueuedRecords();
    static bool ReadRecord(QueuedActionInfo& record, DataBuffer& buffer);

    int32_t m_kind = AI_HALT;
    // The current destination: the point last handed to the navigator by an action.
    Vector3 m_destination;
    // The point of a move or aggressive move.
    Vector3 m_moveDestination;
    Vector3 m_roamCentre;
    float m_roamRadius = 100.0f;
    Vector3 m_defendedLocation;
    bool m_simpleFollow = false;
    float m_reposMinDist = 20.0f;
    float m_reposMaxDist = 30.0f;
    float m_reposAngle = 1.5707964f; // radians
    Array<BoundingSphere> m_pathPoints;
    int m_pathIndex = 0;
    bool m_loop = false;
    int m_pathDirection = 1;
    // Each path point is spread by up to this much when chosen ("maxPathDist"); not saved.
    float m_maxPathDistance = 20.0f;
    // Set while OnPathFinished runs.
    bool m_inArrivalHandler = false;
    // A search ran before the unit had a sighting record (its first think comes as it is made, before it is in
    // the match): the unit thinks again at its first step once it has one. Not saved.
    bool m_searchedUnseen = false;
    GameObject* m_target = nullptr; // not owned
    // The primary target of an aggressive attack (the object its command named), not owned.
    GameObject* m_defendedObject = nullptr;
    GameObject* m_followedObject = nullptr; // not owned
    float m_attackRadius = 125.0f;  // world units
    float m_retreatRadius = 150.0f; // world units
    bool m_goToTarget = true;
    float m_arrivalRadius = AI_MOVE_ARRIVAL_RADIUS; // world units
    // An aggressive move within this distance of its destination has arrived, world units ("min_dist").
    float m_destinationFinishDistance = 20.0f;

    // Target choice.
    float m_timeOnTarget = 0.0f; // seconds
    float m_keepLimit = 0.0f;    // seconds
    float m_leaveAloneDuration = 30.0f;
    Vector3 m_searchCentre;
    int m_failedSearches = 0;
    int m_longScanPeriod = 5;
    bool m_targetListActive = false;
    bool m_standWhenListedDead = true;
    Array<ObjectDef*> m_targetDefs; // not owned
    Array<int> m_allowedClasses;    // class ids of the definitions a target may have
    bool m_passive = true;

    // Manoeuvres.
    bool m_killManeuvers = true;
    float m_circleAngleIncrement = 0.87266463f; // 50 degrees
    float m_circleMinDist = 20.0f;
    float m_circleMaxDist = 40.0f;
    float m_circleNextDist = 12.0f;
    float m_circleSleepDuration = 6.0f;
    float m_circleAdditionalMaxDist = 20.0f;
    float m_circleChangeDirProbability = 0.03f;
    GameObject* m_circledTarget = nullptr; // not owned
    float m_currentBearing = 0.0f;
    float m_desiredBearing = 0.0f;
    float m_currentDistance = 0.0f;
    float m_desiredDistance = 0.0f;
    float m_secondAccumulator = 0.0f;
    float m_circleDirection = 1.0f;
    float m_sleepCountdown = 0.0f;
    Vector3 m_circlePoint;
    bool m_firing = false;
    // The circle point is a firing place taken because cover stood between the unit and its target; not
    // saved (the next think tests the line again).
    bool m_seekingLineOfFire = false;
    // Laying the gun (UpdateGunLaying); not saved, a loaded unit starts circling afresh. The seconds circled
    // without a shot, whether the unit lays its gun, the seconds it has stood laying it without a shot, and
    // the place it goes to first (beyond a least range) with the distance from the target it must stand at.
    float m_noShotTime = 0.0f;
    bool m_shotSinceThink = false; // a weapon had its shot at a step since the last think
    bool m_hadShot = false;        // ... as the think that runs now found it
    bool m_layingGun = false;
    float m_layingTime = 0.0f;
    Vector3 m_layingPlace;
    float m_layingDistance = 0.0f;
    bool m_layingMovedOut = false; // it has asked once whether to leave a least range
    bool m_layingTurn = false;     // this think turned the hull to lay the gun: the steps follow the gun's bearing
    // Off unless a script asks: a unit halts to fire at anything beyond 60 for as long as it has a firing
    // solution, with no upper bound, so units stood where they first saw an enemy: a hunter on the AI course
    // for the whole fight, a team's front, a tank 450 to 500 from a convoy tank that it hit once in five shots
    // while the target's life came back. The team AIs that send units to an objective switch it off anyway.
    bool m_haltWhenShooting = false;
    float m_haltMinDist = 60.0f;
    bool m_haltRotation = true;
    float m_haltRotationAngle = 0.52359878f; // 30 degrees
    bool m_backOnOtherHit = true;
    bool m_backOnSelfHit = true;
    float m_backUpDistance = 20.0f;
    bool m_backingUp = false;
    // The unit's recent positions, each farther than the back-up distance from the one before.
    Array<Vector3> m_trail;

    Array<QueuedActionInfo*> m_actionQueue; // owned records, first runs next
    bool m_queueBuilding = false;
    bool m_queueRunning = false;
    float m_queueCountdown = 0.0f; // seconds
    float m_pendingDelay = 0.0f;   // seconds
    bool m_clearAllowed = true;
    // Set while StepActionQueue starts a record; an action that finishes meanwhile only marks it.
    bool m_queueStepping = false;
    bool m_finishedWhileStarting = false;
};
