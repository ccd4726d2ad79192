#include "Game/GameObjects/GameAI/BoatAI.h"

#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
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
    m_aimPoint = m_path->GetPointAtDistance(AirplaneAI::NearestPathDistance(*m_path, at) + kLookAhead);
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
