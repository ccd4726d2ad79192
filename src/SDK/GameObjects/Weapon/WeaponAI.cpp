/*
 * Steers one weapon at a target object or a fixed point and decides when it may fire. Each update
 * asks a queue shared by the weapon AIs for a turn to recompute the shot path, then runs the step
 * for the current state: resting aim when idle, otherwise range test, aiming and hit test. The hit
 * test reads the last path computed, which can be older than the current step. A weapon must be
 * attached before targets are set, because attaching resets the target. Saving and loading use one
 * fixed field order followed by the path points.
 */
#include "SDK/GameObjects/Weapon/WeaponAI.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/RequestQueue.h"

#include <algorithm>
#include <cmath>

namespace
{
// One queue for all weapon AIs: the first constructor creates it, and the destructor whose
// RemoveUser answers true deletes it and nulls the pointer, so a later AI starts a new one.
RequestQueue* s_weaponAIQueue = nullptr;

// Bytes of a saved base block before its points: mode, state, target link, point mode, target point, fire,
// steps, length, point count.
constexpr int kWeaponAIFixedBytes = 4 + 4 + 2 + 1 + 12 + 1 + 4 + 4 + 4;
constexpr int kWeaponAIPointBytes = 12;
// An unbounded buffer (our own data) still never makes the AI allocate more than this many points.
constexpr int kWeaponAIMaxPoints = 65536;
} // namespace

// Yaw 0 is the forward axis -Z and grows towards -X: (-1, 0, 0) gives +90 degrees in radians, (1,
// 0, 0) gives -90.
float DirectionYaw(const Vector3& v) { return std::atan2(-v.x, -v.z); }

// Expects a unit vector. The clamp absorbs rounding: a y of 1.0000001 would otherwise make asin
// return NaN.
float DirectionPitch(const Vector3& v) { return std::asin(std::clamp(v.y, -1.0f, 1.0f)); }

// A NaN difference counts as no error, so it cannot spread into the aiming that uses the result.
float AimAngleError(float a, float b)
{
    const float r = AngleDifference(a, b);
    return std::isnan(r) ? 0.0f : r;
}

WeaponAI::WeaponAI()
{
    if (!s_weaponAIQueue)
    {
        s_weaponAIQueue = new RequestQueue();
        s_weaponAIQueue->SetFrameBubble(4);
        s_weaponAIQueue->SetBubbleSize(1);
        s_weaponAIQueue->SetAttemptsPerFrame(1);
    }
    s_weaponAIQueue->AddUser();
}

WeaponAI::~WeaponAI()
{
    if (s_weaponAIQueue && s_weaponAIQueue->RemoveUser())
    {
        delete s_weaponAIQueue;
        s_weaponAIQueue = nullptr;
    }
}

RequestQueue* WeaponAI::GetSharedQueue() { return s_weaponAIQueue; }

// Straight-line distance over muzzle speed, ignoring the target's own motion: a point 100 units
// away at speed 50 takes 2 seconds.
float WeaponAI::TimeOfFlight(const WeaponLaunchParams& launch, const Vector3& point)
{
    const float speed = launch.muzzleVelocity.Length();
    // A gun whose shots do not move never reaches: no lead rather than a division by 0.
    if (!(speed > 0.0f))
        return 0.0f;
    return (point - launch.muzzle).Length() / speed;
}

// Fills the muzzle, a unit firing direction and the velocities. The shot velocity leaves out the
// owner's motion, which is handed over separately. Needs a weapon with an owner; otherwise it
// returns false and writes nothing to the output.
bool WeaponAI::GetLaunchParams(WeaponLaunchParams& out)
{
    GameObject* owner = m_weapon ? m_weapon->GetOwner() : nullptr;
    if (!owner)
    {
        KV_ASSERT_MSG(false, "Unable to get game object location.");
        return false;
    }
    owner->GetWeaponMuzzle(m_weapon, out.muzzle, out.direction, 0);
    const float length = out.direction.Length();
    // A zero direction cannot be normalised, so it falls back to forward, -Z.
    out.direction = length > 0.0f ? out.direction * (1.0f / length) : Vector3(0.0f, 0.0f, -1.0f);
    out.muzzleVelocity = out.direction * m_weapon->GetConfig()->bulletSpeed_mpers;
    out.ownerVelocity = owner->GetVelocity();
    return true;
}

