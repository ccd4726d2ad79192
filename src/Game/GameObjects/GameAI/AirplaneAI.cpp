#include "Game/GameObjects/GameAI/AirplaneAI.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>

// --- the airplane ---------------------------------------------------------------------------------------------

namespace airplane_ai_detail
{
constexpr float kPi = 3.14159265358979f;

float WrapPi(float a)
{
    a = std::fmod(a, 2.0f * kPi);
    if (a > kPi)
        a -= 2.0f * kPi;
    else if (a <= -kPi)
        a += 2.0f * kPi;
    return a;
}
} // namespace airplane_ai_detail

float AirplaneAI::NearestPathDistance(const MapPathDef& path, const Vector3& point)
{
    float best = -1.0f, distance = 0.0f;
    for (int i = 0; i < path.GetSampleCount(); ++i)
    {
        const float d = Vector3::DistanceSquared(path.GetSamplePosition(i), point);
        if (best < 0.0f || d < best)
        {
            best = d;
            distance = path.GetSampleDistance(i);
        }
    }
    return distance;
}

Vector3 AirplaneAI::AttitudeControlToward(float yawError, float pitchError, float roll)
{
    // The attitude step turns yaw by A and pitch by B with A = cos r b + sin r a, B = cos r a - sin r b
    // (a = -control x, b = -control z); that map is its own inverse.
    const float A = std::clamp(yawError * kSteerGain, -1.0f, 1.0f);
    const float B = std::clamp(pitchError * kSteerGain, -1.0f, 1.0f);
    const float c = std::cos(roll), s = std::sin(roll);
    const float a = std::clamp(s * A + c * B, -1.0f, 1.0f);
    const float b = std::clamp(c * A - s * B, -1.0f, 1.0f);
    return Vector3(-a, 0.0f, -b);
}

float AirplaneAI::DrawOffsetShare()
{
    // 24 bits over 2^23: -1 reachable, 1 not.
    return static_cast<float>(GlobalRandom().NextU32() >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

void AirplaneAI::SetObject(GameObject* object)
{
    GameAI::SetObject(object);
    m_airplane = object ? object->AsAirplane() : nullptr;
    if (!m_airplane)
        return;
    SetCruiseSpeed(m_airplane->GetTopSpeed());
    const AirplaneDef* def = m_airplane->GetPlaneDef();
    if (!def)
        return;
    m_offset = def->maxOffset;
    if (def->randomOffset)
    {
        // One draw per axis, z first, so that a seed gives the same formation every time.
        m_offset.z *= DrawOffsetShare();
        m_offset.y *= DrawOffsetShare();
        m_offset.x *= DrawOffsetShare();
    }
}

Vector3 AirplaneAI::ControlToward(const Vector3& toTarget, const Quaternion& orientation, const Vector3& forward,
                                  float bank)
{
    const float alignment = Vector3::Dot(forward, toTarget);
    if (alignment >= kStraightAhead)
        return Vector3::Zero;
    // The airplane looks along its own -z.
    const Vector3 local = Quaternion::RotateVector(orientation.Conjugate(), toTarget);
    float r = -2.5f * local.x;
    const float a = local.y * (1.0f + 2.5f * std::fabs(local.z));
    // A point behind gets no yaw: banking and pitching bring the nose round instead.
    const float t = local.z < 0.0f ? 8.0f * r : 0.0f;
    if (alignment > kLevelWings)
        r = -bank / airplane_ai_detail::kPi;
    return Vector3(-std::clamp(a, -1.0f, 1.0f), -std::clamp(t, -1.0f, 1.0f), -std::clamp(r, -1.0f, 1.0f));
}

void AirplaneAI::Update()
{
    AirplaneObject* plane = m_airplane;
    if (!plane || !IsEnabled() || plane->IsFrozen())
        return;
    const Vector3 at = plane->GetPosition();
    const Vector3 forward = plane->GetDirection();
    const PlaneCfg* config = plane->GetPlaneConfig();
    const float stall = config ? config->pStallSpeed : 0.0f;
    if (!FollowPath(at, forward, FrameTime, m_offset, stall))
        return;
    plane->SetTargetSpeed(m_targetSpeed);
    Vector3 toTarget;
    if (!DirectionToTarget(at, toTarget))
    {
        // On the point itself there is no direction to steer by.
        plane->control = Vector3::Zero;
        return;
    }
    m_alignment = Vector3::Dot(forward, toTarget);
    plane->control = ControlToward(toTarget, plane->GetOrientation(), forward, plane->GetBankAngle());
}

void AirplaneAI::DebugDrawTarget()
{
    if (m_airplane && GetPath())
        DrawTargetLine(m_airplane->GetPosition());
}
