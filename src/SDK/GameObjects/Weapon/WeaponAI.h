#pragma once
// The aiming AI of a weapon on a computer-controlled unit. It picks an aim point (the target object, a
// target point, or an idle point straight ahead), leads it by the shot's time of flight, computes a short
// trajectory, turns the weapon by yaw and pitch commands and sets a state that tells the gun whether to
// fire: 0 idle, 1 target out of reach, 2 aiming, 3 fire.
//
// WeaponAI is the straight-line base; ProjectileWeaponAI (the guns' and the machine gun's) adds a
// line-of-fire ray, angle limits, smoothed turning and a random aim point on the target.
//
// Every AI shares one RequestQueue: at most one AI computes a trajectory per fixed step; thinking runs
// every step on the last computed trajectory. The queue lives while at least one AI does.
// Saved state: little-endian DataBuffer, target as an ObjectLinker reference. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;
class GameObject;
class RequestQueue;
class Weapon;

enum WeaponAIState : int32_t
{
    WEAPONAI_IDLE = 0,
    WEAPONAI_OUT_OF_REACH = 1,
    WEAPONAI_AIMING = 2,
    WEAPONAI_FIRE = 3,
};

// Where and how a shot leaves: muzzle, unit firing direction, muzzle velocity and the owner's velocity.
struct WeaponLaunchParams
{
    Vector3 muzzle;
    Vector3 direction{0.0f, 0.0f, -1.0f};
    Vector3 muzzleVelocity;
    Vector3 ownerVelocity;
};

class WeaponAI
{
public:
    WeaponAI();
    // Leaves the shared queue (deleted with the last AI).
    virtual ~WeaponAI();
    WeaponAI(const WeaponAI&) = delete;
    WeaponAI& operator=(const WeaponAI&) = delete;

    virtual void SetState(int state) { m_state = state; }
    // With the queue's grant: ComputeTrajectory into the trajectory and its hit object. True when computed.
    virtual bool ComputeTrajectoryThrottled();
    virtual void ResetAim();
    virtual void Think();
    // Base: the straight segment muzzle -> muzzle + direction x trajectory length; no object.
    virtual GameObject* ComputeTrajectory(const WeaponLaunchParams& launch, Array<Vector3>& points);
    virtual void AimAt(const WeaponLaunchParams& /*launch*/, const Vector3& /*point*/, const Vector3& /*velocity*/) {}
    virtual bool InRange(const WeaponLaunchParams& /*launch*/, const Vector3& /*point*/, const Vector3& /*velocity*/)
    {
        return true;
    }
    virtual bool WillHit(const WeaponLaunchParams& /*launch*/, const Array<Vector3>& /*points*/,
                         GameObject* /*predicted*/, const Vector3& /*point*/, const Vector3& /*velocity*/)
    {
        return true;
    }
    virtual void Reset();
    virtual void GetIdlePoint(Vector3& point, Vector3& velocity);
    virtual void GetPointTarget(const Vector3& target, Vector3& point, Vector3& velocity);
    virtual void GetObjectTarget(GameObject* object, Vector3& point, Vector3& velocity);
    virtual void GetTargetPoint(Vector3& point, Vector3& velocity);
    // Stores the weapon; an ObjectDef owner gives the trajectory length ("weapon_shoot_distance"); Reset.
    virtual void SetWeapon(Weapon* weapon);
    virtual void OnOwnerReset() { Reset(); }
    virtual void OnObjectRemoved(GameObject* object);
    // An enemy (relation 2) of the owner that is alive and a combat object (its AI-target flag set, whether
    // or not it is invulnerable); never null, the owner or a marker standing with a team.
    virtual bool IsValidTarget(GameObject* object);
    // The per-step driver (from the game mode's actor update).
    virtual void Update();
    virtual void DebugDraw();
    virtual void ClearTarget();
    virtual void SetTarget(GameObject* object);
    virtual void SetTargetPoint(const Vector3& point);
    virtual void OnTargetChanged() {}
    virtual bool SaveState(DataBuffer& buffer);
    // False for a short or malformed block (the point count is bounded by the bytes left).
    virtual bool LoadState(DataBuffer& buffer);
    // Once every object was read: whether the links it read make sense.
    virtual bool IsStateValid() { return true; }

    // Muzzle, direction, muzzle velocity ("bulletSpeed_mpers") and owner velocity. False (reported)
    // without a weapon or owner; the outputs then keep their defaults.
    bool GetLaunchParams(WeaponLaunchParams& out);
    // Steps below 2 and lengths not above 0 are reported, then stored anyway.
    void SetTrajectory(float length, int steps);
    // Yaw and pitch errors (radians) between the mount direction and the lead point, in the owner's frame.
    void ComputeAimAngles(const Vector3& point, const Vector3& velocity, float& yawError, float& pitchError);
    bool CanEngage(GameObject* object);
    bool CanEngagePoint(const Vector3& point, const Vector3& velocity);
    GameObject* ComputeTrajectoryNow(Array<Vector3>& points);

    int GetState() const { return m_state; }
    bool GetFire() const { return m_fire; }
    GameObject* GetTarget() const { return m_target; }
    GameObject* GetPredictedHitObject() const { return m_predictedHit; }
    Weapon* GetWeapon() const { return m_weapon; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool IsPointMode() const { return m_pointMode; }
    const Vector3& GetTargetPointValue() const { return m_targetPoint; }
    const Array<Vector3>& GetTrajectory() const { return m_trajectory; }
    float GetTrajectoryLength() const { return m_trajectoryLength; }
    int GetTrajectorySteps() const { return m_trajectorySteps; }
    int GetTicket() const { return m_ticket; }

    // The queue every AI shares; null while no AI lives.
    static RequestQueue* GetSharedQueue();

    // Time of flight to the point from the muzzle at the muzzle speed; 0 for a speed of 0.
    static float TimeOfFlight(const WeaponLaunchParams& launch, const Vector3& point);

protected:
    int32_t m_mode = 1;
    int32_t m_state = WEAPONAI_IDLE;
    Weapon* m_weapon = nullptr;   // not owned
    GameObject* m_target = nullptr; // not owned
    bool m_pointMode = false;
    Vector3 m_targetPoint;
    bool m_fire = false;
    int32_t m_trajectorySteps = 20;
    float m_trajectoryLength = 200.0f; // metres
    Array<Vector3> m_trajectory;
    GameObject* m_predictedHit = nullptr; // not owned
    int32_t m_ticket = -1;
    bool m_served = false;
};

// Yaw atan2(-x, -z) and pitch asin(y) of a direction (radians).
float DirectionYaw(const Vector3& v);
float DirectionPitch(const Vector3& v);
// The signed shortest difference a - b of two angles (AngleDifference); a NaN gives 0.
float AimAngleError(float a, float b);