// The ticket is kept from call to call until it is granted, so a waiting AI does not lose its
// place by asking again. While it waits, the previous path and predicted hit stay in use.
bool WeaponAI::ComputeTrajectoryThrottled()
{
    if (!s_weaponAIQueue)
        return false;
    if (m_ticket == -1)
        m_ticket = s_weaponAIQueue->TakeTicket();
    if (!s_weaponAIQueue->TryGrant(m_ticket))
    {
        m_served = false;
        return false;
    }
    // The granted ticket is spent; -1 makes the next call take a new one.
    m_ticket = -1;
    m_served = true;
    WeaponLaunchParams launch;
    if (GetLaunchParams(launch))
        m_predictedHit = ComputeTrajectory(launch, m_trajectory);
    return true;
}

// Holds fire but still aims: at the current target if there is one, else at the idle point. The
// state is left to the caller.
void WeaponAI::ResetAim()
{
    m_fire = false;
    WeaponLaunchParams launch;
    GetLaunchParams(launch);
    Vector3 point, velocity;
    GetTargetPoint(point, velocity);
    AimAt(launch, point, velocity);
}

// Runs for every state but idle, so a target that comes back into range leaves the out-of-reach
// state on the next update without being set again.
void WeaponAI::Think()
{
    WeaponLaunchParams launch;
    GetLaunchParams(launch);
    Vector3 point, velocity;
    GetTargetPoint(point, velocity);
    if (!InRange(launch, point, velocity))
    {
        ResetAim();
        SetState(WEAPONAI_OUT_OF_REACH);
        return;
    }
    AimAt(launch, point, velocity);
    if (m_weapon && m_weapon->IsEnabled())
    {
        m_fire = WillHit(launch, m_trajectory, m_predictedHit, point, velocity);
        // Against a stealthed target a predicted hit is not enough: the weapon also needs a
        // sighted object, which the owner's stealth supplies for a limited time.
        if (m_fire && m_weapon->TargetIsStealthed(m_target))
            m_fire = m_weapon->sightedObject != nullptr;
    }
    SetState(m_fire ? WEAPONAI_FIRE : WEAPONAI_AIMING);
}

// The base path is a single straight segment of the trajectory length, with no collision test,
// hence no predicted hit. The step count plays no part here.
GameObject* WeaponAI::ComputeTrajectory(const WeaponLaunchParams& launch, Array<Vector3>& points)
{
    points.Clear();
    points.Add(launch.muzzle);
    points.Add(launch.muzzle + launch.direction * m_trajectoryLength);
    return nullptr;
}

// Forgets the target but keeps the weapon, the computed path and the queue ticket. It does not
// call OnTargetChanged; ClearTarget adds that.
void WeaponAI::Reset()
{
    SetState(WEAPONAI_IDLE);
    m_fire = false;
    m_target = nullptr;
    m_pointMode = false;
    m_targetPoint = Vector3();
}

// With nothing to aim at, the aim point is the world origin, at rest.
void WeaponAI::GetIdlePoint(Vector3& point, Vector3& velocity)
{
    point = Vector3();
    velocity = Vector3();
}

void WeaponAI::GetPointTarget(const Vector3& /*target*/, Vector3& point, Vector3& velocity)
{
    point = m_targetPoint;
    velocity = Vector3();
}

void WeaponAI::GetObjectTarget(GameObject* object, Vector3& point, Vector3& velocity)
{
    if (!object)
    {
        GetIdlePoint(point, velocity);
        return;
    }
    point = object->GetPosition();
    velocity = object->GetVelocity();
}

// A target object takes precedence over a target point, and the idle point is the last resort.
void WeaponAI::GetTargetPoint(Vector3& point, Vector3& velocity)
{
    if (m_target)
        GetObjectTarget(m_target, point, velocity);
    else if (m_pointMode)
        GetPointTarget(m_targetPoint, point, velocity);
    else
        GetIdlePoint(point, velocity);
}

void WeaponAI::SetWeapon(Weapon* weapon)
{
    m_weapon = weapon;
    GameObject* owner = weapon ? weapon->GetOwner() : nullptr;
    // The shoot distance is read once, here, so the weapon's owner must already be set. Without an
    // owner or an ObjectDef the previous length stays.
    if (owner && owner->GetDefinition())
        if (ObjectDef* def = RCast<ObjectDef>(owner->GetDefinition()))
            m_trajectoryLength = def->weaponShootDistance;
    Reset();
}

void WeaponAI::OnObjectRemoved(GameObject* object)
{
    if (!object)
        return;
    // Tested apart from the cases below, since the same object can be both the predicted hit and
    // the target.
    if (object == m_predictedHit)
        m_predictedHit = nullptr;
    if (m_weapon && object == m_weapon->GetOwner())
        OnOwnerReset();
    else if (object == m_target)
        ClearTarget();
}

