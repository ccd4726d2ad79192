#include "Game/GameObjects/TankControlRules.h"

#include "SDK/math/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace tank_control_rules
{
float Sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }
float Clamp1(float x) { return std::min(1.0f, std::max(-1.0f, x)); }
} // namespace tank_control_rules

void TankAnalogDrive(Vector2 v, float& steer, float& throttle)
{
    using tank_control_rules::Sign;
    const float x = std::isfinite(v.x) ? v.x : 0.0f;
    const float y = std::isfinite(v.y) ? v.y : 0.0f;
    steer = Sign(x) * std::max(std::fabs(x) - TANK_ANALOG_DEAD_ZONE, 0.0f) / (1.0f - TANK_ANALOG_DEAD_ZONE);
    throttle = std::fabs(y) < TANK_ANALOG_DEAD_ZONE ? 0.0f : Sign(y);
}

void TankNaturalReverse(float& steer, float& throttle, float speed)
{
    using tank_control_rules::Sign;
    if (throttle >= 0.0f)
        return;
    if (throttle > -0.5f && std::fabs(steer) > 0.5f)
    {
        throttle = 0.0f;
        steer = -Sign(steer);
    }
    else if (throttle <= -0.5f && std::fabs(steer) >= 0.5f)
    {
        throttle = -1.0f;
        steer = speed >= 0.0f ? 0.0f : -Sign(steer);
    }
    else
    {
        throttle = -1.0f;
        steer = 0.0f;
    }
}

float TankContactTraction(float travelHeight, bool touching, float normalY, float previous)
{
    if (travelHeight <= TANK_CLIMB_HEIGHT)
        return 1.0f;
    if (!touching)
        return previous;
    return normalY < TANK_STEEP_NORMAL_Y ? normalY * TANK_STEEP_GRIP : 1.0f;
}

void TankAddSpeedSample(float samples[TANK_SPEED_SAMPLES], int& index, float& average, float speed)
{
    if (index < 0 || index >= TANK_SPEED_SAMPLES)
        index = 0;
    samples[index++] = speed;
    if (index < TANK_SPEED_SAMPLES)
        return;
    float sum = 0.0f;
    for (int i = 0; i < TANK_SPEED_SAMPLES; ++i)
        sum += samples[i];
    average = sum / float(TANK_SPEED_SAMPLES);
    index = 0;
}

float TankHoverHeight(float groundHeight, float terrainHeight, float terrainNormalY, float trackOffset)
{
    float g = std::max(0.0f, groundHeight);
    if (std::fabs(g - terrainHeight) < 1.0f)
    {
        if (terrainNormalY < 0.95f)
            g += 0.5f;
        if (terrainNormalY < 0.9f)
            g += 0.5f;
    }
    return g - trackOffset;
}

float TankComputerSteerGain(float turningCoefficient)
{
    // Heavy builds have a negative coefficient: 1/c is negative and takes the lower bound, so they steer
    // gently and drive while they turn. Zero is an infinite gain (the upper bound); a coefficient that is
    // not a number is taken as the neutral 1.
    if (std::isnan(turningCoefficient))
        return 1.0f;
    if (turningCoefficient == 0.0f)
        return TANK_AI_MAX_STEER_GAIN;
    return std::clamp(1.0f / turningCoefficient, TANK_AI_MIN_STEER_GAIN, TANK_AI_MAX_STEER_GAIN);
}

