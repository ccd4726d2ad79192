/*
 * Turns a target into yaw and pitch commands for a gun and judges whether a shot fired now would
 * strike an enemy. A target point, lifted onto the body by a random offset, is led by its velocity
 * times the flight time. ComputeTrajectory builds the line of fire that WillHit measures against
 * that lead point, InRange holds the angles to limits around the idle direction, and AimAt writes
 * the output commands. The turn commands and timers carry over between frames, so a change of
 * target or a reset clears them. Saving and loading depend on one fixed field order.
 */
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/RayFilters.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Reflection/RClassManager.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DataBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPwaTwoPi = 6.2831855f;
constexpr float kPwaIdleDistance = 1000.0f; // metres ahead of the muzzle
// Bytes this class adds after the base state: the idle direction (12), twelve floats (48), the aim
// offset (12) and four floats (16), 88 in all. A field added to SaveState and LoadState must be
// counted here too, or the length check in LoadState lets a short block through.
constexpr int kPwaExtraBytes = 12 + 12 * 4 + 12 + 4 * 4;

float PwaSign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// Whether the weapon's class is exactly the named game class (subclasses do not count).
bool PwaIsExactly(Weapon* weapon, const char* className)
{
    // An unregistered class name gives a null definition, which counts as no match, as does a null
    // weapon.
    RClassDef* def = RClassManager::GetInstance()->FindClass(className);
    return weapon && def && weapon->GetClassDef() == def;
}

Vector3 PwaNormalized(const Vector3& v, const Vector3& fallback)
{
    const float l = v.Length();
    // A zero, infinite or NaN length cannot be scaled to 1, so the caller's fallback direction is
    // returned as it stands.
    return l > 0.0f && std::isfinite(l) ? v * (1.0f / l) : fallback;
}

// Distance from p to the segment a-b (closest point clamped to the ends).
float PwaSegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    // When a and b coincide the division would be by zero; t stays 0 and the distance is the one
    // to a.
    float t = len2 > 0.0f ? Vector3::Dot(p - a, ab) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return (p - (a + ab * t)).Length();
}
} // namespace

void ProjectileWeaponAI::SetAngleLimits(float yawMin, float yawMax, float pitchMin, float pitchMax)
{
    m_yawMin = yawMin;
    m_yawMax = yawMax;
    m_pitchMin = pitchMin;
    m_pitchMax = pitchMax;
}

void ProjectileWeaponAI::SetYawTolerance(float tolerance, float flipTime)
{
    m_yawTolerance = tolerance;
    m_yawFlipTime = flipTime;
}

void ProjectileWeaponAI::SetPitchTolerance(float tolerance, float flipTime)
{
    m_pitchTolerance = tolerance;
    m_pitchFlipTime = flipTime;
}

// Leaves exactly two points, the muzzle and the end of the line, which WillHit reads as its
// segment. The returned object is what WillHit checks for being an enemy, so a wall or an ally in
// the way holds fire when the ray test runs.
GameObject* ProjectileWeaponAI::ComputeTrajectory(const WeaponLaunchParams& launch, Array<Vector3>& points)
{
    points.Clear();
    points.Add(launch.muzzle);
    Vector3 point, velocity;
    GetTargetPoint(point, velocity);
    // The lead takes the flight time to where the target is now and does not iterate: a target
    // moving at 10 m/s with a flight time of 2 s is led by 20 m.
    const Vector3 lead = point + velocity * TimeOfFlight(launch, point);
    const Vector3 end = launch.muzzle + PwaNormalized(lead - launch.muzzle, launch.direction) * m_trajectoryLength;
    if (PwaIsExactly(m_weapon, "ProjectileGun"))
    {
        GameMode* mode = GetCurrentGameMode();
        PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
        if (world)
        {
            // The ray starts at the muzzle, which can lie inside the shooter's own body, so the
            // owner is filtered out. Triggers are masked out as well, since they would otherwise
            // end the line in mid-air.
            TrajectorySelfTest self(m_weapon->GetOwner());
            PhysicsCollisionInfo hit;
            if (world->RayTestAccept(launch.muzzle, end, hit, uint16_t(kCollisionEverything & ~kCollisionTrigger), kCollisionRays, &self))
            {
                points.Add(hit.pointB);
                // A body that belongs to no game object gives null, which WillHit does not count
                // as an enemy.
                return hit.GetBodyB() ? hit.GetBodyB()->AsGameObject() : nullptr;
            }
        }
    }
    points.Add(end);
    return m_target;
}

