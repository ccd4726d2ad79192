#include "Game/GameObjects/GameAI/NavigatorAI.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/MathUtils.h"

#include <cmath>

KV_RCLASS_IMPLEMENT(NavigatorAI, INavigatorAI)

namespace
{
constexpr int32_t kNavigatorKind = 2;
}

NavigatorAI::NavigatorAI() : GameAI(kNavigatorKind) {}

void NavigatorAI::Reset()
{
    m_hasDestination = false;
    m_destination = Vector3();
    m_state = NAVIGATOR_STATE_IDLE;
    m_drive = NavigatorDriveInput();
    m_alternateDrive = NavigatorDriveInput();
}

void NavigatorAI::MoveTo(const Vector3& point, float arrivalRadius)
{
    if (!m_hasDestination)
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
    const Vector3 position = unit->GetPosition();
    const Vector3 offset = m_destination - position;
    const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (distance <= m_arrivalRadius)
    {
        Stop();
        return;
    }
    const Vector3 forward = unit->GetDirection();
    const float heading = std::atan2(-forward.x, -forward.z);
    const float wanted = std::atan2(-offset.x, -offset.z);
    m_drive.steeringAngle = WrapAngle(wanted - heading);
    m_drive.driveDistance = distance;
    m_drive.speedLimit = 1e30f;
    m_alternateDrive = m_drive;
}
