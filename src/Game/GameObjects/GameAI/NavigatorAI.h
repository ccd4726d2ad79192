#pragma once
// NavigatorAI: the per-unit movement brain of a computer-driven ground unit, GameAI kind 2. Its controller
// gives it commands (stop, turn towards a point, move to a point, follow an object, forwards or backwards);
// once per fixed step it updates its movement state, plans paths over the match's navigation mesh (one
// planning per step for all navigators together, through one shared RequestQueue), walks the path point by
// point, lets team-mates pass each other, notices when the unit is stuck and backs out. It leaves three drive
// values that the unit's own AI update turns into steering and throttle: the steering angle (radians, wanted
// heading minus current heading), the drive distance (negative backward, +-1e30 full throttle) and the speed
// limit (the hazard clearance, 1e30 none). It never touches the unit's controls itself.
//
// Movement states: 0 idle, 1 forward along the path, 2 backing out of a forward jam, 3 held (no drive update),
// 4 backward along the path, 5 pulling out of a backward jam, 6 turning in place. Every state change drops
// the path and restarts the stuck detector. Without a navigation mesh the navigator does nothing.
//
// Mesh queries go through GameNavigation only. The evasion pass (which team-mates are in the way, who has
// right of way, detours around groups of them) lives in NavigatorAIEvasion.cpp.
//
// State record (after GameAI's block), little-endian: the stuck detector's record; floats first-point and
// last-point match radius; byte has-destination; destination (3 floats); byte has-turn-target; turn target
// (3 floats); the target's link index (16 bits); the path as int32 point count (0 without one), the points
// (3 floats each) and the int32 cursor index; floats re-plan timer, interval, base, spread; int32 state;
// floats state timer, state duration; byte hazard check; floats hazard timer, interval, clearance, base,
// spread; bytes team-mate evasion, recovery allowed; floats swap timer, swap interval, recovery sign, recovery
// base, recovery spread, swap base, swap spread; byte yielding; floats urgency, steering angle, drive distance,
// speed limit, corner minimum, corner base, corner reduction; byte path following.
#include "Game/GameObjects/GameAI/StuckDetector.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/INavigatorAI.h"

#include <vector>

class GameObject;
class GameNavigation;
class NavPath;
class RequestQueue;

constexpr int32_t NAVIGATOR_STATE_FORWARD_RECOVERY = 2;
constexpr int32_t NAVIGATOR_STATE_HELD = 3;
constexpr int32_t NAVIGATOR_STATE_BACKWARD = 4;
constexpr int32_t NAVIGATOR_STATE_BACKWARD_RECOVERY = 5;
constexpr int32_t NAVIGATOR_STATE_TURN = 6;

// Motion classes of team-mates in the evasion pass.
enum NavigatorObstacleClass : int
{
    NAV_OBSTACLE_STANDING = 1,
    NAV_OBSTACLE_SAME_WAY = 2,
    NAV_OBSTACLE_CROSSING = 3,
    NAV_OBSTACLE_ONCOMING = 4,
    NAV_OBSTACLE_TURNING = 5,
};

// Where a path first runs into an outline of team-mates and where it leaves it again.
struct NavPathBlock
{
    int outline = -1;
    int entrySegment = -1;
    int exitSegment = -1;
    float entryT = 2.0f;
    float exitT = 2.0f;
    int entryEdge = 0;
    int exitEdge = 0;
};

class NavigatorAI : public GameAI, public INavigatorAI
{
    KV_RCLASS_DECLARE(NavigatorAI, INavigatorAI)

    NavigatorAI();
    // A navigator of the given AI kind (units pass 2).
    explicit NavigatorAI(int32_t mode);
    // Leaves the shared planning queue (the last navigator deletes it) and deletes its path.
    ~NavigatorAI() override;
    NavigatorAI(const NavigatorAI&) = delete;
    NavigatorAI& operator=(const NavigatorAI&) = delete;

    // --- GameAI slots ------------------------------------------------------------------------------------------
    // Drops path, destination, turn target and target, zeroes the timers, clearance 1e30, state 0.
    void Reset() override;
    // Once per fixed step: nothing without a navigation mesh, while disabled or when the unit is not alive;
    // otherwise the timers, the hazard clearance and the state's update.
    void Update() override;
    // Layer 3 (console "debug ai"): the path in red, the line to the steering point, the last segment in white.
    void DebugDraw() override;
    // The unit itself: Restart; the target: Stop.
    void OnObjectRemoved(GameObject* object) override;
    // Restart: Reset and urgency 0.
    void ResetAI() override;
    // Stores the flag, then the unit releases its controls.
    void SetEnabled(bool on) override;
    bool IsEnabled() override { return GameAI::IsEnabled(); }
    bool WriteState(DataBuffer& buffer) override;
    // Reads what WriteState wrote; counts are bounded by the bytes left, a cursor outside the path leaves it
    // finished. False for a record that cannot be whole.
    bool ReadState(DataBuffer& buffer) override;
    bool RelinkAfterRead() override;

