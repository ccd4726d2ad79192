#include "Game/GameObjects/GameAI/PathFollowerAI.h"

#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// The path follower that the airplane and the boat brains share.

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

void PathFollowerAI::DebugDraw()
{
    if (DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi))
        DebugDrawTarget();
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
