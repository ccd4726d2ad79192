// BasicHumanObject: the per-step update (yaws, head, pitch, weapon switching, transform, sound, animator) and
// the movement step (ground lift, water, landing, walking velocity, jumps, swimming, sinking when dead).
#include "SDK/GameObjects/BasicHumanObject.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/HumanAnimator.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/SoundServices.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include "SDK/math/FastMath.h"

#include <cmath>

namespace
{
constexpr float kHalfPi = MathPi / 2.0f;
constexpr float kMaxPitch = 1.4137167f;      // radians (81 degrees)
constexpr float kYawRateScale = 40.0f;       // per second, times the control sensitivity
constexpr float kPitchRateScale = 20.0f;     // per second
constexpr float kTurnOffsetScale = 40.0f;    // per second
constexpr float kSmoothing = 0.7f;           // share of the gap closed per step
constexpr float kSoundRangeSq = 10000.0f;    // world units squared (100 units)
constexpr float kLiftBelow = 1.0f;           // world units below the ground that trigger the lift
constexpr float kLiftAbove = 1.0f;           // world units above the ground after the lift
constexpr float kWaterGround = -1.1f;        // world units: ground this low is under water
constexpr float kDeepWater = -0.8f;          // world units
constexpr float kJitterHeight = 0.1f;        // world units: smaller height changes are damped
constexpr float kJitterRate = 20.0f;         // per second
constexpr float kStrafeThreshold = 0.66f;
constexpr float kSwimSpeed = 4.0f;           // world units per second
constexpr float kSinkSpeed = 1.0f;           // world units per second
constexpr float kJumpPushSpeed = 6.0f;       // world units per second
constexpr float kJumpPushInput = 0.25f;
constexpr float kJumpRiseEnd = 0.25f;        // seconds left in the arc when the lift stops
constexpr float kVelocityBlend = 8.0f;       // per second
constexpr float kSinkingDelay = 4.0f;        // seconds of death delay left when sinking starts

float SceneTerrainHeight(float x, float z)
{
    Scene* scene = GetScene();
    return scene && scene->world.terrain ? scene->world.terrain->GetHeight(x, z) : 0.0f;
}
} // namespace

void BasicHumanObject::Update()
{
    GameObject::Update();
    const float dt = FrameTime;

    m_yaw += m_yawRate * dt * kYawRateScale * ControlSensitivity;
    m_smoothedYaw += (m_yaw - m_smoothedYaw) * kSmoothing;

    if (m_commanded)
        m_headOffset += m_turnOffsetRate * dt * kTurnOffsetScale;
    else if (m_headOffset > 0.0f)
        m_headOffset = std::max(0.0f, m_headOffset - dt);
    else if (m_headOffset < 0.0f)
        m_headOffset = std::min(0.0f, m_headOffset + dt);
    // A non-finite rate must not leave the head turned by NaN for good.
    m_headOffset = std::isfinite(m_headOffset) ? std::clamp(m_headOffset, -kHalfPi, kHalfPi) : 0.0f;
    m_lookYaw = m_smoothedYaw + m_headOffset;

    m_pitch += m_pitchRate * dt * kPitchRateScale;
    m_pitch = std::isfinite(m_pitch) ? std::clamp(m_pitch, -kMaxPitch, kMaxPitch) : 0.0f;
    m_smoothedPitch += (m_pitch - m_smoothedPitch) * kSmoothing;

    m_orientation = Quaternion::FromEuler(m_smoothedYaw, 0.0f, 0.0f);
    m_lookRotation = Quaternion::FromEuler(m_lookYaw, m_smoothedPitch, 0.0f);

    UpdateWeaponSwitch(dt);

    Vector3 translation = m_transform.GetTranslation();
    if (m_body)
    {
        m_body->GetTransform(m_renderTransform);
        translation = m_renderTransform.GetTranslation();
    }
    m_transform = Quaternion::ToMatrix(m_orientation);
    m_transform.SetTranslation(translation);
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    m_direction = m_orientation.GetForward();

    UpdateSound();

    if (!m_animator)
        return;
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->HidesPlayerModel() && IsPlayerControlled())
    {
        if (mode->IsNetworkClient())
        {
            m_animator->UpdateFirstPerson();
            m_animator->UpdateFirstPersonLate();
        }
    }
    else
        m_animator->Update();
}

void BasicHumanObject::UpdateSound()
{
    if (!m_sound)
        return;
    if (GetDistanceSqToCamera() > kSoundRangeSq)
    {
        if (m_sound->IsPlaying())
            m_sound->Pause();
        return;
    }
    if (!m_sound->IsPlaying())
        m_sound->Play();
    m_sound->SetPosition(m_position);
    m_sound->SetConeOrientation(m_direction);
}