    // --- added slots ---------------------------------------------------------------------------------------------
    virtual void SetState(int32_t state);
    // The destination when set; else the target's position; else the unit's own.
    virtual void GetGoalPoint(Vector3& out);
    virtual void OnPathPlanned() {}
    virtual void CollectObstacles(Array<GameObject*>& obstacles);
    // classes[i] for obstacles[i]; counts[c] how many of class c (index 0 stays 0).
    virtual void ClassifyObstacles(const Array<GameObject*>& obstacles, std::vector<int>& classes, int counts[6]);
    virtual GameObject* FindRightOfWay(const Array<GameObject*>& obstacles, const std::vector<int>& classes);
    // groups[i] = the index of obstacle i's group root; roots in ascending order.
    virtual void ClusterObstacles(const Array<GameObject*>& obstacles, std::vector<int>& groups,
                                  std::vector<int>& roots);
    virtual void BuildClusterHulls(const Array<GameObject*>& obstacles, const std::vector<int>& groups,
                                   const std::vector<int>& roots, std::vector<std::vector<Vector3>>& outlines);
    virtual void FindPathBlock(const NavPath& path, const std::vector<std::vector<Vector3>>& outlines,
                               NavPathBlock& block);
    virtual void BuildDetourRoutes(const NavPath& path, const std::vector<Vector3>& outline, const NavPathBlock& block,
                                   std::vector<Vector3>& routeA, std::vector<Vector3>& routeB,
                                   std::vector<float>& gapsA, std::vector<float>& gapsB);
    virtual void AssembleDetourPath(const NavPath& path, const std::vector<Vector3>& route,
                                    const std::vector<float>& gaps, int entrySegment, int exitSegment, float& length,
                                    float& largestGap, float& gapSum, std::vector<Vector3>& points);
    virtual void RouteAroundObstacles(const Array<GameObject*>& obstacles);
    // Run after each planning: right of way among the team-mates near the path ahead, a detour for the one
    // that has it, yielding for the others.
    virtual void EvadeTeamMates();
    // Re-plans when due and granted, then walks the cursor past the points reached; arrival stops.
    virtual void FollowPath();
    virtual void TickTimers();
    virtual void UpdateIdle();
    virtual void UpdateTurn();
    virtual void UpdateForward();
    virtual void UpdateForwardRecovery();
    virtual void UpdateBackward();
    virtual void UpdateBackwardRecovery();
    virtual NavigatorAI* AsNavigatorAI() { return this; }
    // Reset.
    virtual void Stop();
    // Replaces a turn target already set; else starts afresh in state 6.
    virtual void TurnTowards(const Vector3& point);
    // While a destination is set outside states 4 and 5 only the destination changes; otherwise the
    // navigator starts afresh in state 1 towards the mesh point nearest to the point. Both plan on the next
    // step and keep the arrival radius.
    void MoveTo(const Vector3& point, float arrivalRadius) override;
    // Nothing when already following it; a null object stops; else starts afresh in state 1.
    virtual void Follow(GameObject* object);
    virtual void MoveBackwardTo(const Vector3& point);
    virtual void FollowBackward(GameObject* object);
    virtual void SetTeamMateEvasion(bool on) { m_teamMateEvasion = on; }

    // --- INavigatorAI --------------------------------------------------------------------------------------------
    GameAI* AsGameAI() override { return this; }
    void SetDriveParams(float minimum, float base, float turnReduction) override;
    void GetDriveInput(NavigatorDriveInput& out, bool alternate) override;
    int32_t GetMovementState() override { return m_state; }

    // --- setters -----------------------------------------------------------------------------------------------
    void SetExtraMatchRadius(float radius) { m_additionalMatchRadius = radius; }
    float GetExtraMatchRadius() const { return m_additionalMatchRadius; }
    bool GetTeamMateEvasion() const { return m_teamMateEvasion; }
    void SetMatchRadii(float first, float last);
    // False drops the path.
    void SetPathFollowing(bool on);
    // False leaves state 2 for 1 and state 5 for 4.
    void SetRecoveryAllowed(bool on);
    void SetHazardCheck(bool on);