// Accepts a living enemy of the owner that takes hit damage. Both team ids are checked before they
// are used to look up the relation; without a game mode or team list nothing is valid.
bool WeaponAI::IsValidTarget(GameObject* object)
{
    GameObject* owner = m_weapon ? m_weapon->GetOwner() : nullptr;
    if (!object || object == owner || !owner)
        return false;
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    if (!teams || !IsValidTeamId(object->GetTeamId()) || !IsValidTeamId(owner->GetTeamId()))
        return false;
    return teams->GetRelation(object->GetTeamId(), owner->GetTeamId()) == TEAM_RELATION_ENEMY &&
           object->GetState() == GAMEOBJECT_ALIVE && object->TakesHitDamage();
}

void WeaponAI::Update()
{
    GameObject* owner = m_weapon ? m_weapon->GetOwner() : nullptr;
    GameActor* actor = owner ? owner->GetActor() : nullptr;
    if (!actor || !actor->HasAI() || owner->GetState() != GAMEOBJECT_ALIVE)
        return;
    // Comes before the state step, so a path granted in this update is already used by its hit
    // test.
    ComputeTrajectoryThrottled();
    switch (m_state)
    {
    case WEAPONAI_IDLE: ResetAim(); break;
    case WEAPONAI_OUT_OF_REACH:
    case WEAPONAI_AIMING:
    case WEAPONAI_FIRE: Think(); break;
    default: break;
    }
}

void WeaponAI::DebugDraw()
{
    if (!DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi))
        return;
    GameObject* owner = m_weapon ? m_weapon->GetOwner() : nullptr;
    if (!owner || owner->GetState() != GAMEOBJECT_ALIVE)
        return;
    WeaponLaunchParams launch;
    if (!GetLaunchParams(launch))
        return;
    Vector3 point, velocity;
    GetTargetPoint(point, velocity);
    // The target's position once the shot arrives: with 2 seconds of flight and a target moving at
    // 3 units per second, 6 units ahead of it.
    const Vector3 lead = point + velocity * TimeOfFlight(launch, point);
    Vector3 toLead = lead - launch.muzzle;
    const float d = toLead.Length();
    toLead = d > 0.0f ? toLead * (1.0f / d) : launch.direction;
    Vector3 ownerDir = launch.ownerVelocity;
    const float v = ownerDir.Length();
    ownerDir = v > 0.0f ? ownerDir * (1.0f / v) : Vector3();
    DebugGraphicUtils* draw = DebugGraphicUtils::Instance();
    // Frame records on the "ai" layer, drawn with the scene's other debug geometry and only while it is on.
    const int layer = DebugGraphicUtils::kLayerAi;
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    // Red points to the lead position, green along the gun, blue along the owner's motion, each 20
    // units long; the white line is the last computed path.
    draw->AddLineFromPoints(launch.muzzle, launch.muzzle + toLead * 20.0f, layer, &red, 1);
    draw->AddLineFromPoints(launch.muzzle, launch.muzzle + launch.direction * 20.0f, layer, &green, 1);
    draw->AddLineFromPoints(launch.muzzle, launch.muzzle + ownerDir * 20.0f, layer, &blue, 1);
    for (int i = 1; i < m_trajectory.Length(); ++i)
        draw->AddLineFromPoints(m_trajectory[i - 1], m_trajectory[i], layer, &white, 1);
}

void WeaponAI::ClearTarget()
{
    Reset();
    OnTargetChanged();
}

void WeaponAI::SetTarget(GameObject* object)
{
    if (!object)
    {
        ClearTarget();
        return;
    }
    // Leaving point mode clears the stored point. This has to precede the assignment below,
    // because Reset also nulls the target and sets the idle state.
    if (m_pointMode)
        Reset();
    m_target = object;
    SetState(WEAPONAI_AIMING);
    OnTargetChanged();
}

void WeaponAI::SetTargetPoint(const Vector3& point)
{
    // Entering point mode drops the target object, which would otherwise win over the point.
    // Moving the point while already in this mode skips the reset.
    if (!m_pointMode)
        Reset();
    m_pointMode = true;
    m_targetPoint = point;
    SetState(WEAPONAI_AIMING);
    OnTargetChanged();
}

void WeaponAI::SetTrajectory(float length, int steps)
{
    KV_ASSERT_MSG(steps >= 2, "Invalid number of trajectory steps.");
    KV_ASSERT_MSG(length > 0.0f, "Invalid trajectory length.");
    m_trajectorySteps = steps;
    m_trajectoryLength = length;
}

