#include "Game/GameObjects/GameAI/AirplaneAI.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// --- the path follower that the airplane and the boat brains share ----------------------------------------

namespace path_follower_detail
{
// A zero divisor is reported once per site, as any division by zero of the vector code would be.
bool NonZeroDistance(float distance)
{
    KV_ASSERT_MSG(distance != 0.0f, "Expression: val != 0.f");
    return distance != 0.0f;
}
} // namespace path_follower_detail

bool PathFollowerAI::FollowPath(const Vector3& position, const Vector3& forward, float dt, const Vector3& offset,
                                float speedFloor)
{
    if (!m_path)
        return false;
    const NCSpline3& s = m_path->GetSpline();
    if (s.GetPointCount() < 2)
        return false;
    const float length = s.GetLength();
    const float c = m_cruiseSpeed;

    // A distance that is not a number any more cannot be advanced: the vehicle is located afresh.
    if (m_pathDistance < 0.0f || !std::isfinite(m_pathDistance))
        m_pathDistance = s.GetDistanceOfNearestSample(position);

    Vector3 p;
    s.GetPointAtDistance(p, m_pathDistance);
    const float d = Vector3::Distance(position, p);
    // Close to the point it runs on fast (the vehicle catches up with it anyway), far from it it crawls so the
    // vehicle can reach the path; at d = 0 the ratio is infinite and the clamp takes the top.
    const float pull = d > 0.0f ? std::clamp(50.0f / d, 0.1f, 50.0f) : 50.0f;
    m_pathDistance += c * dt * pull;
    if (d < kNearDistance)
    {
        Vector3 t;
        s.GetTangentAtDistance(t, m_pathDistance);
        const float k = std::clamp((Vector3::Dot(forward, t) - 0.9f) / 0.1f, 0.0f, 1.0f);
        m_pathDistance += c * dt * k * kAlignedBoost;
    }
    // A path of length 0 has one place only; a loop's end wraps to its start.
    if (!(length > 0.0f))
        m_pathDistance = 0.0f;
    else if (m_pathDistance > length)
    {
        m_pathDistance -= length;
        if (m_pathDistance > length)
            m_pathDistance = std::fmod(m_pathDistance, length);
    }

    s.GetPointAtDistance(m_targetPoint, m_pathDistance);
    Vector3 far, near;
    s.GetTangentAtDistance(far, m_pathDistance + 30.0f);
    s.GetTangentAtDistance(near, m_pathDistance + 20.0f);
    m_alignment = Vector3::Dot(far, near);

    m_targetDistance = Vector3::Distance(m_targetPoint, position);
    path_follower_detail::NonZeroDistance(m_targetDistance);
    m_targetPoint += offset;

    m_targetSpeed = std::max(c * std::clamp((m_alignment - 0.95f) / 0.05f, 0.5f, 1.0f), speedFloor);
    return true;
}

bool PathFollowerAI::DirectionToTarget(const Vector3& position, Vector3& out) const
{
    // The chased point carries the formation offset: the direction is taken to it, at its own distance, so
    // that it stays a unit vector whatever the offset.
    const Vector3 to = m_targetPoint - position;
    const float distance = to.Length();
    // Already reported by FollowPath when the vehicle sits on the path's point itself.
    if (!(distance > 0.0f))
    {
        out = Vector3::Zero;
        return false;
    }
    out = to * (1.0f / distance);
    return true;
}

Color PathFollowerAI::TargetLineColor(float targetSpeed, float cruiseSpeed)
{
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255);
    const float share = cruiseSpeed > 0.0f ? targetSpeed / cruiseSpeed : 0.0f;
    // A stall floor above the cruise speed would run past green: the bytes stay within their ends.
    return LerpColorBytes(red, std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f, green);
}

void PathFollowerAI::DrawTargetLine(const Vector3& from) const
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // A debug aid drawn for a few units at most: a buffer of its own per line keeps nothing alive between
    // devices.
    const float positions[6] = {from.x, from.y, from.z, m_targetPoint.x, m_targetPoint.y, m_targetPoint.z};
    std::unique_ptr<BufferObject> line(
        CreateBufferObject(BUFFER_TARGET_VERTEX, "PathFollowerAI_line", positions, sizeof(positions), false));
    if (!line)
        return;

    const Color color = TargetLineColor(m_targetSpeed, m_cruiseSpeed);
    float saved[4];
    std::memcpy(saved, device->color, sizeof(saved));
    device->color[0] = color.r / 255.0f;
    device->color[1] = color.g / 255.0f;
    device->color[2] = color.b / 255.0f;
    device->color[3] = color.a / 255.0f;
    BufferObject* previous = device->GetCurrentVertexBuffer();
    device->SetCurrentBuffer(line.get());
    device->DrawArraysWithMatrix(DRAW_LINES, 0, 2, Matrix::Identity);
    device->SetCurrentBuffer(previous);
    std::memcpy(device->color, saved, sizeof(saved));
}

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

void AirplaneAI::DebugDraw()
{
    if (DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi))
        DebugDrawTarget();
}

void AirplaneAI::DebugDrawTarget()
{
    if (m_airplane && GetPath())
        DrawTargetLine(m_airplane->GetPosition());
}