void BasicHumanObject::UpdateMovement()
{
    GameMode* mode = GetCurrentGameMode();
    UpdateMovement(mode && mode->IsPaused());
}

void BasicHumanObject::UpdateMovement(bool paused)
{
    if (paused)
        return;
    const float dt = FrameTime;

    if (m_state == GAMEOBJECT_DESTROYED)
    {
        m_speed = 0.0f;
        if (m_deathDelay < kSinkingDelay)
        {
            // The body leaves the world while the human sinks, or it would stand on the ground and carry the
            // transform back up with it at the next update.
            if (m_body && m_body->GetWorld())
                m_body->GetWorld()->RemoveBody(m_body);
            m_inPhysicsWorld = 0;
            m_transform.m[13] -= kSinkSpeed * dt;
            m_position = m_transform.GetTranslation();
            PlaceBodyAtTransform();
        }
        m_deathDelay -= dt;
        if (m_deathDelay <= 0.0f)
            SetState(GAMEOBJECT_WRECK);
        return;
    }
    if (m_state != GAMEOBJECT_ALIVE)
        return;

    m_lookRotation = Quaternion::FromEuler(m_lookYaw, m_smoothedPitch, 0.0f);
    CheckArrival();

    Vector3 velocity;
    if (m_body)
    {
        m_body->GetTransform(m_transform);
        velocity = m_body->GetLinearVelocity();
    }

    const float oldHeight = m_position.y;
    m_position = m_transform.GetTranslation();
    const float ground = SceneTerrainHeight(m_position.x, m_position.z);
    if (m_body && m_position.y < ground - kLiftBelow)
    {
        m_position.y = ground + kLiftAbove;
        m_transform.SetTranslation(m_position);
        PlaceBodyAtTransform();
        velocity.y = 0.0f;
        m_body->SetLinearVelocity(velocity);
    }
    m_inWater = ground < kWaterGround && m_position.y - GetBodyHeight() * 0.5f < 0.0f ? 1 : 0;
    if (std::fabs(m_position.y - oldHeight) < kJitterHeight)
        m_position.y = oldHeight + (m_position.y - oldHeight) * kJitterRate * dt;
    m_deepWater = m_position.y < kDeepWater ? 1 : 0;

    if (!m_inWater && m_verticalSpeed < 0.0f && -m_verticalSpeed > std::fabs(velocity.y))
    {
        OnLanding(m_verticalSpeed);
        m_jumpTimer = 0.0f;
    }
    m_verticalSpeed = velocity.y;

    const Vector3 look = m_lookRotation.GetForward();
    Vector3 wanted(look.x * m_forwardInput, 0.0f, look.z * m_forwardInput);
    if (std::fabs(m_strafeInput) > kStrafeThreshold)
    {
        const Vector3 side = m_orientation.GetAxisX() * m_strafeInput;
        wanted.x += side.x;
        wanted.z += side.z;
    }
    const float length = std::sqrt(wanted.x * wanted.x + wanted.z * wanted.z);
    m_speed = length;
    if (length > 0.0f)
    {
        const float pace = (m_forwardInput > 0.0f ? m_forwardSpeed : m_otherSpeed) *
                           std::max(std::fabs(m_forwardInput), std::fabs(m_strafeInput)) * m_speedFactor;
        wanted = wanted * (pace / length);
    }

    if (m_deepWater)
        wanted.y = m_forwardInput != 0.0f ? m_forwardInput * kSwimSpeed * look.y : -kSinkSpeed;
    else
    {
        wanted.y = velocity.y;
        if (m_jumpRequest)
            m_jumpTimer = 1.0f;
    }
    m_jumpRequest = 0;
    if (m_jumpTimer > 0.0f)
    {
        if (std::fabs(m_forwardInput) < kJumpPushInput)
        {
            const float s = std::sin(MathPi * m_jumpTimer);
            const float push = kJumpPushSpeed * s * s * s * s;
            wanted.x += look.x * push;
            wanted.z += look.z * push;
        }
        m_jumpTimer -= dt;
        if (m_jumpTimer > kJumpRiseEnd)
        {
            const float s = std::clamp(1.0f - m_jumpTimer, 0.0f, 1.0f);
            wanted.y = (39.675f * s * s - 64.7601f * s + 16.0768f) * 1.17f;
        }
    }

    if (!m_body)
        return;
    const Vector3 next = Vector3::Lerp(velocity, wanted, kVelocityBlend * dt);
    m_body->SetLinearVelocity(next);
    if (next.LengthSquared() > 0.0f)
        m_body->GetRigidBody()->activate();
}