// Keeps the sense of turn when the error changes sign behind the gun. With command 3.0 and error
// -3.1 the command becomes -3.1 + 6.283 = 3.18, a little further the same way instead of nearly a
// full turn back. Past the flip time the sign is reversed once, and the next calls then keep to
// the new sense, so a gun that cannot get through one way tries the other.
void ProjectileWeaponAI::TurnAxis(float error, float& command, float& timer, float flipTime)
{
    timer += FrameTime;
    if (command != 0.0f && PwaSign(error) != PwaSign(command))
        command = error + kPwaTwoPi * PwaSign(command); // keep turning the way it already turns
    else
        command = error;
    if (timer > flipTime)
    {
        command = -command;
        timer = 0.0f;
    }
}

void ProjectileWeaponAI::AimAt(const WeaponLaunchParams& /*launch*/, const Vector3& point, const Vector3& velocity)
{
    float yawError = 0.0f, pitchError = 0.0f;
    ComputeAimAngles(point, velocity, yawError, pitchError);
    // Within the tolerance the gun takes the direct way and the flip timer starts over; only a
    // larger error goes through TurnAxis. Each axis is decided separately, so yaw can be on its
    // long way round while pitch follows directly.
    if (std::fabs(yawError) < m_yawTolerance)
    {
        m_yawCommand = yawError;
        m_yawTimer = 0.0f;
    }
    else
        TurnAxis(yawError, m_yawCommand, m_yawTimer, m_yawFlipTime);
    if (std::fabs(pitchError) < m_pitchTolerance)
    {
        m_pitchCommand = pitchError;
        m_pitchTimer = 0.0f;
    }
    else
        TurnAxis(pitchError, m_pitchCommand, m_pitchTimer, m_pitchFlipTime);
    m_outputYaw = m_yawCommand;
    m_outputPitch = m_pitchCommand;
}

bool ProjectileWeaponAI::InRange(const WeaponLaunchParams& launch, const Vector3& point, const Vector3& velocity)
{
    const Vector3 d = point - launch.muzzle;
    // Squared lengths are compared, so the limit is the root of 2 times the trajectory length:
    // about 1414 m for a length of 1000 m. Without a target object only the angles decide.
    if (m_target && Vector3::Dot(d, d) > 2.0f * m_trajectoryLength * m_trajectoryLength)
        return false;
    Vector3 idle, idleVelocity;
    GetIdlePoint(idle, idleVelocity);
    float yaw0 = 0.0f, pitch0 = 0.0f, yaw = 0.0f, pitch = 0.0f;
    // The limits are relative to the idle direction, so its angles are subtracted first: idle yaw
    // 0.2 and target yaw 0.5 test 0.3 against the yaw limits.
    ComputeAimAngles(idle, Vector3(), yaw0, pitch0);
    ComputeAimAngles(point, velocity, yaw, pitch);
    const float dy = yaw - yaw0;
    const float dp = pitch - pitch0;
    return dy >= m_yawMin && dy <= m_yawMax && dp >= m_pitchMin && dp <= m_pitchMax;
}

