#include "Game/GameObjects/GameAI/BoatAI.h"

#include "Game/GameObjects/BoatObject.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include <algorithm>
#include <cmath>

BoatObject* BoatAI::Boat()
{
    GameObject* object = GetObject();
    return object ? object->AsBoat() : nullptr;
}

void BoatAI::SetObject(GameObject* object)
{
    GameAI::SetObject(object);
    if (BoatObject* boat = Boat())
    {
        m_cruiseSpeed = boat->GetTopSpeed();
        m_targetSpeed = kSpeedShare * m_cruiseSpeed;
    }
}

void BoatAI::SetEnabled(bool on)
{
    GameAI::SetEnabled(on);
    if (on)
        return;
    if (BoatObject* boat = Boat())
    {
        boat->control = Vector3();
        boat->SetThrottle(0.0f);
        boat->SetSpeed(0.0f);
    }
}

float BoatAI::NearestPathDistance(const MapPathDef& path, const Vector3& point)
{
    const int n = path.GetSampleCount();
    if (n <= 0)
        return 0.0f;
    const float px = point.x, pz = point.z;
    float best = -1.0f, distance = 0.0f;
    const int segments = path.loop ? n : n - 1;
    for (int i = 0; i < std::max(segments, 1); ++i)
    {
        const Vector3& a = path.GetSamplePosition(i);
        const Vector3& b = path.GetSamplePosition((i + 1) % n);
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float length2 = ex * ex + ez * ez;
        float t = length2 > 0.0f ? ((px - a.x) * ex + (pz - a.z) * ez) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float dx = a.x + ex * t - px, dz = a.z + ez * t - pz;
        const float d2 = dx * dx + dz * dz;
        if (best < 0.0f || d2 < best)
        {
            best = d2;
            const float start = path.GetSampleDistance(i);
            const float end = i + 1 < n ? path.GetSampleDistance(i + 1) : path.GetPathLength();
            distance = start + (end - start) * t;
        }
    }
    return distance;
}

float BoatAI::SteerToward(const Vector3& forward, const Vector3& d)
{
    const float alignment = Vector3::Dot(forward, d);
    if (alignment >= 0.9999999f)
        return 0.0f;
    // The boat's right on the water: forward x up.
    Vector3 right(-forward.z, 0.0f, forward.x);
    const float length = right.Length();
    if (!(length > 1e-6f))
        return 0.0f;
    right = right * (1.0f / length);
    return std::clamp(kSteerGain * Vector3::Dot(d, right), -1.0f, 1.0f);
}

void BoatAI::Update()
{
    BoatObject* boat = Boat();
    if (!boat || !m_path || !m_path->IsBuilt() || !IsEnabled() || boat->IsFrozen())
        return;
    const Vector3 at = boat->GetPosition();
    m_aimPoint = m_path->GetPointAtDistance(NearestPathDistance(*m_path, at) + kLookAhead);
    Vector3 to = m_aimPoint - at;
    to.y = 0.0f;
    if (!(to.LengthSquared() > 1e-6f))
        return;
    to.Normalize();
    Vector3 forward = boat->GetDirection();
    forward.y = 0.0f;
    boat->control = Vector3(0.0f, SteerToward(forward, to), 0.0f);
    m_cruiseSpeed = boat->GetTopSpeed();
    m_targetSpeed = kSpeedShare * m_cruiseSpeed;
    boat->SetTargetSpeed(m_targetSpeed);
}
