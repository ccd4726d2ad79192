#pragma once
// The aiming AI of the guns and the machine gun: a line-of-fire ray (the game's projectile gun only),
// yaw and pitch limits relative to the idle direction, commands that keep turning one way through the
// back and reverse after a flip time, and a random aim point on the target that changes every 3 to 6 s.
#include "SDK/GameObjects/Weapon/WeaponAI.h"

class ProjectileWeaponAI : public WeaponAI
{
public:
    ProjectileWeaponAI() { ProjectileWeaponAI::Reset(); }

    // The ray test for the game's projectile gun (exact class), otherwise the straight lead segment;
    // returns what it hits (the target when nothing blocks).
    GameObject* ComputeTrajectory(const WeaponLaunchParams& launch, Array<Vector3>& points) override;
    void AimAt(const WeaponLaunchParams& launch, const Vector3& point, const Vector3& velocity) override;
    bool InRange(const WeaponLaunchParams& launch, const Vector3& point, const Vector3& velocity) override;
    bool WillHit(const WeaponLaunchParams& launch, const Array<Vector3>& points, GameObject* predicted,
                 const Vector3& point, const Vector3& velocity) override;
    void Reset() override;
    void GetIdlePoint(Vector3& point, Vector3& velocity) override;
    void GetPointTarget(const Vector3& target, Vector3& point, Vector3& velocity) override;
    void GetObjectTarget(GameObject* object, Vector3& point, Vector3& velocity) override;
    void Update() override;
    void OnTargetChanged() override;
    bool SaveState(DataBuffer& buffer) override;
    bool LoadState(DataBuffer& buffer) override;

    void SetIdleDirection(const Vector3& direction) { m_idleDirection = direction; }
    void SetAngleLimits(float yawMin, float yawMax, float pitchMin, float pitchMax);
    void SetYawTolerance(float tolerance, float flipTime);
    void SetPitchTolerance(float tolerance, float flipTime);
    void GetAimAngles(float& yaw, float& pitch) const
    {
        yaw = m_outputYaw;
        pitch = m_outputPitch;
    }
    void RandomizeAimOffset();
    void UpdateAimOffsetTimer();

    const Vector3& GetAimOffset() const { return m_aimOffset; }
    float GetYawCommand() const { return m_yawCommand; }
    float GetPitchCommand() const { return m_pitchCommand; }
    float GetYawTimer() const { return m_yawTimer; }

    // The turn rule of one axis: error e, command c, timer t (grows by dt), flip time.
    static void TurnAxis(float error, float& command, float& timer, float flipTime);
    // The largest miss (metres) and the least cosine a shooter of that skill fires with.
    static float AllowedMiss(float skill) { return 23.0f - 8.0f * skill; }
    static float MinimumCosine(float skill) { return (skill + 1.0f) * 0.5f * 0.02f + 0.975f; }
    // The least cosine at which the barrel's line still passes within `halfSize` (metres) of a point
    // `distance` away: the cone a target's body fills seen from the muzzle (every direction from within it).
    static float BodyMinimumCosine(float halfSize, float distance);

protected:
    Vector3 m_idleDirection{0.0f, 0.0f, -1.0f}; // in the owner's frame
    float m_yawMin = -6.2831855f;                // radians
    float m_yawMax = 6.2831855f;
    float m_pitchMin = -1.5707964f;
    float m_pitchMax = 1.5707964f;
    float m_yawCommand = 0.0f;
    float m_pitchCommand = 0.0f;
    float m_yawTimer = 0.0f;   // seconds
    float m_pitchTimer = 0.0f; // seconds
    float m_yawTolerance = 1.5707964f;
    float m_pitchTolerance = 1.5707964f;
    float m_yawFlipTime = 20.0f;   // seconds
    float m_pitchFlipTime = 20.0f; // seconds
    Vector3 m_aimOffset;
    float m_aimOffsetPeriod = 1e30f;    // seconds
    float m_aimOffsetCountdown = 1e30f; // seconds
    float m_outputYaw = 0.0f;
    float m_outputPitch = 0.0f;
};
