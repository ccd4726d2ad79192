// The airplane's flight model: attitude and direct control, the terrain floor and ceiling, contact push-out,
// speed and boost.
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameObjects/DrivenVehicle.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

namespace airplane_flight_detail
{
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;
constexpr float kHalfPi = 1.57079632679f;

// One step of +-2 pi into [-2 pi, 2 pi].
float WrapOnce(float angle)
{
    if (angle > kTwoPi)
        return angle - kTwoPi;
    if (angle < -kTwoPi)
        return angle + kTwoPi;
    return angle;
}

float SignOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
} // namespace airplane_flight_detail


// Bank in radians within [-pi, pi]. A pure turn by h about z has z = sin(h / 2) and w = cos(h /
// 2), which gives atan2(sin h, cos h) = h.
float AirplaneObject::BankOf(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

// The timer leaves 0.3 seconds of steady input before UpdateAttitudeControl starts to level the
// roll.
void AirplaneObject::ResetFlightAngles()
{
    yaw = pitch = roll = bankOffset = 0.0f;
    levelTimer = 0.3f;
}

// UpdateAttitudeControl rebuilds the orientation from these three angles, so code that turns the
// orientation directly must call this or its turn is lost in the next step.
void AirplaneObject::SyncAnglesFromOrientation()
{
    pitch = m_orientation.GetPitch();
    roll = m_orientation.GetRoll();
    yaw = m_orientation.GetYaw();
}

float AirplaneObject::GetMinSpeed() const { return m_planeConfig ? m_planeConfig->minSpeed : 0.0f; }

float AirplaneObject::GetTopSpeed() const
{
    const float base = m_planeConfig ? m_planeConfig->pSpd : 0.0f;
    // The boost share is added after speedFactor, so that factor does not scale it.
    return base * speedFactor + boostSpeed * boostLevel;
}

// A magnitude picked by the throttle's sign: engine acceleration from zero upward, braking below.
// The caller multiplies by the throttle, which supplies the direction.
float AirplaneObject::GetAcceleration() const
{
    if (!m_planeConfig)
        return 0.0f;
    if (throttle >= 0.0f)
        return m_planeConfig->pAcc * (boosting ? boostAccelerationFactor : 1.0f) * accelerationFactor;
    return m_planeConfig->pBreak;
}

float AirplaneObject::GetHeadingSlerp() const { return m_planeConfig ? m_planeConfig->pDirSlerp : 0.0f; }

Vector3 AirplaneObject::GetTurnRates() const
{
    if (!m_planeConfig)
        return Vector3();
    Vector3 rates(m_planeConfig->pitchRate, m_planeConfig->yawRate, m_planeConfig->rollRate);
    // Braking hard, beyond nine tenths, makes the airplane pitch 30 percent faster.
    if (throttle < -0.9f)
        rates.x *= 1.3f;
    return rates;
}

void AirplaneObject::SetTargetSpeed(float v)
{
    // Read with the throttle as it was before the call, so its old sign chooses between
    // accelerating and braking strength. At speed 50, target 60 and acceleration 20 the new
    // throttle is 0.5.
    const float acceleration = GetAcceleration();
    // Without an acceleration there is nothing to steer the speed with.
    throttle = acceleration > 0.0f ? std::clamp((v - m_speed) / acceleration, -1.0f, 1.0f) : 0.0f;
}

float AirplaneObject::FloorHeightAt(const Vector3& position) { return GetTerrainHeightClamped(position); }

// Without a terrain there is no ceiling: the result is false and `out` is left untouched.
bool AirplaneObject::CeilingHeight(float& out)
{
    GeoTerrain* terrain = terrain_queries::CurrentTerrain();
    if (!terrain)
        return false;
    out = terrain->GetMaxHeight() + kCeilingAboveTerrain;
    return true;
}

// Replaces an earlier push. UpdateFlight applies it but leaves pushPending set, so it lasts until
// ClearPush.
void AirplaneObject::SetPush(const Vector3& v)
{
    push = v;
    pushPending = 1;
}

void AirplaneObject::ClearPush()
{
    push = Vector3();
    pushPending = 0;
}

void AirplaneObject::PitchToward(float y, float t)
{
    // The vertical part is replaced, not added to, so a level unit direction with y = 0.2 aims
    // about 11 degrees up, whatever the call count.
    Vector3 goal(m_direction.x, y, m_direction.z);
    if (goal.LengthSquared() <= 0.0f)
        return;
    goal.Normalize();
    m_orientation = Quaternion::Slerp(m_orientation, Quaternion::FromDirection(goal), t);
    if (!directMode)
        SyncAnglesFromOrientation();
}

// The order matters: height limits and contact first correct position and attitude, then the
// controls turn the nose, the flight direction follows it, and only then are speed, position,
// transform and velocity derived.
void AirplaneObject::UpdateFlight(float dt)
{
    if (frozen || !m_planeConfig)
        return;
    const float s = GetHeadingSlerp() * dt;
    if (!engineOn)
        throttle = 0.0f;

    if (terrainClamp)
    {
        const bool computer = m_actor && m_actor->GetKind() == ACTOR_KIND_AI;
        // Computer pilots may skim 1 unit above the ground, everyone else is held 12 above it.
        const float margin = computer ? 1.0f : 12.0f;
        const float ground = FloorHeightAt(m_position);
        if (m_position.y < ground + margin)
        {
            m_position.y = ground + margin;
            PitchToward(0.2f, 4.0f * dt);
        }
        float ceiling = 0.0f;
        if (CeilingHeight(ceiling) && m_position.y > ceiling)
        {
            m_position.y = ceiling;
            PitchToward(-0.2f, 4.0f * dt);
        }
    }

    if (terrainClamp && pushPending)
    {
        const float length = push.Length();
        // The limit is a rate: at a step of 0.02 seconds a push longer than 6 units is hard.
        // `length` keeps the value from before the scaling by 5, and the turn below relies on
        // that.
        const bool hard = length > 300.0f * dt;
        if (hard)
        {
            push *= 5.0f;
            // On a network client the hard contact still pushes and slows the airplane but does
            // not change its state.
            if (!driven_vehicle::IsNetworkClientHere())
                SetState(GAMEOBJECT_DESTROYED);
        }
        // A zero push has no direction to turn toward.
        if (length > 0.0f)
        {
            // A push exactly against the direction cancels it to zero, which cannot be normalized;
            // the orientation is then left alone.
            Vector3 goal = m_direction + push.Normalized();
            if (goal.LengthSquared() > 0.0f)
            {
                goal.Normalize();
                const float t = std::clamp(length, 0.5f, 3.0f) * 2.0f * dt;
                m_orientation = Quaternion::Slerp(m_orientation, Quaternion::FromDirection(goal), t);
            }
        }
        m_position += push;
        if (hard)
            m_speed -= 1000.0f * dt;
        // Added to the hard loss, so a hard contact costs 1020 per second in total and a soft one
        // 20.
        m_speed -= 20.0f * dt;
        if (!directMode)
            SyncAnglesFromOrientation();
    }

    if (directMode)
        UpdateDirectControl(dt);
    else
        UpdateAttitudeControl(dt);

    // The flight direction lags behind the nose and closes the share s of the gap per step, one
    // tenth at s = 0.1. From 1 upward it snaps, since a larger share would overshoot.
    if (s >= 1.0f)
        flightDirection = m_direction;
    else if (s > 0.0f)
        flightDirection += (m_direction - flightDirection) * s;

    m_speed -= GetDrag() * dt;
    // The direction's vertical part acts as gravity: climbing costs speed and diving gains it.
    m_speed += throttle * GetAcceleration() * dt - m_direction.y * 9.8f * dt;
    const float minimum = GetMinSpeed();
    // The airplane does not stall: with the engine off or after a contact it still keeps the
    // minimum speed.
    if (m_speed <= minimum)
        m_speed = minimum;
    else
        m_speed = std::min(m_speed, GetTopSpeed());

    Vector3 travel = flightDirection * m_speed * dt;
    if (fastMove)
        travel *= 6.0f; // the step and five times that again
    m_position += travel;
    // Built after the move, so the transform holds this step's orientation and position together.
    m_transform = MakeRotationTranslationMatrix(m_orientation, m_position);

    // From here m_direction is the line of travel, not the nose. A zero flight direction keeps the
    // old value.
    if (flightDirection.LengthSquared() > 0.0f)
        m_direction = flightDirection.Normalized();
    m_velocity = m_direction * m_speed;
    bankAngle = BankOf(m_orientation);
}

// Keeps yaw, pitch and roll as the master state and rebuilds the orientation from them each step.
// Remote actors skip this, so their attitude is not steered from local input.
void AirplaneObject::UpdateAttitudeControl(float dt)
{
    if (m_actor && m_actor->GetKind() == ACTOR_KIND_REMOTE)
        return;
    const float a = -control.x;
    const float b = -control.z;
    const float r = GetHeadingSlerp() * dt * 0.75f;
    const float cr = std::cos(roll), sr = std::sin(roll);
    // Turns the stick by the current roll, so inputs act relative to the banked airplane: at roll
    // 0, A = b and B = a; at 90 degrees, A = a and B = -b, and the pitch input changes the
    // heading.
    const float A = cr * b + sr * a;
    const float B = cr * a - sr * b;
    const Vector3 rates = GetTurnRates();
    pitch += B * r * 0.38f * rates.x;
    yaw += A * r * 0.25f * rates.z;

    pitch = airplane_flight_detail::WrapOnce(pitch);
    if (pitch > airplane_flight_detail::kHalfPi || pitch < -airplane_flight_detail::kHalfPi)
    {
        // Over the top: the loop flips heading and roll.
        pitch = (pitch > airplane_flight_detail::kHalfPi ? airplane_flight_detail::kPi : -airplane_flight_detail::kPi) - pitch;
        // Pitch 100 degrees becomes 80 with roll and yaw half a turn off, which is the same
        // attitude; the nose does not jump.
        roll += airplane_flight_detail::kPi;
        yaw -= airplane_flight_detail::kPi;
    }
    roll = airplane_flight_detail::WrapOnce(roll);
    yaw = airplane_flight_detail::WrapOnce(yaw);

    m_orientation = Quaternion::FromEuler(yaw, pitch, roll);
    m_direction = m_orientation.GetForward();

    // A full input of 1 leans the airplane toward 0.5236 radians, 30 degrees. The lean goes into
    // the orientation only, not into `roll`.
    const float target = airplane_flight_detail::SignOf(b) * std::fabs(b) * 0.5235988f;
    bankOffset += (target - bankOffset) * dt * 0.65f;
    m_orientation.RotateZ(bankOffset);

    // Tests that the input is steady since the last step, not that it is centred; while it changes
    // quickly the timer stands still.
    if (std::fabs(a - lastYawInput) <= 0.18f)
    {
        // A roll near a full turn looks the same as none, so it also snaps to 0.
        if (std::fabs(roll) < 3.0f * dt || std::fabs(std::fabs(roll) - airplane_flight_detail::kTwoPi) < 6.0f * dt)
        {
            roll = 0.0f;
            levelTimer = 0.6f;
        }
        else
        {
            levelTimer -= dt;
            if (levelTimer <= 0.0f)
            {
                // Levels at one radian per second: a roll of -90 degrees rises to 0, while one of
                // -270 falls on to -360, which the test above accepts as level.
                const float d = roll > -airplane_flight_detail::kPi ? 1.0f : -1.0f;
                roll -= airplane_flight_detail::SignOf(roll) * d * dt;
            }
        }
    }
    lastYawInput = a;
}

void AirplaneObject::UpdateDirectControl(float dt)
{
    const float a = -control.x;
    const float b = -control.y;
    float c = -control.z;
    // Diving strengthens the roll input, up to 1.5 times when pointing straight down.
    if (m_direction.y < 0.0f)
        c *= 1.0f - 0.5f * m_direction.y;
    // Each input turns about its own axis at its own rate: SetEuler takes yaw, pitch, roll, so the pitch input
    // and rate go second (first, they yawed the airplane on the pitch keys and pitched it on the yaw keys).
    const Vector3 rates = GetTurnRates();
    Quaternion turn;
    turn.SetEuler(rates.y * b * dt, rates.x * a * dt, rates.z * c * dt);
    // As the right-hand factor the turn acts about the airplane's own axes. The three angles are
    // not updated in this mode.
    m_orientation = Quaternion::Multiply(m_orientation, turn);
    m_direction = m_orientation.GetForward();
}

// --- boost ---------------------------------------------------------------------------------------------------

void AirplaneObject::InitBoostParams()
{
    boosting = 0;
    boostLevel = 0.0f;
    boostAccelerationFactor = kBoostAccelerationFactor;
    boostSpeed = kBoostSpeed;
}

void AirplaneObject::InitBoostEnergy()
{
    boostRecharge = kBoostRecharge;
    boostCapacity = kBoostCapacity;
    boostEnergy = kBoostCapacity;
}

void AirplaneObject::InitFactors()
{
    factorVector = Vector3(1.0f, 1.0f, 1.0f);
    accelerationFactor = armourFactor = damageFactor = speedFactor = 1.0f;
}

void AirplaneObject::SetBoosting(bool on)
{
    // A request only: BoostStarts weighs permission and energy, so boosting can stay 0 although
    // `on` is true.
    boosting = driven_vehicle::BoostStarts(boostAllowed != 0, on, boostEnergy, boostCapacity) ? 1 : 0;
}

void AirplaneObject::StepBoost(float dt) { driven_vehicle::StepBoost(dt, boosting, boostLevel, throttle, boostEnergy); }

// CanRecharge refuses while the airplane fires, so a player firing on an empty store would hold it
// at zero.
void AirplaneObject::CheckBoostEmpty()
{
    if (boostEnergy > 0.0f)
        return;
    boostEnergy = 0.0f;
    if (IsPlayerControlled())
        StopFiring();
}

bool AirplaneObject::CanRecharge() { return !boosting && !IsFiring(); }

void AirplaneObject::UpdateBoost(float dt)
{
    if (frozen)
        return;
    // Spending comes first, then the empty check, then the recharge, which is capped at the
    // capacity.
    StepBoost(dt);
    CheckBoostEmpty();
    if (CanRecharge())
        boostEnergy = std::min(boostEnergy + boostRecharge * dt, boostCapacity);
}

void AirplaneObject::ApplyAutoThrottle()
{
    // Overwrites whatever throttle was set before, including one from SetTargetSpeed.
    if (autoThrottle)
        throttle = reverse ? -1.0f : 1.0f;
}
