#include "Game/GameObjects/GameAI/NavigatorAI.h"

#include "Game/GameObjects/GameAI/NavigatorAIController.h"

#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/MathUtils.h"

#include <algorithm>
#include <cmath>

KV_RCLASS_IMPLEMENT(NavigatorAI, INavigatorAI)

namespace
{
constexpr int32_t kNavigatorKind = 2;
}

NavigatorAI::NavigatorAI() : GameAI(kNavigatorKind) {}

NavigatorAI::NavigatorAI(int32_t mode) : GameAI(mode) {}

void NavigatorAI::Reset()
{
    m_hasDestination = false;
    m_target = nullptr;
    m_destination = Vector3();
    m_state = NAVIGATOR_STATE_IDLE;
    m_drive = NavigatorDriveInput();
    m_alternateDrive = NavigatorDriveInput();
}

void NavigatorAI::MoveTo(const Vector3& point, float arrivalRadius)
{
    if (!m_hasDestination || m_target)
    {
        Reset();
        m_hasDestination = true;
        m_state = NAVIGATOR_STATE_FORWARD;
    }
    m_destination = point;
    m_arrivalRadius = arrivalRadius;
}

void NavigatorAI::SetDriveParams(float minimum, float base, float turnReduction)
{
    m_cornerMinimum = minimum;
    m_cornerBase = base;
    m_cornerTurnReduction = turnReduction;
}

void NavigatorAI::GetDriveInput(NavigatorDriveInput& out, bool alternate)
{
    out = alternate ? m_alternateDrive : m_drive;
}

void NavigatorAI::Follow(GameObject* object)
{
    if (object && object == m_target)
        return;
    Reset();
    if (!object)
        return;
    m_target = object;
    m_hasDestination = true;
    m_state = NAVIGATOR_STATE_FORWARD;
}

void NavigatorAI::OnObjectRemoved(GameObject* object)
{
    if (object && object == m_target)
        Stop();
}

void NavigatorAI::GetDriveInput(float& steering, float& driveDistance, float& speedLimit, bool alternate)
{
    const NavigatorDriveInput& in = alternate ? m_alternateDrive : m_drive;
    steering = in.steeringAngle;
    driveDistance = in.driveDistance;
    speedLimit = in.speedLimit;
}

void NavigatorAI::SetPosition(const Vector3& position)
{
    GameObject* unit = GameAI::GetObject();
    if (m_state != NAVIGATOR_STATE_FORWARD || !unit)
        return;
    ComputeDrive(position, unit->GetDirection(), m_alternateDrive);
}

Vector3 NavigatorAI::CurrentGoal() const { return m_target ? m_target->GetPosition() : m_destination; }

float NavigatorAI::CurrentStandoff() const { return m_target ? NAVIGATOR_FOLLOW_STANDOFF : 0.0f; }

void NavigatorAI::ComputeDrive(const Vector3& p, const Vector3& forward, NavigatorDriveInput& out) const
{
    const Vector3 offset = CurrentGoal() - p;
    const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const float heading = std::atan2(-forward.x, -forward.z);
    const float wanted = std::atan2(-offset.x, -offset.z);
    const float steering = distance > 1e-5f ? WrapAngle(wanted - heading) : 0.0f;
    out.steeringAngle = std::isfinite(steering) ? steering : 0.0f;
    // Inside the standoff the unit holds still but keeps facing its goal.
    out.driveDistance = std::max(0.0f, distance - CurrentStandoff());
    out.speedLimit = 1e30f;
}

void NavigatorAI::Update()
{
    GameObject* unit = GameAI::GetObject();
    if (!IsEnabled() || !unit || unit->GetState() != GAMEOBJECT_ALIVE)
        return;
    if (m_state == NAVIGATOR_STATE_FORWARD)
        UpdateForward();
}

void NavigatorAI::UpdateForward()
{
    GameObject* unit = GameAI::GetObject();
    if (m_target && m_target->GetState() != GAMEOBJECT_ALIVE)
    {
        Stop();
        return;
    }
    const Vector3 position = unit->GetPosition();
    const Vector3 offset = CurrentGoal() - position;
    const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (!m_target && distance <= m_arrivalRadius)
    {
        Stop();
        // The controller chooses the next goal or ends its action.
        if (GameActor* actor = GetActor())
            if (auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController()))
                controller->OnPathFinished();
        return;
    }
    ComputeDrive(position, unit->GetDirection(), m_drive);
    m_alternateDrive = m_drive;
}
