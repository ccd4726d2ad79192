#include "Game/GameObjects/GameAI/AutoAimer.h"

#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace auto_aim_detail
{
float YawOf(const Vector3& d) { return std::atan2(-d.x, -d.z); }
float PitchOf(const Vector3& d) { return std::asin(std::clamp(d.y, -1.0f, 1.0f)); }

Vector3 HalfSize(const BoundingBox& b) { return (b.GetMax() - b.GetMin()) * 0.5f; }

// How far the point lies off the view sideways and vertically at its distance (world units). A point
// behind the view counts as infinitely far off.
void ViewDeviation(const Vector3& delta, const Vector3& view, float& lateral, float& vertical)
{
    const float dist = delta.Length();
    const float yaw = std::fabs(WrapAngle(YawOf(delta) - YawOf(view)));
    const float pitch = dist > 0.0f ? std::fabs(WrapAngle(PitchOf(delta * (1.0f / dist)) - PitchOf(view))) : 0.0f;
    const float quarter = 0.5f * MathPi;
    lateral = yaw < quarter ? std::tan(yaw) * dist : INFINITY;
    vertical = pitch < quarter ? std::tan(pitch) * dist : INFINITY;
}

bool AreEnemies(GameObject* a, GameObject* b)
{
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    if (!teams || !a || !b || !IsValidTeamId(a->GetTeamId()) || !IsValidTeamId(b->GetTeamId()))
        return false;
    return teams->GetRelation(a->GetTeamId(), b->GetTeamId()) == TEAM_RELATION_ENEMY;
}
} // namespace auto_aim_detail

bool autoLockTargetTest::Accept(PhysicsBody* body)
{
    if (!body)
        return false;
    GameObject* owner = dynamic_cast<GameObject*>(body->GetCollisionObject());
    if (!owner)
        return true;
    if (owner == shooter || !auto_aim_detail::AreEnemies(owner, shooter))
        return false;
    return owner->TakesHitDamage();
}

AutoAimer* AutoAimer::GetInstance()
{
    static AutoAimer* instance = new AutoAimer();
    return instance;
}

void AutoAimer::Reset()
{
    target = nullptr;
    lastTarget = nullptr;
    pendingInput = Vector2();
    aimOffset = Vector2();
    smoothedOffset = Vector2();
    aimDirection = Vector3(1.0f, 1.0f, 1.0f);
    aimPoint = Vector3();
}

void AutoAimer::AddAimInput(float yaw, float pitch)
{
    if (yaw == 0.0f && pitch == 0.0f)
        return;
    pendingInput.x += yaw;
    pendingInput.y += pitch;
}

GameObject* AutoAimer::OnObjectRemoved(GameObject* object)
{
    if (target == object)
        target = nullptr;
    if (lastTarget == object)
        lastTarget = nullptr;
    return object;
}

void AutoAimer::DropLock()
{
    lastTarget = target;
    target = nullptr;
    aimOffset = Vector2();
}

void AutoAimer::AimAtTarget(GameObject* object, GameObject* shooter)
{
    if (!object)
        return;
    Vector3 p = object->GetPosition();
    const BoundingBox& bounds = object->GetLocalBounds();
    if (bounds.IsValid())
    {
        const Vector3 c = bounds.GetCenter();
        const Vector3 h = auto_aim_detail::HalfSize(bounds);
        const Matrix& world = object->GetTransformAlt();
        p += world.GetColumn3(0) * c.x + world.GetColumn3(1) * (c.y + h.y * 0.25f) + world.GetColumn3(2) * c.z;
    }
    if (std::fabs(object->GetSpeed()) > AUTO_AIM_LEAD_SPEED)
        p += object->GetDirection() * (object->GetSpeed() * AUTO_AIM_LEAD_TIME);
    aimPoint = p;
    if (!shooter)
        return;
    // A shooter without a weapon aims from its own position.
    Vector3 muzzle = shooter->GetPosition();
    Vector3 muzzleDirection = shooter->GetDirection();
    if (Weapon* weapon = shooter->FindWeaponInSlot(0))
        shooter->GetWeaponMuzzle(weapon, muzzle, muzzleDirection, 1);
    const Vector3 toPoint = aimPoint - muzzle;
    const float length = toPoint.Length();
    if (length > 0.0f && std::isfinite(length))
        aimDirection = toPoint * (1.0f / length);
}