TankAIDrive TankComputerDrive(float h, float d, float r, float h2, float turningCoefficient, float maxSpeed,
                              float skill)
{
    using tank_control_rules::Clamp1;
    if (!std::isfinite(h))
        h = 0.0f;
    if (!std::isfinite(h2))
        h2 = 0.0f;
    if (!std::isfinite(d))
        d = 0.0f;
    float direction = 1.0f;
    if (d < 0.0f)
    {
        direction = -1.0f;
        d = -d;
    }
    // The throttle falls off with the steering that the build's gain asks for: a heavy build (negative
    // coefficient, gain 0.5) keeps driving while it turns towards a far steering point. It steers, though, at
    // the top gain: its hull turns slowly, and steering at half the error it would run wide of every corner
    // and gate. Near the steering point it turns first, as at the top gain, so that it gets there facing it
    // (a gun with a narrow arc is aimed with the hull).
    const float k = TankComputerSteerGain(turningCoefficient);
    const float ks = turningCoefficient <= 0.0f ? TANK_AI_MAX_STEER_GAIN : k;
    const float steer = Clamp1(-ks * h);
    const float kf = d >= TANK_AI_TURN_WHILE_DRIVING_DISTANCE ? k : ks;
    const float fall = Clamp1(-kf * h);
    const float ahead = Clamp1(-kf * h2);
    // A build without a top speed still drives at full request (the divisor would be 0).
    const float a = maxSpeed > 0.0f ? std::min(1.0f, std::max(0.0f, d / (maxSpeed * 0.5f))) : (d > 0.0f ? 1.0f : 0.0f);
    float power = std::max(0.0f, (1.0f - fall * fall) * a * a * (1.0f - ahead * ahead * 0.5f));
    const float ramp = r / TANK_AI_SLOWDOWN_DISTANCE;
    if (direction > 0.0f && power > ramp && -ks * h > MathPi / 4.0f)
        power = std::max(0.2f, ramp);
    const float skillScale = (skill + 1.0f) * 0.5f;
    TankAIDrive out;
    out.steer = Clamp1(skillScale * steer);
    out.throttle = Clamp1(power * direction * skillScale);
    return out;
}

float TankShapeAIAim(float x)
{
    if (!std::isfinite(x))
        return 0.0f;
    return x < 0.2f ? 3.0f * x : std::pow(x, 0.25f);
}

Vector2 TankTurretCentring(const Vector3& hullForward, const Vector3& gunDirection)
{
    using tank_control_rules::Clamp1;
    const auto usable = [](const Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.LengthSquared() > 0.0f;
    };
    if (!usable(hullForward) || !usable(gunDirection))
        return Vector2(0.0f, 0.0f);
    const auto heading = [](const Vector3& v) { return std::atan2(-v.x, -v.z); };
    const auto pitch = [](const Vector3& v) { return std::asin(std::clamp(v.y / v.Length(), -1.0f, 1.0f)); };
    constexpr float kGain = 10.0f;
    return Vector2(Clamp1(kGain * WrapAngle(pitch(hullForward) - pitch(gunDirection))),
                   Clamp1(kGain * WrapAngle(heading(hullForward) - heading(gunDirection))));
}

float TankTurretStep(float rotSpeedDegPerSec)
{
    if (!std::isfinite(rotSpeedDegPerSec) || rotSpeedDegPerSec <= 0.0f)
        return 0.0f;
    return rotSpeedDegPerSec * MathPi / 180.0f * TANK_FIXED_STEP;
}

float TankTurretYawInput(float h, float l, bool steering, bool stabilised, float steer)
{
    using tank_control_rules::Sign;
    // A step that is not positive turns nothing (it would divide by it).
    if (!(l > 0.0f) || !std::isfinite(h) || h == 0.0f)
        return 0.0f;
    float input;
    if (std::fabs(h) < l)
    {
        input = h * 0.75f / l;
        if (steering && !stabilised)
            input *= 0.75f;
    }
    else
        input = Sign(h);
    if (stabilised && std::fabs(h) < 3.0f * l && std::fabs(steer) > 0.1f && steer * h < 0.0f)
        input *= 0.6f;
    return input;
}

float TankTurretPitchInput(float p, float l)
{
    using tank_control_rules::Sign;
    if (!(l > 0.0f) || !std::isfinite(p))
        return 0.0f;
    return std::fabs(p) <= l ? p * 0.75f / l : Sign(p);
}

void TankWrapTurretYaw(float& previous, float& current)
{
    if (!std::isfinite(previous) || !std::isfinite(current) || std::fabs(previous - current) <= MathPi)
        return;
    const float full = 2.0f * MathPi;
    for (float* a : {&previous, &current})
    {
        if (*a > full)
            *a -= full;
        else if (*a < -full)
            *a += full;
    }
    if (previous < 0.0f)
        previous += full;
    else if (current < 0.0f || current < previous)
        current += full;
}
