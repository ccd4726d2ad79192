#pragma once
// The request to calibrate the tilt controls again: raised while a match loads and when a waiting loading
// screen is dismissed, taken by the tank HUD's tilt layout when it calibrates. Nothing feeds a tilt vector on
// this platform yet, so the request is only kept. Main thread only.
namespace tilt_detail
{
inline bool g_recalibrationRequested = false;
}

inline void RequestTiltRecalibration() { tilt_detail::g_recalibrationRequested = true; }
inline bool IsTiltRecalibrationRequested() { return tilt_detail::g_recalibrationRequested; }
// Returns the request and clears it.
inline bool TakeTiltRecalibrationRequest()
{
    const bool requested = tilt_detail::g_recalibrationRequested;
    tilt_detail::g_recalibrationRequested = false;
    return requested;
}