    // --- queries -----------------------------------------------------------------------------------------------
    // The primary or (alternate) the look-ahead set; a yielding navigator hands out a drive distance of 0.
    void GetDriveInput(float& steering, float& driveDistance, float& speedLimit, bool alternate);
    float GetUrgency() const { return m_urgency; }
    void AddUrgency(float amount) { m_urgency += amount; }
    void ResetUrgency() { m_urgency = 0.0f; }
    GameObject* GetTarget() const { return m_target; }
    NavPath* GetPath() const { return m_path; }
    bool IsPathFollowing() const { return m_pathFollowing; }
    bool IsYielding() const { return m_yielding; }
    bool HasDestination() const { return m_hasDestination; }
    const Vector3& GetDestination() const { return m_destination; }
    // The match has a loaded navigation mesh.
    static bool HasNavigation();
    // The cursor point of an unfinished path; else the unit's position.
    void GetSteerPoint(Vector3& out);
    // The point after the cursor on an unfinished path (unless the cursor is the last point); else 10 ahead.
    void GetLookAheadPoint(Vector3& out);
    // True when this navigator may plan in this step (one shared queue for all navigators).
    bool RequestPlanningTurn();
    // The corner rule's pass radius at a middle path point with turn angle u (pi straight) and the unit's speed.
    float CornerPassRadius(float turnAngle, float speed, float maxSpeed) const;
    float GetArrivalRadius() const { return m_arrivalRadius; }
    // The arrival radius without a new destination: a follower's path ends this much inside the last-point
    // radius (the Follow command gives -5, so that it closes to 5 of the followed object).
    void SetArrivalRadius(float radius) { m_arrivalRadius = radius; }
    float GetFirstPointRadius() const { return m_firstPointRadius; }
    float GetLastPointRadius() const { return m_lastPointRadius; }
    // How near the end of its path a unit stops driving: the last point is passed within the last-point
    // radius plus the arrival radius.
    float GetPathEndRadius() const { return m_lastPointRadius + m_arrivalRadius; }
    // The same for the path's end as it is matched: a followed object's end never comes nearer than the two
    // footprints touching, plus a small clearance.
    float FollowedPathEndRadius() const;
    float GetCornerMinimum() const { return m_cornerMinimum; }
    float GetCornerBase() const { return m_cornerBase; }
    float GetCornerTurnReduction() const { return m_cornerTurnReduction; }
    float GetHazardClearance() const { return m_hazardClearance; }
    float GetRecoverySign() const { return m_recoverySign; }
    float GetStateDuration() const { return m_stateDuration; }
    int32_t GetPlanningTicket() const { return m_planningTicket; }
    const TStuckDetector& GetStuckDetector() const { return m_stuckDetector; }
    // Replaces the path (owned from here); tests and detours hand one in.
    void SetPath(NavPath* path);
    // The queue all navigators plan through; none while no navigator exists.
    static RequestQueue* GetPlanningQueue();
    // Plannings granted since the process started (for benchmarks).
    static long GetPlanningCount();

    // Obstacle outlines are grown by this much around each team-mate's bounds, world units.
    static constexpr float kOutlineMargin = 3.5f;

private:
    // Follow and FollowBackward: nothing when already following the object; a null object stops.
    void StartFollowing(GameObject* object, int32_t state);
    void UpdateHazardClearance();
    // The unit's vehicle body rotation when it has one (false otherwise).
    bool GetBodyRotation(Quaternion& out) const;
    // The stuck detector restarted at the unit's position and its body's (else its own) orientation.
    void ResetStuckDetector();
    // Drive values towards a point; backward gives a negative distance.
    void DriveTowards(const Vector3& point, NavigatorDriveInput& out, bool backward) const;
    void TellPathFinished();
    static GameNavigation* Navigation();

    float m_firstPointRadius = 12.0f;
    float m_lastPointRadius = 10.0f;
    float m_additionalMatchRadius = 0.0f;
    TStuckDetector m_stuckDetector{3.0f, 2.0f, 0.8f, 0.2f};
    bool m_stuckSampling = true;
    bool m_hasDestination = false;
    Vector3 m_destination;
    bool m_hasTurnTarget = false;
    Vector3 m_turnTarget;
    GameObject* m_target = nullptr; // not owned
    NavPath* m_path = nullptr;      // owned
    float m_replanTimer = 0.0f;
    float m_replanInterval = 0.0f;
    float m_replanBase = 2.0f;
    float m_replanSpread = 1.0f;
    int32_t m_state = NAVIGATOR_STATE_IDLE;
    float m_stateTimer = 0.0f;
    float m_stateDuration = 0.0f;
    bool m_hazardCheck = true;
    float m_hazardTimer = 0.0f;
    float m_hazardInterval = 0.0f;
    float m_hazardClearance = 1e30f;
    float m_hazardBase = 0.5f;
    float m_hazardSpread = 0.3f;
    bool m_teamMateEvasion = true;
    float m_arrivalRadius = 20.0f;
    bool m_recoveryAllowed = true;
    float m_swapTimer = 0.0f;
    float m_swapInterval = 0.0f;
    float m_recoverySign = 1.0f;
    float m_recoveryBase = 2.0f;
    float m_recoverySpread = 1.0f;
    float m_swapBase = 0.5f;
    float m_swapSpread = 0.3f;
    bool m_yielding = false;
    float m_urgency = 0.0f;
    NavigatorDriveInput m_drive;
    NavigatorDriveInput m_alternateDrive;
    int32_t m_planningTicket = -1;
    bool m_planningAnswer = false;
    float m_cornerMinimum = 2.0f;
    float m_cornerBase = 7.0f;
    float m_cornerTurnReduction = 10.0f;
    bool m_pathFollowing = true;
};
