#pragma once
// NavigatorAI: the per-unit movement brain, GameAI kind 2. So far it steers straight towards the point of
// its last MoveTo and stops within the arrival radius, or towards the object it follows, holding
// NAVIGATOR_FOLLOW_STANDOFF short of it; route planning over the navigation mesh, team-mate evasion, stuck
// recovery, the backward and turn states and the saved state grow here with the navigation.
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/INavigatorAI.h"

class GameObject;

// A followed object is approached to this distance and no nearer, world units.
constexpr float NAVIGATOR_FOLLOW_STANDOFF = 40.0f;

class NavigatorAI : public GameAI, public INavigatorAI
{
    KV_RCLASS_DECLARE(NavigatorAI, INavigatorAI)

    NavigatorAI();
    // A navigator of the given AI kind (units pass 2).
    explicit NavigatorAI(int32_t mode);

    // State 0, no destination, drive values cleared.
    void Reset() override;
    // Once per fixed step (from the actor): nothing while disabled, without a unit or when the unit is not
    // alive; otherwise the state's update.
    void Update() override;
    void SetEnabled(bool on) override { GameAI::SetEnabled(on); }
    bool IsEnabled() override { return GameAI::IsEnabled(); }

    GameAI* AsGameAI() override { return this; }
    // A route in progress only takes the new point; otherwise the navigator starts afresh in state 1.
    void MoveTo(const Vector3& point, float arrivalRadius) override;
    void SetDriveParams(float minimum, float base, float turnReduction) override;
    void GetDriveInput(NavigatorDriveInput& out, bool alternate) override;
    int32_t GetMovementState() override { return m_state; }

    // Starts following the object (nothing when it is already followed): straight at it, holding the
    // standoff distance. A null object stops.
    void Follow(GameObject* object);
    // Forgets a followed object that left the match (stops).
    void OnObjectRemoved(GameObject* object) override;
    // The unit's position as its vehicle sees it this step: the look-ahead values are taken from here.
    void SetPosition(const Vector3& position);
    // Steering angle, drive distance and speed limit, primary or (alternate) towards the look-ahead point.
    void GetDriveInput(float& steering, float& driveDistance, float& speedLimit, bool alternate);
    GameObject* GetTarget() const { return m_target; }

    // Back to idle (Reset).
    void Stop() { Reset(); }
    const Vector3& GetGoalPoint() const { return m_destination; }
    float GetArrivalRadius() const { return m_arrivalRadius; }
    float GetCornerMinimum() const { return m_cornerMinimum; }
    float GetCornerBase() const { return m_cornerBase; }
    float GetCornerTurnReduction() const { return m_cornerTurnReduction; }

private:
    void UpdateForward();
    // Drive values from position p and forward direction towards the goal.
    void ComputeDrive(const Vector3& p, const Vector3& forward, NavigatorDriveInput& out) const;
    Vector3 CurrentGoal() const;
    float CurrentStandoff() const;

    bool m_hasDestination = false;
    GameObject* m_target = nullptr; // not owned
    Vector3 m_destination;
    int32_t m_state = NAVIGATOR_STATE_IDLE;
    float m_arrivalRadius = 20.0f; // world units
    NavigatorDriveInput m_drive;
    NavigatorDriveInput m_alternateDrive;
    float m_cornerMinimum = 2.0f;       // world units
    float m_cornerBase = 7.0f;          // world units
    float m_cornerTurnReduction = 10.0f;
};