// Both directions are compared in the owner's local space, so the owner's own rotation cancels
// out. With the mount at (0, 0, -1) and the lead at (-1, 0, 0) the yaws are 0 and 90 degrees, an
// error of 90 degrees in size. Both errors stay 0 without an owner or when the lead point
// coincides with the mount.
void WeaponAI::ComputeAimAngles(const Vector3& point, const Vector3& velocity, float& yawError, float& pitchError)
{
    yawError = pitchError = 0.0f;
    WeaponLaunchParams launch;
    if (!GetLaunchParams(launch))
        return;
    GameObject* owner = m_weapon->GetOwner();
    const Vector3 lead = point + velocity * TimeOfFlight(launch, point);
    const Vector3 local = owner->GetInverseTransform().TransformPoint(lead);
    Vector3 d = local - owner->GetWeaponMountOffset(m_weapon, 0);
    const float length = d.Length();
    if (!(length > 0.0f))
        return;
    d = d * (1.0f / length);
    Vector3 mount = owner->GetWeaponMountDirection(m_weapon);
    const float m = mount.Length();
    mount = m > 0.0f ? mount * (1.0f / m) : Vector3(0.0f, 0.0f, -1.0f);
    yawError = AimAngleError(DirectionYaw(d), DirectionYaw(mount));
    pitchError = AimAngleError(DirectionPitch(d), DirectionPitch(mount));
}

// Tests range for an object without making it the target; a null object is tested as the idle
// point.
bool WeaponAI::CanEngage(GameObject* object)
{
    WeaponLaunchParams launch;
    GetLaunchParams(launch);
    Vector3 point, velocity;
    GetObjectTarget(object, point, velocity);
    return InRange(launch, point, velocity);
}

bool WeaponAI::CanEngagePoint(const Vector3& point, const Vector3& velocity)
{
    WeaponLaunchParams launch;
    GetLaunchParams(launch);
    return InRange(launch, point, velocity);
}

// Bypasses the queue and leaves the stored predicted hit alone, returning the hit to the caller
// instead.
GameObject* WeaponAI::ComputeTrajectoryNow(Array<Vector3>& points)
{
    WeaponLaunchParams launch;
    GetLaunchParams(launch);
    return ComputeTrajectory(launch, points);
}

// The order and sizes must match LoadState and kWeaponAIFixedBytes: 36 bytes, then 12 per point,
// so a two-point path takes 60.
bool WeaponAI::SaveState(DataBuffer& buffer)
{
    buffer.WriteInt32(m_mode);
    buffer.WriteInt32(m_state);
    ObjectLinker::WriteObjectRef(m_target, buffer);
    buffer.WriteUInt8(m_pointMode ? 1 : 0);
    buffer.WriteVector3(m_targetPoint);
    buffer.WriteUInt8(m_fire ? 1 : 0);
    buffer.WriteInt32(m_trajectorySteps);
    buffer.WriteFloat(m_trajectoryLength);
    buffer.WriteInt32(m_trajectory.Length());
    for (const Vector3& p : m_trajectory)
        buffer.WriteVector3(p);
    return true;
}

bool WeaponAI::LoadState(DataBuffer& buffer)
{
    // A block too short for the fixed fields is consumed whole and refused before any member
    // changes.
    if (buffer.IsBounded() && buffer.Remaining() < kWeaponAIFixedBytes)
    {
        buffer.Skip(buffer.Remaining());
        return false;
    }
    m_mode = buffer.ReadInt32();
    m_state = buffer.ReadInt32();
    ObjectLinker::ReadObjectRef(&m_target, buffer);
    m_pointMode = buffer.ReadUInt8() != 0;
    buffer.ReadVector3(m_targetPoint);
    m_fire = buffer.ReadUInt8() != 0;
    m_trajectorySteps = buffer.ReadInt32();
    m_trajectoryLength = buffer.ReadFloat();
    const int32_t count = buffer.ReadInt32();
    // The count comes from the data: it may not promise more points than the bytes left hold.
    const int left = buffer.IsBounded() ? buffer.Remaining() : kWeaponAIMaxPoints * kWeaponAIPointBytes;
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
    // 30 bytes left, 30 / 12 allows 2 points, so a count of 3 is refused. The fields read above
    // keep their loaded values even then.
    if (count < 0 || count > left / kWeaponAIPointBytes)
    {
        m_trajectory.Clear();
        m_predictedHit = nullptr;
        m_ticket = -1;
        m_served = false;
        return false;
    }
    m_trajectory.Clear();
    for (int32_t i = 0; i < count; ++i)
        m_trajectory.Add(buffer.ReadVector3());
    // The predicted hit and the ticket are not part of the saved state: the next update takes a
    // fresh ticket, and the hit stays null until a path is computed again.
    m_predictedHit = nullptr;
    m_ticket = -1;
    m_served = false;
    return !buffer.Failed();
}
