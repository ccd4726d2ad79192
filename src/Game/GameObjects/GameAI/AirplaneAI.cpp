#include "Game/GameObjects/GameAI/AirplaneAI.h"

#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include <algorithm>
#include <cmath>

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

void AirplaneAI::Update()
{
    using namespace airplane_ai_detail;
    GameObject* object = GetObject();
    AirplaneObject* plane = object ? object->AsAirplane() : nullptr;
    if (!plane || !m_path || !m_path->IsBuilt() || !IsEnabled())
        return;
    const Vector3 at = plane->GetPosition();
    m_aimPoint = m_path->GetPointAtDistance(NearestPathDistance(*m_path, at) + kLookAhead);
    Vector3 to = m_aimPoint - at;
    if (!(to.LengthSquared() > 1e-6f))
        return;
    to.Normalize();
    const float wantYaw = std::atan2(-to.x, -to.z);
    const float wantPitch = std::asin(std::clamp(to.y, -1.0f, 1.0f));
    plane->control = AttitudeControlToward(WrapPi(wantYaw - plane->yaw), wantPitch - plane->pitch, plane->roll);
    plane->SetTargetSpeed(kSpeedShare * plane->GetTopSpeed());
}
