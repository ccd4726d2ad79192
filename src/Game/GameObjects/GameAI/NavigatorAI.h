#pragma once
// NavigatorAI: the per-unit movement brain, GameAI kind 2. So far it steers straight towards the point of
// its last MoveTo and stops within the arrival radius; route planning over the navigation mesh, team-mate
// evasion, stuck recovery, the backward and turn states and the saved state grow here with the navigation.
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/INavigatorAI.h"

class NavigatorAI : public GameAI, public INavigatorAI
{
    KV_RCLASS_DECLARE(NavigatorAI, INavigatorAI)

    NavigatorAI();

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

    // Back to idle (Reset).
    void Stop() { Reset(); }
    const Vector3& GetGoalPoint() const { return m_destination; }
    float GetArrivalRadius() const { return m_arrivalRadius; }
    float GetCornerMinimum() const { return m_cornerMinimum; }
    float GetCornerBase() const { return m_cornerBase; }
    float GetCornerTurnReduction() const { return m_cornerTurnReduction; }

private:
    void UpdateForward();

    bool m_hasDestination = false;
    Vector3 m_destination;
    int32_t m_state = NAVIGATOR_STATE_IDLE;
    float m_arrivalRadius = 20.0f; // world units
    NavigatorDriveInput m_drive;
    NavigatorDriveInput m_alternateDrive;
    float m_cornerMinimum = 2.0f;       // world units
    float m_cornerBase = 7.0f;          // world units
    float m_cornerTurnReduction = 10.0f;
};