// Fires only when three tests agree: the predicted object is an enemy, the lead point lies nearer
// to the line of fire than the allowed miss, and the barrel points closely enough at the lead
// point.
bool ProjectileWeaponAI::WillHit(const WeaponLaunchParams& launch, const Array<Vector3>& points,
                                 GameObject* predicted, const Vector3& point, const Vector3& velocity)
{
    // The barrel's own line stands in when the caller passes fewer than two points.
    Vector3 a = launch.muzzle;
    Vector3 b = launch.muzzle + launch.direction * m_trajectoryLength;
    if (points.Length() >= 2)
    {
        a = points[0];
        b = points[1];
    }
    const Vector3 lead = point + velocity * TimeOfFlight(launch, point);
    const float miss = PwaSegmentDistance(lead, a, b);
    GameObject* owner = m_weapon ? m_weapon->GetOwner() : nullptr;
    float skill = 1.0f;
    if (owner && owner->GetActor() && owner->GetActor()->GetAI())
        skill = owner->GetActor()->GetAI()->GetDifficulty();
    // Skill 0 allows a miss of 23 m and skill 1 allows 15 m; a target with model bounds and a
    // larger radius raises that to its radius.
    float allowed = AllowedMiss(skill);
    if (m_target)
    {
        Vector3 extent;
        if (m_target->GetModelBounds(extent))
            allowed = std::max(allowed, m_target->GetRadius());
    }
    // Skill 0 gives 0.985, about 10 degrees off the lead point, and skill 1 gives 0.995, about 6
    // degrees.
    float minCos = MinimumCosine(skill);
    // The skill's cone is how closely a shooter aims at its point of the target; close in, the target's body
    // fills a wider cone than that, and a shot anywhere into it strikes. Held to the skill's cone there, a
    // skilled shooter next to its target, its gun at the end of its travel (a target below the muzzle, or a
    // gun whose turret was knocked off and that no longer rises or dips), never fired, while a less skilled
    // one, with its wider cone, did.
    if (m_target)
    {
        const BoundingBox& bounds = m_target->GetLocalBounds();
        if (bounds.IsValid())
        {
            const Vector3 size = bounds.GetSize();
            // The smallest side is used so that the cone stays inside the box from whichever side
            // it is seen. A 3 x 2 x 6 m box gives 1 m; at 5 m that is a cosine of 0.98, wider than
            // the 0.995 of skill 1.
            const float halfSize = 0.5f * std::min(size.x, std::min(size.y, size.z));
            minCos = std::min(minCos, BodyMinimumCosine(halfSize, (lead - launch.muzzle).Length()));
        }
    }
    // No cosine of two unit vectors is below -1, so -2 switches the angle test off for a mortar
    // carried by an airplane; the miss and enemy tests still hold.
    if (PwaIsExactly(m_weapon, "MortarGun") && owner && owner->AsAirplane())
        minCos = -2.0f;
    const float cosine = Vector3::Dot(launch.direction, PwaNormalized(lead - launch.muzzle, launch.direction));
    if (!owner)
        return false;
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    const int otherTeam = predicted ? predicted->GetTeamId() : 126;
    const bool enemy = teams && IsValidTeamId(owner->GetTeamId()) && IsValidTeamId(otherTeam) &&
                       teams->GetRelation(owner->GetTeamId(), otherTeam) == TEAM_RELATION_ENEMY;
    return enemy && allowed > miss && cosine >= minCos;
}

// The half size over the distance is the sine of the cone's half angle, and the root turns it into
// the cosine.
float ProjectileWeaponAI::BodyMinimumCosine(float halfSize, float distance)
{
    // Written as a negation so that NaN is caught too. The result 1 leaves the skill's cone in
    // force, because the caller takes the smaller of the two.
    if (!(halfSize > 0.0f) || !std::isfinite(halfSize) || !std::isfinite(distance))
        return 1.0f;
    // This also keeps the root's argument from going negative; 0 accepts directions up to 90
    // degrees off the lead.
    if (distance <= halfSize)
        return 0.0f;
    const float s = halfSize / distance;
    return std::sqrt(1.0f - s * s);
}

// Limits, tolerances and the idle direction are settings and survive a reset. The offset is drawn
// last because it depends on the target the base reset leaves.
void ProjectileWeaponAI::Reset()
{
    WeaponAI::Reset();
    m_outputYaw = m_outputPitch = 0.0f;
    m_yawCommand = m_pitchCommand = 0.0f;
    m_yawTimer = m_pitchTimer = 0.0f;
    RandomizeAimOffset();
}

// The point is fixed in the owner's frame, so it swings round as the owner turns. Without an owner
// there is no muzzle to start from, and the world origin is returned.
void ProjectileWeaponAI::GetIdlePoint(Vector3& point, Vector3& velocity)
{
    velocity = Vector3();
    WeaponLaunchParams launch;
    GameObject* owner = m_weapon ? m_weapon->GetOwner() : nullptr;
    if (!owner)
    {
        point = Vector3();
        return;
    }
    GetLaunchParams(launch);
    point = launch.muzzle + owner->GetTransform().TransformDirection(m_idleDirection) * kPwaIdleDistance;
}

void ProjectileWeaponAI::GetPointTarget(const Vector3& target, Vector3& point, Vector3& velocity)
{
    velocity = Vector3();
    WeaponLaunchParams launch;
    if (m_weapon && m_weapon->GetOwner())
        GetLaunchParams(launch);
    if ((target - launch.muzzle).Length() >= m_trajectoryLength)
        GetIdlePoint(point, velocity);
    else
        point = target;
}