GameObject* AutoAimer::FindTarget(GameObject* shooter, const Vector3& view, float yawCone, float pitchCone, float range)
{
    using namespace auto_aim_detail;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!mode || !camera || !shooter)
        return nullptr;
    const float halfYaw = yawCone * 0.5f, halfPitch = pitchCone * 0.5f;
    const float rangeSq = range * range;
    const float viewYaw = YawOf(view), viewPitch = PitchOf(view);
    const Vector3 eye = camera->position;
    const float zoom = camera->specialView ? AUTO_AIM_ZOOM_WINDOW : 1.0f;

    uint32_t bestScore = UINT32_MAX;
    float bestYaw = 1e37f;
    GameObject* candidate = nullptr;
    for (GameObject* object : mode->GetObjects())
    {
        if (!object || !object->GetLocalBounds().IsValid() || !AreEnemies(shooter, object) ||
            !object->TakesHitDamage() || !object->IsEnabledAndAlive())
            continue;
        const Vector3 h = HalfSize(object->GetLocalBounds());
        const Vector3 delta = object->GetPosition() - eye;
        const float distSq = delta.LengthSquared();
        const float dist = std::sqrt(distSq);
        if (!(distSq <= AUTO_AIM_RANGE_SQ_FACTOR * rangeSq) || dist <= 0.0f)
            continue;
        const float yawDev = std::fabs(WrapAngle(YawOf(delta) - viewYaw));
        if (yawDev > halfYaw || std::fabs(std::tan(yawDev) * dist) > h.z * AUTO_AIM_ACQUIRE_WINDOW * zoom)
            continue;
        const float pitchDev = std::fabs(WrapAngle(PitchOf(delta * (1.0f / dist)) - viewPitch));
        if (pitchDev > halfPitch || std::fabs(std::tan(pitchDev) * dist) > h.y * AUTO_AIM_ACQUIRE_WINDOW * zoom)
            continue;
        // The score is an unsigned count; far beyond any range it saturates rather than wrapping.
        const double raw = double(dist) * double(distSq) / double(AUTO_AIM_SCORE_DIVISOR);
        const uint32_t score = raw >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(raw);
        if (score > bestScore || (score == bestScore && yawDev > bestYaw))
            continue;
        candidate = object;
        bestScore = score;
        bestYaw = yawDev;
    }
    if (!candidate)
        return nullptr;
    // Only a candidate the camera can see: the first body on the line of sight must be its own.
    if (PhysicsWorld* world = mode->GetPhysicsWorld())
    {
        const BoundingBox& bounds = candidate->GetLocalBounds();
        const Vector3 c = bounds.GetCenter();
        const Vector3 to = candidate->GetPosition() + Vector3(c.x, c.y + HalfSize(bounds).y * 0.5f, c.z);
        PhysicsCollisionInfo hit;
        if (world->RayTest(eye, to, hit, AUTO_AIM_RAY_MASK))
            if (PhysicsBody* body = hit.GetPhysicsBodyB())
                if (dynamic_cast<GameObject*>(body->GetCollisionObject()) != candidate)
                    return nullptr;
    }
    return candidate;
}

