/*
 * Advances a wheel's angle and wraps it into one turn, ignoring non-finite steps.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TrackScroll.h"

#include <cmath>

namespace track_scroll_detail
{
float WrapInto(float value, float period)
{
    float r = std::fmod(value, period);
    // fmod keeps the sign: -0.5 with period 6 stays -0.5 and becomes 5.5 here.
    if (r < 0.0f)
        r += period;
    if (r >= period) // -tiny + period rounds up to period
        r = 0.0f;
    return r;
}
} // namespace track_scroll_detail

float AddWheelAngle(float angle, float delta)
{
    constexpr float kTwoPi = 6.28318530718f;
    if (!std::isfinite(delta) || !std::isfinite(angle))
        return std::isfinite(angle) ? angle : 0.0f;
    return track_scroll_detail::WrapInto(angle + delta, kTwoPi);
}