void ProjectileWeaponAI::GetObjectTarget(GameObject* object, Vector3& point, Vector3& velocity)
{
    if (!object)
    {
        GetIdlePoint(point, velocity);
        return;
    }
    point = object->GetPosition();
    velocity = object->GetVelocity();
    Vector3 extent;
    // The offset is kept in the target's frame, so the chosen spot stays on the same part of the
    // body as it turns.
    if (object->GetModelBounds(extent))
        point = point + object->GetTransform().TransformDirection(m_aimOffset);
    WeaponLaunchParams launch;
    if (m_weapon && m_weapon->GetOwner())
        GetLaunchParams(launch);
    // Past 1.2 times the trajectory length the gun goes back to idle, and the target's velocity is
    // replaced too, so the idle point is not led.
    if ((point - launch.muzzle).Length() >= 1.2f * m_trajectoryLength)
        GetIdlePoint(point, velocity);
}

void ProjectileWeaponAI::Update()
{
    UpdateAimOffsetTimer();
    WeaponAI::Update();
}

void ProjectileWeaponAI::OnTargetChanged()
{
    RandomizeAimOffset();
    // A zero command makes TurnAxis start with the plain error, so the turn sense held for the old
    // target does not carry over.
    m_yawCommand = m_pitchCommand = 0.0f;
    m_yawTimer = m_pitchTimer = 0.0f;
}

void ProjectileWeaponAI::RandomizeAimOffset()
{
    if (!m_target)
    {
        m_aimOffset = Vector3();
        // Taking a frame time from 1e30 leaves a float unchanged, so no redraw comes from the
        // timer while there is no target.
        m_aimOffsetPeriod = m_aimOffsetCountdown = 1e30f;
        return;
    }
    Random& random = GlobalRandom();
    m_aimOffsetPeriod = m_aimOffsetCountdown = random.Range(3.0f, 6.0f);
    // A target without bounds is aimed at its position.
    Vector3 extent;
    if (!m_target->GetModelBounds(extent))
    {
        m_aimOffset = Vector3();
        return;
    }
    const Vector3 size = extent * 2.0f;
    Vector3 centre;
    m_target->GetBoundsCenter(centre);
    // Height starts a quarter of the size below the centre, not half, which keeps aim off the
    // lowest quarter: a 2 m tall body is aimed at from 0.5 m below to 1 m above its centre.
    m_aimOffset = centre + Vector3(random.Range(-size.x * 0.5f, size.x * 0.5f),
                                   random.Range(-size.y * 0.25f, size.y * 0.5f),
                                   random.Range(-size.z * 0.5f, size.z * 0.5f));
}

void ProjectileWeaponAI::UpdateAimOffsetTimer()
{
    m_aimOffsetCountdown -= FrameTime;
    if (m_aimOffsetCountdown < 0.0f)
        RandomizeAimOffset();
}

bool ProjectileWeaponAI::SaveState(DataBuffer& buffer)
{
    WeaponAI::SaveState(buffer);
    buffer.WriteVector3(m_idleDirection);
    // LoadState reads the same fields in this same order; the values carry no tags, so a swap on
    // one side alone would mix them up.
    for (float v : {m_yawMin, m_yawMax, m_pitchMin, m_pitchMax, m_yawCommand, m_pitchCommand, m_yawTimer,
                    m_pitchTimer, m_yawTolerance, m_pitchTolerance, m_yawFlipTime, m_pitchFlipTime})
        buffer.WriteFloat(v);
    buffer.WriteVector3(m_aimOffset);
    for (float v : {m_aimOffsetPeriod, m_aimOffsetCountdown, m_outputYaw, m_outputPitch})
        buffer.WriteFloat(v);
    return true;
}

bool ProjectileWeaponAI::LoadState(DataBuffer& buffer)
{
    if (!WeaponAI::LoadState(buffer))
        return false;
    // A bounded block that is too short is used up and refused before any field of this class is
    // overwritten.
    if (buffer.IsBounded() && buffer.Remaining() < kPwaExtraBytes)
    {
        buffer.Skip(buffer.Remaining());
        return false;
    }
    buffer.ReadVector3(m_idleDirection);
    for (float* v : {&m_yawMin, &m_yawMax, &m_pitchMin, &m_pitchMax, &m_yawCommand, &m_pitchCommand, &m_yawTimer,
                     &m_pitchTimer, &m_yawTolerance, &m_pitchTolerance, &m_yawFlipTime, &m_pitchFlipTime})
        *v = buffer.ReadFloat();
    buffer.ReadVector3(m_aimOffset);
    for (float* v : {&m_aimOffsetPeriod, &m_aimOffsetCountdown, &m_outputYaw, &m_outputPitch})
        *v = buffer.ReadFloat();
    return !buffer.Failed();
}