void AutoAimer::Update()
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    // A camera of another kind is no match view: nothing is aimed and nothing handed to any object.
    if (!camera || camera->kind != 0 || camera->mode == CAMERA_MODE_FREE)
        return;
    GameObject* tank = camera->target;
    if (!tank)
    {
        target = nullptr;
        return;
    }
    using namespace auto_aim_detail;
    const Vector3 forward = camera->forward;
    // An object without a weapon aims from its own position along the view (its own heading would keep the
    // search shut whenever the view turns away from it).
    Weapon* weapon = tank->FindWeaponInSlot(0);
    Vector3 muzzle = tank->GetPosition();
    Vector3 muzzleDirection = forward;
    if (weapon)
        tank->GetWeaponMuzzle(weapon, muzzle, muzzleDirection, 1);
    const float zoom = camera->specialView ? AUTO_AIM_ZOOM_WINDOW : 1.0f;

    // Keep a lock while its target stays inside the keep window around the view; the look input moves the
    // aim off it meanwhile.
    if (target)
    {
        AimAtTarget(target, tank);
        const Vector3 h = HalfSize(target->GetLocalBounds());
        float lateral = 0.0f, vertical = 0.0f;
        // A target behind the view is off the window too (the tangent alone would bring it back).
        ViewDeviation(target->GetPosition() - camera->position, forward, lateral, vertical);
        if (lateral > h.z * AUTO_AIM_KEEP_LATERAL * zoom || vertical > h.y * AUTO_AIM_KEEP_VERTICAL * zoom)
            DropLock();
        else
            aimOffset = aimOffset + pendingInput;
        pendingInput = Vector2();
    }
    const bool enabled = GetSettings().options.autoAimEnabled;
    bool newLock = false;
    if (!target && enabled &&
        std::fabs(WrapAngle(YawOf(muzzleDirection) - YawOf(forward))) < AUTO_AIM_SEARCH_CONE * 0.5f)
    {
        target = FindTarget(tank, forward, AUTO_AIM_SEARCH_CONE, AUTO_AIM_SEARCH_CONE, tank->GetAutoAimRange());
        newLock = target != nullptr;
    }
    if (!enabled && target)
    {
        DropLock();
        pendingInput = Vector2();
    }
    if (target)
    {
        AimAtTarget(target, tank);
        if (newLock)
        {
            // The aim starts exactly where the camera looks and drifts only by the player's input.
            const Vector3 look = aimPoint - camera->position;
            const float length = look.Length();
            const Quaternion r = Quaternion::FromDirection(length > 0.0f ? look * (1.0f / length) : forward);
            aimOffset = Vector2(camera->orientation.GetYaw() - r.GetYaw(), camera->orientation.GetPitch() - r.GetPitch());
            smoothedOffset = aimOffset;
        }
        smoothedOffset = Vector2::Lerp(smoothedOffset, aimOffset, std::clamp(FrameTime * AUTO_AIM_OFFSET_RATE, 0.0f, 1.0f));
        const float d = (target->GetPosition() - tank->GetPosition()).Length();
        Matrix m;
        Quaternion::ToMatrix(Quaternion::FromDirection(muzzleDirection), m);
        aimPoint = aimPoint - m.GetColumn3(0) * (d * std::tan(smoothedOffset.x)) + m.GetColumn3(1) * (d * std::tan(smoothedOffset.y));
        const Vector3 toPoint = aimPoint - muzzle;
        const float length = toPoint.Length();
        if (length > 0.0f && std::isfinite(length))
            aimDirection = toPoint * (1.0f / length);
        tank->SetPointingTarget(aimDirection);
        return;
    }

    // The ray starts beyond the tank so that the tank itself is never in the way.
    float extra = 0.0f;
    if (!camera->specialView)
    {
        const Vector3 apart = tank->GetPosition() - camera->position;
        extra = std::sqrt(apart.x * apart.x + apart.z * apart.z);
    }
    const Vector3 start = camera->position + forward * (tank->GetRadius() + extra);
    const float length = ViewRayLength(tank);
    const Vector3 end = start + forward * length;

    Vector3 point = end;
    if (PhysicsWorld* world = mode->GetPhysicsWorld())
    {
        autoLockTargetTest filter(tank);
        PhysicsCollisionInfo hit;
        const bool struck = world->RayTestAccept(start, end, hit, AUTO_AIM_RAY_MASK, kRayCollisionGroup, &filter);
        if (struck)
            point = hit.pointB;
        // Past a plain collision body (or nothing) the far ray looks on toward the horizon.
        if (!struck || !hit.GetPhysicsBodyB())
        {
            PhysicsCollisionInfo far;
            const Vector3 farEnd = end + forward * AUTO_AIM_FAR_RAY_LENGTH;
            point = world->RayTestAccept(end, farEnd, far, AUTO_AIM_FAR_RAY_MASK, kRayCollisionGroup, &filter)
                        ? far.pointB
                        : farEnd;
        }
    }
    aimPoint = point;
    const Vector3 toPoint = point - muzzle;
    const float distance = toPoint.Length();
    // A point on the muzzle itself gives no direction: the last one is kept (a zero vector would turn the
    // turret toward nothing).
    if (distance > 0.0f && std::isfinite(distance))
        aimDirection = toPoint * (1.0f / distance);
    tank->SetPointingTarget(aimDirection);
}

float AutoAimer::ViewRayLength(GameObject* shooter)
{
    const float cap = g_GraphicsInfo.qualityTier > AUTO_AIM_WEAK_TIER ? AUTO_AIM_WEAK_RAY_LENGTH : AUTO_AIM_RAY_LENGTH;
    return std::min(shooter->GetAutoAimRange(), cap);
}
