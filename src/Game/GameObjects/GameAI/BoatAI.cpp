/*
 * Turns the state of the inherited path follower into boat controls once per update. SetObject has
 * to bind a boat first, because updating, disabling and drawing all do nothing to a boat without
 * that pointer. The two static helpers use only their arguments, so they also work without a bound
 * boat.
 */
#include "Game/GameObjects/GameAI/BoatAI.h"

#include "Game/GameObjects/BoatObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include <algorithm>
#include <cmath>

void BoatAI::SetObject(GameObject* object)
{
    GameAI::SetObject(object);
    m_boat = object ? object->AsBoat() : nullptr;
    if (m_boat)
        SetCruiseSpeed(m_boat->GetTopSpeed());
}

void BoatAI::SetEnabled(bool on)
{
    GameAI::SetEnabled(on);
    if (on || !m_boat)
        return;
    // Update returns early while disabled, so rudder and throttle left set here would stay in
    // force.
    m_boat->control = Vector3::Zero;
    m_boat->SetThrottle(0.0f);
    m_boat->SetSpeed(0.0f);
}

float BoatAI::NearestPathDistance(const MapPathDef& path, const Vector3& point)
{
    const int n = path.GetSampleCount();
    if (n <= 0)
        return 0.0f;
    const float px = point.x, pz = point.z;
    float best = -1.0f, distance = 0.0f;
    // A loop has one extra segment, from the last sample back to the first. A single-sample path
    // still gets one pass, with zero length and t = 0.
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
        // The strict comparison keeps the earlier segment on a tie, such as where a path crosses
        // itself.
        if (best < 0.0f || d2 < best)
        {
            best = d2;
            const float start = path.GetSampleDistance(i);
            // The closing chord ends at the full length, not at sample 0's distance: with samples
            // at 0, 10 and 20 and length 30, its middle gives 25.
            const float end = i + 1 < n ? path.GetSampleDistance(i + 1) : path.GetPathLength();
            distance = start + (end - start) * t;
        }
    }
    return distance;
}

float BoatAI::SteerToward(const Vector3& toTarget, const Quaternion& orientation, const Vector3& forward)
{
    if (Vector3::Dot(forward, toTarget) >= kStraightAhead)
        return 0.0f;
    // The boat looks along its own -z: its right is its +x.
    const Vector3 local = Quaternion::RotateVector(orientation.Conjugate(), toTarget);
    // Full rudder is reached at a sideways share of 0.05; 0.02 gives 0.4.
    return std::clamp(kSteerGain * local.x, -1.0f, 1.0f);
}

void BoatAI::Update()
{
    BoatObject* boat = m_boat;
    if (!boat || !IsEnabled() || boat->IsFrozen())
        return;
    const Vector3 at = boat->GetPosition();
    const Vector3 forward = boat->GetDirection();
    if (!FollowPath(at, forward, FrameTime, Vector3::Zero, 0.0f))
        return;
    boat->SetTargetSpeed(m_targetSpeed);
    Vector3 toTarget;
    // The target speed is already set, so a boat on its point keeps driving with the rudder
    // centred.
    if (!DirectionToTarget(at, toTarget))
    {
        // On the point itself there is no direction to steer by.
        boat->control = Vector3::Zero;
        return;
    }
    m_alignment = Vector3::Dot(forward, toTarget);
    boat->control = Vector3(0.0f, SteerToward(toTarget, boat->GetOrientation(), forward), 0.0f);
}

void BoatAI::DebugDrawTarget()
{
    if (m_boat && GetPath())
        DrawTargetLine(m_boat->GetPosition());
}
